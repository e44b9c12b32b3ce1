// The program's logger: records with a level and a target, filtered by the
// directives of VANTORCTL_LOG and written to standard error.
#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorctl::logging {

enum class Level : std::uint8_t { Error = 1, Warn, Info, Debug, Trace };

inline constexpr const char* kFilterVar = "VANTORCTL_LOG";
inline constexpr const char* kStyleVar = "VANTORCTL_LOG_STYLE";

// A parsed filter: "level" directives set the level of every target,
// "name=level" directives the level of the targets that begin with name.
class Filter {
 public:
  // Invalid directives are reported on standard error and ignored.
  static Filter parse(std::string_view spec);
  bool enabled(Level level, std::string_view target) const;

 private:
  struct Directive {
    std::optional<std::string> name;
    std::uint8_t max_level;  // 0 = off
  };
  std::vector<Directive> directives_;
};

// The filter used when VANTORCTL_LOG is unset, for a -v count.
std::string default_filter(std::uint8_t verbosity);

// Whether log lines are coloured, from VANTORCTL_LOG_STYLE, NO_COLOR and TERM
// (each absent when nullptr).
bool use_colour(const char* style, const char* no_color, const char* term);

std::string format_line(Level level, std::string_view target, std::string_view message, bool colour);

// Installs the logger for the process, from the -v count and the environment.
void setup_logger(std::uint8_t verbosity);

// Removes the logger (records are dropped); for tests.
void reset_logger();

bool enabled(Level level, std::string_view target);
void write(Level level, std::string_view target, std::string_view message);

template <class... Args>
void log(Level level, std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
  if (enabled(level, target)) write(level, target, fmt::format(f, std::forward<Args>(args)...));
}

template <class... Args>
void error(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
  log(Level::Error, target, f, std::forward<Args>(args)...);
}
template <class... Args>
void warn(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
  log(Level::Warn, target, f, std::forward<Args>(args)...);
}
template <class... Args>
void info(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
  log(Level::Info, target, f, std::forward<Args>(args)...);
}
template <class... Args>
void debug(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
  log(Level::Debug, target, f, std::forward<Args>(args)...);
}
template <class... Args>
void trace(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
  log(Level::Trace, target, f, std::forward<Args>(args)...);
}

}  // namespace vantorctl::logging
