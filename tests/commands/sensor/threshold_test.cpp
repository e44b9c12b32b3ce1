/*
 * Checks the threshold-sensor line builders and the printer that drives them. The formatters take
 * a SensorReading built by analog(), a threshold set decoded by SensorThresholds::from_le_bytes
 * and an OutputMode, and return one line without its newline. The status word, the fallback name
 * and the no-reading line are tested in the same way. ThresholdPrinterTest then runs
 * ipmi_sensor_print_fc_threshold on a FakeBmcIntf. The printer parses the record, asks the fake
 * for a reading and thresholds, picks the form from the interface context and writes to the
 * captured stdout. Expected numbers are the raw bytes times M, scaled by ten to the power r_exp.
 */
#include "commands/sensor/threshold.hpp"

#include <gtest/gtest.h>

#include <limits>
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

// The parse result is dereferenced directly, so the fields must build a body that parses as a full
// sensor record.
sdr::SdrRecordFullSensor full_record(const testing::FullSensorFields& fields) {
  return *sdr::SdrRecordFullSensor::from_le_bytes(testing::walk_body(fields.body()));
}

// A valid analog reading as the reading acquisition would give it.
sdr::SensorReading analog(std::string name, double value, std::string units, std::uint8_t state1 = 0,
                          const testing::FullSensorFields& fields = {}) {
  // The name is copied byte by byte into the fixed id array and must fit in it. valid and
  // has_analog are both set, so the formatters use value. full_record supplies the factors used to
  // convert the thresholds.
  sdr::SensorReading r;
  std::copy(name.begin(), name.end(), r.id.begin());
  r.value = value;
  r.units = std::move(units);
  r.valid = true;
  r.has_analog = true;
  r.state1 = state1;
  r.full_record = full_record(fields);
  return r;
}

// Readable UNC, UCR, UNR at raw 85, 90, 95.
const SensorThresholds kUpper = SensorThresholds::from_le_bytes(Bytes{0x38, 0, 0, 0, 85, 90, 95});
// The default OutputMode gives table words. Setting the second flag gives extended words, and
// adding the third gives verbose words, as StatusWords shows.
constexpr OutputMode kTable{};
constexpr OutputMode kExtended{false, true, false};

TEST(ThresholdLines, TableLineWithThresholds) {
  const auto r = analog("CPU1 Temp", 45.0, "degrees C");  // M = 1: thresholds convert to themselves
  EXPECT_EQ(dump_sensor_fc_thredshold(r, true, kUpper, kTable),
            "CPU1 Temp        | 45.000     | degrees C  | ok    | na        | na        | na        "
            "| 85.000    | 90.000    | 95.000    ");
  EXPECT_EQ(dump_sensor_fc_threshold_csv(r, true, kUpper, kTable),
            "CPU1 Temp,45.000,degrees C,ok,na,na,na,85.000,90.000,95.000");
  // The extended form takes its place, 01h and 3.1, from the body, and prints the whole value 45
  // without decimals.
  EXPECT_EQ(dump_sensor_fc_threshold_extended(r, true, kUpper, kExtended,
                                              testing::walk_body(testing::FullSensorFields{}.body()), 0x01),
            "CPU1 Temp        | 01h | ok  | 3.1 | 45 degrees C");
}

// The answer order is LNC, LCR, LNR, UNC, UCR, UNR, but the line lists the lower thresholds from
// LNR upward, so 160 (10.080 V) comes first.
TEST(ThresholdLines, AllSixColumnsInOrderWithConversion) {
  testing::FullSensorFields volts;
  volts.m = 63;
  volts.r_exp = -3;
  volts.units2 = 4;
  const auto r = analog("12V", 11.97, "Volts", 0, volts);  // 63*190 mV
  // Mask 0x3F, answer order LNC, LCR, LNR, UNC, UCR, UNR: 178, 171, 160, 203, 209, 219.
  const auto all = SensorThresholds::from_le_bytes(Bytes{0x3F, 0xB2, 0xAB, 0xA0, 0xCB, 0xD1, 0xDB});
  // LNR 63*160 = 10080, LCR 63*171 = 10773, LNC 63*178 = 11214, UNC 63*203 =
  // 12789, UCR 63*209 = 13167, UNR 63*219 = 13797 (mV).
  EXPECT_EQ(dump_sensor_fc_thredshold(r, true, all, kTable),
            "12V              | 11.970     | Volts      | ok    | 10.080    | 10.773    | 11.214    "
            "| 12.789    | 13.167    | 13.797    ");
  EXPECT_EQ(dump_sensor_fc_threshold_csv(r, true, all, kTable),
            "12V,11.970,Volts,ok,10.080,10.773,11.214,12.789,13.167,13.797");
}

TEST(ThresholdLines, ReadingCells) {
  sdr::SensorReading raw_only;
  const std::string name = "Sys Health";
  std::copy(name.begin(), name.end(), raw_only.id.begin());
  raw_only.valid = true;
  // With has_analog unset, the value cell shows the raw byte in hex, 0x5a, and the unit cell is
  // empty.
  raw_only.raw = 0x5A;
  // State bit 3 gives nc in the table form and unc in the extended form.
  raw_only.state1 = 0x08;
  EXPECT_EQ(dump_sensor_fc_thredshold(raw_only, false, {}, kTable),
            "Sys Health       | 0x5a       |            | nc    | na        | na        | na        | na        "
            "| na        | na        ");
  EXPECT_EQ(dump_sensor_fc_threshold_csv(raw_only, false, {}, kTable), "Sys Health,0x5a,,nc,na,na,na,na,na,na");
  // With an empty body the extended place falls back to 00h and 0.0, and the value cell shows
  // 0x08, equal to state1 rather than raw.
  EXPECT_EQ(dump_sensor_fc_threshold_extended(raw_only, true, {}, kExtended, {}, 0x01),
            "Sys Health       | 00h | unc | 0.0 | 0x08");

  sdr::SensorReading invalid = raw_only;
  // Once invalid, the value and status cells read na whatever the raw byte, the units keep RPM,
  // and the extended value reads No Reading.
  invalid.valid = false;
  invalid.units = "RPM";
  EXPECT_EQ(dump_sensor_fc_thredshold(invalid, false, {}, kTable),
            "Sys Health       | na         | RPM        | na    | na        | na        | na        | na        "
            "| na        | na        ");
  EXPECT_EQ(dump_sensor_fc_threshold_csv(invalid, false, {}, kTable), "Sys Health,na,RPM,na,na,na,na,na,na,na");
  EXPECT_EQ(dump_sensor_fc_threshold_extended(invalid, false, {}, kExtended, {}, 0x01),
            "Sys Health       | 00h | na  | 0.0 | No Reading");
}

TEST(ThresholdLines, ExtendedValues) {
  struct Case {
    double value;
    std::string text;
  };
  // Whole values print with no decimals and others with two, so 3.297 becomes 3.30 and -0.0 prints
  // as 0. Large values keep every digit, and non-finite values print as inf or NaN.
  const std::vector<Case> cases = {
      {12.0, "12 Volts"},
      {12.25, "12.25 Volts"},
      {3.297, "3.30 Volts"},
      {-3.0, "-3 Volts"},
      {-0.0, "0 Volts"},
      {0.0, "0 Volts"},
      {1e20, "100000000000000000000 Volts"},  // beyond a 32-bit integer, every digit exact
      {-4294967296.0, "-4294967296 Volts"},
      {std::numeric_limits<double>::infinity(), "inf Volts"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN Volts"},
  };
  testing::CompactSensorFields place;  // sensor 0x40, entity 10.1
  // Instance 0x81 prints as 1, because only the low seven bits form the instance.
  place.entity_instance = 0x81;        // bit 7 is not part of the instance
  const auto body = testing::walk_body(place.body());
  for (const auto& c : cases) {
    const auto r = analog("V", c.value, "Volts");
    EXPECT_EQ(dump_sensor_fc_threshold_extended(r, true, {}, kExtended, body, 0x02),
              "V                | 40h | ok  | 10.1 | " + c.text)
        << c.value;
  }
}

// The extended line reads the sensor's place only from a full record that
// parses or a compact body that reaches the entity instance: a short full
// body gives no place, unlike in the verbose block.
TEST(ThresholdLines, ExtendedPlaceNeedsTheWholeFieldSet) {
  struct Case {
    std::uint8_t record_type;
    Bytes body;
    std::size_t keep;
    std::string_view place;
  };
  const Bytes full = testing::walk_body(testing::FullSensorFields{}.body());        // sensor 0x01, entity 3.1
  const Bytes compact = testing::walk_body(testing::CompactSensorFields{}.body());  // sensor 0x40, entity 10.1
  // A full body needs its first 43 bytes to show 01h and 3.1, and a compact one needs 5 to show
  // 40h and 10.1. One byte fewer, or record type 0x03, gives the 00h and 0.0 defaults.
  const std::vector<Case> cases = {
      {0x01, full, 43, "01h | ok  | 3.1"},
      {0x01, full, 42, "00h | ok  | 0.0"},
      {0x02, compact, 5, "40h | ok  | 10.1"},
      {0x02, compact, 4, "00h | ok  | 0.0"},
      {0x03, compact, compact.size(), "00h | ok  | 0.0"},
  };
  const auto r = analog("V", 12.0, "Volts");
  for (const auto& c : cases) {
    // keep cuts the body down to its first keep bytes.
    const Bytes body(c.body.begin(), c.body.begin() + static_cast<std::ptrdiff_t>(c.keep));
    EXPECT_EQ(dump_sensor_fc_threshold_extended(r, true, {}, kExtended, body, c.record_type),
              "V                | " + std::string(c.place) + " | 12 Volts")
        << int(c.record_type) << " " << c.keep;
  }
}

TEST(ThresholdLines, StatusWords) {
  struct Case {
    std::uint8_t state;
    std::string_view table, extended, verbose;
  };
  // Bits 6 and 7 alone leave ok. In these cases bit 2 beats bit 5, bit 5 beats bits 1 and 4, bit 1
  // beats bit 4, and bit 0 beats bit 3. The table words drop the lower/upper side.
  const std::vector<Case> cases = {
      {0x00, "ok", "ok", "ok"},
      {0x40, "ok", "ok", "ok"},
      {0x80, "ok", "ok", "ok"},
      {0x24, "nr", "lnr", "Lower Non-Recoverable"},  // bit 2 wins over bit 5
      {0x20, "nr", "unr", "Upper Non-Recoverable"},
      {0x32, "nr", "unr", "Upper Non-Recoverable"},  // bit 5 wins over bits 1 and 4
      {0x12, "cr", "lcr", "Lower Critical"},
      {0x10, "cr", "ucr", "Upper Critical"},
      {0x09, "nc", "lnc", "Lower Non-Critical"},
      {0x08, "nc", "unc", "Upper Non-Critical"},
      {0xC8, "nc", "unc", "Upper Non-Critical"},
  };
  for (const auto& c : cases) {
    auto r = analog("X", 1.0, "");
    r.state1 = c.state;
    EXPECT_EQ(ipmi_sdr_get_thresh_status(r, "na", kTable), c.table) << int(c.state);
    EXPECT_EQ(ipmi_sdr_get_thresh_status(r, "na", kExtended), c.extended) << int(c.state);
    EXPECT_EQ(ipmi_sdr_get_thresh_status(r, "na", OutputMode{false, true, true}), c.verbose) << int(c.state);
    // An invalid reading returns the given default, na, whatever its state bits.
    r.valid = false;
    EXPECT_EQ(ipmi_sdr_get_thresh_status(r, "na", kTable), "na");
  }
}

TEST(ThresholdLines, CompactSensorsAndRawThresholds) {
  // A compact sensor carries no record to convert thresholds with.
  auto compact = analog("PS Temp", 30.0, "degrees C");
  // Without full_record, the readable thresholds in kUpper all print as na.
  compact.full_record.reset();
  EXPECT_EQ(dump_sensor_fc_thredshold(compact, true, kUpper, kTable),
            "PS Temp          | 30.000     | degrees C  | ok    | na        | na        | na        | na        "
            "| na        | na        ");
  EXPECT_EQ(dump_sensor_fc_threshold_csv(compact, true, kUpper, kTable),
            "PS Temp,30.000,degrees C,ok,na,na,na,na,na,na");

  // A record without analog readings shows readable thresholds raw.
  testing::FullSensorFields raw_fields;
  raw_fields.units1 = 0xC0;
  sdr::SensorReading raw_reading = analog("Raw", 0, "", 0, raw_fields);
  // With has_analog false, readable thresholds print raw in hex: 85, 90 and 95 become 0x55, 0x5a
  // and 0x5f, and raw 0x07 becomes 0x7.
  raw_reading.has_analog = false;
  raw_reading.raw = 0x07;
  EXPECT_EQ(dump_sensor_fc_thredshold(raw_reading, true, kUpper, kTable),
            "Raw              | 0x7        |            | ok    | na        | na        | na        | 0x55      "
            "| 0x5a      | 0x5f      ");
  EXPECT_EQ(dump_sensor_fc_threshold_csv(raw_reading, true, kUpper, kTable), "Raw,0x7,,ok,na,na,na,0x55,0x5a,0x5f");
}

TEST(ThresholdLines, NamesPadByCharacters) {
  // "T\uFFFD" after lossy decoding: 2 characters, 4 bytes; and a name longer
  // than its cell is kept whole.
  sdr::SensorReading r = analog("", 1.0, "");
  // The id is cleared first, so only T and 0xFF are set and the zero bytes after them are trimmed
  // away.
  r.id = {};
  r.id[0] = 'T';
  r.id[1] = 0xFF;
  // The name cell is 16 characters wide and then followed by " | ". Padding counts characters, not
  // bytes, so the four-byte T plus U+FFFD gets 14 spaces.
  EXPECT_TRUE(dump_sensor_fc_thredshold(r, false, {}, kTable).starts_with("T\xEF\xBF\xBD               | 1.000"));
  const auto long_name = analog("ABCDEFGHIJKLMNOP", 1.0, "");
  EXPECT_TRUE(dump_sensor_fc_thredshold(long_name, false, {}, kTable).starts_with("ABCDEFGHIJKLMNOP | 1.000"));
  const auto padded = analog(" Fan ", 1.0, "");
  // Blanks around the name are trimmed before it is padded.
  EXPECT_TRUE(dump_sensor_fc_thredshold(padded, false, {}, kTable).starts_with("Fan              | "));
  // format_no_reading_line pads the name the same way and appends the newline itself.
  EXPECT_EQ(format_no_reading_line("T\xEF\xBF\xBD"), "T\xEF\xBF\xBD               | no reading        | na    \n");
}

TEST(ThresholdLines, NoReadingLineNames) {
  struct Case {
    const char* what;
    Bytes body;
    std::uint8_t type;
    std::string name;
  };
  Bytes cut_fan(30, 0x00);
  cut_fan[2] = 0x30;
  // Thirty bytes are too short for a full record, so the keyword scan finds FAN1 at offset 22. The
  // blank body finds nothing, and its name becomes Sensor_ plus byte 2 in upper-case hex, 0x3A.
  std::copy_n("FAN1", 4, cut_fan.begin() + 22);
  Bytes cut_blank(30, 0x00);
  cut_blank[2] = 0x3A;
  testing::FullSensorFields no_length;
  // The type/length byte 0xC0 comes with an empty name, so the name falls back to Sensor_0B from
  // sensor number 0x0B.
  no_length.id_code = 0xC0;
  no_length.name = "";
  no_length.sensor_num = 0x0B;
  testing::CompactSensorFields compact;
  compact.name = "  DIMM A1  ";
  testing::CompactSensorFields compact_long;
  compact_long.id_code = 0xD1;  // 17
  compact_long.sensor_num = 0xC4;
  const std::vector<Case> cases = {
      {"keyword scan of a cut full record", cut_fan, 0x01, "FAN1"},
      {"nothing to find", cut_blank, 0x01, "Sensor_3A"},
      {"full record without an id length", testing::walk_body(no_length.body()), 0x01, "Sensor_0B"},
      {"compact record trimmed", testing::walk_body(compact.body()), 0x02, "DIMM A1"},
      {"compact id length above 16, then its printable id", testing::walk_body(compact_long.body()), 0x02,
       "PS1 Status"},
      {"short body", Bytes(10, 0x00), 0x02, "Sensor_00"},
  };
  for (const auto& c : cases) EXPECT_EQ(threshold_sensor_fallback_name(c.body, c.type), c.name) << c.what;
}

// The record thresholds and the fake's threshold answer both carry 85, 90 and 95, and the raw
// reading 0x2D is 45. print() rebuilds the body from fields_ on every call, so tests change
// fields_ before printing.
class ThresholdPrinterTest : public testing::ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    fields_.thresholds[0] = 95;  // UNR
    fields_.thresholds[1] = 90;  // UCR
    fields_.thresholds[2] = 85;  // UNC
    bmc_->sensors[0x01].reading = Bytes{0x00, 0x2D, 0xC0, 0x00, 0x00};
    bmc_->sensors[0x01].thresholds = Bytes{0x00, 0x38, 0x00, 0x00, 0x00, 0x55, 0x5A, 0x5F};
  }
  void print() { ipmi_sensor_print_fc_threshold(intf_, testing::walk_body(fields_.body()), 0x01); }

  testing::FullSensorFields fields_;
  std::shared_ptr<FakeBmc> bmc_ = std::make_shared<FakeBmc>();
  FakeBmcIntf intf_{bmc_};
};

constexpr const char* kCpuTable =
    "CPU1 Temp        | 45.000     | degrees C  | ok    | na        | na        | na        | 85.000    "
    "| 90.000    | 95.000    \n";

TEST_F(ThresholdPrinterTest, OutputForms) {
  print();
  EXPECT_EQ(captured_.out, kCpuTable);
  const auto thresholds = bmc_->sent(0x04, 0x27);
  ASSERT_EQ(thresholds.size(), 1u);
  // The thresholds request carries only the sensor number, 0x01.
  EXPECT_EQ(thresholds[0].data, Bytes{0x01});

  captured_.clear();
  // The context is read on every print, so the same fixture gives the CSV line next.
  intf_.context().csv_output = true;
  print();
  EXPECT_EQ(captured_.out, "CPU1 Temp,45.000,degrees C,ok,na,na,na,85.000,90.000,95.000\n");

  captured_.clear();
  intf_.context().csv_output = false;
  intf_.context().extended = true;
  print();
  // The extended form drops the threshold cells and shows the place, 01h and 3.1, with the whole
  // value.
  EXPECT_EQ(captured_.out, "CPU1 Temp        | 01h | ok  | 3.1 | 45 degrees C\n");
}

TEST_F(ThresholdPrinterTest, ThresholdsNotObtainedGiveTheTableLine) {
  // No answer, completion code 0xCB and a bare zero byte each leave the thresholds unobtained. The
  // reading 0x5A (90) with state bit 4 then gives the table line with every threshold cell na, in
  // both modes.
  for (const auto& answer : std::vector<FakeBmc::Answer>{std::nullopt, Bytes{0xCB}, Bytes{0x00}}) {
    for (const bool csv : {false, true}) {
      captured_.clear();
      bmc_->sensors[0x01].thresholds = answer;
      bmc_->sensors[0x01].reading = Bytes{0x00, 0x5A, 0xC0, 0x10, 0x00};
      intf_.context().csv_output = csv;
      intf_.context().extended = !csv;
      print();
      // The extended form's status word stays in the table line.
      EXPECT_EQ(captured_.out, std::string("CPU1 Temp        | 90.000     | degrees C  | ") + (csv ? "cr " : "ucr") +
                                   "   | na        | na        | na        | na        | na        | na        \n");
    }
  }
}

TEST_F(ThresholdPrinterTest, SensorWithoutReading) {
  // 0xCC answers to both requests give a value of na, an empty unit and a status of na.
  bmc_->sensors[0x01].reading = Bytes{0xCC};
  bmc_->sensors[0x01].thresholds = Bytes{0xCC};
  print();
  EXPECT_EQ(captured_.out,
            "CPU1 Temp        | na         |            | na    | na        | na        | na        | na        "
            "| na        | na        \n");
}

TEST_F(ThresholdPrinterTest, UnparsableRecordGetsTheNoReadingLine) {
  Bytes cut(30, 0x00);
  cut[0] = 0x20;
  cut[2] = 0x30;
  cut[8] = 0x01;
  // Byte 2 holds sensor number 0x30 and FAN1 sits at offset 22. The 30-byte body fails to parse,
  // so no request is sent and the keyword scan names the no-reading line.
  std::copy_n("FAN1", 4, cut.begin() + 22);
  VERBOSE_LEVEL = 5;
  ipmi_sensor_print_fc_threshold(intf_, cut, 0x01);
  EXPECT_EQ(captured_.out,
            "Failed to parse full sensor record: Input data too short for SdrRecordFullSensor\n"
            "Failed to read sensor value, attempting to show basic info from SDR\n"
            "Threshold sensor has Unknown/empty name, trying enhanced extraction\n"
            "FAN1             | no reading        | na    \n");
  EXPECT_TRUE(bmc_->sent().empty());
}

TEST_F(ThresholdPrinterTest, EmptyNameStillPrints) {
  fields_.name = "";
  // Type/length 0xC0 with no text leaves the name empty, yet the line still prints with a blank
  // 16-character name cell.
  fields_.id_code = 0xC0;
  VERBOSE_LEVEL = 5;
  print();
  EXPECT_NE(captured_.out.find("Threshold sensor has empty name but continuing with basic display\n"),
            std::string::npos);
  EXPECT_TRUE(captured_.out.ends_with(
      "                 | 45.000     | degrees C  | ok    | na        | na        | na        | 85.000    "
      "| 90.000    | 95.000    \n"));
}

TEST_F(ThresholdPrinterTest, BridgedOwnerAndRestoredTarget) {
  fields_.owner_id = 0x82;
  fields_.owner_lun = 0x61;  // channel 6, LUN 1
  // The owner 0x82 is not target_ipmb_addr 0x20, so the thresholds request goes to address 0x82 on
  // channel 6 with LUN 1. Afterwards the context's target is back to 0 and 0x0F.
  intf_.context().target_ipmb_addr = 0x20;
  bmc_->sensors[0x01].thresholds = std::nullopt;  // the owner never answers
  print();
  const auto t = bmc_->sent(0x04, 0x27);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].context.target_addr, 0x82u);
  EXPECT_EQ(t[0].context.target_channel, 0x06);
  EXPECT_EQ(t[0].lun, 1);
  EXPECT_EQ(intf_.context().target_addr, 0u);
  EXPECT_EQ(intf_.context().target_channel, 0x0F);

  // The controller's own sensor on channel 0 is not bridged.
  fields_.owner_id = 0x20;
  // Owner 0x20 on channel 0 equals target_ipmb_addr, so the request stays on target 0 and channel
  // 0x0F.
  fields_.owner_lun = 0x00;
  print();
  EXPECT_EQ(bmc_->sent(0x04, 0x27).back().context.target_addr, 0u);
  EXPECT_EQ(bmc_->sent(0x04, 0x27).back().context.target_channel, 0x0F);
}

}  // namespace
}  // namespace vantorctl::commands::sensor
