// The verbose sensor blocks: one block of labelled lines per sensor in place
// of its table line.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "commands/sdr/reading.hpp"
#include "ipmi/intf.hpp"

namespace vantorctl::commands::sensor {

// Where a sensor sits and what it measures, as its record tells.
struct SensorInfo {
  std::uint8_t sensor_num = 0;
  std::uint8_t entity_id = 0;
  // Bit 7 (logical instance) cleared.
  std::uint8_t entity_instance = 0;
  std::uint8_t sensor_type = 0;
};

// The sensor info read straight from a record body of the given type: body
// bytes 2-4 and the sensor type (byte 5 of event-only bodies, byte 7 of the
// others). No length check and no message: bytes past the end read as 0.
SensorInfo sensor_info_from_bytes(std::span<const std::uint8_t> body, std::uint8_t record_type);

// The sensor info of a full (0x01), compact (0x02) or event-only (0x03)
// record body; all 0 when the body is too short or of another type.
SensorInfo extract_sensor_info(std::span<const std::uint8_t> body, std::uint8_t record_type);

// The block of a threshold sensor; it asks the owner for the thresholds
// itself.
void ipmi_sensor_print_fc_threshold_verbose(ipmi::IpmiIntf& intf, const sdr::SensorReading& reading,
                                            bool thresholds_obtained, std::span<const std::uint8_t> body,
                                            std::uint8_t record_type);

// The block of a discrete full or compact sensor, with a fresh reading of
// its states.
void ipmi_sensor_print_fc_discrete_verbose(ipmi::IpmiIntf& intf, const sdr::SensorReading& reading,
                                           std::span<const std::uint8_t> body, std::uint8_t record_type);

// The block of an event-only sensor; state holds the first state byte in
// its low byte and the second in its high byte.
void ipmi_sensor_print_eventonly_verbose(std::string_view name, std::span<const std::uint8_t> body, bool obtained,
                                         std::uint16_t state);

}  // namespace vantorctl::commands::sensor
