// Discrete and event-only sensors of the sensor list: one table line with
// the raw reading and the state bits.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "commands/sdr/reading.hpp"
#include "ipmi/intf.hpp"

namespace vantorctl::commands::sensor {

// The line of a discrete sensor, with its line end.
std::string format_discrete_line(const sdr::SensorReading& reading);

// The line of an event-only sensor, with its line end; state holds the first
// state byte in its low byte and the second in its high byte.
std::string format_eventonly_line(std::string_view name, bool obtained, std::uint8_t raw, std::uint16_t state);

// The name of a discrete sensor whose record gives no reading.
std::string discrete_sensor_fallback_name(std::span<const std::uint8_t> body, std::uint8_t record_type);

// The name of an event-only sensor.
std::string eventonly_sensor_name(std::span<const std::uint8_t> body);

// Whether the list leaves out an event-only sensor of this name or type.
bool eventonly_name_filtered(std::string_view name);
bool eventonly_type_filtered(std::uint8_t sensor_type);

void ipmi_sensor_print_fc_discrete(ipmi::IpmiIntf& intf, std::span<const std::uint8_t> body, std::uint8_t record_type);
void ipmi_sensor_print_eventonly(ipmi::IpmiIntf& intf, std::span<const std::uint8_t> body, std::uint8_t record_type);

}  // namespace vantorctl::commands::sensor
