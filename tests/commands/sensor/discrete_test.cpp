/*
 * Pins the text of discrete and event-only sensor rows. format_discrete_line and
 * format_eventonly_line build a row of name, raw value, the word discrete and the state, followed
 * by six na cells. The printers parse a record body, ask FakeBmc for the reading and print that
 * row. Discrete state shows the first state byte first, while event-only state shows the second
 * byte first. Invalid readings print raw 0x0 with na or 0x0080. Valid discrete rows end with a
 * space before the line feed, and the other rows do not. Event-only sensors are skipped by exact
 * name or by sensor type before anything is sent, and missing names fall back to scanned bytes or
 * to the sensor number.
 */
#include "commands/sensor/discrete.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/capture.hpp"
#include "support/fake_bmc.hpp"
#include "support/sdr_records.hpp"

namespace vantorctl::commands::sensor {
namespace {

using testing::Bytes;
using testing::FakeBmc;
using testing::FakeBmcIntf;

// These six na cells end every row here; the last cell is one character narrower and has no
// trailing space of its own.
constexpr const char* kNaCells = "| na        | na        | na        | na        | na        | na       ";

// name is copied into r.id as it stands, so every name used here must fit in r.id.
sdr::SensorReading discrete(std::string name, std::uint8_t raw, std::uint8_t s1, std::uint8_t s2, bool valid) {
  sdr::SensorReading r;
  std::copy(name.begin(), name.end(), r.id.begin());
  r.raw = raw;
  r.state1 = s1;
  r.state2 = s2;
  r.valid = valid;
  return r;
}

TEST(DiscreteLines, ValidAndInvalidReadings) {
  // The state prints state1 then state2, so 0x01, 0x80 gives 0x0180. The raw value prints in
  // lowercase hex without padding, so 0xAB gives 0xab.
  EXPECT_EQ(format_discrete_line(discrete("PS1 Status", 0x00, 0x01, 0x80, true)),
            std::string("PS1 Status       | 0x0        | discrete   | 0x0180") + kNaCells + " \n");
  EXPECT_EQ(format_discrete_line(discrete("Intrusion", 0xAB, 0x00, 0x00, true)),
            std::string("Intrusion        | 0xab       | discrete   | 0x0000") + kNaCells + " \n");
  // An invalid reading hides its raw value as 0x0, prints na for the state and drops the space
  // before the line feed.
  EXPECT_EQ(format_discrete_line(discrete("Intrusion", 0xAB, 0x01, 0x00, false)),
            std::string("Intrusion        | 0x0        | discrete   | na    ") + kNaCells + "\n");
}

TEST(DiscreteLines, EventOnlyStateShowsTheSecondByteFirst) {
  // The state argument 0x0102 is printed as given. An invalid reading shows 0x0080 and raw 0x0
  // whatever raw byte is passed.
  EXPECT_EQ(format_eventonly_line("Watchdog", true, 0x00, 0x0102),
            std::string("Watchdog         | 0x0        | discrete   | 0x0102") + kNaCells + "\n");
  EXPECT_EQ(format_eventonly_line("Watchdog", false, 0x55, 0x0102),
            std::string("Watchdog         | 0x0        | discrete   | 0x0080") + kNaCells + "\n");
  EXPECT_EQ(format_eventonly_line("Event_50", true, 0x1F, 0x0000),
            std::string("Event_50         | 0x1f       | discrete   | 0x0000") + kNaCells + "\n");
}

TEST(DiscreteLines, FilteredEventOnlySensors) {
  // Names match exactly and case-sensitively, so power_on, OEM1 and POWER are not filtered.
  for (const auto* name : {"OEM", "SMSOS", "OSLoad", "Boot_Up", "BIOSFRB2", "BIOSPOST", "POWER_ON", "POWER_OFF",
                           "POWER_CYCLE", "POWER_RESET"}) {
    EXPECT_TRUE(eventonly_name_filtered(name)) << name;
  }
  for (const auto* name : {"power_on", "OEM1", "POWER", "Watchdog", ""})
    EXPECT_FALSE(eventonly_name_filtered(name)) << name;
  // 0x12, 0x1D, 0x1F and 0x20 are filtered, while 0x13 and 0x1E, which lie between them, are not.
  for (const std::uint8_t t : {0x12, 0x1D, 0x1F, 0x20}) EXPECT_TRUE(eventonly_type_filtered(t));
  for (const std::uint8_t t : {0x00, 0x13, 0x1E, 0x23}) EXPECT_FALSE(eventonly_type_filtered(t));
}

TEST(DiscreteLines, EventOnlyNames) {
  struct Case {
    const char* what;
    Bytes body;
    std::string name;
  };
  // The low five bits of id_code give the id length: 0xC8 & 0x1F = 8 for Watchdog, 0xD1 & 0x1F =
  // 17, and 0xC0 gives 0.
  testing::EventOnlyFields watchdog;  // 0xC8 "Watchdog": a 20-byte record, 21 with the final zero
  testing::EventOnlyFields no_length;
  no_length.id_code = 0xC0;
  no_length.name = "Sys Evt";
  testing::EventOnlyFields too_long;
  too_long.id_code = 0xD1;  // 17
  too_long.name = "SEL Fullness";
  testing::EventOnlyFields unclean;
  unclean.name = "Wd\x01";
  testing::EventOnlyFields nothing;
  nothing.id_code = 0xC0;
  nothing.name = "";
  // A usable length reads that many bytes. A length of 0 or above 16 falls back to the printable
  // bytes, and so does an id holding a non-printable byte, which turns Wd\x01 into Wd.
  const std::vector<Case> cases = {
      {"id length", testing::walk_body(watchdog.body()), "Watchdog"},
      {"no length: printable bytes", testing::walk_body(no_length.body()), "Sys Evt"},
      {"length above 16: printable bytes", testing::walk_body(too_long.body()), "SEL Fullness"},
      {"id not clean: printable bytes", testing::walk_body(unclean.body()), "Wd"},
      {"no id at all", testing::walk_body(nothing.body()), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(eventonly_sensor_name(c.body), c.name) << c.what;
}

class DiscretePrinterTest : public testing::ProcessTest {
 protected:
  // bmc_ is declared before intf_ because intf_ is built from it in member order.
  std::shared_ptr<FakeBmc> bmc_ = std::make_shared<FakeBmc>();
  FakeBmcIntf intf_{bmc_};
};

TEST_F(DiscretePrinterTest, CompactAndFullDiscreteSensors) {
  testing::CompactSensorFields ps;
  // The answer holds a completion code, the raw value, a flags byte, then the state bytes; state
  // 0x01, 0x80 prints 0x0180.
  bmc_->sensors[0x40].reading = Bytes{0x00, 0x00, 0xC0, 0x01, 0x80};
  ipmi_sensor_print_fc_discrete(intf_, testing::walk_body(ps.body()), 0x02);
  EXPECT_EQ(captured_.out, std::string("PS1 Status       | 0x0        | discrete   | 0x0180") + kNaCells + " \n");

  captured_.clear();
  testing::FullSensorFields full;
  full.event_type = 0x6F;
  full.sensor_num = 0x07;
  full.name = "CPU0 Status";
  // A missing second state byte prints as 00, so 0x80 gives 0x8000.
  bmc_->sensors[0x07].reading = Bytes{0x00, 0x00, 0xC0, 0x80};  // no second state byte
  ipmi_sensor_print_fc_discrete(intf_, testing::walk_body(full.body()), 0x01);
  EXPECT_EQ(captured_.out, std::string("CPU0 Status      | 0x0        | discrete   | 0x8000") + kNaCells + " \n");

  captured_.clear();
  // A completion code alone makes the reading invalid: raw 0x0, state na and no trailing space.
  bmc_->sensors[0x07].reading = Bytes{0xCB};
  ipmi_sensor_print_fc_discrete(intf_, testing::walk_body(full.body()), 0x01);
  EXPECT_EQ(captured_.out, std::string("CPU0 Status      | 0x0        | discrete   | na    ") + kNaCells + "\n");
}

TEST_F(DiscretePrinterTest, RecordTooShortForAReading) {
  // A compact record of 26 bytes: no reading from the record; the name from
  // the scan of the body and the state from a direct reading.
  Bytes body(26, 0x00);
  // Owner 0x20 is at byte 0, sensor number 0x44 at byte 2, event type 0x6F at byte 8 and the name
  // at byte 18.
  body[0] = 0x20;
  body[2] = 0x44;
  body[8] = 0x6F;
  std::copy_n("Drive_3", 7, body.begin() + 18);
  // Raw 0x7E with the single state byte 0x02 prints as 0x7e and 0x0200.
  bmc_->sensors[0x44].reading = Bytes{0x00, 0x7E, 0xC0, 0x02};
  VERBOSE_LEVEL = 5;
  ipmi_sensor_print_fc_discrete(intf_, body, 0x02);
  EXPECT_EQ(captured_.out,
            "Failed to parse compact sensor record: Input bytes too short\n"
            "Failed to read discrete sensor value, creating basic discrete sensor info\n"
            "Discrete sensor has Unknown/empty name, trying enhanced extraction\n"
            "intf target_ipmb_addr 0x20 intf target_addr0x0 intf target_channel 0xf\n"
            "Drive_3          | 0x7e       | discrete   | 0x0200" +
                std::string(kNaCells) + " \n");

  // Nothing to name it by and no answer: the sensor number names it.
  captured_.clear();
  VERBOSE_LEVEL = 0;
  // Zero bytes except sensor number 0x4A, and no answer: the name becomes Discrete_ plus the
  // number in uppercase hex.
  Bytes blank(24, 0x00);
  blank[2] = 0x4A;
  bmc_->sensors[0x4A].reading = std::nullopt;
  ipmi_sensor_print_fc_discrete(intf_, blank, 0x02);
  EXPECT_EQ(captured_.out, std::string("Discrete_4A      | 0x0        | discrete   | na    ") + kNaCells + "\n");

  // A full record cut short keeps the id it has when it parses no further.
  captured_.clear();
  // With an id length of 0, the X at byte 43 is not taken as a name, so the name cell is blank and
  // padded.
  Bytes named(43 + 2, 0x00);  // parses, but its id length is 0
  named[2] = 0x09;
  named[8] = 0x6F;
  named[43] = 'X';
  bmc_->sensors[0x09].reading = Bytes{0x00, 0x01, 0xC0, 0x00, 0x00};
  ipmi_sensor_print_fc_discrete(intf_, named, 0x01);
  EXPECT_EQ(captured_.out, std::string("                 | 0x1        | discrete   | 0x0000") + kNaCells + " \n");
}

TEST_F(DiscretePrinterTest, EventOnlySensors) {
  testing::EventOnlyFields watchdog;
  // Event-only state bytes 0x01, 0x02 print second byte first, as 0x0201.
  bmc_->sensors[0x50].reading = Bytes{0x00, 0x00, 0xC0, 0x01, 0x02};
  ipmi_sensor_print_eventonly(intf_, testing::walk_body(watchdog.body()), 0x03);
  EXPECT_EQ(captured_.out, std::string("Watchdog         | 0x0        | discrete   | 0x0201") + kNaCells + "\n");

  captured_.clear();
  // An error completion code gives raw 0x0 and 0x0080, the invalid event-only state.
  bmc_->sensors[0x50].reading = Bytes{0xCC};
  ipmi_sensor_print_eventonly(intf_, testing::walk_body(watchdog.body()), 0x03);
  EXPECT_EQ(captured_.out, std::string("Watchdog         | 0x0        | discrete   | 0x0080") + kNaCells + "\n");

  captured_.clear();
  // An answer with the raw byte alone still counts as valid: raw 0x11, state 0x0000.
  bmc_->sensors[0x50].reading = Bytes{0x00, 0x11};  // the raw byte only
  ipmi_sensor_print_eventonly(intf_, testing::walk_body(watchdog.body()), 0x03);
  EXPECT_EQ(captured_.out, std::string("Watchdog         | 0x11       | discrete   | 0x0000") + kNaCells + "\n");
}

TEST_F(DiscretePrinterTest, EventOnlyFiltersAndFallbacks) {
  VERBOSE_LEVEL = 5;
  testing::EventOnlyFields power;
  power.name = "POWER_ON";
  // A filtered name is skipped before any request, as the empty sent list shows.
  ipmi_sensor_print_eventonly(intf_, testing::walk_body(power.body()), 0x03);
  EXPECT_EQ(captured_.out, "Skipping event-only sensor with filtered name: POWER_ON\n");
  EXPECT_TRUE(bmc_->sent().empty());

  captured_.clear();
  // The lowercase name is not filtered, so the row is printed; only the end of the output is
  // checked because verbose notes come first.
  power.name = "power_on";
  ipmi_sensor_print_eventonly(intf_, testing::walk_body(power.body()), 0x03);
  EXPECT_TRUE(
      captured_.out.ends_with(std::string("power_on         | 0x0        | discrete   | 0x0080") + kNaCells + "\n"))
      << captured_.out;

  captured_.clear();
  testing::EventOnlyFields boot;
  boot.name = "Sys Boot";
  // Type 0x12 is skipped even though the name Sys Boot is not filtered.
  boot.sensor_type = 0x12;
  ipmi_sensor_print_eventonly(intf_, testing::walk_body(boot.body()), 0x03);
  EXPECT_EQ(captured_.out, "Skipping event-only sensor with filtered type: 0x12\n");

  captured_.clear();
  testing::EventOnlyFields nameless;
  nameless.id_code = 0xC0;
  nameless.name = "";
  nameless.sensor_num = 0x5C;
  // With no id at all, the name becomes Event_ plus the sensor number in uppercase hex, after a
  // verbose note. No scripted reading gives 0x0080.
  ipmi_sensor_print_eventonly(intf_, testing::walk_body(nameless.body()), 0x03);
  EXPECT_TRUE(captured_.out.starts_with("Event-only sensor name extraction failed, using sensor number fallback\n"));
  EXPECT_TRUE(
      captured_.out.ends_with(std::string("Event_5C         | 0x0        | discrete   | 0x0080") + kNaCells + "\n"));

  captured_.clear();
  const auto sent = bmc_->sent().size();
  // A 12-byte body fails to parse, so the printer reports the error and sends nothing, as the
  // unchanged sent count shows.
  ipmi_sensor_print_eventonly(intf_, Bytes(12, 0x41), 0x03);
  EXPECT_EQ(captured_.out, "Error: Failed to parse event-only sensor record: Input bytes too short\n");
  EXPECT_EQ(bmc_->sent().size(), sent);
}

TEST_F(DiscretePrinterTest, BridgedDiscreteReadingRestoresTheTarget) {
  testing::CompactSensorFields remote;
  // owner_lun 0x20 carries channel 2 in its upper four bits, so the reading is requested from
  // address 0x72 on channel 2.
  remote.owner_id = 0x72;
  remote.owner_lun = 0x20;  // channel 2
  bmc_->sensors[0x40].reading = std::nullopt;
  ipmi_sensor_print_fc_discrete(intf_, testing::walk_body(remote.body()), 0x02);
  ASSERT_EQ(bmc_->sent().size(), 1u);
  EXPECT_EQ(bmc_->sent()[0].context.target_addr, 0x72u);
  EXPECT_EQ(bmc_->sent()[0].context.target_channel, 0x02);
  // Even with no answer, the interface's target is back at address 0 and channel 0x0F afterwards.
  EXPECT_EQ(intf_.context().target_addr, 0u);
  EXPECT_EQ(intf_.context().target_channel, 0x0F);
}

}  // namespace
}  // namespace vantorctl::commands::sensor
