/*
 * Tests OpenIntf, the interface over the kernel device, against a FakeIpmiDevice that scripts each
 * driver call and records what was sent. The fake scripts open results by path, queued replies and
 * messages, select outcomes and error codes. The fixture maps path 0 to descriptor 5. opened()
 * answers open's own Get Device ID, opens, then clears sent so each test sees only its own
 * requests. The cases cover opening and its failures, how a reply fills the response, message ids,
 * waiting, routing to IPMB targets and through a transit, debug dumps with password masking, and
 * closing.
 */
#include "interface/open/open.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "support/capture.hpp"
#include "support/fake_device.hpp"

namespace vantorctl::interface::open {
namespace {

using testing::Bytes;
using testing::KernelMessage;
using testing::response;
using testing::SelectStep;

class OpenIntfTest : public testing::ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    device_.open_results["/dev/ipmi0"] = 5;
  }

  // Opens the interface; open's own Get Device ID is answered with
  // manufacturer 343.
  OpenIntf& opened() {
    device_.replies.push_back({response({0x00, 0x20, 0x01, 0x02, 0x05, 0x02, 0xBF, 0x57, 0x01, 0x00})});
    auto r = intf_.open();
    EXPECT_TRUE(r) << (r ? "" : r.error().message());
    device_.sent.clear();
    return intf_;
  }

  static ipmi::IpmiRequest get_device_id() { return ipmi::IpmiRequest::make(0x06, 0x01); }

  testing::FakeIpmiDevice device_;
  // device_ is declared first, so it exists when intf_ is built with it; device number 0 picks the
  // paths ending in 0.
  OpenIntf intf_{0, ipmi::IpmiContext{}, device_};
};

TEST_F(OpenIntfTest, OpenTriesThePathsInOrderAndSetsItself) {
  // Path 0 has no result now, so open moves on and stops at the first path that opens; the third
  // path is never tried.
  device_.open_results.clear();
  device_.open_results["/dev/ipmi/0"] = 7;
  device_.open_results["/dev/ipmidev/0"] = 8;
  opened();
  EXPECT_EQ(device_.opened_paths, (std::vector<std::string>{"/dev/ipmi0", "/dev/ipmi/0"}));
  EXPECT_EQ(intf_.fd(), 7);
  EXPECT_TRUE(intf_.opened());
  EXPECT_EQ(device_.gets_events_args, std::vector<int>{1});
  EXPECT_EQ(device_.addresses, std::vector<unsigned>{0x20});
  EXPECT_EQ(intf_.manufacturer(), 343u);
  EXPECT_TRUE(debug_control::should_skip_debug());
  EXPECT_STREQ(std::getenv("HIDE_LOADING_MESSAGE"), "1");
}

TEST_F(OpenIntfTest, OpenFailures) {
  device_.open_results.clear();
  OpenIntf three(3, ipmi::IpmiContext{}, device_);
  auto r = three.open();
  ASSERT_FALSE(r);
  // With no path opening, the message names all three paths for device 3, and fd stays -1.
  EXPECT_EQ(r.error().message(),
            "Could not open device at /dev/ipmi3 or /dev/ipmi/3 or /dev/ipmidev/3: No such file or directory");
  EXPECT_EQ(three.fd(), -1);

  // Access denied reads the same.
  device_.open_results["/dev/ipmi3"] = -EACCES;
  EXPECT_EQ(three.open().error().message(), r.error().message());

  device_.open_results["/dev/ipmi0"] = 5;
  // A failure to enable events fails open and leaves opened() false, yet fd() keeps the descriptor
  // already obtained.
  device_.gets_events_result = -ENOTTY;
  r = intf_.open();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "Could not enable event receiver");
  EXPECT_FALSE(intf_.opened());
  EXPECT_EQ(intf_.fd(), 5);

  device_.gets_events_result = 0;
  // A failed address request fails open with the driver's error name, yet the interface counts as
  // opened and my_addr keeps 0x20.
  device_.set_address_result = -EINVAL;
  r = intf_.open();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "Could not set IPMB address: Failed to set my address: EINVAL: Invalid argument");
  EXPECT_TRUE(intf_.opened());
  EXPECT_EQ(intf_.context().my_addr, 0x20u);
}

TEST_F(OpenIntfTest, NoOwnAddressMeansNoAddressRequest) {
  ipmi::IpmiContext ctx;
  // With my_addr 0 no address is requested; the 0xC1 answer to open's query leaves the
  // manufacturer 0 without failing open.
  ctx.my_addr = 0;
  OpenIntf intf(0, ctx, device_);
  device_.replies.push_back({response({0xC1})});
  ASSERT_TRUE(intf.open());
  EXPECT_TRUE(device_.addresses.empty());
  EXPECT_EQ(intf.manufacturer(), 0u);
}

TEST_F(OpenIntfTest, DescriptorZeroIsValid) {
  // Descriptor 0 is taken as success, not as a failure value.
  device_.open_results["/dev/ipmi0"] = 0;
  opened();
  EXPECT_EQ(intf_.manufacturer(), 343u);
  EXPECT_EQ(captured_.out, "");
}

TEST_F(OpenIntfTest, ManufacturerNeedsNineDataBytes) {
  // A completion code and eight data bytes are one byte short for the manufacturer, which then
  // reads 0.
  device_.replies.push_back({response({0x00, 0x20, 0x01, 0x02, 0x05, 0x02, 0xBF, 0x57, 0x01})});
  ASSERT_TRUE(intf_.open());
  EXPECT_EQ(intf_.manufacturer(), 0u);
}

TEST_F(OpenIntfTest, MessageIdsCountUpAcrossRequests) {
  opened();
  for (int i = 0; i < 3; ++i) {
    device_.replies.push_back({response({0x00, 0x11})});
    ASSERT_TRUE(intf_.sendrecv(get_device_id()).has_value());
  }
  ASSERT_EQ(device_.sent.size(), 3u);
  EXPECT_EQ(device_.sent[0].msgid, 1);  // id 0 went to open's query
  EXPECT_EQ(device_.sent[2].msgid, 3);
}

TEST_F(OpenIntfTest, ResponseFillRule) {
  opened();
  struct Case {
    Bytes received;
    std::uint8_t ccode;
    std::int32_t data_len;
    Bytes data_front;
  };
  // The first byte becomes ccode, and data_len counts the bytes after it. With code 0, data holds
  // those bytes and then zero: {0x00,0x11,0x22} gives 0x11,0x22,0x00. With another code, data
  // starts with the whole message, code included: {0xCC,0x05,0x06} gives 0xCC,0x05,0x06 with
  // data_len 2. An empty reply reads as code 0 and no data.
  const std::vector<Case> cases = {
      {{0x00, 0x11, 0x22}, 0x00, 2, {0x11, 0x22, 0x00}},
      {{0xC1}, 0xC1, 0, {0xC1, 0x00}},
      {{}, 0x00, 0, {0x00}},
      {{0xCC, 0x05, 0x06}, 0xCC, 2, {0xCC, 0x05, 0x06, 0x00}},
  };
  for (const auto& c : cases) {
    device_.replies.push_back({response(c.received)});
    const auto rsp = intf_.sendrecv(get_device_id());
    ASSERT_TRUE(rsp.has_value());
    EXPECT_EQ(rsp->ccode, c.ccode);
    EXPECT_EQ(rsp->data_len, c.data_len);
    EXPECT_EQ(Bytes(rsp->data.begin(), rsp->data.begin() + static_cast<long>(c.data_front.size())), c.data_front);
  }
}

TEST_F(OpenIntfTest, OversizedAnswerIsCutTo1024Bytes) {
  opened();
  // 1100 bytes are cut to 1024: the code and 1023 data bytes, so data[1022] is the last byte kept
  // and data[1023] is zero.
  Bytes big(1100, 0xAB);
  big[0] = 0x00;
  device_.replies.push_back({response(big)});
  const auto rsp = intf_.sendrecv(get_device_id());
  ASSERT_TRUE(rsp.has_value());
  EXPECT_EQ(rsp->data_len, 1023);
  EXPECT_EQ(rsp->data[1022], 0xAB);
  EXPECT_EQ(rsp->data[1023], 0x00);
}

TEST_F(OpenIntfTest, WrongIdsAreLoggedAndSkippedEventsSilently) {
  log_level("error");
  opened();
  KernelMessage stale = response({0x00, 0x99});
  stale.msgid = 42;
  KernelMessage event = response({0x00, 0x77});
  event.recv_type = IPMI_ASYNC_EVENT_RECV_TYPE;
  event.msgid = 1;  // the id the request is about to get
  // The event is read first and dropped without a log line, although its id matches. The reply
  // with id 42 is logged and skipped, and the next reply is the answer.
  device_.queue.push_back(event);
  device_.replies.push_back({stale, response({0x00, 0x11})});
  const auto rsp = intf_.sendrecv(get_device_id());
  ASSERT_TRUE(rsp.has_value());
  EXPECT_EQ(rsp->data[0], 0x11);
  EXPECT_EQ(captured_.err, "[ERROR] Received a response with unexpected ID 42 vs. 1\n");
}

TEST_F(OpenIntfTest, WaitFailures) {
  log_level("error");
  opened();
  struct Case {
    SelectStep step;
    std::string log;
  };
  // A timeout and a descriptor that is not readable log the same line; a select error logs the
  // errno name and text. None of these gives an answer.
  const std::vector<Case> cases = {
      {{SelectStep::Timeout}, "[ERROR] No data available\n"},
      {{SelectStep::NotReadable}, "[ERROR] No data available\n"},
      {{SelectStep::Error, 0, EBADF}, "[ERROR] I/O Error: EBADF: Bad file descriptor\n"},
  };
  for (const auto& c : cases) {
    captured_.clear();
    device_.select_steps.push_back(c.step);
    EXPECT_FALSE(intf_.sendrecv(get_device_id()).has_value());
    EXPECT_EQ(captured_.err, c.log);
  }
}

TEST_F(OpenIntfTest, InterruptedWaitGoesOnWithTheTimeThatRemains) {
  opened();
  device_.select_timeouts.clear();
  // The first wait gets 15 seconds and is interrupted 2.5 seconds in, so the second wait gets 12.5
  // seconds: 12 s and 500000 µs.
  device_.select_steps.push_back({SelectStep::Interrupted, 2'500'000});
  device_.replies.push_back({response({0x00, 0x01})});
  ASSERT_TRUE(intf_.sendrecv(get_device_id()).has_value());
  ASSERT_EQ(device_.select_timeouts.size(), 2u);
  EXPECT_EQ(device_.select_timeouts[0].tv_sec, 15);
  EXPECT_EQ(device_.select_timeouts[1].tv_sec, 12);
  EXPECT_EQ(device_.select_timeouts[1].tv_usec, 500'000);
}

TEST_F(OpenIntfTest, SendAndReceiveFailures) {
  log_level("error");
  opened();
  device_.send_result = -EBADF;
  EXPECT_FALSE(intf_.sendrecv(get_device_id()).has_value());
  EXPECT_EQ(captured_.err, "[ERROR] Unable to send command: EBADF: Bad file descriptor\n");

  captured_.clear();
  device_.send_result = 0;
  device_.replies.push_back({response({0x00})});
  // A receive error after the wait gives no answer; its log line has no level prefix, unlike the
  // send error's.
  device_.receive_errors.push_back(-EFAULT);
  EXPECT_FALSE(intf_.sendrecv(get_device_id()).has_value());
  EXPECT_EQ(captured_.err, "Unable to receive msg:EFAULT: Bad address\n");
}

TEST_F(OpenIntfTest, RoutingByTarget) {
  log_level("info");
  opened();
  const Bytes data = {0x01, 0x02};
  const auto req = ipmi::IpmiRequest::make(0x04, 0x2D, data, 1);

  // The default target goes to the system interface address on the BMC channel, with the request's
  // LUN 1 and an 8-byte address.
  device_.replies.push_back({response({0x00})});
  intf_.sendrecv(req);
  ASSERT_EQ(device_.sent.size(), 1u);
  EXPECT_EQ(device_.sent[0].addr_type, IPMI_SYSTEM_INTERFACE_ADDR_TYPE);
  EXPECT_EQ(device_.sent[0].channel, IPMI_BMC_CHANNEL);
  EXPECT_EQ(device_.sent[0].lun, 1);
  EXPECT_EQ(device_.sent[0].addr_len, 8u);
  EXPECT_EQ(device_.sent[0].netfn, 0x04);
  EXPECT_EQ(device_.sent[0].data, data);

  // Our own address as target, even with a transit set.
  intf_.context().target_addr = 0x20;
  intf_.context().transit = ipmi::Transit{0x82, 0};
  device_.replies.push_back({response({0x00})});
  intf_.sendrecv(req);
  EXPECT_EQ(device_.sent[1].addr_type, IPMI_SYSTEM_INTERFACE_ADDR_TYPE);

  intf_.context().transit.reset();
  // Any other target goes out as an IPMB address whose channel is the low four bits of
  // target_channel, 0x17 & 0x0F = 0x07, while the log shows the full 0x17.
  intf_.context().target_addr = 0x72;
  intf_.context().target_channel = 0x17;
  device_.replies.push_back({response({0x00})});
  intf_.sendrecv(req);
  EXPECT_EQ(device_.sent[2].addr_type, IPMI_IPMB_ADDR_TYPE);
  EXPECT_EQ(device_.sent[2].channel, 0x07);
  EXPECT_EQ(device_.sent[2].slave_addr, 0x72);
  EXPECT_EQ(device_.sent[2].lun, 1);
  EXPECT_EQ(device_.sent[2].netfn, 0x04);
  EXPECT_EQ(captured_.err, "[INFO ] Sending request 0x2d to IPMB target @ 0x72:0x17 (from 0x20)\n");
}

TEST_F(OpenIntfTest, DoubleBridgingWrapsTheRequestInSendMessage) {
  log_level("info");
  opened();
  intf_.context().target_addr = 0x72;
  intf_.context().target_channel = 7;
  intf_.context().transit = ipmi::Transit{0x82, 0};
  const Bytes data = {0x10, 0x20};
  // Get Sensor Reading (S/E 0x04, command 0x2D), LUN 0.
  const auto req = ipmi::IpmiRequest::make(0x04, 0x2D, data);

  // Send Message code 0, then the end target's frame: rqSA, netfn/LUN,
  // checksum, rsSA, sequence, command, completion code, data, checksum.
  device_.replies.push_back({response({0x00, 0x81, 0x14, 0x6B, 0x72, 0x00, 0x2D, 0x00, 0x55, 0x66, 0xAA})});
  const auto rsp = intf_.sendrecv(req);

  ASSERT_EQ(device_.sent.size(), 1u);
  const auto& sent = device_.sent[0];
  // The whole request is wrapped in a Send Message (netfn 0x06, command 0x34) to the transit
  // address 0x82 on transit channel 0; the inner netfn/LUN byte is 0x04 << 2 | 0 = 0x10.
  EXPECT_EQ(sent.addr_type, IPMI_IPMB_ADDR_TYPE);
  EXPECT_EQ(sent.slave_addr, 0x82);
  EXPECT_EQ(sent.channel, 0);
  EXPECT_EQ(sent.netfn, 0x06);
  EXPECT_EQ(sent.cmd, 0x34);
  // 0x72 + 0x10 = 0x82 -> checksum 0x7E; 0xFF + 0x00 + 0x2D + 0x10 + 0x20 = 0x15C -> 0xA4.
  EXPECT_EQ(sent.data, (Bytes{0x47, 0x72, 0x10, 0x7E, 0xFF, 0x00, 0x2D, 0x10, 0x20, 0xA4}));

  // From the answer, the Send Message code and the frame header are dropped and the trailing
  // checksum 0xAA is cut off, leaving 0x55, 0x66 with zero after.
  ASSERT_TRUE(rsp.has_value());
  EXPECT_EQ(rsp->ccode, 0x00);
  EXPECT_EQ(rsp->data_len, 2);
  EXPECT_EQ(rsp->data[0], 0x55);
  EXPECT_EQ(rsp->data[1], 0x66);
  EXPECT_EQ(rsp->data[2], 0x00);
  EXPECT_EQ(captured_.err,
            "[INFO ] Sending request 0x2d to IPMB target @ 0x72:0x7 (from 0x20)\n"
            "[INFO ] Encapsulating data sent to end target [0x47,0x72] using transit [0x00,0x82] from 0x20\n"
            "[INFO ] Decapsulating data received from transit IPMB target @ 0x82\n");
}

TEST_F(OpenIntfTest, DoubleBridgingEdgeCases) {
  opened();
  intf_.context().target_addr = 0x72;
  intf_.context().target_channel = 7;
  // Transit channel 1 becomes the channel of the sent message, and netfn 0x06 gives the netfn/LUN
  // byte 0x18.
  intf_.context().transit = ipmi::Transit{0x82, 1};

  // Without data: an eight-byte Send Message body.
  device_.replies.push_back({response({0xC3})});
  auto rsp = intf_.sendrecv(ipmi::IpmiRequest::make(0x06, 0x01));
  ASSERT_EQ(device_.sent.size(), 1u);
  // 0x72 + 0x18 = 0x8A -> 0x76; 0xFF + 0x00 + 0x01 = 0x100 -> 0x00.
  EXPECT_EQ(device_.sent[0].data, (Bytes{0x47, 0x72, 0x18, 0x76, 0xFF, 0x00, 0x01, 0x00}));
  EXPECT_EQ(device_.sent[0].channel, 1);
  // A refusal by the transit comes back as it came.
  ASSERT_TRUE(rsp.has_value());
  EXPECT_EQ(rsp->ccode, 0xC3);
  EXPECT_EQ(rsp->data_len, 0);

  // A successful Send Message without a complete frame is no answer.
  device_.replies.push_back({response({0x00, 0x81, 0x1C, 0x63, 0x72, 0x00, 0x01})});
  // After the code come only six frame bytes, ending at the command, so there is no completion
  // code to return.
  EXPECT_FALSE(intf_.sendrecv(ipmi::IpmiRequest::make(0x06, 0x01)).has_value());
}

TEST_F(OpenIntfTest, RequestAndAnswerDiagnostics) {
  opened();
  debug_control::reset_debug_state();
  // Level 5 dumps both the request and the received message to standard output, with data 16 bytes
  // a line, and shows the returned data without the completion code.
  VERBOSE_LEVEL = 5;
  Bytes data(20);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i);
  device_.replies.push_back({response({0x00, 0xAB})});
  intf_.sendrecv(ipmi::IpmiRequest::make(0x0A, 0x23, data));
  EXPECT_EQ(captured_.out,
            "OpenIPMI Request Message Header:\n"
            "  netfn     = 0xa\n"
            "  cmd       = 0x23\n"
            "OpenIPMI Request Message Data (20 bytes)\n"
            "00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f\n"
            "10 11 12 13\n"
            "\n"
            "Got message:\n"
            "  type      = 1\n"
            "  channel   = 0xf\n"
            "  msgid     = 1\n"
            "  netfn     = 0x7\n"
            "  cmd       = 0x1\n"
            "  data_len  = 2\n"
            "  data      = [00, ab]\n"
            "return rsp.data      = [ab]\n");
}

TEST_F(OpenIntfTest, PasswordsNeverShowInTheRequestDump) {
  opened();
  debug_control::reset_debug_state();
  // Level 3 dumps only the request; of the 18 data bytes, the first two show and the sixteen
  // password bytes print as **.
  VERBOSE_LEVEL = 3;
  // Set User Password: user 2, set password, then "secret" padded to 16 bytes.
  Bytes data = {0x02, 0x02, 's', 'e', 'c', 'r', 'e', 't'};
  data.resize(18, 0x00);
  device_.replies.push_back({response({0x00})});
  intf_.sendrecv(ipmi::IpmiRequest::make(0x06, 0x47, data));
  EXPECT_EQ(captured_.out,
            "OpenIPMI Request Message Header:\n"
            "  netfn     = 0x6\n"
            "  cmd       = 0x47\n"
            "OpenIPMI Request Message Data (18 bytes)\n"
            "02 02 ** ** ** ** ** ** ** ** ** ** ** ** ** **\n"
            "** **\n"
            "\n");
}

TEST_F(OpenIntfTest, TheBridgedCopyOfAPasswordIsWipedOnceSent) {
  opened();
  intf_.context().target_addr = 0x72;
  intf_.context().transit = ipmi::Transit{0x82, 0};
  Bytes data = {0x02, 0x02, 's', 'e', 'c', 'r', 'e', 't'};
  data.resize(18, 0x00);
  device_.replies.push_back({response({0x00, 0x81, 0x18, 0x67, 0x72, 0x00, 0x47, 0x00, 0x00})});
  ASSERT_TRUE(intf_.sendrecv(ipmi::IpmiRequest::make(0x06, 0x47, data)));
  ASSERT_EQ(device_.sent.size(), 1u);
  // The driver took the frame with the password in it ...
  ASSERT_EQ(device_.sent[0].data.size(), 8u + data.size());
  // Eight framing bytes surround the data, which starts at offset 7 of the frame.
  EXPECT_TRUE(std::equal(data.begin(), data.end(), device_.sent[0].data.begin() + 7));
  // ... and while the answer is awaited, our copy holds only zeros.
  ASSERT_EQ(device_.send_data_at_receive.size(), 1u);
  // send_data_at_receive holds the request buffer as it was when the fake was asked to receive.
  // All zeros therefore means the copy was cleared between send and receive.
  EXPECT_EQ(device_.send_data_at_receive[0], Bytes(8 + data.size(), 0x00));
}

TEST_F(OpenIntfTest, FixedBlockIsPrintedOncePerProcess) {
  // Level 1 is set before opening, so the fixture's open prints the block; a second interface
  // opened in the same process adds nothing.
  VERBOSE_LEVEL = 1;
  opened();
  const std::string block =
      "Running Get VSO Capabilities my_addr 0x20, transit 0, target 0\n"
      "Invalid completion code received: Invalid command\n"
      "Discovered IPMB address 0x0\n";
  EXPECT_EQ(captured_.out, block);
  OpenIntf again(0, ipmi::IpmiContext{}, device_);
  device_.replies.push_back({response({0x00})});
  ASSERT_TRUE(again.open());
  EXPECT_EQ(captured_.out, block);
}

TEST_F(OpenIntfTest, SendrecvOpensAClosedInterfaceAndCloseClearsTheSwitch) {
  // An unopened interface opens itself first, so the first queued reply answers open's query and
  // the second is the result.
  device_.replies.push_back({response({0x00})});  // open's own query
  device_.replies.push_back({response({0x00, 0x42})});
  const auto rsp = intf_.sendrecv(get_device_id());
  ASSERT_TRUE(rsp.has_value());
  EXPECT_EQ(rsp->data[0], 0x42);
  EXPECT_TRUE(intf_.opened());
  // close releases descriptor 5, resets fd to -1 and switches should_skip_debug off.
  intf_.close();
  EXPECT_EQ(device_.closed, std::vector<int>{5});
  EXPECT_EQ(intf_.fd(), -1);
  EXPECT_FALSE(intf_.opened());
  EXPECT_FALSE(debug_control::should_skip_debug());

  // A failed implicit open gives no answer and prints nothing.
  device_.open_results.clear();
  captured_.clear();
  EXPECT_FALSE(intf_.sendrecv(get_device_id()).has_value());
  EXPECT_EQ(captured_.out + captured_.err, "");
}

TEST(Hexbuf, SixteenBytesALine) {
  // Empty data gives an empty string, label included. Otherwise the label carries the byte count,
  // "(1 bytes)" even for one, and bytes print as lowercase hex.
  EXPECT_EQ(hexbuf({}, "x"), "");
  const Bytes one = {0xFF};
  EXPECT_EQ(hexbuf(one, "Data"), "Data (1 bytes)\nff\n");
}

}  // namespace
}  // namespace vantorctl::interface::open
