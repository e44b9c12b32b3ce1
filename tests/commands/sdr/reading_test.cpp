/*
 * Exercises ipmi_sdr_read_sensor_value against a FakeBmc. It parses a walked record body as a full
 * (type 0x01) or compact (0x02) sensor, sends Get Sensor Reading (netfn 0x04, cmd 0x2D) with the
 * sensor number, and fills a SensorReading. The reading carries validity flags, the raw and
 * converted value, units, state bytes and the parsed record. The tests pin how completion codes,
 * short answers and status bits decide validity, and which records count as analog. They also
 * check bridging to the record's owner with the target restored afterwards, the factor request for
 * non-linear sensors, and the verbose diagnostics.
 */
#include "commands/sdr/reading.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/capture.hpp"
#include "support/fake_bmc.hpp"
#include "support/sdr_records.hpp"

namespace vantorctl::commands::sdr {
namespace {

using testing::Bytes;
using testing::FakeBmc;
using testing::FakeBmcIntf;

class SensorReadingTest : public testing::ProcessTest {
 protected:
  // Passes the body in the form the walk returns, via walk_body, together with its record type.
  std::optional<SensorReading> read(const Bytes& record_body, std::uint8_t type) {
    return ipmi_sdr_read_sensor_value(intf_, testing::walk_body(record_body), type);
  }
  std::optional<SensorReading> read_full(const testing::FullSensorFields& fields) { return read(fields.body(), 0x01); }
  // Sets the fake's answer to the reading request for one sensor number. nullopt means no answer.
  void reading_answer(std::uint8_t sensor, FakeBmc::Answer answer) {
    bmc_->sensors[sensor].reading = std::move(answer);
  }

  std::shared_ptr<FakeBmc> bmc_ = std::make_shared<FakeBmc>();
  // bmc_ is declared first, so it exists before intf_ is built from it.
  FakeBmcIntf intf_{bmc_};
};

std::string id_of(const SensorReading& r) { return sensor_id_text(r.id); }

// The level-3 line of every reading request.
constexpr const char* kTargetLine = "intf target_ipmb_addr 0x20 intf target_addr0x0 intf target_channel 0xf\n";

TEST_F(SensorReadingTest, ThresholdSensorWithAnalogReading) {
  testing::FullSensorFields fields;  // M = 1, B = 0, unsigned, degrees C
  // Completion code 0, raw 0x19 = 25, status byte 0xC0, then the two state bytes.
  reading_answer(0x01, Bytes{0x00, 0x19, 0xC0, 0x10, 0x80});
  const auto r = read_full(fields);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->valid);
  EXPECT_TRUE(r->has_analog);
  EXPECT_FALSE(r->unavailable);
  EXPECT_FALSE(r->scanning_disabled);
  EXPECT_EQ(r->raw, 0x19);
  EXPECT_DOUBLE_EQ(r->value, 25.0);  // 1*25
  EXPECT_EQ(r->units, "degrees C");
  EXPECT_EQ(r->state1, 0x10);
  EXPECT_EQ(r->state2, 0x80);
  EXPECT_EQ(id_of(*r), "CPU1 Temp");
  EXPECT_TRUE(r->full_record);
  EXPECT_FALSE(r->compact_record);
  ASSERT_EQ(bmc_->sent().size(), 1u);
  EXPECT_EQ(bmc_->sent()[0].netfn, 0x04);
  EXPECT_EQ(bmc_->sent()[0].cmd, 0x2D);
  EXPECT_EQ(bmc_->sent()[0].data, Bytes{0x01});
}

TEST_F(SensorReadingTest, ValidityOfTheRawReading) {
  struct Case {
    const char* what;
    std::uint8_t event_type;
    Bytes answer;
    bool valid, unavailable, disabled;
    std::uint8_t raw;
  };
  // A zero raw value on a threshold sensor is invalid when scanning is disabled (bit 6 of byte 2
  // clear) or the reading is unavailable (bit 5). A non-zero raw value stays valid with either
  // flag set. 0xFF is invalid for both sensor kinds, and a missing status byte leaves zero valid.
  const std::vector<Case> cases = {
      {"zero, scanning and available", 0x01, {0x00, 0x00, 0x40}, true, false, false, 0x00},
      {"zero, scanning disabled", 0x01, {0x00, 0x00, 0x00}, false, true, true, 0x00},
      {"zero, unavailable", 0x01, {0x00, 0x00, 0x60}, false, true, false, 0x00},
      {"zero, one byte only", 0x01, {0x00, 0x00}, true, false, false, 0x00},
      {"zero from a discrete sensor not scanned", 0x6F, {0x00, 0x00, 0x00}, true, false, true, 0x00},
      {"non-zero, unavailable", 0x01, {0x00, 0x2A, 0x20}, true, true, true, 0x2A},
      {"0xFF threshold", 0x01, {0x00, 0xFF, 0xC0}, false, true, false, 0x00},
      {"0xFF discrete", 0x6F, {0x00, 0xFF, 0xC0}, false, true, false, 0x00},
  };
  for (const auto& c : cases) {
    testing::FullSensorFields fields;
    fields.event_type = c.event_type;
    reading_answer(0x01, c.answer);
    const auto r = read_full(fields);
    ASSERT_TRUE(r) << c.what;
    EXPECT_EQ(r->valid, c.valid) << c.what;
    EXPECT_EQ(r->unavailable, c.unavailable) << c.what;
    EXPECT_EQ(r->scanning_disabled, c.disabled) << c.what;
    if (c.valid) {
      EXPECT_EQ(r->raw, c.raw) << c.what;
    } else {
      // An invalid reading's value stays 0.
      EXPECT_DOUBLE_EQ(r->value, 0.0) << c.what;
    }
  }
}

TEST_F(SensorReadingTest, CompletionCodes) {
  testing::FullSensorFields fields;
  // These three codes mark the sensor disabled and unavailable, leaving no valid reading and no
  // units.
  for (const std::uint8_t cc : {0xC0, 0xC1, 0xC3}) {
    reading_answer(0x01, Bytes{cc, 0x19, 0xC0});
    const auto r = read_full(fields);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->valid);
    EXPECT_TRUE(r->scanning_disabled);
    EXPECT_TRUE(r->unavailable);
    EXPECT_EQ(r->units, "");
  }
  // Any other code: no data, or data that is not the sensor's.
  for (const auto& answer : {Bytes{0xCB}, Bytes{0xCB, 0x19, 0xC0, 0x00}, Bytes{0xD5, 0x2D}}) {
    reading_answer(0x01, answer);
    const auto r = read_full(fields);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->valid);
    EXPECT_EQ(r->raw, 0);
    EXPECT_FALSE(r->has_analog);
    EXPECT_EQ(r->state1, 0);
  }

  VERBOSE_LEVEL = 5;
  captured_.clear();
  reading_answer(0x01, Bytes{0xCB});
  read_full(fields);
  // 0xCB is treated as non-fatal and the rest of the answer is still examined, while 0xC3 stops
  // the reading at once.
  EXPECT_EQ(captured_.out, std::string(kTargetLine) +
                               "Sensor \"CPU1 Temp\" (#01) reading has ccode 0xcb\n"
                               "Sensor \"CPU1 Temp\" (#01) has non-fatal error 0xcb, continuing\n"
                               "Sensor \"CPU1 Temp\" response length 0 < 2, but may still have reading in data[0]\n"
                               "Sensor \"CPU1 Temp\" has no data, returning with invalid reading\n");
  captured_.clear();
  reading_answer(0x01, Bytes{0xC3});
  read_full(fields);
  EXPECT_EQ(captured_.out, std::string(kTargetLine) +
                               "Sensor \"CPU1 Temp\" (#01) reading has ccode 0xc3\n"
                               "Sensor \"CPU1 Temp\" (#01) has serious error 0xc3, skipping\n");
}

TEST_F(SensorReadingTest, NoAnswerAndEmptyAnswers) {
  testing::FullSensorFields fields;
  fields.sensor_num = 0x31;
  fields.name = "FAN2";
  reading_answer(0x31, std::nullopt);
  VERBOSE_LEVEL = 5;
  auto r = read_full(fields);
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->valid);
  EXPECT_FALSE(r->has_analog);
  // Without an answer, the id is printed as its byte values padded with zeros, and the sensor
  // number in decimal (0x31 = 49).
  EXPECT_EQ(captured_.out, std::string(kTargetLine) +
                               "Error reading sensor [70, 65, 78, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0] (#49)\n");

  captured_.clear();
  reading_answer(0x31, Bytes{0x00});
  r = read_full(fields);
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->valid);
  EXPECT_EQ(captured_.out, std::string(kTargetLine) +
                               "Sensor \"FAN2\" response length 0 < 2, but may still have reading in data[0]\n"
                               "Sensor \"FAN2\" has no data, returning with invalid reading\n");

  captured_.clear();
  // One data byte is enough: raw 8 is used and converts with M = 1 to 8.
  reading_answer(0x31, Bytes{0x00, 0x08});
  r = read_full(fields);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->valid);
  EXPECT_DOUBLE_EQ(r->value, 8.0);
  EXPECT_EQ(captured_.out,
            std::string(kTargetLine) +
                "Sensor \"FAN2\" response length 1 < 2, but may still have reading in data[0]\n"
                "Sensor \"FAN2\" using data[0]=8 despite short response\n"
                "Sensor \"FAN2\" (#31) reading set: 8 (data[0]=0x08) valid=true unavailable=false disabled=false\n"
                "Sensor \"FAN2\" has analog reading, converting value 8\n"
                "Sensor \"FAN2\" converted value: 8 -> 8\n"
                "Sensor \"FAN2\" units: degrees C\n");
}

TEST_F(SensorReadingTest, FullDiagnosticsOfAReading) {
  testing::FullSensorFields fields;
  fields.m = 25;
  fields.r_exp = -1;  // 25 * raw / 10
  fields.units2 = 4;
  fields.name = "Vcc \"A\"";
  reading_answer(0x01, Bytes{0x00, 0x05, 0x20, 0x01});
  VERBOSE_LEVEL = 5;
  const auto r = read_full(fields);
  ASSERT_TRUE(r);
  EXPECT_DOUBLE_EQ(r->value, 12.5);  // 25*5 = 125, *10^-1
  // Quotes in the name are escaped in every message. Status 0x20 sets both unavailable and
  // disabled, but the non-zero raw value keeps the reading valid.
  EXPECT_EQ(
      captured_.out,
      std::string(kTargetLine) +
          "Sensor \"Vcc \\\"A\\\"\" reading unavailable (data[1]=0x20), but continuing\n"
          "Sensor \"Vcc \\\"A\\\"\" (#01) scanning disabled (data[1]=0x20), but continuing\n"
          "Sensor \"Vcc \\\"A\\\"\" (#01) reading set: 5 (data[0]=0x05) valid=true unavailable=true disabled=true\n"
          "Sensor \"Vcc \\\"A\\\"\" has analog reading, converting value 5\n"
          "Sensor \"Vcc \\\"A\\\"\" converted value: 5 -> 12.5\n"
          "Sensor \"Vcc \\\"A\\\"\" units: Volts\n");
}

TEST_F(SensorReadingTest, RecordsThatGiveNoReading) {
  VERBOSE_LEVEL = 5;
  // Each record type has its own minimum length, 41 bytes being too short for a full record and 26
  // for a compact one. Type 0x03 gives no reading without a message. No reading request is sent in
  // any of these cases.
  EXPECT_FALSE(read(Bytes(18), 0x01));  // 19 bytes with the final zero
  EXPECT_EQ(captured_.out, "Failed to parse sensor record: Input bytes too short\n");
  captured_.clear();
  EXPECT_FALSE(read(Bytes(41), 0x01));
  EXPECT_EQ(captured_.out, "Failed to parse full sensor record: Input data too short for SdrRecordFullSensor\n");
  captured_.clear();
  EXPECT_FALSE(read(Bytes(26), 0x02));
  EXPECT_EQ(captured_.out, "Failed to parse compact sensor record: Input bytes too short\n");
  captured_.clear();
  EXPECT_FALSE(read(Bytes(30), 0x03));
  EXPECT_EQ(captured_.out, "");
  EXPECT_TRUE(bmc_->sent().empty());
}

TEST_F(SensorReadingTest, CompactSensorHasNoAnalogReading) {
  testing::CompactSensorFields fields;
  fields.name = "PSU_OK";  // 27 fixed bytes and a 6-byte name: a 34-byte body
  fields.units1 = 0x00;
  fields.units2 = 0x04;
  // Sensor 0x40 is the number the compact record carries.
  reading_answer(0x40, Bytes{0x00, 0x00, 0xC0, 0x01, 0x00});
  const auto r = read(fields.body(), 0x02);
  ASSERT_TRUE(r);
  EXPECT_EQ(id_of(*r), "PSU_OK");
  EXPECT_TRUE(r->valid);
  // A compact record gives no analog value and no units, even with a base unit set.
  EXPECT_FALSE(r->has_analog);
  EXPECT_EQ(r->units, "");
  EXPECT_EQ(r->state1, 0x01);
  EXPECT_TRUE(r->compact_record);
  EXPECT_FALSE(r->full_record);
}

TEST_F(SensorReadingTest, AnalogOrNot) {
  struct Case {
    const char* what;
    std::uint8_t event_type, units1, units2, units3;
    bool analog;
  };
  // A threshold sensor (0x01) is analog unless units1 has both top bits set (0xC0). A discrete
  // sensor (0x6F) is analog only with a base unit, a modifier unit or the percentage bit (bit 0 of
  // units1); format bits alone do not count.
  const std::vector<Case> cases = {
      {"threshold", 0x01, 0x00, 0x00, 0x00, true},
      {"threshold without analog format", 0x01, 0xC0, 0x01, 0x00, false},
      {"discrete without units", 0x6F, 0x00, 0x00, 0x00, false},
      {"discrete with a base unit", 0x6F, 0x00, 0x12, 0x00, true},
      {"discrete with a modifier unit", 0x6F, 0x00, 0x00, 0x01, true},
      {"discrete with a percentage", 0x6F, 0x01, 0x00, 0x00, true},
      {"discrete with only format bits", 0x6F, 0x80, 0x00, 0x00, false},
  };
  for (const auto& c : cases) {
    testing::FullSensorFields fields;
    fields.event_type = c.event_type;
    fields.units1 = c.units1;
    fields.units2 = c.units2;
    fields.units3 = c.units3;
    reading_answer(0x01, Bytes{0x00, 0x10, 0xC0});
    const auto r = read_full(fields);
    ASSERT_TRUE(r) << c.what;
    EXPECT_EQ(r->has_analog, c.analog) << c.what;
    // Units are filled in exactly when the reading is analog.
    EXPECT_EQ(r->units.empty(), !c.analog) << c.what;
  }
}

TEST_F(SensorReadingTest, NamesFromTheIdLength) {
  testing::FullSensorFields fields;
  reading_answer(0x01, Bytes{0x00, 0x10, 0xC0});
  fields.name = "ABCDEFGHIJKLMNOPQRS";
  // The low five bits of the id code give the length, 3 here.
  fields.id_code = 0xC3;
  EXPECT_EQ(id_of(*read_full(fields)), "ABC");
  fields.id_code = 0xDF;  // 31 claimed: 16 kept
  EXPECT_EQ(id_of(*read_full(fields)), "ABCDEFGHIJKLMNOP");
  // A record that gives no id length carries no id string: the printable
  // bytes of its empty id string name nothing.
  fields.id_code = 0xC0;
  EXPECT_EQ(id_of(*read_full(fields)), "");
  testing::CompactSensorFields compact;
  compact.id_code = 0xC0;
  reading_answer(0x40, Bytes{0x00, 0x10, 0xC0});
  EXPECT_EQ(id_of(*read(compact.body(), 0x02)), "");
}

TEST_F(SensorReadingTest, BridgedReadingRestoresTheTarget) {
  // The record's owner 0x20 equals the interface's own IPMB address, so the request goes out
  // unbridged.
  intf_.context().target_addr = 0;
  intf_.context().target_channel = 0x0F;
  intf_.context().target_ipmb_addr = 0x20;
  testing::FullSensorFields local;
  local.owner_id = 0x20;
  reading_answer(0x01, Bytes{0x00, 0x19, 0xC0});
  ASSERT_TRUE(read_full(local));
  EXPECT_EQ(bmc_->sent().back().context.target_addr, 0u);
  EXPECT_EQ(bmc_->sent().back().context.target_channel, 0x0F);

  testing::FullSensorFields remote;
  remote.owner_id = 0x82;
  remote.owner_lun = 0x03;  // channel 0, LUN 3
  VERBOSE_LEVEL = 3;
  const auto r = read_full(remote);
  ASSERT_TRUE(r);
  const auto& sent = bmc_->sent().back();
  // The request is bridged to the owner's address, on the channel and LUN taken from owner_lun.
  EXPECT_EQ(sent.context.target_addr, 0x82u);
  EXPECT_EQ(sent.context.target_channel, 0x00);
  EXPECT_EQ(sent.lun, 3);
  // After the read, the interface's context holds its earlier target again.
  EXPECT_EQ(intf_.context().target_addr, 0u);
  EXPECT_EQ(intf_.context().target_channel, 0x0F);
  EXPECT_EQ(captured_.out,
            "intf target_ipmb_addr 0x20 intf target_addr0x0 intf target_channel 0xf\n"
            "Bridge to Sensor Intf my/0x20 tgt/0x0:0xf Sdr tgt/0x82:0x0\n");

  // Restored also when the owner does not answer; a channel in bits 7-4.
  remote.owner_lun = 0x70;
  reading_answer(0x01, std::nullopt);
  ASSERT_TRUE(read_full(remote));
  EXPECT_EQ(bmc_->sent().back().context.target_channel, 0x07);
  EXPECT_EQ(intf_.context().target_addr, 0u);
  EXPECT_EQ(intf_.context().target_channel, 0x0F);
}

TEST_F(SensorReadingTest, NonLinearSensorAsksItsOwnerForTheFactors) {
  testing::FullSensorFields fields;
  fields.owner_id = 0x82;
  // A linearization outside the linear case makes the code fetch conversion factors from the
  // sensor owner.
  fields.linearization = 0x70;
  fields.m = 1;
  reading_answer(0x01, Bytes{0x00, 0x04, 0xC0});
  // Factors for raw 4: M = 3, B = 2 with B exponent 1, R exponent -1.
  bmc_->sensors[0x01].factors = Bytes{0x00, 0x05, 0x03, 0x00, 0x02, 0x00, 0x00, 0xF1};
  const auto r = read_full(fields);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->valid);
  EXPECT_TRUE(r->has_analog);
  EXPECT_DOUBLE_EQ(r->value, 3.2);  // (3*4 + 2*10) * 10^-1
  EXPECT_EQ(r->full_record->m(), 3);
  const auto factors = bmc_->sent(0x04, 0x23);
  ASSERT_EQ(factors.size(), 1u);
  // The factor request names sensor 0x01 and the raw reading 0x04, and goes to the owner 0x82.
  EXPECT_EQ(factors[0].data, (Bytes{0x01, 0x04}));
  EXPECT_EQ(factors[0].context.target_addr, 0x82u);
  EXPECT_EQ(intf_.context().target_addr, 0u);
}

TEST_F(SensorReadingTest, FailedFactorsMakeTheReadingInvalid) {
  testing::FullSensorFields fields;
  fields.linearization = 0x7F;
  reading_answer(0x01, Bytes{0x00, 0x04, 0xC0});
  log_level("error");

  // With no answer to the factor request, the message goes to err without the level tag and names
  // the sensor number in decimal.
  bmc_->sensors[0x01].factors = std::nullopt;
  auto r = read_full(fields);
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->valid);
  EXPECT_FALSE(r->has_analog);
  EXPECT_EQ(r->units, "");
  EXPECT_EQ(captured_.err, "Error updating reading factor for sensor CPU1 Temp (#1)\n");

  // A completion code and an 8-byte answer cut to 6 bytes both fail the factors with the tagged
  // error.
  for (const auto& answer : {Bytes{0xC1}, Bytes{0x00, 0x05, 0x03, 0x00, 0x02, 0x00}}) {
    captured_.clear();
    bmc_->sensors[0x01].factors = answer;
    r = read_full(fields);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->valid);
    EXPECT_EQ(r->units, "");
    EXPECT_EQ(captured_.err, "[ERROR] Error getting reading factor for sensor\n");
  }

  // A discrete sensor's factors are never asked for.
  fields.event_type = 0x6F;
  fields.units2 = 1;
  const auto before = bmc_->sent(0x04, 0x23).size();
  ASSERT_TRUE(read_full(fields));
  EXPECT_EQ(bmc_->sent(0x04, 0x23).size(), before);
}

}  // namespace
}  // namespace vantorctl::commands::sdr
