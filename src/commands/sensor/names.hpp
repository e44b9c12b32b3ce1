// Sensor names taken from record bodies, also when a record's own id string
// gives none.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vantorctl::commands::sensor {

// Id bytes as a name: decoded as UTF-8 (invalid sequences replaced), NULs
// and then white space removed at both ends.
std::string decode_sensor_id(std::span<const std::uint8_t> bytes);

// A name is clean when it is not empty and holds only ASCII characters that
// are not control characters.
bool is_clean_name(std::string_view name);

// A name found in an event-only record body; possibly empty.
std::string extract_sensor_name_from_raw_data(std::span<const std::uint8_t> body);

// A name found in a full or compact record body, from its id string, the
// printable bytes where the id string belongs, or a scan of the body for a
// plausible name; possibly empty, never "Unknown".
std::string extract_sensor_name_from_full_compact_data(std::span<const std::uint8_t> body, std::uint8_t record_type);

}  // namespace vantorctl::commands::sensor
