// Full and compact sensor records: their layouts, the conversion of raw
// readings into values, threshold texts and unit texts.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace vantorctl::commands::sdr {

// Record types of the SDR header.
inline constexpr std::uint8_t SDR_RECORD_TYPE_FULL_SENSOR = 0x01;
inline constexpr std::uint8_t SDR_RECORD_TYPE_COMPACT_SENSOR = 0x02;
inline constexpr std::uint8_t SDR_RECORD_TYPE_EVENTONLY_SENSOR = 0x03;

// Event/reading type code of threshold-based sensors.
inline constexpr std::uint8_t EVENT_TYPE_THRESHOLD = 0x01;

// Full and compact bodies shorter than this lack the common sensor fields.
inline constexpr std::size_t SENSOR_BODY_MIN_LEN = 20;

// Event-only records (type 0x03): body offsets of the sensor type, the id
// type/length byte and the id string; shorter bodies carry no id at all.
inline constexpr std::size_t EVENTONLY_SENSOR_TYPE = 5;
inline constexpr std::size_t EVENTONLY_ID_CODE = 11;
inline constexpr std::size_t EVENTONLY_ID = 12;
inline constexpr std::size_t EVENTONLY_MIN_LEN = 13;

// Where the id string of a full and of a compact record starts.
inline constexpr std::size_t FULL_SENSOR_ID = 43;
inline constexpr std::size_t COMPACT_SENSOR_ID = 27;

// The longest id string a sensor record carries.
inline constexpr std::size_t SENSOR_ID_MAX_LEN = 16;

// Analog data formats (bits 7-6 of units1).
inline constexpr std::uint8_t ANALOG_UNSIGNED = 0;
inline constexpr std::uint8_t ANALOG_ONES_COMPLEMENT = 1;
inline constexpr std::uint8_t ANALOG_TWOS_COMPLEMENT = 2;
inline constexpr std::uint8_t ANALOG_NONE = 3;

// The fields that full and compact sensor records share, body bytes 0-17.
struct SdrSensorCommon {
  std::uint8_t owner_id;
  // Bits 1-0 owner LUN, bits 7-4 channel.
  std::uint8_t owner_lun;
  std::uint8_t sensor_num;
  std::uint8_t entity_id;
  std::uint8_t entity_instance;
  std::uint8_t init;
  std::uint8_t capabilities;
  std::uint8_t sensor_type;
  std::uint8_t event_type;
  std::uint16_t assertion_mask;
  std::uint16_t deassertion_mask;
  std::uint16_t reading_mask;
  // Bit 0 percentage, bits 2-1 modifier relation, bits 7-6 analog format.
  std::uint8_t units1;
  std::uint8_t units2;
  std::uint8_t units3;

 protected:
  // Reads bytes 0-17; the caller has checked the length.
  void read_common(std::span<const std::uint8_t> body);
};

// A full sensor record (type 0x01), from the record body that follows the
// 5-byte SDR header.
struct SdrRecordFullSensor : SdrSensorCommon {
  std::uint8_t linearization;
  // M bits 7-0, then M bits 9-8 in bits 15-14 and the tolerance below them.
  std::uint16_t m_tolerance;
  // B bits 7-0, B bits 9-8 in bits 15-14, accuracy, accuracy exponent and
  // direction, then the R exponent in bits 31-28 and the B exponent in 27-24.
  std::uint32_t b_accuracy;
  std::uint8_t analog_flags;
  std::uint8_t nominal_reading;
  std::uint8_t normal_max;
  std::uint8_t normal_min;
  std::uint8_t sensor_max;
  std::uint8_t sensor_min;
  std::uint8_t upper_non_recoverable;
  std::uint8_t upper_critical;
  std::uint8_t upper_non_critical;
  std::uint8_t lower_non_recoverable;
  std::uint8_t lower_critical;
  std::uint8_t lower_non_critical;
  std::uint8_t positive_hysteresis;
  std::uint8_t negative_hysteresis;
  std::array<std::uint8_t, 2> reserved;
  std::uint8_t oem;
  // Bits 4-0 the id length.
  std::uint8_t id_code;
  // Zero-filled after the id length.
  std::array<std::uint8_t, SENSOR_ID_MAX_LEN> id_string;

  // The fixed part of the record, up to and including id_code.
  static constexpr std::size_t kFixedLen = 43;

  static std::expected<SdrRecordFullSensor, std::string> from_le_bytes(std::span<const std::uint8_t> body);

  std::uint8_t analog_format() const { return units1 >> 6; }
  // The 10-bit signed M and B, and the signed 4-bit exponents.
  int m() const;
  int b() const;
  int b_exponent() const;
  int r_exponent() const;

  // The value of a raw byte of this sensor (a reading, a threshold, a
  // hysteresis): y = (M x + B 10^K1) 10^K2, then the linearization.
  double sdr_convert_sensor_reading(std::uint8_t raw) const;

  // The separator followed by the threshold's text: "na" when not readable,
  // the raw byte in hexadecimal for a sensor without analog readings,
  // otherwise the value with three decimals.
  std::string print_thresh_setting(bool readable, std::uint8_t raw, std::string_view separator) const;
};

// A compact sensor record (type 0x02). It carries no conversion factors and
// no thresholds.
struct SdrRecordCompactSensor : SdrSensorCommon {
  std::uint16_t record_sharing;
  std::uint8_t positive_hysteresis;
  std::uint8_t negative_hysteresis;
  std::array<std::uint8_t, 3> reserved;
  std::uint8_t oem;
  std::uint8_t id_code;
  std::array<std::uint8_t, SENSOR_ID_MAX_LEN> id_string;

  // The fixed part of the record and the first id byte.
  static constexpr std::size_t kMinLen = 28;

  static std::expected<SdrRecordCompactSensor, std::string> from_le_bytes(std::span<const std::uint8_t> body);
};

// The unit text of a sensor: the base unit, combined with the modifier unit
// by the relation (1 base/modifier, 2 base*modifier), "% " in front for a
// percentage.
std::string ipmi_sdr_get_unit_string(bool percentage, std::uint8_t relation, std::uint8_t base, std::uint8_t modifier);

// The name of an IPMI unit type code, "invalid" beyond the table.
std::string_view sensor_unit_name(std::uint8_t code);

}  // namespace vantorctl::commands::sdr
