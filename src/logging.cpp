/*
 * Implements the process logger: a filter parsed from VANTORCTL_LOG, or from a default built out
 * of the -v count, decides per level and target whether a record is written, and format_line
 * shapes each line for standard error. setup_logger must run before any record is kept; until
 * then, and after reset_logger, g_logger is null and every record is dropped. A filter is a list
 * of directives, each an optional target prefix with a highest level, and the longest matching
 * prefix decides.
 */
#include "logging.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <memory>

#include "output.hpp"
#include "text.hpp"

namespace vantorctl::logging {

namespace {

struct LevelRow {
  Level level;
  std::string_view word;
  std::string_view colour;
};

// Indexed by level value minus one, so the rows must stay in the Level enum's order starting from
// Error; the words are padded to five characters so that messages line up.
constexpr std::array<LevelRow, 5> kLevels = {{
    {Level::Error, "ERROR", "\x1b[31m"},
    {Level::Warn, "WARN ", "\x1b[33m"},
    {Level::Info, "INFO ", "\x1b[32m"},
    {Level::Debug, "DEBUG", "\x1b[36m"},
    {Level::Trace, "TRACE", "\x1b[35m"},
}};

constexpr std::string_view kReset = "\x1b[0m";

// Filter level names, case-insensitive; "off" is 0.
std::optional<std::uint8_t> parse_level(std::string_view text) {
  // A name's index is its level value: off is 0, and error to trace match Level's 1 to 5, so
  // "DEBUG" gives 4. Only the input is lowered, which is enough because the names are lowercase.
  static constexpr std::array<std::string_view, 6> names = {"off", "error", "warn", "info", "debug", "trace"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (text.size() == names[i].size() && std::equal(text.begin(), text.end(), names[i].begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == b;
        })) {
      return static_cast<std::uint8_t>(i);
    }
  }
  return std::nullopt;
}

// Targets "debug1" to "debug5" carry bare diagnostic lines.
bool is_bare_target(std::string_view target) {
  // Lines for these targets are written as the bare message, with no level word and no colour.
  return target.size() == 6 && target.starts_with("debug") && target[5] >= '1' && target[5] <= '5';
}

struct Logger {
  Filter filter;
  bool colour;
};

std::unique_ptr<Logger> g_logger;

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

}  // namespace

Filter Filter::parse(std::string_view spec) {
  Filter filter;
  std::size_t start = 0;
  // The loop runs once past the last comma, since start becomes size + 1 after the final part; so
  // "a,b" yields "a" and "b", and the empty parts from ",," or a trailing comma are skipped.
  while (start <= spec.size()) {
    const auto comma = spec.find(',', start);
    const auto part =
        trim(spec.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    start = comma == std::string_view::npos ? spec.size() + 1 : comma + 1;
    if (part.empty()) continue;

    const auto eq = part.find('=');
    std::optional<Directive> directive;
    // Without '=', a level name sets the level of every target, and anything else is taken as a
    // target name enabled up to trace.
    if (eq == std::string_view::npos) {
      if (const auto level = parse_level(part)) {
        directive = Directive{std::nullopt, *level};
      } else {
        directive = Directive{std::string(part), static_cast<std::uint8_t>(Level::Trace)};
      }
    } else if (part.find('=', eq + 1) == std::string_view::npos) {
      // With exactly one '=', "name=" enables name up to trace, "=level" sets the level for all
      // targets and "name=level" sets it for a prefix; an unknown level is warned about and
      // skipped.
      const auto name = part.substr(0, eq);
      const auto value = part.substr(eq + 1);
      if (value.empty()) {
        directive = Directive{std::string(name), static_cast<std::uint8_t>(Level::Trace)};
      } else if (const auto level = parse_level(value)) {
        directive = Directive{name.empty() ? std::nullopt : std::optional<std::string>(name), *level};
      } else {
        output::err(fmt::format("warning: invalid logging spec '{}', ignoring it\n", value));
        continue;
      }
    }
    // Only a part with two or more '=' gets here, and it is reported whole.
    if (!directive) {
      output::err(fmt::format("warning: invalid logging spec '{}', ignoring it\n", part));
      continue;
    }
    // A later directive for the same name replaces an earlier one.
    const auto same = std::find_if(filter.directives_.begin(), filter.directives_.end(),
                                   [&](const Directive& d) { return d.name == directive->name; });
    if (same != filter.directives_.end()) {
      *same = std::move(*directive);
    } else {
      filter.directives_.push_back(std::move(*directive));
    }
  }
  // An empty or wholly invalid spec still leaves one directive: errors only, for every target.
  if (filter.directives_.empty()) {
    filter.directives_.push_back(Directive{std::nullopt, static_cast<std::uint8_t>(Level::Error)});
  }
  return filter;
}

bool Filter::enabled(Level level, std::string_view target) const {
  // The directive with the longest matching name decides.
  const Directive* best = nullptr;
  // Example: with "warn,vantorctl::ipmi=debug", target vantorctl::ipmi::oem matches both
  // directives and the named one is longer, so Debug (4) passes and Trace (5) does not. An unnamed
  // directive matches every target with length 0.
  for (const auto& d : directives_) {
    if (d.name && !target.starts_with(*d.name)) continue;
    const std::size_t len = d.name ? d.name->size() : 0;
    const std::size_t best_len = best != nullptr && best->name ? best->name->size() : 0;
    if (best == nullptr || len > best_len || (len == best_len && !best->name && !d.name)) best = &d;
  }
  // Levels start at 1, so a max_level of 0 (off) lets nothing through; when no directive matches,
  // nothing is written.
  return best != nullptr && static_cast<std::uint8_t>(level) <= best->max_level;
}

std::string default_filter(std::uint8_t verbosity) {
  // Verbosity 0 gives only "error,warn", and because a later unnamed directive replaces an earlier
  // one, the level in force is warn.
  std::string spec = "error,warn";
  if (verbosity >= 1) spec += ",info";
  const unsigned top = std::min<unsigned>(verbosity, 5);
  // Adds one directive per -v, up to five, for the bare debugN targets: -vv adds
  // "info,debug1=debug,debug2=debug", and the fifth one uses trace.
  for (unsigned h = 1; h <= top; ++h) {
    spec += fmt::format(",debug{}={}", h, h < 5 ? "debug" : "trace");
  }
  return spec;
}

bool use_colour(const char* style, const char* no_color, const char* term) {
  const std::string_view s = style != nullptr ? style : "auto";
  if (s == "always") return true;
  if (s == "never") return false;
  // Any style other than always or never acts as auto: colour is used unless NO_COLOR is set or
  // TERM is unset or "dumb".
  return no_color == nullptr && term != nullptr && std::string_view(term) != "dumb";
}

std::string format_line(Level level, std::string_view target, std::string_view message, bool colour) {
  if (is_bare_target(target)) return fmt::format("{}\n", message);
  const auto& row = kLevels[static_cast<std::size_t>(level) - 1];
  // Example: Warn without colour gives "[WARN ] message" and a newline; with colour the word is
  // wrapped in its row's sequence and the reset.
  return fmt::format("{}[{}]{} {}\n", colour ? row.colour : "", row.word, colour ? kReset : "", message);
}

void setup_logger(std::uint8_t verbosity) {
  auto spec = env_text(kFilterVar);
  // When VANTORCTL_LOG is unset, the default is computed and exported, so the variable then holds
  // the spec in use.
  if (!spec) {
    spec = default_filter(verbosity);
    ::setenv(kFilterVar, spec->c_str(), 1);
  }
  const auto style = env_text(kStyleVar);
  const auto no_color = env_text("NO_COLOR");
  const auto term = env_text("TERM");
  // Replaces any earlier logger; colour is decided once, here, from the environment.
  g_logger = std::make_unique<Logger>(Logger{
      Filter::parse(*spec),
      use_colour(style ? style->c_str() : nullptr, no_color ? no_color->c_str() : nullptr,
                 term ? term->c_str() : nullptr),
  });
}

void reset_logger() { g_logger.reset(); }

bool enabled(Level level, std::string_view target) {
  return g_logger != nullptr && g_logger->filter.enabled(level, target);
}

void write(Level level, std::string_view target, std::string_view message) {
  if (g_logger == nullptr) return;
  // write does not consult the filter; callers go through log(), which checks enabled() first.
  output::err(format_line(level, target, message, g_logger->colour));
}

}  // namespace vantorctl::logging
