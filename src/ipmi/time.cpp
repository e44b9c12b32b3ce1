/*
 * Renders 32-bit IPMI timestamps as text, either as a UTC calendar time or as a count of time
 * since the controller initialised.
 */
#include "ipmi/time.hpp"

#include <fmt/format.h>

#include <ctime>

namespace vantorctl::ipmi::time {

namespace {

constexpr std::uint32_t kDay = 86400;
// A year here is always 365 days, so the S+ year and day figures take no leap days into account.
constexpr std::uint32_t kYear = 365 * kDay;

std::string time_of_day(std::uint32_t secs) {
  return fmt::format("{:02}:{:02}:{:02}", secs / 3600, (secs % 3600) / 60, secs % 60);
}

}  // namespace

std::string ipmi_timestamp_numeric(std::uint32_t secs) {
  // Checked first, because 0xFFFFFFFF also lies above IPMI_TIME_INIT_DONE.
  if (secs == IPMI_TIME_UNSPECIFIED) return "Unspecified";
  if (secs >= IPMI_TIME_INIT_DONE) return format_timestamp(secs, true, "%m/%d/%Y %H:%M:%S");
  if (secs >= kDay) {
    // Example: 90061 gives "S+ 0/1 01:01:01", that is years, then days, then the time of day.
    return fmt::format("S+ {}/{} {}", secs / kYear, (secs % kYear) / kDay, time_of_day(secs % kDay));
  }
  return "S+ " + time_of_day(secs);
}

std::string format_timestamp(std::uint32_t secs, bool, std::string_view pattern) {
  const std::time_t t = static_cast<std::time_t>(secs);
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  // Copied so strftime gets a null-terminated pattern; a result that does not fit in 256 bytes
  // makes strftime return 0, and the text is then empty.
  const std::string fmt_text(pattern);
  char buf[256];
  const std::size_t n = std::strftime(buf, sizeof buf, fmt_text.c_str(), &tm);
  return std::string(buf, n);
}

}  // namespace vantorctl::ipmi::time
