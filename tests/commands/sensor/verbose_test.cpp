/*
 * Tests the verbose (-v) blocks that the threshold, discrete and event-only sensor printers write,
 * along with the lookups for sensor type names, discrete state texts and SDR record parsing. The
 * fixture puts a FakeBmc behind a FakeBmcIntf with verbose set and seeds canned Get Sensor Reading
 * (netfn 0x04, cmd 0x2D) and Get Sensor Thresholds (0x04, 0x27) answers for sensors 0x01, 0x40 and
 * 0x50. Each test walks a built SDR body into a printer and compares the captured output. Tests
 * also count the requests the fake has logged, so they fix both the printed text and how often
 * each command is sent. Tests that need a clean request log build a fresh FakeBmc and their own
 * interface around it.
 */
#include "commands/sensor/verbose.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "commands/sensor/discrete.hpp"
#include "commands/sensor/states.hpp"
#include "commands/sensor/threshold.hpp"
#include "support/capture.hpp"
#include "support/fake_bmc.hpp"
#include "support/sdr_records.hpp"

namespace vantorctl::commands::sensor {
namespace {

using testing::Bytes;
using testing::FakeBmc;
using testing::FakeBmcIntf;

// Each test gets a FakeBmc and an interface in verbose mode, with sensors 0x01, 0x40 and 0x50
// answering with the canned bytes set in SetUp; captured_, from ProcessTest, collects what the
// printers write.
class VerboseBlockTest : public testing::ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    // verbose = 1 is what selects the block form of each printer.
    intf_.context().verbose = 1;
    // CPU1 Temp, M = 1: every raw value reads as itself in degrees C.
    cpu_.thresholds[0] = 95;
    cpu_.thresholds[1] = 90;
    cpu_.thresholds[2] = 85;
    // Reading answers are the completion code, the raw value, a flags byte and then the state
    // bytes. Flags 0xC0 include scanning enabled (bit 6). Raw 0x2D is 45, and with M = 1 it prints
    // as "45 (+/- 0) degrees C".
    bmc_->sensors[0x01].reading = Bytes{0x00, 0x2D, 0xC0, 0x00, 0x00};
    // The threshold answer is the completion code, readable mask 0x3F (all six bits), then lnc,
    // lcr, lnr, unc, ucr and unr. So 1, 3 and 5 print as the Lower Non-Recoverable, Critical and
    // Non-Critical values, and 85, 90 and 95 as the upper ones. Printed thresholds follow this
    // answer, not cpu_.thresholds.
    bmc_->sensors[0x01].thresholds = Bytes{0x00, 0x3F, 5, 3, 1, 85, 90, 95};
    // State byte 0x03 asserts bits 0 and 1; the power supply block prints bit 0's "Presence
    // detected" because it comes first.
    bmc_->sensors[0x40].reading = Bytes{0x00, 0x00, 0xC0, 0x03, 0x00};
    // Only bit 8 is asserted (second state byte 0x01), which for the watchdog 2 type reads "Timer
    // interrupt".
    bmc_->sensors[0x50].reading = Bytes{0x00, 0x00, 0xC0, 0x00, 0x01};
  }

  // Each helper walks the built SDR body and passes the record type that matches its kind: 0x01
  // for full, 0x02 for compact, 0x03 for event-only.
  void print_threshold(const testing::FullSensorFields& f) {
    ipmi_sensor_print_fc_threshold(intf_, testing::walk_body(f.body()), 0x01);
  }
  void print_discrete(const testing::CompactSensorFields& f) {
    ipmi_sensor_print_fc_discrete(intf_, testing::walk_body(f.body()), 0x02);
  }
  void print_eventonly(const testing::EventOnlyFields& f) {
    ipmi_sensor_print_eventonly(intf_, testing::walk_body(f.body()), 0x03);
  }
  // Counts the threshold (cmd 0x27) and reading (cmd 0x2D) requests the fake has logged so far on
  // the fixture's fake.
  std::size_t threshold_requests() const { return bmc_->sent(0x04, 0x27).size(); }
  std::size_t reading_requests() const { return bmc_->sent(0x04, 0x2D).size(); }

  // The CPU1 Temp full record; tests that change its conversion factors work on a copy, so later
  // cases still see the record as set up.
  testing::FullSensorFields cpu_;
  std::shared_ptr<FakeBmc> bmc_ = std::make_shared<FakeBmc>();
  FakeBmcIntf intf_{bmc_};
};

// Head lines that every CPU1 Temp block starts with; several tests compare only what follows them.
constexpr const char* kCpuHead =
    "Sensor ID              : CPU1 Temp (0x1)\n"
    " Entity ID             : 3.1\n"
    " Sensor Type (Threshold)  : Temperature\n";
// The assertion lists for mask 0x3F: lower thresholds carry "-", upper ones "+", and each word is
// followed by a space.
constexpr const char* kAllWords =
    " Assertions Enabled    : lnc- lcr- lnr- unc+ ucr+ unr+ \n"
    " Deassertions Enabled  : lnc- lcr- lnr- unc+ ucr+ unr+ \n";
// Fixed text for this record, ending with an empty Assertion Events line.
constexpr const char* kHysteresis =
    " Positive Hysteresis   : Unspecified\n"
    " Negative Hysteresis   : Unspecified\n"
    " Assertion Events      : \n";

TEST_F(VerboseBlockTest, ThresholdBlock) {
  // -v wins over the CSV and extended forms.
  intf_.context().csv_output = true;
  intf_.context().extended = true;
  // Status is "ok" because the reading's state byte is 0x00. The trailing blank line closes the
  // block.
  print_threshold(cpu_);
  EXPECT_EQ(captured_.out, std::string(kCpuHead) +
                               " Sensor Reading        : 45 (+/- 0) degrees C\n"
                               " Status                : ok\n"
                               " Lower Non-Recoverable : 1.000\n"
                               " Lower Critical        : 3.000\n"
                               " Lower Non-Critical    : 5.000\n"
                               " Upper Non-Critical    : 85.000\n"
                               " Upper Critical        : 90.000\n"
                               " Upper Non-Recoverable : 95.000\n" +
                               kHysteresis + kAllWords + "\n");
  // The printer's own request, the block's threshold lines and its
  // assertion lists: three times the same request.
  ASSERT_EQ(threshold_requests(), 3u);
  // Each of the three requests carries only the sensor number 0x01 as data.
  for (const auto& r : bmc_->sent(0x04, 0x27)) EXPECT_EQ(r.data, Bytes{0x01});
}

// Each case changes units, M and R exponent on a copy of cpu_. Raw 0x21 = 33 with M 1 and R -1
// gives 33 × 10^-1 = 3.3, printed "3.300". Raw 0xFE = 254 with M 500 and R 7 gives 127000 × 10^7 =
// 1270000000000, which does not fit in 32 bits. States 0x24 set bits 2 (lnr) and 5 (unr). units1
// 0xC0 makes the reading print as the raw byte 0x2d.
TEST_F(VerboseBlockTest, ThresholdReadingForms) {
  struct Case {
    const char* what;
    Bytes reading;
    std::uint8_t units1;
    int m;
    int r_exp;
    std::string lines;
  };
  const std::vector<Case> cases = {
      {"fractional value", Bytes{0x00, 0x21, 0xC0, 0x00}, 0x00, 1, -1,
       " Sensor Reading        : 3.300 (+/- 0) degrees C\n Status                : ok\n"},
      {"integral value beyond 32 bits", Bytes{0x00, 0xFE, 0xC0, 0x00}, 0x00, 500, 7,
       " Sensor Reading        : 1270000000000 (+/- 0) degrees C\n Status                : ok\n"},
      // LNR and UNR together: the lower one wins.
      {"status word", Bytes{0x00, 0x2D, 0xC0, 0x24}, 0x00, 1, 0,
       " Sensor Reading        : 45 (+/- 0) degrees C\n Status                : Lower Non-Recoverable\n"},
      {"no analog reading", Bytes{0x00, 0x2D, 0xC0, 0x10}, 0xC0, 1, 0, " Sensor Reading        : 0x2d\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    captured_.clear();
    auto f = cpu_;
    f.units1 = c.units1;
    f.m = c.m;
    f.r_exp = c.r_exp;
    bmc_->sensors[0x01].reading = c.reading;
    // Mask 0x38 sets bits 3 to 5, so only the upper thresholds are readable and the lower ones
    // print "na".
    bmc_->sensors[0x01].thresholds = Bytes{0x00, 0x38, 0, 0, 0, 0x0A, 0x0B, 0x0C};
    print_threshold(f);
    // Each case checks only the prefix. The threshold tail is checked once after the loop, on the
    // last case's output, where there is no analog reading.
    ASSERT_TRUE(captured_.out.starts_with(kCpuHead)) << captured_.out;
    const auto body = captured_.out.substr(std::string(kCpuHead).size());
    ASSERT_TRUE(body.starts_with(c.lines)) << body;
  }
  // Without analog readings the thresholds show as raw bytes too.
  EXPECT_TRUE(
      captured_.out.ends_with(" Lower Non-Recoverable : na\n"
                              " Lower Critical        : na\n"
                              " Lower Non-Critical    : na\n"
                              " Upper Non-Critical    : 0xa\n"
                              " Upper Critical        : 0xb\n"
                              " Upper Non-Recoverable : 0xc\n" +
                              std::string(kHysteresis) +
                              " Assertions Enabled    : unc+ ucr+ unr+ \n"
                              " Deassertions Enabled  : unc+ ucr+ unr+ \n\n"))
      << captured_.out;
}

// Sweeps every threshold-answer length against the fixed reading of 45. A missing answer, an error
// code or an answer with no data drops the threshold and hysteresis lines and leaves only an empty
// Assertions line, with no Deassertions line.
TEST_F(VerboseBlockTest, ThresholdAnswersOfEveryLength) {
  struct Case {
    const char* what;
    FakeBmc::Answer answer;
    std::string rest;
  };
  // The tail shared by all three unusable answers.
  const std::string none = " Assertions Enabled    : \n\n";
  // Mask 0x09 sets bits 0 and 3, so lnc and unc print 0.000. With mask 0x20 and only five value
  // bytes, unr is still listed and prints 0.000 for its missing byte. Mask 0xC0 selects nothing,
  // which leaves both lists empty. Mask 0x12 sets bits 1 and 4, which pick the second and fifth
  // values, 2 and 5.
  const std::vector<Case> cases = {
      {"no answer", std::nullopt, " Status                : ok\n" + none},
      {"completion code", Bytes{0xCB}, " Status                : ok\n" + none},
      {"no data", Bytes{0x00}, " Status                : ok\n" + none},
      {"mask only", Bytes{0x00, 0x09},
       " Status                : ok\n"
       " Lower Non-Recoverable : na\n"
       " Lower Critical        : na\n"
       " Lower Non-Critical    : 0.000\n"
       " Upper Non-Critical    : 0.000\n"
       " Upper Critical        : na\n"
       " Upper Non-Recoverable : na\n" +
           std::string(kHysteresis) +
           " Assertions Enabled    : lnc- unc+ \n"
           " Deassertions Enabled  : lnc- unc+ \n\n"},
      {"six bytes: no upper non-recoverable", Bytes{0x00, 0x20, 1, 2, 3, 4, 5},
       " Status                : ok\n"
       " Lower Non-Recoverable : na\n"
       " Lower Critical        : na\n"
       " Lower Non-Critical    : na\n"
       " Upper Non-Critical    : na\n"
       " Upper Critical        : na\n"
       " Upper Non-Recoverable : 0.000\n" +
           std::string(kHysteresis) +
           " Assertions Enabled    : unr+ \n"
           " Deassertions Enabled  : unr+ \n\n"},
      {"seven bytes, bits 6 and 7 ignored", Bytes{0x00, 0xC0, 1, 2, 3, 4, 5, 6},
       " Status                : ok\n"
       " Lower Non-Recoverable : na\n"
       " Lower Critical        : na\n"
       " Lower Non-Critical    : na\n"
       " Upper Non-Critical    : na\n"
       " Upper Critical        : na\n"
       " Upper Non-Recoverable : na\n" +
           std::string(kHysteresis) +
           " Assertions Enabled    :  \n"
           " Deassertions Enabled  :  \n\n"},
      {"eight bytes", Bytes{0x00, 0x12, 1, 2, 3, 4, 5, 6, 7},
       " Status                : ok\n"
       " Lower Non-Recoverable : na\n"
       " Lower Critical        : 2.000\n"
       " Lower Non-Critical    : na\n"
       " Upper Non-Critical    : na\n"
       " Upper Critical        : 5.000\n"
       " Upper Non-Recoverable : na\n" +
           std::string(kHysteresis) +
           " Assertions Enabled    : lcr- ucr+ \n"
           " Deassertions Enabled  : lcr- ucr+ \n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    captured_.clear();
    // A std::nullopt Answer makes the fake send no reply at all.
    bmc_->sensors[0x01].thresholds = c.answer;
    print_threshold(cpu_);
    EXPECT_EQ(captured_.out, std::string(kCpuHead) + " Sensor Reading        : 45 (+/- 0) degrees C\n" + c.rest);
  }
}

TEST_F(VerboseBlockTest, ThresholdReadingAnswers) {
  // What the block prints when no usable reading comes back: an error text, a blank line and the
  // event status.
  const std::string unreadable =
      " Sensor Reading        :  Unable to read sensor: Device Not Present\n"
      "\n"
      " Event Status          : Unavailable\n";
  const std::string value = " Sensor Reading        : 45 (+/- 0) degrees C\n";
  struct Case {
    const char* what;
    FakeBmc::Answer reading;
    std::string lines;
  };
  // Scanning enabled is bit 6, reading unavailable bit 5 of the second byte.
  const std::vector<Case> cases = {
      {"no answer", std::nullopt, unreadable},
      {"completion code", Bytes{0xCB}, unreadable},
      {"no data", Bytes{0x00}, unreadable},
      {"raw byte only", Bytes{0x00, 0x2D}, value + " Status                : ok\n"},
      {"scanning disabled", Bytes{0x00, 0x2D, 0x00, 0x01}, value + " Status                : Lower Non-Critical\n"},
      {"unavailable", Bytes{0x00, 0x2D, 0x60, 0x00}, value + " Status                : ok\n"},
      {"zero while unavailable", Bytes{0x00, 0x00, 0x60, 0x00}, unreadable},
      {"zero while not scanning", Bytes{0x00, 0x00, 0x00, 0x00}, unreadable},
      {"no reading at all", Bytes{0x00, 0xFF, 0xC0, 0x00}, unreadable},
      {"every flag and state bit", Bytes{0x00, 0x2D, 0xFF, 0xFF, 0xFF},
       value + " Status                : Lower Non-Recoverable\n"},
  };
  // One raw byte after the completion code is enough for a reading, and it prints even with
  // scanning off or the unavailable bit set. A raw 0 counts as unreadable when the flags show
  // unavailable or not scanning, and raw 0xFF always does. States 0xFF show Lower Non-Recoverable,
  // the lower status winning as before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    captured_.clear();
    bmc_->sensors[0x01].reading = c.reading;
    print_threshold(cpu_);
    ASSERT_TRUE(captured_.out.starts_with(kCpuHead + c.lines)) << captured_.out;
    // Every case still ends with the full assertion lists, even when the reading is unreadable,
    // because the SetUp threshold answer keeps mask 0x3F.
    EXPECT_TRUE(captured_.out.ends_with(std::string(kAllWords) + "\n")) << captured_.out;
  }
}

TEST_F(VerboseBlockTest, ThresholdRequestsPerSensor) {
  // Obtained thresholds: three requests (above). Without them the block asks
  // once more, for the assertion lists only.
  bmc_->sensors[0x01].thresholds = Bytes{0xCB};
  // A 0xCB threshold answer brings the count down from three to two.
  print_threshold(cpu_);
  EXPECT_EQ(threshold_requests(), 2u);

  // A reading that is not valid: no status, thresholds or hysteresis, but
  // the assertion lists.
  captured_.clear();
  // A new fake and interface start the request log at zero; captured_ keeps collecting the
  // printers' output.
  bmc_ = std::make_shared<FakeBmc>();
  FakeBmcIntf intf(bmc_);
  intf.context().verbose = 1;
  // Raw 0xFF makes this reading invalid, as in the reading-answer cases.
  bmc_->sensors[0x01].reading = Bytes{0x00, 0xFF, 0xC0, 0x00};
  bmc_->sensors[0x01].thresholds = Bytes{0x00, 0x3F, 5, 3, 1, 85, 90, 95};
  ipmi_sensor_print_fc_threshold(intf, testing::walk_body(cpu_.body()), 0x01);
  EXPECT_EQ(captured_.out, std::string(kCpuHead) +
                               " Sensor Reading        :  Unable to read sensor: Device Not Present\n"
                               "\n"
                               " Event Status          : Unavailable\n" +
                               kAllWords + "\n");
  // Two threshold requests are sent even though the answer carries mask 0x3F and values.
  EXPECT_EQ(bmc_->sent(0x04, 0x27).size(), 2u);

  // A compact threshold sensor has no conversion factors: a raw reading,
  // and "na" for every threshold.
  captured_.clear();
  // A compact record for VBAT with sensor type 0x02, printed as Voltage.
  testing::CompactSensorFields compact;
  compact.sensor_num = 0x01;
  compact.event_type = 0x01;
  compact.sensor_type = 0x02;
  compact.units1 = 0x00;
  compact.units2 = 0x04;
  compact.name = "VBAT";
  bmc_->sensors[0x01].reading = Bytes{0x00, 0x03, 0xC0, 0x00};
  // A compact record handed to the threshold printer with record type 0x02.
  ipmi_sensor_print_fc_threshold(intf, testing::walk_body(compact.body()), 0x02);
  EXPECT_EQ(captured_.out,
            "Sensor ID              : VBAT (0x1)\n"
            " Entity ID             : 10.1\n"
            " Sensor Type (Threshold)  : Voltage\n"
            " Sensor Reading        : 0x3\n"
            " Lower Non-Recoverable : na\n"
            " Lower Critical        : na\n"
            " Lower Non-Critical    : na\n"
            " Upper Non-Critical    : na\n"
            " Upper Critical        : na\n"
            " Upper Non-Recoverable : na\n" +
                std::string(kHysteresis) + kAllWords + "\n");
  // The count covers this whole fake: two for the invalid-reading sensor plus three for VBAT. The
  // compact sensor still sends all three requests although every threshold prints "na".
  EXPECT_EQ(bmc_->sent(0x04, 0x27).size(), 5u);
}

TEST_F(VerboseBlockTest, BridgedOwnerForEveryRequestOfTheBlocks) {
  // A sensor owned by 0x82 on channel 6, LUN 1: every reading and
  // threshold request of the printer and of its block goes to the owner,
  // and the controller chosen at start-up is the target again afterwards.
  intf_.context().target_ipmb_addr = 0x20;
  auto cpu = cpu_;
  cpu.owner_id = 0x82;
  // 0x61 carries channel 6 in the high nibble and LUN 1 in the low bits, which the loop below
  // checks on every request.
  cpu.owner_lun = 0x61;
  print_threshold(cpu);
  testing::CompactSensorFields ps;
  ps.owner_id = 0x82;
  ps.owner_lun = 0x61;
  print_discrete(ps);
  testing::EventOnlyFields wd;
  wd.owner_id = 0x82;
  wd.owner_lun = 0x61;
  print_eventonly(wd);

  // Reading and three threshold requests, two readings, one reading.
  const std::vector<std::pair<int, int>> expected = {{0x04, 0x2D}, {0x04, 0x27}, {0x04, 0x27}, {0x04, 0x27},
                                                     {0x04, 0x2D}, {0x04, 0x2D}, {0x04, 0x2D}};
  // The requests are checked in the order logged: the threshold printer sends a reading and three
  // threshold requests, the discrete printer two readings, and the event-only printer one reading.
  std::vector<std::pair<int, int>> sent;
  for (const auto& r : bmc_->sent()) {
    sent.emplace_back(r.netfn, r.cmd);
    EXPECT_EQ(r.context.target_addr, 0x82u);
    EXPECT_EQ(r.context.target_channel, 0x06);
    EXPECT_EQ(r.lun, 1);
  }
  EXPECT_EQ(sent, expected);
  // After all three printers the interface again targets address 0 on channel 0x0F, although
  // target_ipmb_addr was set to 0x20.
  EXPECT_EQ(intf_.context().target_addr, 0u);
  EXPECT_EQ(intf_.context().target_channel, 0x0F);
  // The discrete and event-only state texts still appear, so the bridged answers reach the blocks.
  EXPECT_TRUE(captured_.out.find("[Presence detected]") != std::string::npos) << captured_.out;
  EXPECT_TRUE(captured_.out.find("[Timer interrupt]") != std::string::npos) << captured_.out;
}

TEST_F(VerboseBlockTest, DiscreteBlock) {
  testing::CompactSensorFields ps;  // PS1 Status, sensor 0x40, power supply
  // 0x81 prints as instance 1 in "10.1"; bit 7 is not part of the number shown.
  ps.entity_instance = 0x81;
  print_discrete(ps);
  EXPECT_EQ(captured_.out,
            "Sensor ID              : PS1 Status (0x40)\n"
            " Entity ID             : 10.1\n"
            " Sensor Type (Discrete): Power Supply\n"
            " States Asserted       : Power Supply\n"
            "                         [Presence detected]\n"
            "\n");
  // Two readings: the printer's own and the block's fresh one, whose states the block prints (see
  // the next test).
  EXPECT_EQ(reading_requests(), 2u);
}

TEST_F(VerboseBlockTest, DiscreteStatesFromTheFreshReading) {
  testing::CompactSensorFields ps;
  const std::string head =
      "Sensor ID              : PS1 Status (0x40)\n"
      " Entity ID             : 10.1\n"
      " Sensor Type (Discrete): Power Supply\n";
  const std::string failure =
      " States Asserted       : Power Supply\n"
      "                         [Power Supply Failure detected]\n";
  const std::string presence =
      " States Asserted       : Power Supply\n"
      "                         [Presence detected]\n";
  struct Case {
    const char* what;
    FakeBmc::Answer fresh;
    std::string states;
  };
  // The list's reading has states 0x03: presence detected first.
  const std::vector<Case> cases = {
      {"four bytes", Bytes{0x00, 0x00, 0xC0, 0x02, 0x00}, failure},
      {"three bytes: no second state byte", Bytes{0x00, 0x00, 0xC0, 0x06}, failure},
      {"two bytes: the list's states", Bytes{0x00, 0x00, 0xC0}, presence},
      {"completion code: the list's states", Bytes{0xCB}, presence},
      {"no answer: the list's states", std::nullopt, presence},
      {"nothing asserted", Bytes{0x00, 0x00, 0xC0, 0x00, 0x00}, ""},
      {"only the reserved bit 15", Bytes{0x00, 0x00, 0xC0, 0x00, 0x80}, ""},
      {"a state without text", Bytes{0x00, 0x00, 0xC0, 0x80, 0x00}, ""},
  };
  // Fresh states 0x02 (bit 1) or 0x06 (bits 1 and 2) give "Power Supply Failure detected", the
  // lowest bit set. A fresh answer without state bytes, an error or no answer falls back to the
  // first reading's 0x03, where bit 0 gives "Presence detected". When no asserted bit has a text,
  // the States Asserted lines are left out entirely.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bmc_ = std::make_shared<FakeBmc>();
    FakeBmcIntf intf(bmc_);
    intf.context().verbose = 1;
    captured_.clear();
    bmc_->sensors[0x40].reading = Bytes{0x00, 0x00, 0xC0, 0x03, 0x00};
    // Replaces only the second reading answer, which is the block's fresh request. The printer's
    // first request still gets states 0x03.
    bmc_->answer_request(2, c.fresh);
    ipmi_sensor_print_fc_discrete(intf, testing::walk_body(ps.body()), 0x02);
    EXPECT_EQ(captured_.out, head + c.states + "\n");
  }

  // A reading that is not valid sends no fresh request.
  bmc_ = std::make_shared<FakeBmc>();
  FakeBmcIntf intf(bmc_);
  intf.context().verbose = 1;
  captured_.clear();
  // Completion code 0xCB makes the first reading invalid, so the block prints no states and sends
  // no second request.
  bmc_->sensors[0x40].reading = Bytes{0xCB};
  ipmi_sensor_print_fc_discrete(intf, testing::walk_body(ps.body()), 0x02);
  EXPECT_EQ(captured_.out, head + "\n");
  EXPECT_EQ(bmc_->sent(0x04, 0x2D).size(), 1u);
}

TEST_F(VerboseBlockTest, EventOnlyBlock) {
  testing::EventOnlyFields wd;  // Watchdog, sensor 0x50, watchdog 2, 7.1
  const std::string head =
      "Sensor ID              : Watchdog (0x50)\n"
      " Entity ID             : 7.1\n"
      " Sensor Type (Discrete): Watchdog2\n";
  print_eventonly(wd);
  EXPECT_EQ(captured_.out, head +
                               " States Asserted       : Watchdog2\n"
                               "                         [Timer interrupt]\n"
                               "\n");
  // Only one reading request is sent, so the event-only block prints from the printer's reading
  // without asking again.
  EXPECT_EQ(reading_requests(), 1u);

  // No reading: the head lines alone.
  captured_.clear();
  // An answer that is only completion code 0xCC leaves nothing to print after the head lines.
  bmc_->sensors[0x50].reading = Bytes{0xCC};
  print_eventonly(wd);
  EXPECT_EQ(captured_.out, head + "\n");

  // Filtered sensors print no block either.
  captured_.clear();
  // Renaming the sensor to POWER_ON alone suppresses all output, including the head lines.
  wd.name = "POWER_ON";
  print_eventonly(wd);
  EXPECT_EQ(captured_.out, "");
}

TEST(SensorTypeNames, OwnTableAndUnknown) {
  struct Case {
    std::uint8_t type;
    std::string_view name;
  };
  // Types 0x01 through 0x2C have names; 0x00 and every type from 0x2D up, including 0xC0 and 0xFF,
  // map to "Unknown".
  for (const auto& c : std::vector<Case>{{0x00, "Unknown"},
                                         {0x01, "Temperature"},
                                         {0x0F, "System Firmware"},
                                         {0x11, "Watchdog1"},
                                         {0x23, "Watchdog2"},
                                         {0x28, "Management Subsystem Health"},
                                         {0x2C, "FRU State"},
                                         {0x2D, "Unknown"},
                                         {0xC0, "Unknown"},
                                         {0xFF, "Unknown"}}) {
    EXPECT_EQ(sensor_type_name(c.type), c.name) << int{c.type};
  }
}

TEST(DiscreteStateTexts, FirstAssertedStateWithAText) {
  struct Case {
    std::uint8_t type;
    std::uint8_t s1;
    std::uint8_t s2;
    std::string_view text;
  };
  // s1 holds state bits 0 to 7 and s2 bits 8 to 15. The lowest asserted bit that has a text wins,
  // and bits without text are skipped. For example, type 0x23 with 0x30, 0x01 passes over bits 4
  // and 5 and returns bit 8's "Timer interrupt". A type without texts, or no asserted bit with a
  // text, gives an empty string.
  const std::vector<Case> cases = {
      {0x04, 0x80, 0x00, "[Upper Non-recoverable - going high]"},
      {0x04, 0x00, 0x02, "[Device Absent]"},
      {0x04, 0x00, 0x03, "[Device Present]"},
      {0x07, 0x12, 0x00, "[Processor disabled]"},  // bit 1 before bit 4
      {0x07, 0xC0, 0x00, ""},
      {0x08, 0x40, 0x00, "[Configuration error]"},
      {0x08, 0x80, 0x00, ""},
      {0x0C, 0x20, 0x00, "[Correctable ECC / other correctable memory error logging limit reached]"},
      {0x0C, 0x00, 0xFF, ""},
      {0x0D, 0x81, 0x00, "[Drive Present]"},
      {0x0D, 0x80, 0x00, "[Rebuild/Remap in progress]"},
      {0x10, 0x02, 0x00, "[Event 'Type' Logging Disabled]"},
      {0x10, 0x40, 0x01, ""},
      {0x22, 0x00, 0x20, "[Unknown]"},
      {0x22, 0x00, 0x40, ""},
      {0x22, 0x08, 0x01, "[S3: sleeping - processor & hw context lost, memory retained]"},
      {0x23, 0x00, 0x01, "[Timer interrupt]"},
      {0x23, 0x30, 0x01, "[Timer interrupt]"},  // bits 4 and 5 have no text
      {0x23, 0x08, 0x00, "[Power cycle]"},
      {0x05, 0x01, 0x00, ""},  // a type without state texts
      {0x00, 0xFF, 0xFF, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(get_discrete_sensor_status_description(c.type, c.s1, c.s2), c.text)
        << fmt::format("type {:#04x} states {:#04x} {:#04x}", c.type, c.s1, c.s2);
  }
}

class ExtractSensorInfoTest : public testing::ProcessTest {};

TEST_F(ExtractSensorInfoTest, RecordsOfEveryKindAndLength) {
  // Index 2 is sensor number 0x11, index 3 entity ID 7, and index 4 instance 0x82, which is
  // reported as 2 with bit 7 dropped. As the expected results show, the type for full and compact
  // records is read from index 7 (0x02), and for event-only records from index 5 (0x23).
  Bytes fields(20, 0x00);
  fields[2] = 0x11;
  fields[3] = 0x07;
  fields[4] = 0x82;
  fields[5] = 0x23;
  fields[7] = 0x02;
  // Truncates or zero-pads the 20 fields to n bytes, so longer records only add zeros.
  const auto cut = [&](std::size_t n) {
    Bytes b = fields;
    b.resize(n, 0x00);
    return b;
  };
  testing::FullSensorFields full;
  full.entity_instance = 0x81;
  struct Case {
    const char* what;
    Bytes body;
    std::uint8_t type;
    SensorInfo info;
    std::string messages;
  };
  // A full record needs 8 bytes to get a type. A compact record parses fully at 46 bytes and falls
  // back to manual parsing from 45 down to 8. An event-only record falls back below 28 bytes
  // (tested at 12) and gives up at 11 with a hex dump. Any other record type is reported as
  // unknown, and failures return a SensorInfo equal to {}.
  const std::string head = "extract_sensor_info: ";
  // clang-format off
  const std::vector<Case> cases = {
      {"full record", testing::walk_body(full.body()), 0x01, {0x01, 3, 1, 0x01},
       "record_type=0x01, data_len=53\n"
       "extract_sensor_info: Full sensor parsed successfully: sensor_num=0x01, entity=3.1, type=0x01\n"},
      {"full record too short to parse", cut(20), 0x01, {0x11, 7, 2, 0x02},
       "record_type=0x01, data_len=20\n"
       "extract_sensor_info: Full sensor manual fallback: sensor_num=0x11, entity=7.2, type=0x02\n"},
      {"full record without a sensor type", cut(7), 0x01, {},
       "record_type=0x01, data_len=7\nextract_sensor_info: Failed to parse Full sensor\n"},
      {"compact record", cut(46), 0x02, {0x11, 7, 2, 0x02},
       "record_type=0x02, data_len=46\n"
       "extract_sensor_info: Compact sensor parsed successfully: sensor_num=0x11, entity=7.2, type=0x02\n"},
      {"compact record of 45 bytes", cut(45), 0x02, {0x11, 7, 2, 0x02},
       "record_type=0x02, data_len=45\n"
       "extract_sensor_info: Compact sensor manual fallback: sensor_num=0x11, entity=7.2, type=0x02\n"},
      {"compact record of 8 bytes", cut(8), 0x02, {0x11, 7, 2, 0x02},
       "record_type=0x02, data_len=8\n"
       "extract_sensor_info: Compact sensor manual fallback: sensor_num=0x11, entity=7.2, type=0x02\n"},
      {"compact record without a sensor type", cut(7), 0x02, {},
       "record_type=0x02, data_len=7\nextract_sensor_info: Failed to parse Compact sensor\n"},
      {"event-only record", cut(28), 0x03, {0x11, 7, 2, 0x23},
       "record_type=0x03, data_len=28\n"
       "extract_sensor_info: Attempting to parse Event-Only sensor...\n"
       "extract_sensor_info: Event-Only sensor parsed successfully: sensor_num=0x11, entity=7.2, type=0x23\n"},
      {"event-only record of 12 bytes", cut(12), 0x03, {0x11, 7, 2, 0x23},
       "record_type=0x03, data_len=12\n"
       "extract_sensor_info: Attempting to parse Event-Only sensor...\n"
       "extract_sensor_info: RAWDATA parsing failed: Input bytes too short, trying manual parsing\n"
       "extract_sensor_info: Event-Only sensor manual parsing successful: sensor_num=0x11, entity=7.2, "
       "type=0x23\n"},
      {"event-only record of 11 bytes", cut(11), 0x03, {},
       "record_type=0x03, data_len=11\n"
       "extract_sensor_info: Attempting to parse Event-Only sensor...\n"
       "extract_sensor_info: RAWDATA parsing failed: Input bytes too short, trying manual parsing\n"
       "extract_sensor_info: Event-Only sensor data too short: 11 bytes\n"
       "extract_sensor_info: Raw data hex: [00, 00, 11, 07, 82, 23, 00, 02, 00, 00, 00]\n"},
      {"empty event-only record", Bytes{}, 0x03, {},
       "record_type=0x03, data_len=0\n"
       "extract_sensor_info: Attempting to parse Event-Only sensor...\n"
       "extract_sensor_info: RAWDATA parsing failed: Input bytes too short, trying manual parsing\n"
       "extract_sensor_info: Event-Only sensor data too short: 0 bytes\n"
       "extract_sensor_info: Raw data hex: []\n"},
      {"other record type", cut(20), 0x12, {}, "record_type=0x12, data_len=20\n"
                                               "extract_sensor_info: Unknown record type 0x12\n"},
  };
  // clang-format on
  VERBOSE_LEVEL = 5;
  // VERBOSE_LEVEL 5, set above, makes extract_sensor_info write the trace lines compared here,
  // each prefixed with its name.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    captured_.clear();
    // The fields are compared one by one, so a failure names the field that differs.
    const auto info = extract_sensor_info(c.body, c.type);
    EXPECT_EQ(info.sensor_num, c.info.sensor_num);
    EXPECT_EQ(info.entity_id, c.info.entity_id);
    EXPECT_EQ(info.entity_instance, c.info.entity_instance);
    EXPECT_EQ(info.sensor_type, c.info.sensor_type);
    EXPECT_EQ(captured_.out, head + c.messages);
  }
}

}  // namespace
}  // namespace vantorctl::commands::sensor
