// Sensor-type names and discrete state texts of the verbose sensor blocks.
#pragma once

#include <cstdint>
#include <string_view>

namespace vantorctl::commands::sensor {

// The name of a generic sensor type code; "Unknown" outside 0x01-0x2C.
std::string_view sensor_type_name(std::uint8_t sensor_type);

// The text of the lowest-numbered asserted state that has one for the
// sensor type: bits 0-7 of the first state byte, then bits 0-7 of the
// second (states 8-15). Empty when no asserted state has a text.
std::string_view get_discrete_sensor_status_description(std::uint8_t sensor_type, std::uint8_t state1,
                                                        std::uint8_t state2);

}  // namespace vantorctl::commands::sensor
