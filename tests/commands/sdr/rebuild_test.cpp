/*
 * Exercises the SDR repository rebuild against a fake controller that logs every request and can
 * be told to refuse or ignore one by its running number. Each scenario checks three things: the
 * printed text, the Clear SDR Repository payloads and the back-off sleeps. The sequence under test
 * is a reservation, an initiating clear, then status polls, with a back-off of 1 after each
 * unfinished answer, until the erasure reports done or five clear requests are spent. After a good
 * erasure the device SDRs are walked, and each record gets its own reservation before it is added.
 * The single fixture record can never be written, so every copy here ends false.
 */
#include "commands/sdr/rebuild.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commands/sdr/iter.hpp"
#include "commands/sdr/sdradd.hpp"
#include "support/capture.hpp"
#include "support/fake_bmc.hpp"
#include "support/sdr_records.hpp"

namespace vantorctl::commands::sdr {
namespace {

using testing::Bytes;
using testing::FakeBmc;
using testing::FakeBmcIntf;

// Reservation 0x0101 (the fake's first), "CLR", then the action byte.
Bytes clear(std::uint8_t action) { return {0x01, 0x01, 0x43, 0x4C, 0x52, action}; }

// Action byte that starts the erasure; only the first clear request of a run carries it.
constexpr std::uint8_t INITIATE = 0xAA;
// Action byte that only asks for progress; every later clear request carries it.
constexpr std::uint8_t STATUS = 0x00;

// captured_ and backoff_, used below, come from ProcessTest, which captures output and records
// each sleep instead of waiting.
class RebuildTest : public testing::ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    intf_ = std::make_unique<FakeBmcIntf>(bmc_);
  }

  // One device record (the fake keeps device SDRs and repository records
  // in one store) behind a repository that reports none.
  void add_device_record() {
    // Record 0x0010 of type 0x01 carrying the default full sensor body, which is 52 bytes long.
    bmc_->add_record(testing::sdr_record(0x0010, 0x01, testing::FullSensorFields{}.body()));
    // Bytes 1-2 give a record count of zero, and bytes 3-4 give a free space of 0x1000, read low
    // byte first. That value is the 4096 printed in WalkStopsWhenTheRebuildFails.
    bmc_->repository_info = Bytes{0x51, 0x00, 0x00, 0x00, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0x02};
  }

  // Data of each Clear SDR Repository request in sending order, so it can be compared directly
  // with lists of clear(...).
  std::vector<Bytes> clear_requests() const {
    std::vector<Bytes> out;
    for (const auto& r : bmc_->sent(0x0A, CLEAR_SDR_REPOSITORY)) out.push_back(r.data);
    return out;
  }

  // Network function and command of every request, in order.
  std::vector<std::pair<int, int>> commands() const {
    std::vector<std::pair<int, int>> out;
    for (const auto& r : bmc_->sent()) out.emplace_back(r.netfn, r.cmd);
    return out;
  }

  std::shared_ptr<FakeBmc> bmc_ = std::make_shared<FakeBmc>();
  std::unique_ptr<FakeBmcIntf> intf_;
};

constexpr const char* kWait = "Wait for SDRR erasure completed...\n";
constexpr const char* kGiveUp = "Cannot erase SDRR. Give up.\n";
constexpr const char* kErased = "SDRR successfully erased\n";
constexpr const char* kCannotAdd = "Cannot add SDR ID 0x0010 to repository...\n";

TEST_F(RebuildTest, ErasureRequestsAndMessages) {
  struct Case {
    const char* what;
    std::function<void(FakeBmc&)> set_up;
    std::vector<Bytes> clears;
    std::string out;
    std::vector<unsigned> slept;
  };
  // Repeats a message n times to build the expected run of wait lines.
  const auto rep = [](const char* text, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += text;
    return s;
  };
  // answer_request counts every request the fake receives from 1: request 1 is the reservation, 2
  // the initiating clear, and 3 onward the polls. erase_completes_at counts clear requests only,
  // so the value 5 finishes on the fourth poll. Reset, it never finishes, and after five
  // incomplete answers the code gives up.
  const std::vector<Case> cases = {
      {"done at once", [](FakeBmc&) {}, {clear(INITIATE)}, std::string(kErased) + kCannotAdd, {}},
      {"done at the fourth poll",
       [](FakeBmc& b) { b.erase_completes_at = 5; },
       {clear(INITIATE), clear(STATUS), clear(STATUS), clear(STATUS), clear(STATUS)},
       rep(kWait, 4) + kErased + kCannotAdd,
       {1, 1, 1, 1}},
      {"never done",
       [](FakeBmc& b) { b.erase_completes_at.reset(); },
       {clear(INITIATE), clear(STATUS), clear(STATUS), clear(STATUS), clear(STATUS)},
       rep(kWait, 5) + kGiveUp,
       {1, 1, 1, 1, 1}},
      {"refused at once",
       [](FakeBmc& b) { b.answer_request(2, Bytes{0xD5}); },
       {clear(INITIATE)},
       std::string("Unable to clear SDRR: Completion code error: 0xd5\n") + kGiveUp,
       {}},
      {"refused at a poll",
       [](FakeBmc& b) {
         // Request 4 is the second poll, so two wait lines and two sleeps come before the refusal.
         b.erase_completes_at.reset();
         b.answer_request(4, Bytes{0xC0});
       },
       {clear(INITIATE), clear(STATUS), clear(STATUS)},
       rep(kWait, 2) + "Unable to clear SDRR: Completion code error: 0xc0\n" + kGiveUp,
       {1, 1}},
      {"unanswered at once",
       [](FakeBmc& b) { b.answer_request(2, std::nullopt); },
       {clear(INITIATE)},
       std::string("Unable to clear SDRR\n") + kGiveUp,
       {}},
      {"unanswered at the last poll",
       [](FakeBmc& b) {
         // Request 6 is the fifth clear request; four waits precede it, and no sleep follows the
         // missing answer.
         b.erase_completes_at.reset();
         b.answer_request(6, std::nullopt);
       },
       {clear(INITIATE), clear(STATUS), clear(STATUS), clear(STATUS), clear(STATUS)},
       rep(kWait, 4) + "Unable to clear SDRR\n" + kGiveUp,
       {1, 1, 1, 1}},
      // An answer without its progress byte tells nothing: keep polling.
      {"answer without data",
       [](FakeBmc& b) { b.answer_request(2, Bytes{0x00}); },
       {clear(INITIATE), clear(STATUS)},
       std::string(kWait) + kErased + kCannotAdd,
       {1}},
      {"no reservation",
       [](FakeBmc& b) { b.answer_request(1, Bytes{0xC1}); },
       {},
       std::string("Unable to get SDR reservation ID\n") + kGiveUp,
       {}},
      {"reservation unanswered",
       [](FakeBmc& b) { b.answer_request(1, std::nullopt); },
       {},
       std::string("Unable to get SDR reservation ID\n") + kGiveUp,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh fake per case, because request numbers and reservation IDs count from the fake's
    // creation.
    bmc_ = std::make_shared<FakeBmc>();
    intf_ = std::make_unique<FakeBmcIntf>(bmc_);
    backoff_.slept.clear();
    captured_.clear();
    // Each case starts from the same SDR read length, whatever an earlier case's reads left
    // behind.
    reset_sdr_max_read_len();
    add_device_record();
    c.set_up(*bmc_);
    // The copy always fails: nothing can be written into the repository.
    EXPECT_FALSE(ipmi_sdr_add_from_sensors(*intf_));
    EXPECT_EQ(captured_.out, c.out);
    EXPECT_EQ(clear_requests(), c.clears);
    EXPECT_EQ(backoff_.slept, c.slept);
    // Get Device SDR Info (0x04, 0x20) opens the copy, so its absence shows the copy never began.
    if (c.out.find(kErased) == std::string::npos) {
      // No copy after a failed erasure.
      EXPECT_TRUE(bmc_->sent(0x04, 0x20).empty());
    }
  }
}

TEST_F(RebuildTest, CopyWalksTheDeviceSdrsAndReservesForTheFirstRecord) {
  add_device_record();
  // Level 3 prints each reservation ID. The fake raises the ID on every reservation: 0101 goes to
  // the erasure, 0102 to the device repository and 0103 to the add.
  VERBOSE_LEVEL = 3;
  EXPECT_FALSE(ipmi_sdr_add_from_sensors(*intf_));
  EXPECT_EQ(captured_.out,
            "SDR reservation ID 0101\n"
            "SDRR successfully erased\n"
            "Load SDRs from 0x0\n"
            "SDR records   : 1\n"
            "SDR reservation ID 0102\n"
            "SDR reservation ID 0103\n"
            "Cannot add SDR ID 0x0010 to repository...\n");
  // Reserve, Clear; Get Device ID, Get Device SDR Info, Reserve Device SDR
  // Repository, the header and the 52-byte body in two reads (33 + 19);
  // the reservation of the add, and no write.
  const std::vector<std::pair<int, int>> expected = {{0x0A, 0x22}, {0x0A, 0x27}, {0x06, 0x01},
                                                     {0x04, 0x20}, {0x04, 0x22}, {0x04, 0x23},
                                                     {0x04, 0x23}, {0x04, 0x23}, {0x0A, 0x22}};
  EXPECT_EQ(commands(), expected);
  // Loading from 0x0 leaves the interface's target address at 0.
  EXPECT_EQ(intf_->context().target_addr, 0u);
}

TEST_F(RebuildTest, RecordsThatCannotBeAdded) {
  // The add's own reservation fails.
  add_device_record();
  // Request 9 is the add's own reservation, the ninth entry of the sequence checked in the
  // previous test.
  bmc_->answer_request(9, Bytes{0xC1});
  EXPECT_FALSE(ipmi_sdr_add_from_sensors(*intf_));
  EXPECT_EQ(captured_.out, std::string(kErased) + "Unable to get SDR reservation ID\n" + kCannotAdd);

  // A record whose body could not be read is refused without a request.
  bmc_ = std::make_shared<FakeBmc>();
  intf_ = std::make_unique<FakeBmcIntf>(bmc_);
  captured_.clear();
  add_device_record();
  // Request 7 follows the reservation, clear, Get Device ID, Get Device SDR Info, device
  // reservation and header read.
  bmc_->answer_request(7, std::nullopt);  // the first body read
  EXPECT_FALSE(ipmi_sdr_add_from_sensors(*intf_));
  EXPECT_EQ(captured_.out, std::string(kErased) + kCannotAdd);
  // Only the erasure's reservation was sent: a record with no body is refused before the add
  // reserves anything.
  EXPECT_EQ(bmc_->sent(0x0A, 0x22).size(), 1u);

  // Hand-built records. One has a length but an empty body, the other a body but a zero length.
  // Both must fail before any request is sent.
  const SdrRecord no_body{.body = {}, .id = 1, .version = 0x51, .record_type = 1, .length = 10};
  const SdrRecord no_length{.body = {1, 2, 3}, .id = 1, .version = 0x51, .record_type = 1, .length = 0};
  const auto before = bmc_->sent().size();
  EXPECT_FALSE(ipmi_sdr_add_record(*intf_, no_body));
  EXPECT_FALSE(ipmi_sdr_add_record(*intf_, no_length));
  EXPECT_EQ(bmc_->sent().size(), before);
}

TEST_F(RebuildTest, DeviceWalkThatCannotStartFailsTheCopy) {
  add_device_record();
  bmc_->answer_request(4, Bytes{0xC1});  // Get Device SDR Info
  log_level("error");
  EXPECT_FALSE(ipmi_sdr_add_from_sensors(*intf_));
  EXPECT_EQ(captured_.out, kErased);
  EXPECT_EQ(captured_.err, "[ERROR] Error in cmd get sensor SDR info\n");
  // Once the info request fails, no device SDR is read at all.
  EXPECT_TRUE(bmc_->sent(0x04, 0x23).empty());
}

TEST_F(RebuildTest, CopyTargetsTheGivenController) {
  VERBOSE_LEVEL = 3;
  bmc_->answer_request(1, std::nullopt);  // Get Device ID: the walk cannot start
  log_level("error");
  // The copy starts with Get Device ID, so no erasure request appears here.
  EXPECT_FALSE(sdr_copy_to_sdrr(*intf_, true, 0x82));
  EXPECT_EQ(captured_.out, "Load SDRs from 0x82\n");
  EXPECT_EQ(intf_->context().target_addr, 0x82u);
  // The target address is set before the first request is sent and is still set when the copy
  // ends.
  EXPECT_EQ(bmc_->sent()[0].context.target_addr, 0x82u);
}

// The walk rebuilds an empty repository before it starts; an empty device
// SDR store makes the rebuild succeed and the walk go on over the erased
// repository.
TEST_F(RebuildTest, WalkOverAnEmptyRepository) {
  log_level("error");
  auto it = SdrIterator::create(*intf_, false);
  ASSERT_TRUE(it);
  EXPECT_EQ(it->total(), 0u);
  std::string unreadable;
  // Every attempt to read record 0000 from the erased repository fails with 0xcb; five such lines
  // are expected.
  for (int i = 0; i < 5; ++i) unreadable += "Get SDR 0000 command failed: Completion code error: 0xcb\n";
  EXPECT_EQ(captured_.out, kErased + unreadable);
  const std::vector<Bytes> initiate_only = {clear(INITIATE)};
  EXPECT_EQ(clear_requests(), initiate_only);
  EXPECT_EQ(bmc_->sent(0x0A, 0x22).size(), 2u);  // the erasure's and the walk's
}

TEST_F(RebuildTest, WalkStopsWhenTheRebuildFails) {
  add_device_record();
  log_level("error");
  VERBOSE_LEVEL = 3;
  EXPECT_FALSE(SdrIterator::create(*intf_, false));
  // A repository that reports zero records triggers the rebuild before the walk; the 4096 comes
  // from add_device_record.
  EXPECT_TRUE(captured_.out.starts_with("SDR free space: 4096\nSDR records   : 0\nRebuilding SDRR...\n"))
      << captured_.out;
  EXPECT_TRUE(captured_.out.ends_with(std::string(kCannotAdd) + "Could not build SDRR!\n")) << captured_.out;
  EXPECT_EQ(captured_.err, "[ERROR] Could not build SDRR!\n");
}

}  // namespace
}  // namespace vantorctl::commands::sdr
