#include "commands/sel/sel.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "cli.hpp"
#include "support/capture.hpp"
#include "support/fake_bmc.hpp"
#include "support/sdr_records.hpp"

namespace vantorctl::commands::sel {
namespace {

using testing::Bytes;
using testing::FakeBmc;

// --- The listing words -------------------------------------------------------

TEST(SelListArgs, AcceptedWords) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> order;
    std::optional<std::uint32_t> count;
  };
  const std::vector<Case> cases = {
      {{}, std::nullopt, std::nullopt},
      {{"5"}, "first", 5},
      {{"0"}, "first", 0},
      {{"+7"}, "first", 7},
      {{"-5"}, "first", 5},
      {{"2147483647"}, "first", 2147483647},
      {{"-2147483648"}, "first", 2147483648u},
      {{"first", "5"}, "first", 5},
      {{"last", "5"}, "last", 5},
      {{"last", "-3"}, "last", 3},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_sel_list_args(c.args);
    ASSERT_TRUE(parsed) << ::testing::PrintToString(c.args) << ": " << parsed.error();
    EXPECT_EQ(parsed->order, c.order) << ::testing::PrintToString(c.args);
    EXPECT_EQ(parsed->count, c.count) << ::testing::PrintToString(c.args);
  }
}

TEST(SelListArgs, RefusedWords) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"five"}, "Numeric argument required; got 'five'"},
      {{"2147483648"}, "Numeric argument required; got '2147483648'"},
      {{"-2147483649"}, "Numeric argument required; got '-2147483649'"},
      {{"+-5"}, "Numeric argument required; got '+-5'"},
      {{"++5"}, "Numeric argument required; got '++5'"},
      {{"+"}, "Numeric argument required; got '+'"},
      {{""}, "Numeric argument required; got ''"},
      {{"5 "}, "Numeric argument required; got '5 '"},
      {{"0x10"}, "Numeric argument required; got '0x10'"},
      {{"last", "x"}, "Numeric argument required; got 'x'"},
      {{"top", "3"}, "Unknown sel list option: top"},
      {{"First", "3"}, "Unknown sel list option: First"},
      {{"first", "1", "2"}, "Too many arguments for sel list command"},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_sel_list_args(c.args);
    ASSERT_FALSE(parsed) << ::testing::PrintToString(c.args);
    EXPECT_EQ(parsed.error(), c.error);
  }
}

TEST(SelCommandLine, SubcommandsAndWords) {
  const auto parse = [](std::vector<std::string> words) {
    words.insert(words.begin(), "vantorctl");
    return cli::Cli::parse_args(words);
  };
  const auto list = parse({"sel", "list", "last", "3"});
  ASSERT_TRUE(list) << list.error().rendered();
  const auto& l = std::get<SelCommand>(list->command);
  ASSERT_TRUE(std::holds_alternative<SelCommand::List>(l.action));
  EXPECT_EQ(std::get<SelCommand::List>(l.action).args, (std::vector<std::string>{"last", "3"}));

  const auto elist = parse({"sel", "elist", "--", "-5"});
  ASSERT_TRUE(elist) << elist.error().rendered();
  const auto& e = std::get<SelCommand>(elist->command);
  ASSERT_TRUE(std::holds_alternative<SelCommand::Elist>(e.action));
  EXPECT_EQ(std::get<SelCommand::Elist>(e.action).args, (std::vector<std::string>{"-5"}));

  const auto info = parse({"sel", "info"});
  ASSERT_TRUE(info);
  EXPECT_TRUE(std::holds_alternative<SelCommand::Info>(std::get<SelCommand>(info->command).action));

  // A word with a leading hyphen is an option unless it follows "--".
  EXPECT_FALSE(parse({"sel", "list", "-5"}));
  EXPECT_FALSE(parse({"sel", "info", "extra"}));
}

// --- The listing against a controller ---------------------------------------

// A threshold event of the temperature sensor 0x30 (no request is needed to
// describe it): Upper Critical going high, asserted.
Bytes threshold_event(std::uint32_t ts = 1700000000) {
  const auto t = [ts](int shift) { return static_cast<std::uint8_t>(ts >> shift); };
  return {t(0), t(8), t(16), t(24), 0x20, 0x00, 0x04, 0x01, 0x30, 0x01, 0x09, 0xFF, 0xFF};
}

std::string line(std::uint16_t id) {
  return fmt::format("{:>4x} | 11/14/2023 | 22:13:20 | Temperature #0x30 | Upper Critical going high | Asserted\n", id);
}

class SelListTest : public testing::ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    for (std::uint16_t id : {1, 2, 3}) bmc_->add_sel(id, 0x02, threshold_event());
  }

  std::expected<void, Error> list(const std::vector<std::string>& args, bool extended = false) {
    const auto parsed = parse_sel_list_args(args);
    EXPECT_TRUE(parsed);
    return ipmi_sel_list(intf_, parsed->order, parsed->count, extended);
  }

  // The record ids of the Get SEL Entry requests, in order.
  std::vector<std::uint16_t> fetched() const {
    std::vector<std::uint16_t> ids;
    for (const auto& r : bmc_->sent(0x0A, 0x43)) ids.push_back(static_cast<std::uint16_t>(r.data[2] | r.data[3] << 8));
    return ids;
  }

  std::shared_ptr<FakeBmc> bmc_ = std::make_shared<FakeBmc>();
  testing::FakeBmcIntf intf_{bmc_};
};

TEST_F(SelListTest, FirstAndLastCounts) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
    std::vector<std::uint16_t> fetched;
  };
  const std::vector<Case> cases = {
      {{}, line(1) + line(2) + line(3), {0, 2, 3}},
      {{"3"}, line(1) + line(2) + line(3), {0, 2, 3}},
      {{"5"}, line(1) + line(2) + line(3), {0, 2, 3}},
      {{"0"}, line(1) + line(2) + line(3), {0, 2, 3}},
      {{"2"}, line(1) + line(2), {0, 2}},
      {{"1"}, line(1), {0}},
      {{"first", "2"}, line(1) + line(2), {0, 2}},
      {{"last", "0"}, line(1) + line(2) + line(3), {0, 2, 3}},
      {{"last", "3"}, line(1) + line(2) + line(3), {0, 2, 3}},
      {{"last", "9"}, line(1) + line(2) + line(3), {0, 2, 3}},
      // The skipped records are fetched without being printed.
      {{"last", "2"}, line(2) + line(3), {0, 2, 3}},
      {{"last", "1"}, line(3), {0, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    bmc_ = std::make_shared<FakeBmc>();
    for (std::uint16_t id : {1, 2, 3}) bmc_->add_sel(id, 0x02, threshold_event());
    intf_ = testing::FakeBmcIntf(bmc_);
    captured_.clear();
    ASSERT_TRUE(list(c.args));
    EXPECT_EQ(captured_.out, c.out);
    EXPECT_EQ(fetched(), c.fetched);
  }
}

TEST_F(SelListTest, RequestsBeforeTheWalk) {
  ASSERT_TRUE(list({"1"}));
  const auto& sent = bmc_->sent();
  ASSERT_EQ(sent.size(), 4u);
  // Board number, SEL information, the (unused) reservation, one record.
  const auto command = [&](std::size_t i) { return std::pair<int, int>(sent[i].netfn, sent[i].cmd); };
  EXPECT_EQ(command(0), std::pair(0x30, 0x21));
  EXPECT_EQ(command(1), std::pair(0x0A, 0x40));
  EXPECT_EQ(command(2), std::pair(0x0A, 0x42));
  EXPECT_EQ(sent[3].data, (Bytes{0x00, 0x00, 0x00, 0x00, 0x00, 0xFF}));
}

TEST_F(SelListTest, BoardNumberIsAskedOncePerProcess) {
  ASSERT_TRUE(list({"1"}));
  ASSERT_TRUE(list({"1"}));
  EXPECT_EQ(bmc_->sent(0x30, 0x21).size(), 1u);
  // The failed query is remembered as 0.
  EXPECT_EQ(OEM_CACHE, 0u);
}

TEST_F(SelListTest, EmptyLog) {
  bmc_->sel.clear();
  ASSERT_TRUE(list({}));
  EXPECT_EQ(captured_.out, "SEL has no entries\n");
  EXPECT_TRUE(bmc_->sent(0x0A, 0x42).empty());
  EXPECT_TRUE(fetched().empty());
}

TEST_F(SelListTest, NextIdZeroIsAskedAgain) {
  // Still 0 on the second fetch: the record is not printed and the walk ends.
  bmc_->sel[1].next_id = 0;
  ASSERT_TRUE(list({}));
  EXPECT_EQ(captured_.out, line(1));
  EXPECT_EQ(fetched(), (std::vector<std::uint16_t>{0, 2, 2}));
}

TEST_F(SelListTest, NextIdZeroOnlyOnce) {
  // Requests: board id, SEL info, reserve, record 1 (its answer replaced).
  Bytes first_fetch = {0x00, 0x00, 0x00, 0x01, 0x00, 0x02};
  const auto body = threshold_event();
  first_fetch.insert(first_fetch.end(), body.begin(), body.end());
  bmc_->answer_request(4, first_fetch);
  ASSERT_TRUE(list({}));
  EXPECT_EQ(captured_.out, line(1) + line(2) + line(3));
  EXPECT_EQ(fetched(), (std::vector<std::uint16_t>{0, 0, 2, 3}));
}

TEST_F(SelListTest, SkippingGivesUpOnAZeroChain) {
  bmc_->sel[0].next_id = 0;
  ASSERT_TRUE(list({"last", "1"}));
  // Record 1 is fetched twice while skipping, then the listing starts over
  // from the first record, where its chain ends at once.
  EXPECT_EQ(captured_.out, "");
  EXPECT_EQ(fetched(), (std::vector<std::uint16_t>{0, 0, 0, 0}));
}

TEST_F(SelListTest, SkippingToTheEndPrintsNothing) {
  // More entries reported than the chain holds.
  bmc_->sel_info = Bytes{0x51, 0x04, 0x00, 0x90, 0x07, 0, 0, 0, 0, 0, 0, 0, 0, 0x02};
  ASSERT_TRUE(list({"last", "1"}));
  EXPECT_EQ(captured_.out, "");
  EXPECT_EQ(fetched(), (std::vector<std::uint16_t>{0, 2, 3}));
}

TEST_F(SelListTest, AChainThatLoopsBackEndsTheListing) {
  struct Case {
    std::vector<std::string> args;
    std::uint16_t next_of_2;
    std::uint16_t next_of_3;
    std::string error;
    std::string out;
    std::vector<std::uint16_t> fetched;
  };
  const std::vector<Case> cases = {
      // Record 2 points back to record 1, which was asked for as id 0.
      {{}, 1, 0xFFFF, "SEL record chain loops back to record 1", line(1) + line(2), {0, 2}},
      // Met while skipping for `last 1`: nothing is printed.
      {{"last", "1"}, 1, 0xFFFF, "SEL record chain loops back to record 1", "", {0, 2}},
      // Listing on after the skipping, back into a skipped record.
      {{"last", "1"}, 3, 2, "SEL record chain loops back to record 2", line(3), {0, 2, 3}},
      // A record that names itself as the next one.
      {{}, 2, 0xFFFF, "SEL record chain loops back to record 2", line(1) + line(2), {0, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error + " " + ::testing::PrintToString(c.args));
    bmc_ = std::make_shared<FakeBmc>();
    for (std::uint16_t id : {1, 2, 3}) bmc_->add_sel(id, 0x02, threshold_event());
    bmc_->sel[1].next_id = c.next_of_2;
    bmc_->sel[2].next_id = c.next_of_3;
    intf_ = testing::FakeBmcIntf(bmc_);
    captured_.clear();
    const auto r = list(c.args);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), c.error);
    EXPECT_EQ(captured_.out, c.out);
    EXPECT_EQ(fetched(), c.fetched);
  }
}

TEST_F(SelListTest, AskingForTheLastRecordAgainIsNoLoop) {
  // More entries reported than the chain holds: the skipping asks for the
  // last record (0xFFFF) until its count is used up.
  bmc_->sel_info = Bytes{0x51, 0x06, 0x00, 0x90, 0x07, 0, 0, 0, 0, 0, 0, 0, 0, 0x02};
  ASSERT_TRUE(list({"last", "1"}));
  EXPECT_EQ(captured_.out, "");
  EXPECT_EQ(fetched(), (std::vector<std::uint16_t>{0, 2, 3, 0xFFFF, 0xFFFF}));
}

TEST_F(SelListTest, Failures) {
  struct Case {
    std::size_t request;
    FakeBmc::Answer answer;
    std::string error;
    std::string out;
  };
  const Bytes short_entry(18, 0x00);  // completion code and 17 data bytes
  const std::vector<Case> cases = {
      {2, std::nullopt, "Get SEL Info command failed", ""},
      {2, Bytes{0xC1}, "Get SEL Info command failed: Completion code error: 0xc1", ""},
      {4, std::nullopt, "Get SEL Entry 0 command failed", ""},
      {5, Bytes{0xCB}, "Get SEL Entry 2 command failed: Completion code error: 0xcb", line(1)},
      {5, short_entry, "Get SEL Entry 2 command failed: Invalid data length: 17", line(1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    bmc_ = std::make_shared<FakeBmc>();
    for (std::uint16_t id : {1, 2, 3}) bmc_->add_sel(id, 0x02, threshold_event());
    bmc_->answer_request(c.request, c.answer);
    intf_ = testing::FakeBmcIntf(bmc_);
    // A fresh process: the board number is asked again, so the requests
    // count the same in every case.
    reset_sel_caches();
    captured_.clear();
    const auto r = list({});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), c.error);
    EXPECT_EQ(captured_.out, c.out);
  }
}

TEST_F(SelListTest, ReservationRefusalDoesNotMatter) {
  bmc_->answer_request(3, std::nullopt);
  ASSERT_TRUE(list({"1"}));
  EXPECT_EQ(captured_.out, line(1));
}

TEST_F(SelListTest, InvalidOrderSendsNothing) {
  const auto r = ipmi_sel_list(intf_, std::string("top"), 3, false);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "Invalid order, use 'first' or 'last'");
  EXPECT_TRUE(bmc_->sent().empty());
}

// --- elist: readings converted with the sensor's record ---------------------

// A temperature event of the given generator and sensor with event data 1
// 0x57 (Upper Non-critical going high, trigger reading and threshold in
// event data 2 and 3).
Bytes reading_event(std::uint16_t gen_id, std::uint8_t type, std::uint8_t num, std::uint8_t reading,
                    std::uint8_t threshold) {
  const auto id_lo = static_cast<std::uint8_t>(gen_id);
  const auto id_hi = static_cast<std::uint8_t>(gen_id >> 8);
  return {0x00, 0xF1, 0x53, 0x65, id_lo, id_hi, 0x04, type, num, 0x01, 0x57, reading, threshold};
}

TEST_F(SelListTest, ElistConvertsWithFullRecords) {
  bmc_->sel.clear();
  testing::FullSensorFields volts;
  volts.sensor_num = 0x10;
  volts.sensor_type = 0x02;
  volts.m = 63;
  volts.r_exp = -3;
  volts.name = "12V";
  bmc_->add_record(testing::sdr_record(1, 0x01, volts.body()));
  bmc_->add_sel(1, 0x02, reading_event(0x0020, 0x02, 0x10, 0xB1, 0xB2));
  // No record for this sensor: raw values.
  bmc_->add_sel(2, 0x02, reading_event(0x0020, 0x02, 0x11, 0xC8, 0xB4));

  ASSERT_TRUE(list({}, true));
  EXPECT_EQ(captured_.out,
            "   1 | 11/14/2023 | 22:13:20 | Voltage #0x10 | Upper Non-critical going high | Asserted"
            " | Reading 11.15 > Threshold 11.21 Volts\n"
            "   2 | 11/14/2023 | 22:13:20 | Voltage #0x11 | Upper Non-critical going high | Asserted"
            " | Reading 200.00 > Threshold 180.00 Volts\n");
  // The SDR walk comes before the SEL information.
  const auto& sent = bmc_->sent();
  const auto sdr_info = std::ranges::find_if(sent, [](const auto& r) { return r.netfn == 0x0A && r.cmd == 0x20; });
  const auto sel_info = std::ranges::find_if(sent, [](const auto& r) { return r.netfn == 0x0A && r.cmd == 0x40; });
  EXPECT_LT(sdr_info, sel_info);
}

TEST_F(SelListTest, ElistFindsRecordsUnderEveryOwnerKey) {
  // A sensor owned by 0x82 is found from each generator id that names it.
  struct Case {
    std::uint16_t gen_id;
    bool found;
  };
  const std::vector<Case> cases = {{0x0082, true}, {0x00A2, true}, {0x8220, true}, {0x0020, true}, {0x0030, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gen_id);
    bmc_ = std::make_shared<FakeBmc>();
    testing::FullSensorFields temp;
    temp.owner_id = 0x82;
    temp.sensor_num = 0x30;
    temp.m = 2;
    bmc_->add_record(testing::sdr_record(1, 0x01, temp.body()));
    bmc_->add_sel(1, 0x02, reading_event(c.gen_id, 0x01, 0x30, 40, 42));
    intf_ = testing::FakeBmcIntf(bmc_);
    captured_.clear();
    ASSERT_TRUE(list({}, true));
    EXPECT_TRUE(captured_.out.ends_with(c.found ? "Reading 80 > Threshold 84 degrees C\n"
                                                : "Reading 40 > Threshold 42 degrees C\n"))
        << captured_.out;
  }
}

TEST_F(SelListTest, ElistConvertsOnlyWithFullRecords) {
  // A compact record long enough to parse as a full one supplies no factors.
  bmc_->sel.clear();
  testing::CompactSensorFields compact;
  compact.sensor_num = 0x30;
  compact.sensor_type = 0x04;
  compact.name = "A long compact sensor name";
  bmc_->add_record(testing::sdr_record(1, 0x02, compact.body()));
  bmc_->add_sel(1, 0x02, reading_event(0x0020, 0x04, 0x30, 0x08, 0x0A));
  ASSERT_TRUE(list({}, true));
  EXPECT_EQ(captured_.out,
            "   1 | 11/14/2023 | 22:13:20 | Fan #0x30 | Upper Non-critical going high | Asserted"
            " | Reading 8 > Threshold 10 RPM\n");
}

TEST_F(SelListTest, ElistWithoutRepositoryStillLists) {
  // The SDR repository information does not come: the map stays empty.
  bmc_->answer_request(3, std::nullopt);
  bmc_->sel.clear();
  bmc_->add_sel(1, 0x02, reading_event(0x0020, 0x01, 0x01, 0x58, 0x55));
  ASSERT_TRUE(list({}, true));
  EXPECT_EQ(captured_.out,
            "   1 | 11/14/2023 | 22:13:20 | Temperature Inlet Temp | Upper Non-critical going high | Asserted"
            " | Reading 88 > Threshold 85 degrees C\n");
}

// --- Device information cache -----------------------------------------------

TEST_F(SelListTest, DeviceInfoIsKeptOnceAnswered) {
  bmc_->answer_request(1, Bytes{0xC1});
  EXPECT_FALSE(get_cached_device_info(intf_));
  const auto info = get_cached_device_info(intf_);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->size(), 1024u);
  EXPECT_EQ(Bytes(info->begin(), info->begin() + 11), bmc_->device_id);
  EXPECT_TRUE(std::all_of(info->begin() + 11, info->end(), [](std::uint8_t b) { return b == 0; }));
  EXPECT_TRUE(get_cached_device_info(intf_));
  EXPECT_EQ(bmc_->sent(0x06, 0x01).size(), 2u);
}

}  // namespace
}  // namespace vantorctl::commands::sel
