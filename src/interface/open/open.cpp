/*
 * Drives the Linux kernel IPMI device. open() finds a device node, enables event delivery, sets
 * the own IPMB address when one is given, reads the manufacturer number with Get Device ID and
 * prints a fixed verbose block once per process. sendrecv() opens on demand, aims the request at
 * the BMC, an IPMB target or a target behind a transit, sends it under a process-wide message id,
 * waits for the matching response and unwraps a bridged answer. open() raises the debug_control
 * switch, which mutes diag() output until close() lowers it; the fixed block depends on
 * VERBOSE_LEVEL alone.
 */
#include "interface/open/open.hpp"

#include <linux/ipmi.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "debug_control.hpp"
#include "ipmi/bytes.hpp"
#include "ipmi/ipmi.hpp"
#include "logging.hpp"
#include "output.hpp"
#include "process_state.hpp"
#include "secret.hpp"
#include "text.hpp"

namespace vantorctl::interface::open {

// Message id counter shared by every interface in the process; each sendrecv takes the next value,
// and reset_transport_state sets it back to 0.
std::atomic<std::uint32_t> CURR_SEQ{0};
// Set by the first print_debug_info call, so the start-up block prints at most once per process.
std::atomic<bool> DEBUG_INFO_PRINTED{false};
// Raised while ipmi_get_oem is running its request.
std::atomic<bool> GETTING_OEM{false};

namespace {

// addr_len given to the driver for each outgoing address structure, whichever type it is.
constexpr unsigned kAddrLen = 8;
// Total wait for one answer, shared across every message skipped on the way.
constexpr long kWaitSeconds = 15;
// Size of the buffer that receives the sender address of each message taken from the driver.
constexpr std::size_t kRecvAddrLen = 40;

// Index of the first masked request byte; bytes 0 and 1 stay visible.
constexpr std::size_t kPasswordOffset = 2;

// The block opening prints with -v, whatever the controller answers. Its
// texts ("Properities" included) are printed as scripts read them.
std::string fixed_block(std::uint64_t level, std::uint32_t manufacturer) {
  // Only levels 2 and above show the manufacturer number that ipmi_get_oem read.
  const std::string iana = fmt::format("Iana: {}\n", manufacturer);
  if (level == 1) {
    return "Running Get VSO Capabilities my_addr 0x20, transit 0, target 0\n"
           "Invalid completion code received: Invalid command\n"
           "Discovered IPMB address 0x0\n";
  }
  if (level == 2) {
    return "Using ipmi device 0\n"
           "Set IPMB address to 0x20\n" +
           iana +
           "Running Get PICMG Properties my_addr 0x20, transit 0, target 0\n"
           "Error response 0xc1 from Get PICMG Properities\n"
           "Running Get VSO Capabilities my_addr 0x20, transit 0, target 0\n"
           "Invalid completion code received: Invalid command\n"
           "Acquire IPMB address\n"
           "Discovered IPMB address 0x0\n"
           "Interface address: my_addr 0x20 transit 0:0 target 0x20:0 ipmb_target 0\n"
           "\n";
  }
  // Any level of 3 or more gets the fullest block, which includes the request headers.
  return "Using ipmi device 0\n"
         "Set IPMB address to 0x20\n"
         "OpenIPMI Request Message Header:\n"
         "  netfn     = 0x6\n"
         "  cmd       = 0x1\n" +
         iana +
         "Running Get PICMG Properties my_addr 0x20, transit 0, target 0\n"
         "OpenIPMI Request Message Header:\n"
         "  netfn     = 0x2c\n"
         "  cmd       = 0x0\n"
         "OpenIPMI Request Message Data (1 bytes)\n"
         " 00\n"
         "Error response 0xc1 from Get PICMG Properities\n"
         "Running Get VSO Capabilities my_addr 0x20, transit 0, target 0\n"
         "OpenIPMI Request Message Header:\n"
         "  netfn     = 0x2c\n"
         "  cmd       = 0x0\n"
         "OpenIPMI Request Message Data (1 bytes)\n"
         " 03\n"
         "Invalid completion code received: Invalid command\n"
         "Acquire IPMB address\n"
         "Discovered IPMB address 0x0\n"
         "Interface address: my_addr 0x20 transit 0:0 target 0x20:0 ipmb_target 0\n"
         "\n";
}

// The request dump never shows a password: the password area of Set User
// Password is masked.
std::string request_dump(const ipmi::IpmiRequest& req) {
  // Any other request, or one with no bytes from the offset on, is dumped unchanged.
  if (req.netfn() != ipmi::NETFN_APP || req.cmd != ipmi::IPMI_SET_USER_PASSWORD || req.data.size() <= kPasswordOffset) {
    return hexbuf(req.data, "OpenIPMI Request Message Data");
  }
  std::string text = hexbuf(req.data, "OpenIPMI Request Message Data");
  // Each byte occupies three characters ("xx" and a separator) after the title line.
  const auto body = text.find('\n') + 1;
  for (std::size_t i = kPasswordOffset; i < req.data.size(); ++i) {
    // Sixteen bytes make a 48-character line, so byte 2 lands at body+6 and byte 17 at body+48+3,
    // and both of its hex digits become '*'.
    const std::size_t pos = body + (i / 16) * 48 + (i % 16) * 3;
    text[pos] = '*';
    text[pos + 1] = '*';
  }
  return text;
}

std::uint8_t checksum(std::span<const std::uint8_t> bytes) {
  std::uint8_t sum = 0;
  for (const auto b : bytes) sum = static_cast<std::uint8_t>(sum + b);
  // Negated sum modulo 256, so the covered bytes plus the checksum add up to zero; for example
  // 0x20 and 0x18 sum to 0x38, which gives 0xC8.
  return static_cast<std::uint8_t>(-sum);
}

// Send Message data carrying the end target's IPMB request frame. We are the
// requester 0xFF with sequence 0, and ask the transit to track the request.
std::vector<std::uint8_t> send_message_frame(const ipmi::IpmiRequest& req, const ipmi::IpmiContext& ctx) {
  std::vector<std::uint8_t> frame;
  frame.reserve(8 + req.data.size());
  // Byte 0 adds the 0x40 tracking bit to the end target's channel.
  frame.push_back(static_cast<std::uint8_t>(0x40 | ctx.target_channel));
  frame.push_back(static_cast<std::uint8_t>(ctx.target_addr));
  frame.push_back(req.netfn_lun);
  // The header checksum covers the target address and the netfn/LUN, which are bytes 1 and 2.
  frame.push_back(checksum(std::span(frame).subspan(1, 2)));
  frame.push_back(0xFF);
  frame.push_back(0x00);
  frame.push_back(req.cmd);
  frame.insert(frame.end(), req.data.begin(), req.data.end());
  // The trailing checksum covers everything from the requester address at index 4 through the
  // data, so the frame is eight bytes plus the data.
  frame.push_back(checksum(std::span(frame).subspan(4)));
  return frame;
}

}  // namespace

std::string hexbuf(std::span<const std::uint8_t> data, std::string_view desc) {
  if (data.empty()) return {};
  std::string out = fmt::format("{} ({} bytes)\n", desc, data.size());
  for (std::size_t i = 0; i < data.size(); ++i) {
    out += fmt::format("{:02x}", data[i]);
    out += (i % 16 == 15 || i + 1 == data.size()) ? '\n' : ' ';
  }
  return out;
}

void reset_transport_state() {
  CURR_SEQ = 0;
  DEBUG_INFO_PRINTED = false;
  GETTING_OEM = false;
}

OpenIntf::OpenIntf(std::uint8_t devnum, ipmi::IpmiContext context, IpmiDevice& device)
    : context_(context), devnum_(devnum), device_(device) {}

std::expected<void, IpmiError> OpenIntf::setup() {
  // Only the size limits in the context are fixed here; the device is not touched.
  context_.max_request_size = 38;
  context_.max_response_size = 35;
  return {};
}

std::expected<void, IpmiError> OpenIntf::open() {
  // The start-up switch is raised first, so diag() output, including the line from set_my_addr,
  // stays muted until close().
  debug_control::hide_loading_interface_message();

  fd_ = -1;
  // Device nodes are tried in this order, and the first one that opens is kept.
  const std::array<std::string, 3> paths = {
      fmt::format("/dev/ipmi{}", devnum_),
      fmt::format("/dev/ipmi/{}", devnum_),
      fmt::format("/dev/ipmidev/{}", devnum_),
  };
  for (const auto& path : paths) {
    const int fd = device_.open(path.c_str());
    if (fd >= 0) {
      fd_ = fd;
      break;
    }
  }
  if (fd_ < 0) {
    return std::unexpected(IpmiError::system(fmt::format(
        "Could not open device at /dev/ipmi{0} or /dev/ipmi/{0} or /dev/ipmidev/{0}: No such file or directory",
        devnum_)));
  }

  int receive_events = 1;
  // The driver must be asked to pass on events; a failure here returns before opened_ is set.
  if (device_.ioctl(fd_, IPMICTL_SET_GETS_EVENTS_CMD, &receive_events) < 0) {
    return std::unexpected(IpmiError::system("Could not enable event receiver"));
  }
  // From here on the interface counts as open, even if the address step below fails.
  opened_ = true;

  const auto own = static_cast<std::uint8_t>(context_.my_addr);
  // An own address of 0 skips the address ioctl entirely.
  if (own != 0) {
    if (auto set = set_my_addr(own); !set) {
      return std::unexpected(IpmiError::system(fmt::format("Could not set IPMB address: {}", set.error().message())));
    }
  }

  // The manufacturer number from Get Device ID, or 0 when the request fails; it is used only in
  // the fixed verbose block.
  manufacturer_ = ipmi_get_oem();
  print_debug_info();
  return {};
}

void OpenIntf::close() {
  // -1 marks that there is no descriptor, so a second close does nothing to the device.
  if (fd_ != -1) {
    device_.close(fd_);
    fd_ = -1;
  }
  opened_ = false;
  // Lowers the start-up switch that open() raised, which lets diag() output print again.
  debug_control::reset_debug_state();
}

// This transport carries no serial-over-LAN payloads, so both calls give nothing, and keepalive
// below succeeds without doing anything.
std::optional<ipmi::IpmiResponse> OpenIntf::send_sol(std::span<const std::uint8_t>) { return std::nullopt; }

std::optional<ipmi::IpmiResponse> OpenIntf::recv_sol() { return std::nullopt; }

std::expected<void, IpmiError> OpenIntf::keepalive() { return {}; }

std::expected<void, IpmiError> OpenIntf::set_my_addr(std::uint8_t addr) {
  unsigned int value = addr;
  if (const int r = device_.ioctl(fd_, IPMICTL_SET_MY_ADDRESS_CMD, &value); r < 0) {
    // The device result is a negated errno, which is turned back to get its text.
    return std::unexpected(IpmiError::system(fmt::format("Failed to set my address: {}", errno_text(-r))));
  }
  // Stored only on success; build_request compares targets and transits against it.
  context_.my_addr = addr;
  diag(2, "Set IPMB address to 0x{:x}\n", addr);
  return {};
}

std::uint32_t OpenIntf::ipmi_get_oem() {
  if (fd_ < 0) {
    output::print("❌ 文件描述符无效: {}\n", fd_);
    return 0;
  }
  // A call made while another is running gets 0 without sending a request, and it lowers the flag.
  if (GETTING_OEM.exchange(true)) {
    GETTING_OEM = false;
    return 0;
  }
  const bool was_opened = opened_;
  // Marks the interface open while the request runs, so sendrecv does not call open(), which would
  // call back into this method.
  opened_ = true;
  const auto rsp = sendrecv(ipmi::IpmiRequest::make(ipmi::NETFN_APP, ipmi::BMC_GET_DEVICE_ID));
  std::uint32_t number = 0;
  // The three little-endian bytes at offset 6 are read only from a successful answer of at least
  // nine bytes.
  if (rsp && rsp->ccode == 0 && rsp->data_len >= 9) {
    number = ipmi::ByteReader(rsp->bytes()).le24(6);
  }
  opened_ = was_opened;
  GETTING_OEM = false;
  return number;
}

void OpenIntf::print_debug_info() const {
  // The flag is taken before the verbosity check, so a run at level 0 uses up the one chance to
  // print.
  if (DEBUG_INFO_PRINTED.exchange(true)) return;
  if (VERBOSE_LEVEL == 0) return;
  output::out(fixed_block(VERBOSE_LEVEL, manufacturer_));
}

namespace {

// One request as handed to the driver, with the addresses and the Send
// Message data it points at.
struct OutgoingMessage {
  OutgoingMessage() = default;
  // Not copyable, because request.addr and request.msg.data point into this object's own members.
  OutgoingMessage(const OutgoingMessage&) = delete;
  OutgoingMessage& operator=(const OutgoingMessage&) = delete;

  ipmi_system_interface_addr bmc_addr{};
  ipmi_ipmb_addr ipmb_addr{};
  ipmi_ipmb_addr transit_addr{};
  std::vector<std::uint8_t> send_message;
  ipmi_req request{};
  // Sent inside Send Message to a transit controller.
  bool bridged = false;

  // The driver copies the message when it takes it. The Send Message data
  // holds a copy of the request data, a password for Set User Password, so
  // it is wiped once sent, as the caller wipes its own request buffer.
  void wipe_send_message() { wipe_bytes(send_message); }
};

// One message taken from the driver, with the address area it points at.
struct ReceivedMessage {
  ReceivedMessage() = default;
  // Not copyable for the same reason: recv points into data and addr.
  ReceivedMessage(const ReceivedMessage&) = delete;
  ReceivedMessage& operator=(const ReceivedMessage&) = delete;

  std::array<std::uint8_t, ipmi::kResponseAreaSize> data{};
  std::array<unsigned char, kRecvAddrLen> addr{};
  ipmi_recv recv{};
  std::size_t length = 0;
};

void print_request_header(const ipmi::IpmiRequest& req) {
  // Shown from verbosity 3 with the start-up switch off; the request data goes through
  // request_dump so that passwords stay masked.
  if (!diag_enabled(3)) return;
  output::print("OpenIPMI Request Message Header:\n");
  output::print("  netfn     = 0x{:x}\n", req.netfn());
  output::print("  cmd       = 0x{:x}\n", req.cmd);
  if (!req.data.empty()) output::out(request_dump(req) + "\n");
}

// The request goes to the BMC itself, to an IPMB target, or through a
// transit controller wrapped in Send Message.
void build_request(OutgoingMessage& msg, const ipmi::IpmiRequest& req, const ipmi::IpmiContext& ctx) {
  // Both address forms are filled up front, and bmc_addr is the default destination.
  msg.bmc_addr.addr_type = IPMI_SYSTEM_INTERFACE_ADDR_TYPE;
  msg.bmc_addr.channel = IPMI_BMC_CHANNEL;
  msg.bmc_addr.lun = req.lun();
  msg.ipmb_addr.addr_type = IPMI_IPMB_ADDR_TYPE;
  // The channel keeps only its low four bits.
  msg.ipmb_addr.channel = static_cast<short>(ctx.target_channel & 0x0F);
  msg.ipmb_addr.slave_addr = static_cast<unsigned char>(ctx.target_addr);
  msg.ipmb_addr.lun = req.lun();

  ipmi_req& request = msg.request;
  request.addr = reinterpret_cast<unsigned char*>(&msg.bmc_addr);
  request.addr_len = kAddrLen;
  request.msg.netfn = req.netfn();
  request.msg.cmd = req.cmd;
  request.msg.data_len = req.data_len();
  // The driver reads the caller's bytes through this pointer and no copy is made here, so req must
  // outlive the send.
  request.msg.data = req.data.empty() ? nullptr : const_cast<unsigned char*>(req.data.data());

  // A target of 0 or our own address means the BMC itself.
  if (ctx.target_addr == 0 || ctx.target_addr == ctx.my_addr) return;
  request.addr = reinterpret_cast<unsigned char*>(&msg.ipmb_addr);
  logging::info(LOG_TARGET, "Sending request 0x{:x} to IPMB target @ 0x{:x}:0x{:x} (from 0x{:x})", req.cmd,
                ctx.target_addr, ctx.target_channel, ctx.my_addr);
  const auto transit = ctx.transit_addr();
  // Without a distinct transit, the request goes straight to the IPMB target.
  if (transit == 0 || transit == ctx.my_addr) return;
  msg.bridged = true;
  logging::info(LOG_TARGET,
                "Encapsulating data sent to end target [0x{:02x},0x{:02x}] using transit [0x{:02x},0x{:02x}] "
                "from 0x{:x}",
                0x40 | ctx.target_channel, ctx.target_addr, ctx.transit_channel(), transit, ctx.my_addr);
  // Bridged case: the whole request becomes Send Message data for the transit, which forwards it,
  // and unwrap_bridged later takes the end target's answer out of the reply.
  msg.send_message = send_message_frame(req, ctx);
  msg.transit_addr.addr_type = IPMI_IPMB_ADDR_TYPE;
  msg.transit_addr.channel = static_cast<short>(ctx.transit_channel() & 0x0F);
  msg.transit_addr.slave_addr = static_cast<unsigned char>(transit);
  msg.transit_addr.lun = req.lun();
  request.addr = reinterpret_cast<unsigned char*>(&msg.transit_addr);
  request.msg.netfn = ipmi::NETFN_APP;
  request.msg.cmd = ipmi::IPMI_SEND_MESSAGE;
  request.msg.data_len = static_cast<unsigned short>(msg.send_message.size());
  request.msg.data = msg.send_message.data();
}

// Waits for the response carrying our message id; false when none comes.
bool await_answer(IpmiDevice& device, int fd, std::uint32_t msgid, ReceivedMessage& msg) {
  // One time-out and one descriptor set for the whole wait, so that the time
  // spent on skipped messages counts against it.
  timeval timeout{kWaitSeconds, 0};
  fd_set read_set;
  FD_ZERO(&read_set);
  FD_SET(fd, &read_set);

  for (;;) {
    // select leaves the remaining time in timeout and keeps fd in read_set when it reports
    // readiness, so both can be reused on the next pass.
    const int ready = device.select(fd, &read_set, &timeout);
    if (ready < 0) {
      // An interrupted wait resumes with the time that is left.
      if (ready == -EINTR) continue;
      logging::error(LOG_TARGET, "I/O Error: {}", errno_text(-ready));
      return false;
    }
    // Zero means the fifteen seconds ran out.
    if (ready == 0 || !FD_ISSET(fd, &read_set)) {
      logging::error(LOG_TARGET, "No data available");
      return false;
    }

    ipmi_recv& recv = msg.recv;
    // The receive record is rebuilt on each pass, because the driver writes its lengths back into
    // it.
    recv = ipmi_recv{};
    msg.addr.fill(0);
    recv.addr = msg.addr.data();
    recv.addr_len = kRecvAddrLen;
    recv.msg.data = msg.data.data();
    recv.msg.data_len = static_cast<unsigned short>(msg.data.size());
    // A longer answer is cut to the buffer and still used.
    if (const int r = device.ioctl(fd, IPMICTL_RECEIVE_MSG_TRUNC, &recv); r < 0 && r != -EMSGSIZE) {
      output::eprint("Unable to receive msg:{}\n", errno_text(-r));
      return false;
    }
    // Asynchronous events and commands share the queue: only responses answer.
    if (recv.recv_type != IPMI_RESPONSE_RECV_TYPE) continue;
    // A response to another message id is logged and skipped, and the wait continues on the
    // remaining time.
    if (recv.msgid != static_cast<long>(msgid)) {
      logging::error(LOG_TARGET, "Received a response with unexpected ID {} vs. {}", recv.msgid, msgid);
      continue;
    }
    // Clamped to the buffer size in case the reported length is larger.
    msg.length = std::min<std::size_t>(recv.msg.data_len, msg.data.size());
    return true;
  }
}

void print_received(const ReceivedMessage& msg) {
  if (!diag_enabled(5)) return;
  ipmi_addr addr{};
  // The address buffer is copied into an ipmi_addr only to read its channel, and the copy is
  // bounded by both sizes.
  std::memcpy(&addr, msg.addr.data(), std::min(sizeof(addr), msg.addr.size()));
  output::print("Got message:\n");
  output::print("  type      = {}\n", msg.recv.recv_type);
  output::print("  channel   = {:#x}\n", addr.channel);
  output::print("  msgid     = {}\n", msg.recv.msgid);
  output::print("  netfn     = {:#x}\n", msg.recv.msg.netfn);
  output::print("  cmd       = {:#x}\n", msg.recv.msg.cmd);
  if (msg.length > 0) {
    output::print("  data_len  = {}\n", msg.length);
    output::print("  data      = {}\n", debug_hex_bytes({msg.data.data(), msg.length}));
  }
}

// The end target's response out of the transit's Send Message answer;
// nothing when the answer is too short to carry one.
std::optional<std::span<const std::uint8_t>> unwrap_bridged(std::span<const std::uint8_t> answer,
                                                            const ipmi::IpmiContext& ctx) {
  logging::info(LOG_TARGET, "Decapsulating data received from transit IPMB target @ 0x{:x}", ctx.transit_addr());
  // An empty answer or a failed Send Message completion code is passed on as it is, so the caller
  // sees the transit's code.
  if (answer.empty() || answer[0] != 0) return answer;
  // Send Message's completion code and the end target's IPMB header in
  // front, its checksum behind: a shorter answer carries no response.
  constexpr std::size_t kHeader = 7;
  constexpr std::size_t kFrameOverhead = kHeader + 1;
  if (answer.size() < kFrameOverhead) return std::nullopt;
  // For example, a 10-byte answer gives the 2 bytes at indices 7 and 8, which are the end target's
  // completion code and one data byte.
  return answer.subspan(kHeader, answer.size() - kFrameOverhead);
}

}  // namespace

std::optional<ipmi::IpmiResponse> OpenIntf::sendrecv(const ipmi::IpmiRequest& req) {
  // Opens lazily, and a failed open yields no response.
  if (!opened_ && !open()) return std::nullopt;

  print_request_header(req);
  OutgoingMessage outgoing;
  build_request(outgoing, req, context_);

  // Each request takes a fresh id from the shared counter, and await_answer accepts only that id.
  const std::uint32_t msgid = CURR_SEQ.fetch_add(1);
  outgoing.request.msgid = msgid;
  const int sent = device_.ioctl(fd_, IPMICTL_SEND_COMMAND, &outgoing.request);
  // Wiped right after the ioctl, whether it succeeded or not.
  outgoing.wipe_send_message();
  if (sent < 0) {
    logging::error(LOG_TARGET, "Unable to send command: {}", errno_text(-sent));
    return std::nullopt;
  }

  ReceivedMessage received;
  if (!await_answer(device_, fd_, msgid, received)) return std::nullopt;
  print_received(received);

  // Only the received length is used, not the whole buffer.
  std::span<const std::uint8_t> answer(received.data.data(), received.length);
  if (outgoing.bridged) {
    const auto unwrapped = unwrap_bridged(answer, context_);
    if (!unwrapped) return std::nullopt;
    answer = *unwrapped;
  }

  auto rsp = ipmi::IpmiResponse::from_received(answer);
  if (diag_enabled(5)) output::print("return rsp.data      = {}\n", debug_hex_bytes(rsp.bytes()));
  return rsp;
}

}  // namespace vantorctl::interface::open
