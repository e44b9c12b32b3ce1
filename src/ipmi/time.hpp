// Texts of 32-bit IPMI timestamps, always in UTC.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantorctl::ipmi::time {

// Timestamps below this count seconds since the controller initialised, not
// since 1970.
inline constexpr std::uint32_t IPMI_TIME_INIT_DONE = 0x20000000;
// A time the controller does not know.
inline constexpr std::uint32_t IPMI_TIME_UNSPECIFIED = 0xFFFFFFFF;

// "Unspecified", a time since initialisation ("S+ ..."), or the UTC date and
// time as "%m/%d/%Y %H:%M:%S".
std::string ipmi_timestamp_numeric(std::uint32_t secs);

// The UTC date and time of secs rendered with a strftime pattern. Timestamps
// are rendered in UTC whatever the flag says: the controller's clock carries
// no time zone.
std::string format_timestamp(std::uint32_t secs, bool utc, std::string_view pattern);

}  // namespace vantorctl::ipmi::time
