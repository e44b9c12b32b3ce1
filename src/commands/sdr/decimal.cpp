/*
 * Formats converted sensor values as decimal text. NaN and the infinities are turned into fixed
 * words before any numeric formatting. Fixed-decimal text goes through fmt, and the shortest text
 * goes through std::to_chars in fixed notation into a stack buffer large enough for any double.
 */
#include "commands/sdr/decimal.hpp"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <cmath>
#include <optional>

namespace vantorctl::commands::sdr {

namespace {

std::optional<std::string> special(double value) {
  if (std::isnan(value)) return std::string("NaN");
  if (std::isinf(value)) return std::string(value < 0 ? "-inf" : "inf");
  return std::nullopt;
}

}  // namespace

std::string format_fixed(double value, int decimals) {
  if (auto s = special(value)) return *s;
  return fmt::format("{:.{}f}", value, decimals);
}

std::string format_shortest(double value) {
  if (auto s = special(value)) return *s;
  // The largest double has 309 integral digits; the smallest subnormal needs
  // 1074 decimals in plain form.
  std::array<char, 1100> buf{};
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed);
  return std::string(buf.data(), r.ptr);
}

bool is_integral(double value) { return std::isfinite(value) && value == std::trunc(value); }

std::string format_integral(double value) {
  // This early return exists because fmt's {:.0f} would print negative zero as "-0".
  if (value == 0) return "0";
  return fmt::format("{:.0f}", value);
}

}  // namespace vantorctl::commands::sdr
