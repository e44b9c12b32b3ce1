// Text helpers shared by the whole program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vantorctl {

// Decodes bytes as UTF-8, replacing each invalid sequence with U+FFFD.
std::string utf8_lossy(std::span<const std::uint8_t> bytes);

// Whether bytes are valid UTF-8.
bool is_valid_utf8(std::string_view text);

// An environment variable's value, absent when unset or not valid UTF-8.
std::optional<std::string> env_text(const char* name);

// A byte of an id string that prints as itself (0x20 to 0x7E).
inline bool is_printable_ascii(std::uint8_t b) { return b >= 0x20 && b <= 0x7E; }

// Number of Unicode scalar values in a valid UTF-8 text.
std::size_t char_count(std::string_view text);

// Pads a UTF-8 text with blanks to a width counted in characters (not in
// display columns); longer texts are kept whole.
std::string pad_right(std::string_view text, std::size_t width);
std::string pad_left(std::string_view text, std::size_t width);

// A text without the Unicode white space at both ends.
std::string_view trim_whitespace(std::string_view text);

// A text without NUL characters at both ends.
std::string_view trim_nul(std::string_view text);

// The quoted debug form of a text: between double quotes, with quotes,
// backslashes and control characters escaped.
std::string debug_string(std::string_view text);

// Bytes as two lower-case hexadecimal digits each, in square brackets and
// separated by ", ".
std::string debug_hex_bytes(std::span<const std::uint8_t> bytes);

// Appends the character whose code is `code` (U+0000 to U+00FF) in UTF-8:
// codes above 0x7F take two bytes, never a lone byte.
void push_char_code(std::string& out, std::uint8_t code);

}  // namespace vantorctl
