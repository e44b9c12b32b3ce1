/*
 * Checks how full and compact sensor records are parsed from their little-endian bodies, and the
 * arithmetic built on them. That arithmetic covers 10-bit signed M and B, 4-bit signed exponents,
 * the three raw-reading formats, linearization, threshold text and unit names. Bodies come either
 * from FullSensorFields/CompactSensorFields through walk_body or are built byte by byte, so field
 * offsets are checked directly.
 */
#include "commands/sdr/record.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/sdr_records.hpp"

namespace vantorctl::commands::sdr {
namespace {

using testing::Bytes;
using testing::FullSensorFields;

// Reports the parser's error text as a test failure when the body is refused.
SdrRecordFullSensor parse_full(const FullSensorFields& fields) {
  auto rec = SdrRecordFullSensor::from_le_bytes(testing::walk_body(fields.body()));
  EXPECT_TRUE(rec) << rec.error();
  return *rec;
}

// Cuts at the first NUL, so an id shorter than the array compares at its own length.
std::string id_text(const std::array<std::uint8_t, SENSOR_ID_MAX_LEN>& id) {
  std::string s(id.begin(), id.end());
  return s.substr(0, s.find('\0'));
}

TEST(FullSensorRecord, TakesEveryFieldFromItsOffset) {
  Bytes body(59);
  // Each byte holds its offset plus 1, so every expected value names its offset: owner_id 1 sits
  // at offset 0. Two-byte fields are read low byte first; the assertion mask 0x0B0A comes from
  // offsets 9 and 10.
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<std::uint8_t>(i + 1);
  body[42] = 0x10;  // a 16-byte id string
  const auto rec = SdrRecordFullSensor::from_le_bytes(body);
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->owner_id, 1);
  EXPECT_EQ(rec->owner_lun, 2);
  EXPECT_EQ(rec->sensor_num, 3);
  EXPECT_EQ(rec->entity_id, 4);
  EXPECT_EQ(rec->entity_instance, 5);
  EXPECT_EQ(rec->init, 6);
  EXPECT_EQ(rec->capabilities, 7);
  EXPECT_EQ(rec->sensor_type, 8);
  EXPECT_EQ(rec->event_type, 9);
  EXPECT_EQ(rec->assertion_mask, 0x0B0A);
  EXPECT_EQ(rec->deassertion_mask, 0x0D0C);
  EXPECT_EQ(rec->reading_mask, 0x0F0E);
  EXPECT_EQ(rec->units1, 16);
  EXPECT_EQ(rec->units2, 17);
  EXPECT_EQ(rec->units3, 18);
  EXPECT_EQ(rec->linearization, 19);
  EXPECT_EQ(rec->m_tolerance, 0x1514);
  // Four bytes from offsets 21-24, low byte first.
  EXPECT_EQ(rec->b_accuracy, 0x19181716u);
  EXPECT_EQ(rec->analog_flags, 26);
  EXPECT_EQ(rec->nominal_reading, 27);
  EXPECT_EQ(rec->normal_max, 28);
  EXPECT_EQ(rec->normal_min, 29);
  EXPECT_EQ(rec->sensor_max, 30);
  EXPECT_EQ(rec->sensor_min, 31);
  EXPECT_EQ(rec->upper_non_recoverable, 32);
  EXPECT_EQ(rec->upper_critical, 33);
  EXPECT_EQ(rec->upper_non_critical, 34);
  EXPECT_EQ(rec->lower_non_recoverable, 35);
  EXPECT_EQ(rec->lower_critical, 36);
  EXPECT_EQ(rec->lower_non_critical, 37);
  EXPECT_EQ(rec->positive_hysteresis, 38);
  EXPECT_EQ(rec->negative_hysteresis, 39);
  EXPECT_EQ(rec->reserved, (std::array<std::uint8_t, 2>{40, 41}));
  EXPECT_EQ(rec->oem, 42);
  EXPECT_EQ(rec->id_code, 0x10);
  // The id string starts at offset 43 (value 44), and 16 bytes end at offset 58 (value 59).
  EXPECT_EQ(rec->id_string[0], 44);
  EXPECT_EQ(rec->id_string[15], 59);
}

TEST(FullSensorRecord, LengthsAndIdStrings) {
  // Offset 42, the id code, must be present, so 43 bytes is the shortest body accepted.
  EXPECT_EQ(SdrRecordFullSensor::from_le_bytes(Bytes(42)).error(), "Input data too short for SdrRecordFullSensor");
  EXPECT_EQ(SdrRecordFullSensor::from_le_bytes(Bytes{}).error(), "Input data too short for SdrRecordFullSensor");

  struct Case {
    std::size_t body_len;
    std::uint8_t id_code;
    std::size_t id_len;
  };
  // The kept length is the low five bits of the id code, cut to 16 and to the bytes after offset
  // 42. For example, 46 bytes leave 46 - 43 = 3.
  const std::vector<Case> cases = {
      {43, 0xC8, 0},                                  // nothing after the id code
      {59, 0x1F, 16},                                 // 31 claimed, 16 kept
      {59, 0x10, 16}, {70, 0x1F, 16}, {59, 0xC5, 5},  // type bits ignored
      {46, 0x08, 3},                                  // cut by the body
      {59, 0x00, 0},
  };
  for (const auto& c : cases) {
    Bytes body(c.body_len, 0x00);
    body[42] = c.id_code;
    for (std::size_t i = 43; i < body.size(); ++i) body[i] = 'A';
    const auto rec = SdrRecordFullSensor::from_le_bytes(body);
    ASSERT_TRUE(rec) << c.body_len;
    EXPECT_EQ(id_text(rec->id_string), std::string(c.id_len, 'A')) << c.body_len << " " << int(c.id_code);
  }
}

TEST(FullSensorRecord, SignedFactorFields) {
  FullSensorFields fields;
  struct Case {
    int m, b, b_exp, r_exp;
  };
  // 511 and -512 are the ends of the 10-bit range of M and B; 7 and -8 are the ends of the 4-bit
  // exponent range.
  for (const Case c : {Case{-1, -1, -1, -1}, Case{511, 511, 7, 7}, Case{-512, -512, -8, -8}, Case{0, 0, 0, 0}}) {
    fields.m = c.m;
    fields.b = c.b;
    fields.b_exp = c.b_exp;
    fields.r_exp = c.r_exp;
    const auto rec = parse_full(fields);
    EXPECT_EQ(rec.m(), c.m);
    EXPECT_EQ(rec.b(), c.b);
    EXPECT_EQ(rec.b_exponent(), c.b_exp);
    EXPECT_EQ(rec.r_exponent(), c.r_exp);
  }
  // M = 0x3FF spelled out: byte 19 = 0xFF, byte 20 bits 7-6 = 11, with a
  // tolerance in bits 5-0 that must not leak into M.
  Bytes body = testing::walk_body(FullSensorFields{}.body());
  body[19] = 0xFF;
  body[20] = 0xC0 | 0x2A;
  body[24] = 0xF8;  // R exponent 0xF = -1, B exponent 0x8 = -8
  const auto rec = SdrRecordFullSensor::from_le_bytes(body);
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->m(), -1);
  EXPECT_EQ(rec->r_exponent(), -1);
  EXPECT_EQ(rec->b_exponent(), -8);
}

struct ConversionCase {
  const char* what;
  int m, b, b_exp, r_exp;
  // Raw-reading format, placed into bits 7-6 of units1.
  std::uint8_t format;
  std::uint8_t linearization;
  std::uint8_t raw;
  double expected;
};

TEST(SensorConversion, AnalogFormatsFactorsAndExponents) {
  // The value is y = (M*raw + B*10^Bexp) * 10^Rexp. Format 0 reads raw as unsigned, 1 as one's
  // complement, 2 as two's complement, and 3 means no analog reading, which always gives 0.
  const std::vector<ConversionCase> cases = {
      {"identity", 1, 0, 0, 0, 0, 0, 0x19, 25.0},      // 1*25
      {"12V", 63, 0, 0, -3, 0, 0, 190, 11.97},         // 63*190 = 11970, *10^-3
      {"3.3V", 17, 5, 1, -3, 0, 0, 191, 3.297},        // (17*191 + 5*10) = 3297, *10^-3
      {"5V", 26, -27, 0, -3, 0, 0, 193, 4.991},        // (26*193 - 27) = 4991, *10^-3
      {"M -1", -1, 0, 0, 0, 0, 0, 10, -10.0},          // -1*10
      {"M -512", -512, 0, 0, 0, 0, 0, 1, -512.0},      // -512*1
      {"M 511", 511, 0, 0, 0, 0, 0, 2, 1022.0},        // 511*2
      {"B -512", 0, -512, 0, 0, 0, 0, 77, -512.0},     // 0*77 - 512
      {"B exp -1", 0, 50, -1, 0, 0, 0, 0, 5.0},        // 50*10^-1
      {"B exp 2", 2, 3, 2, 0, 0, 0, 10, 320.0},        // 2*10 + 3*100
      {"R exp 7", 1, 0, 0, 7, 0, 0, 3, 30000000.0},    // 3*10^7
      {"R exp 1 with B", 4, 1, 1, 1, 0, 0, 5, 300.0},  // (4*5 + 1*10)*10
      // (511*255 + 511*10^7) * 10^7 = (130305 + 5110000000) * 10^7
      {"largest", 511, 511, 7, 7, 0, 0, 255, 5110130305.0e7},
      {"two's complement -1", 1, 0, 0, 0, 2, 0, 0xFF, -1.0},
      {"two's complement -128", 1, 0, 0, 0, 2, 0, 0x80, -128.0},
      {"two's complement 127", 1, 0, 0, 0, 2, 0, 0x7F, 127.0},
      {"one's complement minus zero", 1, 0, 0, 0, 1, 0, 0xFF, 0.0},  // 0xFF + 1 = 0x00
      {"one's complement -127", 1, 0, 0, 0, 1, 0, 0x80, -127.0},     // 0x80 + 1 = 0x81 = -127
      {"one's complement -1", 1, 0, 0, 0, 1, 0, 0xFE, -1.0},         // 0xFE + 1 = 0xFF = -1
      {"one's complement 5", 1, 0, 0, 0, 1, 0, 0x05, 5.0},
      {"no analog reading", 7, 3, 1, 1, 3, 0, 0x5A, 0.0},
      {"no analog reading, not linearized", 1, 0, 0, 0, 3, 7, 0x00, 0.0},  // not 1/0
  };
  for (const auto& c : cases) {
    FullSensorFields fields;
    fields.m = c.m;
    fields.b = c.b;
    fields.b_exp = c.b_exp;
    fields.r_exp = c.r_exp;
    // The format occupies bits 7-6 of units1, so format 2 becomes 0x80.
    fields.units1 = static_cast<std::uint8_t>(c.format << 6);
    fields.linearization = c.linearization;
    const auto rec = parse_full(fields);
    EXPECT_DOUBLE_EQ(rec.sdr_convert_sensor_reading(c.raw), c.expected) << c.what;
  }
}

TEST(SensorConversion, Linearizations) {
  // M = 1, B = 0, no exponents: y is the raw value.
  const std::vector<ConversionCase> cases = {
      {"linear", 1, 0, 0, 0, 0, 0x00, 100, 100.0},
      {"ln", 1, 0, 0, 0, 0, 0x01, 100, 4.605170185988092},  // ln 100 = 2 ln 10
      {"log10", 1, 0, 0, 0, 0, 0x02, 100, 2.0},
      {"log2", 1, 0, 0, 0, 0, 0x03, 64, 6.0},
      {"e^y", 1, 0, 0, 0, 0, 0x04, 1, 2.718281828459045},
      {"10^y", 1, 0, 0, 0, 0, 0x05, 3, 1000.0},
      {"2^y", 1, 0, 0, 0, 0, 0x06, 10, 1024.0},
      {"1/y", 1, 0, 0, 0, 0, 0x07, 4, 0.25},
      {"y^2", 1, 0, 0, 0, 0, 0x08, 12, 144.0},
      {"y^3", 1, 0, 0, 0, 0, 0x09, 5, 125.0},
      {"sqrt", 1, 0, 0, 0, 0, 0x0A, 81, 9.0},
      {"cbrt", 1, 0, 0, 0, 0, 0x0B, 27, 3.0},
      {"bit 7 ignored: ln", 1, 0, 0, 0, 0, 0x81, 100, 4.605170185988092},
      {"bit 7 ignored: cbrt", 1, 0, 0, 0, 0, 0x8B, 64, 4.0},
      {"unassigned code 12", 1, 0, 0, 0, 0, 0x0C, 9, 9.0},
      {"non-linear 0x70", 1, 0, 0, 0, 0, 0x70, 9, 9.0},
      {"non-linear 0x7F", 1, 0, 0, 0, 0, 0x7F, 9, 9.0},
      {"1/y after factors", 2, 0, 0, -1, 0, 0x07, 5, 1.0},   // y = 2*5*10^-1 = 1
      {"sqrt after offset", 1, 19, 0, 0, 0, 0x0A, 30, 7.0},  // y = 30 + 19 = 49
  };
  for (const auto& c : cases) {
    FullSensorFields fields;
    fields.m = c.m;
    fields.b = c.b;
    fields.b_exp = c.b_exp;
    fields.r_exp = c.r_exp;
    fields.linearization = c.linearization;
    EXPECT_DOUBLE_EQ(parse_full(fields).sdr_convert_sensor_reading(c.raw), c.expected) << c.what;
  }
}

TEST(SensorConversion, MathematicsResultsTakenAsTheyCome) {
  FullSensorFields fields;
  fields.linearization = 0x01;  // ln
  // ln 0 is passed through as -inf instead of being rejected.
  EXPECT_EQ(parse_full(fields).sdr_convert_sensor_reading(0), -std::numeric_limits<double>::infinity());
  fields.units1 = 0x80;  // two's complement: raw 0xFF is -1
  // Raw 0xFF is -1 in two's complement, and ln -1 gives NaN.
  EXPECT_TRUE(std::isnan(parse_full(fields).sdr_convert_sensor_reading(0xFF)));
  fields.units1 = 0x00;
  fields.linearization = 0x07;  // 1/y
  EXPECT_EQ(parse_full(fields).sdr_convert_sensor_reading(0), std::numeric_limits<double>::infinity());
}

TEST(ThresholdText, ReadableFormatsAndSpecialValues) {
  FullSensorFields temp;  // M = 1
  // The prefix comes first and the value follows with three decimals; an unreadable threshold
  // prints na.
  EXPECT_EQ(parse_full(temp).print_thresh_setting(true, 0x19, "| "), "| 25.000");
  EXPECT_EQ(parse_full(temp).print_thresh_setting(false, 0x19, ","), ",na");
  EXPECT_EQ(parse_full(temp).print_thresh_setting(true, 0x00, ""), "0.000");

  FullSensorFields volts;
  volts.m = 63;
  volts.r_exp = -3;
  EXPECT_EQ(parse_full(volts).print_thresh_setting(true, 0xA0, ""), "10.080");    // 63*160 = 10080 mV
  EXPECT_EQ(parse_full(volts).print_thresh_setting(true, 0xDB, ","), ",13.797");  // 63*219 = 13797 mV

  FullSensorFields third;
  third.m = 1;
  third.linearization = 0x07;                                               // 1/y
  // 1/3 printed with three decimals.
  EXPECT_EQ(parse_full(third).print_thresh_setting(true, 3, ""), "0.333");  // 1/3 rounded
  EXPECT_EQ(parse_full(third).print_thresh_setting(true, 0, ""), "inf");    // 1/0
  third.units1 = 0x80;
  EXPECT_EQ(parse_full(third).print_thresh_setting(true, 0xFD, ""), "-0.333");  // 1/-3

  FullSensorFields logs;
  logs.linearization = 0x01;
  EXPECT_EQ(parse_full(logs).print_thresh_setting(true, 0, ""), "-inf");
  logs.units1 = 0x80;
  EXPECT_EQ(parse_full(logs).print_thresh_setting(true, 0xFF, ""), "NaN");

  FullSensorFields no_analog;
  no_analog.units1 = 0xC0;
  // With no analog reading the raw byte is printed as lowercase hex without padding, so 0x05 gives
  // 0x5.
  EXPECT_EQ(parse_full(no_analog).print_thresh_setting(true, 0x5A, ","), ",0x5a");
  EXPECT_EQ(parse_full(no_analog).print_thresh_setting(true, 0x05, ""), "0x5");
  EXPECT_EQ(parse_full(no_analog).print_thresh_setting(false, 0x5A, ""), "na");
}

TEST(UnitText, TableRelationsAndPercent) {
  struct Case {
    bool percent;
    std::uint8_t relation, base, modifier;
    std::string text;
  };
  // Bases 0-92 come from the table and 93 or more give "invalid". Relation 1 joins the modifier
  // with "/" and relation 2 with "*", while relations 0 and 3 print the base alone. With the
  // percent flag, base 0 and no joined modifier give "percent"; every other case is prefixed with
  // "% ".
  const std::vector<Case> cases = {
      {false, 0, 1, 0, "degrees C"},
      {false, 0, 0, 0, "unspecified"},
      {false, 0, 18, 0, "RPM"},
      {false, 0, 59, 0, "reserved"},
      {false, 0, 65, 0, "color temp deg K"},
      {false, 0, 92, 0, "grams"},
      {false, 0, 93, 0, "invalid"},
      {false, 0, 255, 0, "invalid"},
      {true, 0, 0, 0, "percent"},
      {true, 3, 0, 5, "percent"},
      {true, 0, 4, 0, "% Volts"},
      {false, 3, 4, 22, "Volts"},
      {false, 1, 18, 23, "RPM/minute"},
      {false, 2, 5, 22, "Amps*second"},
      {true, 1, 0, 22, "% unspecified/second"},
      {true, 2, 0, 0, "% unspecified*unspecified"},
      {false, 1, 4, 93, "Volts/invalid"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ipmi_sdr_get_unit_string(c.percent, c.relation, c.base, c.modifier), c.text)
        << int(c.relation) << " " << int(c.base) << " " << int(c.modifier);
  }
}

TEST(CompactSensorRecord, FieldsAndIdString) {
  testing::CompactSensorFields fields;
  const auto body = testing::walk_body(fields.body());
  const auto rec = SdrRecordCompactSensor::from_le_bytes(body);
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->owner_id, 0x20);
  EXPECT_EQ(rec->sensor_num, 0x40);
  EXPECT_EQ(rec->entity_id, 0x0A);
  EXPECT_EQ(rec->sensor_type, 0x08);
  EXPECT_EQ(rec->event_type, 0x6F);
  EXPECT_EQ(rec->units1, 0xC0);
  EXPECT_EQ(rec->id_code, 0xCA);
  EXPECT_EQ(id_text(rec->id_string), "PS1 Status");

  // The compact id code sits at offset 26, so 27 bytes are too short.
  EXPECT_EQ(SdrRecordCompactSensor::from_le_bytes(Bytes(27)).error(), "Input bytes too short");
  Bytes cut(30, 'x');
  // 30 bytes leave three id characters after offset 26, although 31 are claimed.
  cut[26] = 0x1F;  // 31 claimed, three present
  ASSERT_TRUE(SdrRecordCompactSensor::from_le_bytes(cut));
  EXPECT_EQ(id_text(SdrRecordCompactSensor::from_le_bytes(cut)->id_string), "xxx");
}

}  // namespace
}  // namespace vantorctl::commands::sdr
