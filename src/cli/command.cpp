/*
 * Implements the value checks, the two number parsers, command lookups, the ParseError builders
 * and the readers of Matches. A value type is a closure returning nothing on acceptance or a
 * refusal text. The numeric types and the numeric getters both go through parse_decimal, so a
 * value accepted under a limit reads back within it. Matches keeps every value as text and
 * converts on each read.
 */
#include "cli/command.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

#include "output.hpp"
#include "text.hpp"

namespace vantorctl::cli {

std::optional<std::uint64_t> parse_decimal(std::string_view text, std::uint64_t max) {
  // Twenty digits is the length of the largest 64-bit value, so longer text can never fit. Leading
  // zeros are accepted: "007" gives 7.
  if (text.empty() || text.size() > 20) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Rejects before value * 10 + digit could exceed max. With max 255 and value 25, digit 5 gives
    // 250 / 10 = 25 and passes to 255, while digit 6 gives 249 / 10 = 24 and fails.
    if (value > (max - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<std::uint8_t> parse_u8_radix(std::string_view text, unsigned base) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  unsigned value = 0;
  for (const char c : text) {
    // Starting at base makes any character that is not a hex digit fail the check below.
    unsigned digit = base;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    }
    if (digit >= base) return std::nullopt;
    value = value * base + digit;
    // Checked after every digit, so value stays small: in base 16, "100" reaches 1, 16, 256 and is
    // refused, while "+ff" gives 255.
    if (value > 0xFF) return std::nullopt;
  }
  return static_cast<std::uint8_t>(value);
}

namespace {

ValueType number(std::uint64_t max) {
  return validated([max](std::string_view text) -> std::optional<std::string> {
    if (parse_decimal(text, max)) return std::nullopt;
    // Text made only of digits that still failed must be out of range, e.g. "256" for u8 gives
    // "256 is not in 0..=255"; signs and letters get the digit message.
    const bool digits =
        !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits) return fmt::format("{} is not in 0..={}", text, max);
    if (text.empty()) return std::string("cannot parse integer from empty string");
    return std::string("invalid digit found in string");
  });
}

}  // namespace

ValueType u8() { return number(0xFF); }
ValueType u16() { return number(0xFFFF); }
ValueType u32() { return number(0xFFFFFFFF); }
ValueType text() {
  return validated([](std::string_view) -> std::optional<std::string> { return std::nullopt; });
}
ValueType path() { return text(); }

ValueType one_char() {
  return validated([](std::string_view t) -> std::optional<std::string> {
    if (t.empty()) return std::string("cannot parse char from empty string");
    // Invalid UTF-8 is refused with the same text as a multi-character value.
    if (!is_valid_utf8(t) || char_count(t) != 1) return std::string("too many characters in string");
    return std::nullopt;
  });
}

ValueType boolean() { return words({{"true", ""}, {"false", ""}}); }

ValueType words(std::vector<Word> list) {
  ValueType type;
  // A copy is kept for the help before the list moves into the check closure.
  type.words = list;
  type.check = [list = std::move(list)](std::string_view t) -> std::optional<std::string> {
    for (const auto& w : list) {
      if (w.word == t) return std::nullopt;
    }
    return possible_values(list);
  };
  return type;
}

std::string possible_values(const std::vector<Word>& list) {
  std::vector<std::string> words;
  words.reserve(list.size());
  for (const auto& w : list) words.push_back(w.word);
  return fmt::format("[possible values: {}]", fmt::join(words, ", "));
}

ValueType validated(Check check) { return ValueType{std::move(check), {}}; }

bool Command::is_named(std::string_view word) const {
  return name_ == word || std::find(aliases_.begin(), aliases_.end(), word) != aliases_.end();
}

// The first subcommand registered under a name or alias wins.
const Command* Command::find_subcommand(std::string_view word) const {
  for (const auto& sub : subs_) {
    if (sub.is_named(word)) return &sub;
  }
  return nullptr;
}

const Arg* Command::find_arg(std::string_view id) const {
  const auto it = std::find_if(args_.begin(), args_.end(), [&](const Arg& a) { return a.id() == id; });
  return it != args_.end() ? &*it : nullptr;
}

ParseError ParseError::missing_subcommand() {
  std::string text = "A subcommand is required but one was not provided.";
  // The rendered form adds the "error: " prefix and a newline to the bare text.
  return ParseError(ErrorKind::MissingSubcommand, text, fmt::format("error: {}\n", text));
}

ParseError ParseError::invalid_subcommand(std::string_view name) {
  std::string text = fmt::format("The subcommand '{}' wasn't recognized", name);
  return ParseError(ErrorKind::InvalidSubcommand, text, fmt::format("error: {}\n", text));
}

ParseError ParseError::missing_argument(std::string_view id) {
  std::string text = fmt::format("The following required argument was not provided: {}", id);
  return ParseError(ErrorKind::MissingRequiredArgument, text, fmt::format("error: {}\n", text));
}

// Help and version requests go to standard output with status 0; every other kind goes to standard
// error with status 2.
int ParseError::print() const {
  if (to_stdout()) {
    output::out(rendered_);
  } else {
    output::err(rendered_);
  }
  return exit_code();
}

std::optional<std::string> Matches::get_text(std::string_view id) const {
  const auto it = values_.find(id);
  // An option given more than once yields its last value.
  if (it == values_.end() || it->second.empty()) return std::nullopt;
  return it->second.back();
}

std::vector<std::string> Matches::get_texts(std::string_view id) const {
  const auto it = values_.find(id);
  return it == values_.end() ? std::vector<std::string>{} : it->second;
}

namespace {

template <class T>
std::optional<T> get_number(const Matches& m, std::string_view id) {
  // ~T{0} cast back to T is the largest T, e.g. 255 for std::uint8_t, matching the limits of u8,
  // u16 and u32. Text out of range reads as absent, like a missing value.
  const auto text = m.get_text(id);
  if (!text) return std::nullopt;
  const auto value = parse_decimal(*text, static_cast<std::uint64_t>(static_cast<T>(~T{0})));
  if (!value) return std::nullopt;
  return static_cast<T>(*value);
}

}  // namespace

std::optional<std::uint8_t> Matches::get_u8(std::string_view id) const { return get_number<std::uint8_t>(*this, id); }
std::optional<std::uint16_t> Matches::get_u16(std::string_view id) const {
  return get_number<std::uint16_t>(*this, id);
}
std::optional<std::uint32_t> Matches::get_u32(std::string_view id) const {
  return get_number<std::uint32_t>(*this, id);
}

std::optional<bool> Matches::get_bool(std::string_view id) const {
  const auto text = get_text(id);
  if (!text) return std::nullopt;
  if (*text == "true") return true;
  if (*text == "false") return false;
  // Any text other than exactly true or false reads as absent.
  return std::nullopt;
}

bool Matches::get_flag(std::string_view id) const { return get_count(id) != 0; }

std::uint8_t Matches::get_count(std::string_view id) const {
  const auto it = counts_.find(id);
  if (it == counts_.end()) return 0;
  return static_cast<std::uint8_t>(std::min<std::size_t>(it->second, 0xFF));
}

// The method is const yet removes the entry, through the mutable secrets_ map; a second call for
// the same id returns nothing.
std::optional<SecretString> Matches::take_secret(std::string_view id) const {
  const auto it = secrets_.find(id);
  if (it == secrets_.end()) return std::nullopt;
  SecretString value = std::move(it->second);
  secrets_.erase(it);
  return value;
}

std::expected<std::string, ParseError> Matches::require_text(std::string_view id) const {
  if (auto v = get_text(id)) return *v;
  return std::unexpected(ParseError::missing_argument(id));
}

std::expected<std::uint8_t, ParseError> Matches::require_u8(std::string_view id) const {
  // Absence and an unconvertible value give the same missing-argument error.
  if (auto v = get_u8(id)) return *v;
  return std::unexpected(ParseError::missing_argument(id));
}

std::expected<std::uint16_t, ParseError> Matches::require_u16(std::string_view id) const {
  if (auto v = get_u16(id)) return *v;
  return std::unexpected(ParseError::missing_argument(id));
}

}  // namespace vantorctl::cli
