/*
 * Decodes the little-endian bodies of full and compact sensor records into structs and turns raw
 * bytes of a full record into values. Each from_le_bytes checks the length, fills the shared
 * fields through read_common, then its own fields, and finally the id string through id_from. The
 * conversion unpacks M, B and the two exponents from the packed fields, reads the raw byte in the
 * record's analog format, applies y = (M x + B 10^K1) 10^K2 and passes y through linearize.
 */
#include "commands/sdr/record.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "commands/sdr/decimal.hpp"
#include "ipmi/bytes.hpp"

namespace vantorctl::commands::sdr {

namespace {

// A two's-complement number of the given width.
int sign_extend(unsigned value, unsigned bits) {
  // Bits must be 1 to 31. For 10 bits and 0x3FF the sign bit 0x200 is set, so the result is 1023 -
  // 1024 = -1; 0x1FF stays 511.
  const unsigned sign = 1u << (bits - 1);
  const unsigned mask = (1u << bits) - 1;
  value &= mask;
  return (value & sign) != 0 ? static_cast<int>(value) - static_cast<int>(1u << bits) : static_cast<int>(value);
}

// Copies the id string whose length the low five bits of id_code give, as
// far as the body holds it.
std::array<std::uint8_t, SENSOR_ID_MAX_LEN> id_from(std::span<const std::uint8_t> body, std::size_t at,
                                                    std::uint8_t id_code) {
  std::array<std::uint8_t, SENSOR_ID_MAX_LEN> id{};
  const auto present = ipmi::ByteReader(body).rest(at);
  // The length is capped at 16 although five bits allow 31, and also at what the body still holds
  // past the offset; the rest of id stays zero.
  const std::size_t n = std::min({static_cast<std::size_t>(id_code & 0x1F), SENSOR_ID_MAX_LEN, present.size()});
  std::copy_n(present.begin(), n, id.begin());
  return id;
}

// Linearization codes; the non-linear codes 0x70-0x7F and the unassigned
// ones leave the value as it is.
enum Linearization : std::uint8_t {
  LINEAR = 0,
  LN = 1,
  LOG10 = 2,
  LOG2 = 3,
  EXP_E = 4,
  EXP_10 = 5,
  EXP_2 = 6,
  INVERSE = 7,
  SQUARE = 8,
  CUBE = 9,
  SQRT = 10,
  CUBE_ROOT = 11,
};

double linearize(std::uint8_t code, double y) {
  // Bit 7 is masked off, so a code of 0x81 is treated as LN.
  switch (code & 0x7F) {
    case LN: return std::log(y);
    case LOG10: return std::log10(y);
    case LOG2: return std::log2(y);
    case EXP_E: return std::exp(y);
    case EXP_10: return std::pow(10.0, y);
    case EXP_2: return std::exp2(y);
    case INVERSE: return 1.0 / y;
    case SQUARE: return std::pow(y, 2.0);
    case CUBE: return std::pow(y, 3.0);
    case SQRT: return std::sqrt(y);
    case CUBE_ROOT: return std::cbrt(y);
    default: return y;
  }
}

}  // namespace

// Offsets are body offsets; owner_lun keeps the raw byte, channel bits included.
void SdrSensorCommon::read_common(std::span<const std::uint8_t> b) {
  const ipmi::ByteReader rd(b);
  owner_id = rd.u8(0);
  owner_lun = rd.u8(1);
  sensor_num = rd.u8(2);
  entity_id = rd.u8(3);
  entity_instance = rd.u8(4);
  init = rd.u8(5);
  capabilities = rd.u8(6);
  sensor_type = rd.u8(7);
  event_type = rd.u8(8);
  assertion_mask = rd.le16(9);
  deassertion_mask = rd.le16(11);
  reading_mask = rd.le16(13);
  units1 = rd.u8(15);
  units2 = rd.u8(16);
  units3 = rd.u8(17);
}

std::expected<SdrRecordFullSensor, std::string> SdrRecordFullSensor::from_le_bytes(std::span<const std::uint8_t> b) {
  // 43 bytes cover the fixed fields through id_code at byte 42; the id string after it may be
  // shorter than its length says, or absent.
  if (b.size() < kFixedLen) return std::unexpected(std::string("Input data too short for SdrRecordFullSensor"));
  const ipmi::ByteReader rd(b);
  SdrRecordFullSensor r{};
  r.read_common(b);
  r.linearization = rd.u8(18);
  r.m_tolerance = rd.le16(19);
  r.b_accuracy = rd.le32(21);
  r.analog_flags = rd.u8(25);
  r.nominal_reading = rd.u8(26);
  r.normal_max = rd.u8(27);
  r.normal_min = rd.u8(28);
  r.sensor_max = rd.u8(29);
  r.sensor_min = rd.u8(30);
  r.upper_non_recoverable = rd.u8(31);
  r.upper_critical = rd.u8(32);
  r.upper_non_critical = rd.u8(33);
  r.lower_non_recoverable = rd.u8(34);
  r.lower_critical = rd.u8(35);
  r.lower_non_critical = rd.u8(36);
  r.positive_hysteresis = rd.u8(37);
  r.negative_hysteresis = rd.u8(38);
  r.reserved = {rd.u8(39), rd.u8(40)};
  r.oem = rd.u8(41);
  r.id_code = rd.u8(42);
  r.id_string = id_from(b, 43, r.id_code);
  return r;
}

// Bits 15-14 of m_tolerance become bits 9-8: 0xC005 gives 0x305, which sign-extends to 773 - 1024
// = -251.
int SdrRecordFullSensor::m() const { return sign_extend((m_tolerance & 0xFF) | ((m_tolerance >> 14) << 8), 10); }

int SdrRecordFullSensor::b() const { return sign_extend((b_accuracy & 0xFF) | (((b_accuracy >> 14) & 0x03) << 8), 10); }

int SdrRecordFullSensor::b_exponent() const { return sign_extend((b_accuracy >> 24) & 0x0F, 4); }

int SdrRecordFullSensor::r_exponent() const { return sign_extend(b_accuracy >> 28, 4); }

double SdrRecordFullSensor::sdr_convert_sensor_reading(std::uint8_t raw) const {
  double x = 0;
  switch (analog_format()) {
    case ANALOG_UNSIGNED: x = raw; break;
    case ANALOG_ONES_COMPLEMENT:
      // A negative one's-complement byte is one below its two's-complement
      // value; 0xFF is minus zero.
      x = (raw & 0x80) != 0 ? static_cast<std::int8_t>(static_cast<std::uint8_t>(raw + 1)) : raw;
      break;
    case ANALOG_TWOS_COMPLEMENT: x = static_cast<std::int8_t>(raw); break;
    // ANALOG_NONE returns 0.0 without going through linearization.
    default: return 0.0;
  }
  // Example: M 2, B 5, K1 1, K2 -1 and x 100 give (200 + 50) * 0.1 = 25.
  const double y = (m() * x + b() * std::pow(10.0, b_exponent())) * std::pow(10.0, r_exponent());
  return linearize(linearization, y);
}

std::string SdrRecordFullSensor::print_thresh_setting(bool readable, std::uint8_t raw,
                                                      std::string_view separator) const {
  std::string out(separator);
  if (!readable) {
    out += "na";
  } else if (analog_format() == ANALOG_NONE) {
    out += fmt::format("0x{:x}", raw);
  } else {
    out += format_fixed(sdr_convert_sensor_reading(raw), 3);
  }
  return out;
}

std::expected<SdrRecordCompactSensor, std::string> SdrRecordCompactSensor::from_le_bytes(
    std::span<const std::uint8_t> b) {
  // 28 bytes reach id_code at byte 26 plus the first id byte, so a 27-byte body ending at id_code
  // is refused.
  if (b.size() < kMinLen) return std::unexpected(std::string("Input bytes too short"));
  const ipmi::ByteReader rd(b);
  SdrRecordCompactSensor r{};
  r.read_common(b);
  r.record_sharing = rd.le16(18);
  r.positive_hysteresis = rd.u8(20);
  r.negative_hysteresis = rd.u8(21);
  r.reserved = {rd.u8(22), rd.u8(23), rd.u8(24)};
  r.oem = rd.u8(25);
  r.id_code = rd.u8(26);
  r.id_string = id_from(b, 27, r.id_code);
  return r;
}

}  // namespace vantorctl::commands::sdr
