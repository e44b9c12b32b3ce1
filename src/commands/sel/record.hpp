// A System Event Log record as the SEL listing fetches it, and the system
// event view of its 13 bytes after the record type.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "ipmi/bytes.hpp"

namespace vantorctl::commands::sel {

// SEL record bytes 3 to 15: everything after the record id and type.
inline constexpr std::size_t SEL_RECORD_BODY_LEN = 13;

// Record types from here up are OEM records (timestamped 0xC0-0xDF, the
// others without a timestamp); below it a record is a system event record.
inline constexpr std::uint8_t SEL_OEM_RECORD_FIRST = 0xC0;

// The event type of sensor-specific events: event data 1 offsets read by the
// sensor type's own table.
inline constexpr std::uint8_t EVENT_TYPE_SENSOR_SPECIFIC = 0x6F;

// Supermicro controllers log their own restarts under this OEM sensor type;
// the vendor decoder's text is then the whole description.
inline constexpr std::uint8_t SENSOR_TYPE_BMC_RESET = 0xD0;

// A system event record (record types below 0xC0), as the event texts and
// the vendor decoders read it.
struct SelEventRecord {
  std::uint16_t record_id = 0;
  std::uint8_t record_type = 0;
  std::uint32_t timestamp = 0;
  std::uint16_t gen_id = 0;
  std::uint8_t evm_rev = 0;
  std::uint8_t sensor_type = 0;
  std::uint8_t sensor_num = 0;
  // Event type in bits 0-6, direction in bit 7 (1: deassertion).
  std::uint8_t event_type = 0;
  std::array<std::uint8_t, 3> event_data{};

  // Reads the 13 bytes after the record type: timestamp (4), generator id
  // (2), event message revision, sensor type, sensor number, event type and
  // direction, event data 1-3; multi-byte values least significant byte first.
  static SelEventRecord from_body(std::uint16_t record_id, std::uint8_t record_type,
                                  std::span<const std::uint8_t, SEL_RECORD_BODY_LEN> body) {
    const ipmi::ByteReader rd(body);
    SelEventRecord r;
    r.record_id = record_id;
    r.record_type = record_type;
    r.timestamp = rd.le32(0);
    r.gen_id = rd.le16(4);
    r.evm_rev = rd.u8(6);
    r.sensor_type = rd.u8(7);
    r.sensor_num = rd.u8(8);
    r.event_type = rd.u8(9);
    r.event_data = {rd.u8(10), rd.u8(11), rd.u8(12)};
    return r;
  }

  // The event type without the direction bit.
  std::uint8_t event_type_code() const { return event_type & 0x7f; }
  bool deassertion() const { return (event_type & 0x80) != 0; }
  // The event offset: bits 0-3 of event data 1.
  std::uint8_t offset() const { return event_data[0] & 0x0f; }
};

}  // namespace vantorctl::commands::sel
