/*
 * Drives SdrIterator against a FakeBmc. Creating an iterator sends Get Device ID, then the store
 * information, then a reservation, in that order, and chooses either the repository (netfn 0x0A)
 * or the device SDRs (netfn 0x04). After that, next() reads one 5-byte header per record by
 * following each answer's next-record id, and ipmi_sdr_get_record reads a body in pieces. The
 * tests pin the retry limits, reservation renewal, piece sizing and the diagnostics printed at
 * each verbosity. The piece size is kept process-wide, so one walk's shrinking carries over to
 * later walks.
 */
#include "commands/sdr/iter.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/capture.hpp"
#include "support/fake_bmc.hpp"
#include "support/sdr_records.hpp"

namespace vantorctl::commands::sdr {
namespace {

using testing::Bytes;
using testing::FakeBmc;
using testing::FakeBmcIntf;

// The captured_ output, backoff_, log_level and VERBOSE_LEVEL used below all come from
// ProcessTest. bmc_ is shared with intf_, so any test that swaps bmc_ must also build a new intf_.
class SdrIterTest : public testing::ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    intf_ = std::make_unique<FakeBmcIntf>(bmc_);
  }

  // Three records: a full sensor with a 48-byte body, an MC locator and an
  // event-only sensor.
  void add_three_records() {
    testing::FullSensorFields full;
    full.name = "FAN_1";  // 43 + 5 = 48 bytes
    // The full-sensor body is 48 bytes. Its length drives the piece counts in the body-read tests.
    bmc_->add_record(testing::sdr_record(0x0010, 0x01, full.body()));
    // A 14-byte MC locator body. Its bytes reappear in the response dumps of BodyReadDiagnostics.
    bmc_->add_record(
        testing::sdr_record(0x0011, 0x12, Bytes{0x20, 0x00, 0x00, 0x9F, 0, 0, 0, 0x06, 0x01, 0, 0xC3, 'B', 'M', 'C'}));
    bmc_->add_record(testing::sdr_record(0x0012, 0x03, testing::EventOnlyFields{}.body()));
  }

  // Calls next() until it returns nothing and collects every header it gave.
  std::vector<SdrRecordHeader> walk(SdrIterator& it) {
    std::vector<SdrRecordHeader> headers;
    while (auto h = it.next()) headers.push_back(*h);
    return headers;
  }

  // The (offset, count) of every Get SDR request.
  std::vector<std::pair<int, int>> reads(std::uint8_t netfn = 0x0A) const {
    std::vector<std::pair<int, int>> out;
    // A Get SDR request carries the reservation id (two bytes, low first), the record id (two
    // bytes), then the offset in data[4] and the count in data[5].
    for (const auto& r : bmc_->sent(netfn, 0x23)) out.emplace_back(r.data[4], r.data[5]);
    return out;
  }

  std::shared_ptr<FakeBmc> bmc_ = std::make_shared<FakeBmc>();
  std::unique_ptr<FakeBmcIntf> intf_;
};

TEST_F(SdrIterTest, WalksTheRepositoryRecordByRecord) {
  add_three_records();
  auto it = SdrIterator::create(*intf_, false);
  ASSERT_TRUE(it);
  EXPECT_FALSE(it->device_sdrs());
  EXPECT_EQ(it->total(), 3u);
  // The fake hands out reservation ids counting up from 0x0101, one per reservation request. Later
  // tests rely on this, for example 0x0106 for the sixth.
  EXPECT_EQ(it->reservation_id(), 0x0101);

  const auto headers = walk(*it);
  ASSERT_EQ(headers.size(), 3u);
  EXPECT_EQ(headers[0].id, 0x0010);
  EXPECT_EQ(headers[0].record_type, 0x01);
  // length is the body length after the 5-byte header, not the whole record.
  EXPECT_EQ(headers[0].length, 48);
  EXPECT_EQ(headers[0].version, 0x51);
  EXPECT_EQ(headers[1].id, 0x0011);
  EXPECT_EQ(headers[1].record_type, 0x12);
  EXPECT_EQ(headers[2].id, 0x0012);
  EXPECT_EQ(headers[2].record_type, 0x03);
  EXPECT_TRUE(it->finished());
  EXPECT_FALSE(it->next());

  // Get Device ID, repository information, reservation, then one 5-byte
  // header read per record, starting from record 0000.
  const auto& sent = bmc_->sent();
  ASSERT_EQ(sent.size(), 6u);
  EXPECT_EQ(sent[0].netfn, 0x06);
  EXPECT_EQ(sent[0].cmd, 0x01);
  EXPECT_EQ(sent[1].netfn, 0x0A);
  EXPECT_EQ(sent[1].cmd, 0x20);
  EXPECT_EQ(sent[2].netfn, 0x0A);
  EXPECT_EQ(sent[2].cmd, 0x22);
  // Every header read asks for offset 0 and count 5 under reservation 0x0101. The first read names
  // record 0000; each later read names the next-record id from the previous answer.
  EXPECT_EQ(sent[3].data, (Bytes{0x01, 0x01, 0x00, 0x00, 0x00, 0x05}));
  EXPECT_EQ(sent[4].data, (Bytes{0x01, 0x01, 0x11, 0x00, 0x00, 0x05}));
  EXPECT_EQ(sent[5].data, (Bytes{0x01, 0x01, 0x12, 0x00, 0x00, 0x05}));
  EXPECT_EQ(captured_.out, "");
}

TEST_F(SdrIterTest, ChoosesTheStoreFromTheDeviceId) {
  struct Case {
    std::uint8_t revision;  // bit 7: provides device SDRs
    std::uint8_t support;   // bit 1: SDR repository device, bit 0: sensor device
    bool asked_device;
    std::optional<bool> device_sdrs;  // absent: no iterator
  };
  // The expected choice: asking for device SDRs always gets them. Otherwise the repository is used
  // unless bit 7 is set and bit 1 is clear. In that case only a sensor device (bit 0) gets device
  // SDRs, and any other device gets no iterator.
  const std::vector<Case> cases = {
      {0x01, 0x02, false, false},        {0x81, 0x02, false, false},  // device SDRs and a repository: the repository
      {0x81, 0x01, false, true},                                      // device SDRs only, sensor device
      {0x81, 0x00, false, std::nullopt},                              // device SDRs only, not a sensor device
      {0x01, 0x00, false, false},                                     // no device SDRs: the repository all the same
      {0x01, 0x02, true, true},          {0x81, 0x00, true, true},
  };
  log_level("error");
  for (const auto& c : cases) {
    // A fresh fake for each case restarts the request numbering and the reservation ids.
    bmc_ = std::make_shared<FakeBmc>();
    intf_ = std::make_unique<FakeBmcIntf>(bmc_);
    add_three_records();
    // device_id byte 1 is the revision byte and byte 5 is the support byte described in Case.
    bmc_->device_id[1] = c.revision;
    bmc_->device_id[5] = c.support;
    captured_.clear();
    const auto it = SdrIterator::create(*intf_, c.asked_device);
    ASSERT_EQ(it.has_value(), c.device_sdrs.has_value()) << int(c.revision) << " " << int(c.support);
    if (!it) {
      EXPECT_EQ(captured_.err, "[ERROR] Error obtaining SDR info\n");
      // When no store can be chosen, nothing is sent after Get Device ID.
      EXPECT_EQ(bmc_->sent().size(), 1u);
      continue;
    }
    EXPECT_EQ(it->device_sdrs(), *c.device_sdrs);
    // The information (0x20) and reservation (0x22) commands use the same numbers on both netfns.
    // Only the netfn tells the two stores apart.
    const std::uint8_t netfn = *c.device_sdrs ? 0x04 : 0x0A;
    EXPECT_EQ(bmc_->sent(netfn, 0x20).size(), 1u);
    EXPECT_EQ(bmc_->sent(netfn, 0x22).size(), 1u);
  }
}

TEST_F(SdrIterTest, WalksTheDeviceSdrsWithSensorEventRequests) {
  add_three_records();
  // The first byte of the device SDR information, 7, becomes total() even though the fake holds
  // only three records.
  bmc_->device_sdr_info = Bytes{0x07, 0x01};
  VERBOSE_LEVEL = 3;
  auto it = SdrIterator::create(*intf_, true);
  ASSERT_TRUE(it);
  EXPECT_EQ(it->total(), 7u);
  EXPECT_EQ(captured_.out, "SDR records   : 7\nSDR reservation ID 0101\n");
  EXPECT_EQ(walk(*it).size(), 3u);
  EXPECT_EQ(bmc_->sent(0x04, 0x23).size(), 3u);
  EXPECT_TRUE(bmc_->sent(0x0A, 0x23).empty());
  const auto h = SdrRecordHeader{0x0010, 0x51, 0x01, 48};
  // Body reads after the walk also go to netfn 0x04. The 48-byte body adds two requests, taking
  // the count from 3 to 5.
  EXPECT_TRUE(it->ipmi_sdr_get_record(h));
  EXPECT_EQ(bmc_->sent(0x04, 0x23).size(), 5u);  // 33 + 15 bytes
}

TEST_F(SdrIterTest, DeviceIdFailures) {
  log_level("error");
  // answer_request(n, answer) overrides the n-th request this fake receives, counted from 1 across
  // every create. nullopt means no answer at all.
  bmc_->answer_request(1, std::nullopt);
  EXPECT_FALSE(SdrIterator::create(*intf_, false));
  // A missing answer is logged as an error on err. A completion code is printed on out instead, as
  // the next case shows.
  EXPECT_EQ(captured_.err, "[ERROR] Get Device ID command failed\n");
  EXPECT_EQ(captured_.out, "");

  captured_.clear();
  bmc_->answer_request(2, Bytes{0xC1});
  EXPECT_FALSE(SdrIterator::create(*intf_, false));
  EXPECT_EQ(captured_.out, "Get Device ID command failed: Completion code error: 0xc1\n");
  EXPECT_EQ(captured_.err, "");
  // Each create stopped after its Get Device ID, so only two requests went out in all.
  EXPECT_EQ(bmc_->sent().size(), 2u);
}

TEST_F(SdrIterTest, StoreInformationFailures) {
  log_level("error");
  add_three_records();
  // Requests 1-2: Device ID, repository information.
  bmc_->answer_request(2, std::nullopt);
  EXPECT_FALSE(SdrIterator::create(*intf_, false));
  EXPECT_EQ(captured_.err, "[ERROR] Error obtaining SDR info\n");

  captured_.clear();
  // Request 3 is the second create's Get Device ID, so request 4 is its repository information.
  bmc_->answer_request(4, Bytes{0xD5});
  EXPECT_FALSE(SdrIterator::create(*intf_, false));
  EXPECT_EQ(captured_.out, "Error obtaining SDR info: Completion code error: 0xd5\n");
  EXPECT_EQ(captured_.err, "");

  // Device SDR information: no answer, a completion code, no data.
  for (const auto& answer : std::vector<FakeBmc::Answer>{std::nullopt, Bytes{0xC1}, Bytes{0x00}}) {
    captured_.clear();
    // The next create's Get Device ID is request sent+1, so +2 targets its device SDR information.
    bmc_->answer_request(bmc_->sent().size() + 2, answer);
    EXPECT_FALSE(SdrIterator::create(*intf_, true));
    EXPECT_EQ(captured_.err, "[ERROR] Error in cmd get sensor SDR info\n");
    EXPECT_EQ(captured_.out, "");
  }

  // A failed reservation ends the construction without a message.
  captured_.clear();
  const auto before = bmc_->sent().size();
  // before+3 is the reservation request of the next create.
  bmc_->answer_request(before + 3, Bytes{0xC1});
  EXPECT_FALSE(SdrIterator::create(*intf_, false));
  EXPECT_EQ(captured_.out, "");
  EXPECT_EQ(captured_.err, "");
  // Nothing is sent after the refused reservation.
  EXPECT_EQ(bmc_->sent().size(), before + 3);
}

TEST_F(SdrIterTest, RepositoryVersionsAndDiagnostics) {
  add_three_records();
  log_level("warn");
  for (const std::uint8_t version : {0x51, 0x01, 0x02, 0x00, 0x03}) {
    captured_.clear();
    // Bytes 1-2 hold the record count, 3 (low byte first), and bytes 3-4 hold the free space,
    // 0x0800 = 2048.
    bmc_->repository_info = Bytes{version, 0x03, 0x00, 0x00, 0x08, 0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0, 0x0E};
    EXPECT_TRUE(SdrIterator::create(*intf_, false));
    // Only versions 0x51, 0x01 and 0x02 pass silently. Any other version logs a warning, but the
    // iterator is still built.
    const bool known = version == 0x51 || version == 0x01 || version == 0x02;
    EXPECT_EQ(captured_.err,
              known ? "" : fmt::format("[WARN ] WARNING: Unknown SDR repository version 0x{:02x}\n", version));
  }

  captured_.clear();
  VERBOSE_LEVEL = 4;
  bmc_->repository_info = Bytes{0x51, 0x03, 0x00, 0x00, 0x08, 0x78, 0x56, 0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE, 0x0E};
  ASSERT_TRUE(SdrIterator::create(*intf_, false));
  // The dump has 20 bytes with zeros between the fields, so it does not match the 14-byte answer
  // byte for byte. The reservation is 0x0106 because five creates before this one took 0x0101
  // through 0x0105.
  EXPECT_EQ(captured_.out,
            "sdr_info      = [51, 00, 03, 00, 00, 08, 00, 00, 78, 56, 34, 12, ef, be, ad, de, 0e, 00, 00, 00]\n"
            "SDR free space: 2048\n"
            "SDR records   : 3\n"
            "SDR reservation ID 0106\n");

  // A short answer that carries the record count reads as zeros behind it.
  captured_.clear();
  VERBOSE_LEVEL = 3;
  // Three bytes hold the count, so the missing free-space bytes read as 0.
  bmc_->repository_info = Bytes{0x51, 0x03, 0x00};
  ASSERT_TRUE(SdrIterator::create(*intf_, false));
  EXPECT_EQ(captured_.out, "SDR free space: 0\nSDR records   : 3\nSDR reservation ID 0107\n");
}

// An answer too short to carry the record count must not read as an empty
// repository: the rebuild would erase the records it holds.
TEST_F(SdrIterTest, RepositoryInformationWithoutTheRecordCountIsNoAnswer) {
  add_three_records();
  log_level("error");
  VERBOSE_LEVEL = 5;
  // One or two bytes cannot hold the two-byte count at bytes 1-2.
  for (const auto& info : {Bytes{0x51}, Bytes{0x51, 0x00}}) {
    captured_.clear();
    bmc_->repository_info = info;
    const auto before = bmc_->sent().size();
    EXPECT_FALSE(SdrIterator::create(*intf_, false)) << info.size();
    EXPECT_EQ(captured_.err, "[ERROR] Error obtaining SDR info\n");
    EXPECT_EQ(captured_.out, "");
    // Get Device ID and the repository information, nothing after them.
    EXPECT_EQ(bmc_->sent().size(), before + 2);
  }
  // No repository command 0x27 was ever sent.
  EXPECT_TRUE(bmc_->sent(0x0A, 0x27).empty());
}

TEST_F(SdrIterTest, HeaderReadRetriesAndTheirMessages) {
  add_three_records();
  log_level("error");
  auto it = SdrIterator::create(*intf_, false);
  ASSERT_TRUE(it);
  // Requests 1-3 built the iterator. The first header read: no answer, a
  // completion code, a cancelled reservation, then the header.
  bmc_->answer_request(4, std::nullopt);
  bmc_->answer_request(5, Bytes{0xCB});
  bmc_->answer_request(6, Bytes{0xC5});
  // Only the cancellation waits, so one drawn delay is consumed and recorded in slept.
  backoff_.draws = {3};
  const auto h = it->next();
  ASSERT_TRUE(h);
  EXPECT_EQ(h->id, 0x0010);
  EXPECT_EQ(captured_.err, "[ERROR] Get SDR 0000 command failed\n");
  EXPECT_EQ(captured_.out,
            "Get SDR 0000 command failed: Completion code error: 0xcb\n"
            "SDR reservation 0101 cancelled. Retrying...\n");
  EXPECT_EQ(backoff_.slept, std::vector<unsigned>{3});
  // Renewing the reservation took the next id from the fake.
  EXPECT_EQ(it->reservation_id(), 0x0102);
  // The renewed reservation is used from then on.
  EXPECT_EQ(bmc_->sent().back().data, (Bytes{0x02, 0x01, 0x00, 0x00, 0x00, 0x05}));
  EXPECT_EQ(bmc_->sent(0x0A, 0x22).size(), 2u);
}

TEST_F(SdrIterTest, FiveFailedAttemptsEndTheWalk) {
  add_three_records();
  log_level("error");
  auto it = SdrIterator::create(*intf_, false);
  ASSERT_TRUE(it);
  ASSERT_TRUE(it->next());
  // Requests 5-9 are the five attempts at the second header, and all are refused with 0xFF.
  for (std::size_t n = 5; n <= 9; ++n) bmc_->answer_request(n, Bytes{0xFF});
  EXPECT_FALSE(it->next());
  EXPECT_TRUE(it->finished());
  std::string expected;
  for (int i = 0; i < 5; ++i) expected += "Get SDR 0011 command failed: Completion code error: 0xff\n";
  EXPECT_EQ(captured_.out, expected);
  // Three build requests, one good header read and five failed ones make 9.
  EXPECT_EQ(bmc_->sent().size(), 9u);
  EXPECT_FALSE(it->next());  // no further request once finished
  EXPECT_EQ(bmc_->sent().size(), 9u);
}

TEST_F(SdrIterTest, ReservationCancelledOnEveryAttempt) {
  add_three_records();
  auto it = SdrIterator::create(*intf_, false);
  ASSERT_TRUE(it);
  // Each header read (4, 6, 8, 10, 12) is refused; each renewal succeeds.
  for (std::size_t n = 4; n <= 12; n += 2) bmc_->answer_request(n, Bytes{0xC5});
  // Each cancellation takes the next drawn delay, in order.
  backoff_.draws = {0, 1, 2, 3, 1};
  EXPECT_FALSE(it->next());
  EXPECT_EQ(captured_.out,
            "SDR reservation 0101 cancelled. Retrying...\n"
            "SDR reservation 0102 cancelled. Retrying...\n"
            "SDR reservation 0103 cancelled. Retrying...\n"
            "SDR reservation 0104 cancelled. Retrying...\n"
            "SDR reservation 0105 cancelled. Retrying...\n");
  EXPECT_EQ(backoff_.slept, (std::vector<unsigned>{0, 1, 2, 3, 1}));
  // One first reservation plus five renewals.
  EXPECT_EQ(bmc_->sent(0x0A, 0x22).size(), 6u);
  EXPECT_TRUE(it->finished());
}

TEST_F(SdrIterTest, FailedRenewalEndsTheWalk) {
  add_three_records();
  auto it = SdrIterator::create(*intf_, false);
  ASSERT_TRUE(it);
  bmc_->answer_request(4, Bytes{0xC5});
  // Request 5 is the renewal. Its failure ends the walk without another header read.
  bmc_->answer_request(5, std::nullopt);
  EXPECT_FALSE(it->next());
  EXPECT_EQ(captured_.out, "SDR reservation 0101 cancelled. Retrying...\nUnable to renew SDR reservation\n");
  EXPECT_TRUE(it->finished());
  EXPECT_EQ(bmc_->sent().size(), 5u);
}

TEST_F(SdrIterTest, RequestedIdWinsOverTheAnswersId) {
  add_three_records();
  auto it = SdrIterator::create(*intf_, false);
  ASSERT_TRUE(it);
  ASSERT_TRUE(it->next());
  // Record 0011 answered as record 0099, next 0012.
  bmc_->answer_request(5, Bytes{0x00, 0x12, 0x00, 0x99, 0x00, 0x51, 0x12, 0x0E});
  VERBOSE_LEVEL = 5;
  const auto h = it->next();
  ASSERT_TRUE(h);
  // The header keeps the requested id 0x0011. The answer's id appears only in the mismatch
  // message.
  EXPECT_EQ(h->id, 0x0011);
  EXPECT_EQ(captured_.out,
            "SDR record id mismatch: 0099\n"
            "SDR record ID   : 0x0011\n"
            "SDR record type : 0x12\n"
            "SDR record next : 0x0012\n"
            "SDR record bytes: 14\n");
}

// The first read asked for record 0000, so that header takes its id, 0x0010, from the answer. The
// verbose lines still show the requested 0000.
TEST_F(SdrIterTest, FirstRecordKeepsTheAnswersIdAndDiagnosticsShowRecordZero) {
  add_three_records();
  auto it = SdrIterator::create(*intf_, false);
  ASSERT_TRUE(it);
  VERBOSE_LEVEL = 5;
  const auto h = it->next();
  ASSERT_TRUE(h);
  EXPECT_EQ(h->id, 0x0010);
  EXPECT_EQ(captured_.out,
            "SDR record ID   : 0x0000\n"
            "SDR record type : 0x01\n"
            "SDR record next : 0x0011\n"
            "SDR record bytes: 48\n");
  walk(*it);
  captured_.clear();
  EXPECT_FALSE(it->next());
  // Once finished, next() only logs at verbose 5 and sends nothing.
  EXPECT_EQ(captured_.out, "SDR iterator finished\n");
}

TEST_F(SdrIterTest, ShortHeaderAnswersReadAsZerosAndAChainLoopEnds) {
  add_three_records();
  auto it = SdrIterator::create(*intf_, false);
  ASSERT_TRUE(it);
  ASSERT_TRUE(it->next());
  // Record 0011 answers with its next-record id only, pointing back to the
  // first record.
  bmc_->answer_request(5, Bytes{0x00, 0x10, 0x00});
  const auto h = it->next();
  ASSERT_TRUE(h);
  EXPECT_EQ(h->id, 0x0011);
  EXPECT_EQ(h->record_type, 0x00);
  EXPECT_EQ(h->length, 0);
  // The chain points back at a record already walked, so the walk ends without another request.
  EXPECT_FALSE(it->next());
  EXPECT_EQ(bmc_->sent().size(), 5u);

  // An empty answer names record 0000 as the next one: the chain is over.
  auto again = SdrIterator::create(*intf_, false);
  ASSERT_TRUE(again);
  // A lone completion code gives next id 0000, so the first header is also the last.
  bmc_->answer_request(bmc_->sent().size() + 1, Bytes{0x00});
  ASSERT_TRUE(again->next());
  EXPECT_FALSE(again->next());
}

// One bridging setup and the (offset, count) pieces its body read must produce.
struct ReadSizeCase {
  const char* what;
  std::uint32_t target_addr;
  std::uint8_t target_channel;
  std::optional<ipmi::Transit> transit;
  std::uint16_t max_response_size;
  std::vector<std::pair<int, int>> reads;  // (offset, count)
};

TEST_F(SdrIterTest, PieceSizeFollowsTheBridging) {
  // With a response size of 35, a direct read takes 33 bytes per piece, one bridge takes 23 and
  // two bridges take 15. An unset size reads as 25, less 2. Targeting the own address 0x20 counts
  // as direct. A transit address of 0, or one equal to the target, counts as a single bridge.
  const std::vector<ReadSizeCase> cases = {
      {"direct", 0, 0x0F, std::nullopt, 35, {{5, 33}, {38, 15}}},
      {"own address as target", 0x20, 0x0F, std::nullopt, 35, {{5, 33}, {38, 15}}},
      {"bridged once", 0x82, 0x07, std::nullopt, 35, {{5, 23}, {28, 23}, {51, 2}}},
      {"transit address 0", 0x82, 0x07, ipmi::Transit{0, 7}, 35, {{5, 23}, {28, 23}, {51, 2}}},
      {"transit equals target", 0x82, 0x07, ipmi::Transit{0x82, 7}, 35, {{5, 23}, {28, 23}, {51, 2}}},
      {"double-bridged", 0x82, 0x07, ipmi::Transit{0x84, 0}, 35, {{5, 15}, {20, 15}, {35, 15}, {50, 3}}},
      {"direct, size unset", 0, 0x0F, std::nullopt, 0, {{5, 23}, {28, 23}, {51, 2}}},      // 25 - 2
      {"bridged, size unset", 0x82, 0x07, std::nullopt, 0, {{5, 23}, {28, 23}, {51, 2}}},  // 25 - 2
      {"double, size unset", 0x82, 0x07, ipmi::Transit{0x84, 0}, 0, {{5, 15}, {20, 15}, {35, 15}, {50, 3}}},
      {"bridged, size 20", 0x82, 0x07, std::nullopt, 20, {{5, 10}, {15, 10}, {25, 10}, {35, 10}, {45, 8}}},  // 12 - 2
      {"large size", 0, 0x0F, std::nullopt, 1000, {{5, 48}}},
  };
  for (const auto& c : cases) {
    // The piece size is kept process-wide, so each case resets it before measuring.
    reset_sdr_max_read_len();
    bmc_ = std::make_shared<FakeBmc>();
    add_three_records();
    auto ctx = FakeBmcIntf::set_up_context();
    ctx.target_addr = c.target_addr;
    ctx.target_channel = c.target_channel;
    ctx.transit = c.transit;
    ctx.max_response_size = c.max_response_size;
    intf_ = std::make_unique<FakeBmcIntf>(bmc_, ctx);
    auto it = SdrIterator::create(*intf_, false);
    ASSERT_TRUE(it) << c.what;
    const auto h = it->next();
    ASSERT_TRUE(h);
    // Body pieces start at offset 5, past the header.
    const auto body = it->ipmi_sdr_get_record(*h);
    ASSERT_TRUE(body) << c.what;
    auto got = reads();
    got.erase(got.begin());  // the header read
    EXPECT_EQ(got, c.reads) << c.what;
    // The body is the record bytes after the header and a final zero.
    Bytes expected(bmc_->records[0].bytes.begin() + 5, bmc_->records[0].bytes.end());
    expected.push_back(0);
    EXPECT_EQ(*body, expected) << c.what;
  }
}

TEST_F(SdrIterTest, CannotReturnThatManyBytesLowersThePieceForTheProcess) {
  add_three_records();
  // The fake refuses pieces larger than 30 bytes. Each refusal lowers the piece by one byte and
  // asks again at the same offset.
  bmc_->max_read = 30;
  auto it = SdrIterator::create(*intf_, false);
  ASSERT_TRUE(it);
  const auto h = it->next();
  ASSERT_TRUE(h);
  const auto body = it->ipmi_sdr_get_record(*h);
  ASSERT_TRUE(body);
  // 48 body bytes plus the final zero.
  EXPECT_EQ(body->size(), 49u);
  auto got = reads();
  got.erase(got.begin());
  // 33, 32, 31 refused; then 30 + 18.
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{5, 33}, {5, 32}, {5, 31}, {5, 30}, {35, 18}}));
  // The lowered size is stored in the process-wide value.
  EXPECT_EQ(SDR_MAX_READ_LEN_STATIC, 30);

  // A later walk starts at the lowered size.
  auto later = SdrIterator::create(*intf_, false);
  ASSERT_TRUE(later);
  const auto h2 = later->next();
  const auto before = reads().size();
  ASSERT_TRUE(later->ipmi_sdr_get_record(*h2));
  auto got2 = reads();
  // Drops the requests made before this body read, including this walk's header read.
  got2.erase(got2.begin(), got2.begin() + static_cast<std::ptrdiff_t>(before));
  EXPECT_EQ(got2, (std::vector<std::pair<int, int>>{{5, 30}, {35, 18}}));
}

TEST_F(SdrIterTest, CannotReturnEvenOneByteGivesNoBody) {
  add_three_records();
  auto it = SdrIterator::create(*intf_, false);
  ASSERT_TRUE(it);
  const auto h = it->next();
  bmc_->max_read = 0;
  // Starting from 2, the sizes 2 and 1 are refused, and the read gives up at 0 without a message.
  SDR_MAX_READ_LEN_STATIC = 2;
  EXPECT_FALSE(it->ipmi_sdr_get_record(*h));
  auto got = reads();
  got.erase(got.begin());
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{5, 2}, {5, 1}}));
  EXPECT_EQ(captured_.out, "");
}

TEST_F(SdrIterTest, BodyReadFailures) {
  add_three_records();
  auto it = SdrIterator::create(*intf_, false);
  ASSERT_TRUE(it);
  const auto h = *it->next();
  // A zero-length header returns no body and sends no request: still the three build requests and
  // one header read.
  EXPECT_FALSE(it->ipmi_sdr_get_record(SdrRecordHeader{0x0010, 0x51, 0x01, 0}));  // no body, no request
  EXPECT_EQ(bmc_->sent().size(), 4u);

  // Request 5 (first piece) gets no answer, and request 6 (first piece of the next try) gets 0xCB.
  bmc_->answer_request(5, std::nullopt);
  EXPECT_FALSE(it->ipmi_sdr_get_record(h));
  bmc_->answer_request(6, Bytes{0xCB});
  EXPECT_FALSE(it->ipmi_sdr_get_record(h));
  // A piece answered with fewer bytes than asked for.
  bmc_->answer_request(8, Bytes{0x00, 0x11, 0x00, 1, 2, 3});
  EXPECT_FALSE(it->ipmi_sdr_get_record(h));
  EXPECT_EQ(bmc_->sent().size(), 8u);
  // An empty answer.
  bmc_->answer_request(9, Bytes{0x00});
  EXPECT_FALSE(it->ipmi_sdr_get_record(h));
  EXPECT_EQ(captured_.out, "");
  EXPECT_EQ(captured_.err, "");
}

TEST_F(SdrIterTest, CancelledReservationDuringABodyRead) {
  add_three_records();
  auto it = SdrIterator::create(*intf_, false);
  ASSERT_TRUE(it);
  const auto h = *it->next();
  // Second piece refused once: renewed and asked again.
  bmc_->answer_request(6, Bytes{0xC5});
  backoff_.draws = {2};
  const auto body = it->ipmi_sdr_get_record(h);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->size(), 49u);
  EXPECT_EQ(captured_.out, "");
  EXPECT_EQ(backoff_.slept, std::vector<unsigned>{2});
  const auto gets = bmc_->sent(0x0A, 0x23);
  ASSERT_EQ(gets.size(), 4u);
  // Offset 38 is 5 + 33. The repeat keeps the offset and count and changes only the reservation
  // id.
  EXPECT_EQ(gets[2].data, (Bytes{0x01, 0x01, 0x10, 0x00, 38, 15}));
  EXPECT_EQ(gets[3].data, (Bytes{0x02, 0x01, 0x10, 0x00, 38, 15}));
  EXPECT_EQ(it->reservation_id(), 0x0102);
}

TEST_F(SdrIterTest, ReservationCancelledOverAndOverFailsTheBodyAfterFiveRenewals) {
  add_three_records();
  auto it = SdrIterator::create(*intf_, false);
  ASSERT_TRUE(it);
  const auto h = *it->next();
  // Requests from 5 on: piece, renewal, piece, renewal, ... every piece refused.
  for (std::size_t n = 5; n <= 15; n += 2) bmc_->answer_request(n, Bytes{0xC5});
  EXPECT_FALSE(it->ipmi_sdr_get_record(h));
  EXPECT_EQ(bmc_->sent(0x0A, 0x22).size(), 1u + 5u);
  EXPECT_EQ(bmc_->sent(0x0A, 0x23).size(), 1u + 6u);
  EXPECT_EQ(backoff_.slept.size(), 5u);

  // A failed renewal gives no body either.
  auto again = SdrIterator::create(*intf_, false);
  ASSERT_TRUE(again);
  const auto h2 = *again->next();
  const auto n = bmc_->sent().size();
  bmc_->answer_request(n + 1, Bytes{0xC5});
  // The renewal answered 0xC1 stops the read, with no further piece request.
  bmc_->answer_request(n + 2, Bytes{0xC1});
  EXPECT_FALSE(again->ipmi_sdr_get_record(h2));
  EXPECT_EQ(bmc_->sent().size(), n + 2);
}

TEST_F(SdrIterTest, BodyReadDiagnostics) {
  add_three_records();
  auto it = SdrIterator::create(*intf_, false);
  ASSERT_TRUE(it);
  it->next();
  const auto mc = *it->next();  // the 14-byte MC locator
  VERBOSE_LEVEL = 5;
  // A 10-byte piece splits the 14-byte body into 10 + 4, at offsets 5 and 15. The dumped answers
  // begin with the next-record id 0x0012.
  SDR_MAX_READ_LEN_STATIC = 10;
  ASSERT_TRUE(it->ipmi_sdr_get_record(mc));
  EXPECT_EQ(captured_.out,
            "Getting 14 bytes from SDR at offset 0\n"
            "total:14,index:0,remaining:14 sdr_max_read_len:10\n"
            "Getting 10 bytes from SDR at offset 5\n"
            "respone sdr data: [12, 00, 20, 00, 00, 9f, 00, 00, 00, 06],len: 10\n"
            "total:14,index:10,remaining:4 sdr_max_read_len:10\n"
            "Getting 4 bytes from SDR at offset 15\n"
            "respone sdr data: [12, 00, c3, 42],len: 4\n");
}

TEST_F(SdrIterTest, RecordsOutOfReachOfTheOffsetByte) {
  // A record of 255 bytes read in pieces of 33 starts its last piece at
  // offset 236; in pieces of 7 the piece after offset 250 would start at
  // 257, beyond what the one-byte offset can ask for.
  bmc_->add_record(testing::sdr_record(0x0001, 0xC0, Bytes(255, 0xAB)));
  auto it = SdrIterator::create(*intf_, false);
  ASSERT_TRUE(it);
  const auto h = *it->next();
  EXPECT_EQ(h.length, 255);
  const auto body = it->ipmi_sdr_get_record(h);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->size(), 256u);
  EXPECT_EQ(bmc_->sent(0x0A, 0x23).back().data[4], 236);

  // With a 7-byte piece, the 36th piece starts at 250 and the next one would start past 255, so
  // the read fails instead.
  SDR_MAX_READ_LEN_STATIC = 7;
  const auto before = bmc_->sent(0x0A, 0x23).size();
  EXPECT_FALSE(it->ipmi_sdr_get_record(h));
  const auto gets = bmc_->sent(0x0A, 0x23);
  EXPECT_EQ(gets.size() - before, 36u);  // offsets 5, 12, ..., 250
  EXPECT_EQ(gets.back().data[4], 250);
}

TEST_F(SdrIterTest, CollectsTheRestOfTheWalk) {
  add_three_records();
  auto it = SdrIterator::create(*intf_, false);
  ASSERT_TRUE(it);
  ASSERT_TRUE(it->next());
  // The MC locator's body cannot be read: it is kept with an empty body.
  bmc_->answer_request(6, Bytes{0xCB});
  const auto records = it->sdrr_get_records();
  ASSERT_TRUE(records);
  ASSERT_EQ(records->size(), 2u);
  EXPECT_EQ((*records)[0].id, 0x0011);
  EXPECT_EQ((*records)[0].record_type, 0x12);
  EXPECT_EQ((*records)[0].length, 14);
  EXPECT_EQ((*records)[0].version, 0x51);
  EXPECT_TRUE((*records)[0].body.empty());
  EXPECT_EQ((*records)[1].id, 0x0012);
  EXPECT_EQ((*records)[1].body, testing::walk_body(testing::EventOnlyFields{}.body()));
}

TEST_F(SdrIterTest, ReservationRequest) {
  VERBOSE_LEVEL = 3;
  // false asks the repository (netfn 0x0A) and true asks the device SDRs (netfn 0x04). Each id is
  // logged at verbose 3.
  EXPECT_EQ(ipmi_sdr_get_reservation(*intf_, false), 0x0101);
  EXPECT_EQ(ipmi_sdr_get_reservation(*intf_, true), 0x0102);
  EXPECT_EQ(captured_.out, "SDR reservation ID 0101\nSDR reservation ID 0102\n");
  EXPECT_EQ(bmc_->sent()[0].netfn, 0x0A);
  EXPECT_EQ(bmc_->sent()[1].netfn, 0x04);
  bmc_->answer_request(3, Bytes{0x00});  // a reservation id of 0 is valid
  EXPECT_EQ(ipmi_sdr_get_reservation(*intf_, false), 0x0000);
  // A completion code and a missing answer both give no id.
  bmc_->answer_request(4, Bytes{0xC1});
  EXPECT_FALSE(ipmi_sdr_get_reservation(*intf_, false));
  bmc_->answer_request(5, std::nullopt);
  EXPECT_FALSE(ipmi_sdr_get_reservation(*intf_, false));
}

}  // namespace
}  // namespace vantorctl::commands::sdr
