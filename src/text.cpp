/*
 * UTF-8 helpers for the whole program. A lossy decoder turns raw bytes into valid UTF-8, and the
 * validity check and the environment lookup are built on it. Counting, padding and trimming step
 * through the text by code point, and the quoted and hexadecimal debug forms are built here too.
 * Decoding goes through next_code_point, which expects valid input, and encoding goes through
 * append_utf8.
 */
#include "text.hpp"

#include <fmt/format.h>

#include <cstdlib>

namespace vantorctl {

namespace {

// Encodes one code point in its shortest UTF-8 form of 1 to 4 bytes, split at 0x80, 0x800 and
// 0x10000; each following byte carries six bits under a 10 prefix. Example: U+00E9 gives 0xC0|0x03
// = C3, then 0x80|0x29 = A9.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Decodes one code point of valid UTF-8 at text[i], advancing i.
char32_t next_code_point(std::string_view text, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  std::size_t len = b0 < 0x80 ? 1 : b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
  // A sequence cut short by the end of the text is shortened to the bytes that remain, so the loop
  // below stays inside text.
  if (i + len > text.size()) len = text.size() - i;
  // The lead byte's payload bits come first, then six bits from each following byte; for C3 A9
  // that is (0x03 << 6) | 0x29 = 0xE9.
  char32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (std::size_t k = 1; k < len; ++k) {
    cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  }
  i += len;
  return cp;
}

bool is_unprintable(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0xAD || (cp >= 0x200B && cp <= 0x200F) ||
         (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x2064) || cp == 0xFEFF ||
         (cp >= 0xFFF9 && cp <= 0xFFFB);
}

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

std::string utf8_lossy(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::uint8_t b0 = bytes[i];
    if (b0 < 0x80) {
      out.push_back(static_cast<char>(b0));
      ++i;
      continue;
    }
    // Expected length and the allowed range of the second byte, so that
    // overlong forms and surrogates are refused at the earliest byte.
    std::size_t len = 0;
    std::uint8_t lo = 0x80;
    std::uint8_t hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      len = 3;
      if (b0 == 0xE0) lo = 0xA0;
      if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      len = 4;
      if (b0 == 0xF0) lo = 0x90;
      if (b0 == 0xF4) hi = 0x8F;
    }
    // Bytes 80..C1 and F5..FF can never start a sequence: each one becomes a U+FFFD, and the scan
    // moves on by one byte.
    if (len == 0) {
      append_utf8(out, kReplacement);
      ++i;
      continue;
    }
    // A maximal subpart of a valid sequence is replaced by one U+FFFD.
    std::size_t k = 1;
    for (; k < len && i + k < bytes.size(); ++k) {
      const std::uint8_t b = bytes[i + k];
      const std::uint8_t min = k == 1 ? lo : 0x80;
      const std::uint8_t max = k == 1 ? hi : 0xBF;
      if (b < min || b > max) break;
    }
    if (k == len) {
      out.append(reinterpret_cast<const char*>(bytes.data() + i), len);
    } else {
      append_utf8(out, kReplacement);
    }
    // Only the accepted prefix is consumed, so the byte that broke the sequence is read again as a
    // possible lead. Example: E0 80 gives two U+FFFD, one for E0 (80 is below A0) and one for the
    // lone 80. A truncated E2 82 at the end of the input gives just one.
    i += k;
  }
  return out;
}

// Valid text is copied through unchanged, a real U+FFFD included, so the two are equal exactly
// when nothing was replaced.
bool is_valid_utf8(std::string_view text) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
  // Any replacement changes the bytes.
  return utf8_lossy({data, text.size()}) == text;
}

std::optional<std::string> env_text(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable and one with invalid bytes both give nullopt, so a caller cannot tell the
  // two apart.
  if (value == nullptr || !is_valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

std::size_t char_count(std::string_view text) {
  std::size_t n = 0;
  for (const char c : text) {
    // Counts each byte that is not a continuation byte (10xxxxxx), so every code point counts
    // once: "é" (C3 A9) counts 1.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

std::string pad_right(std::string_view text, std::size_t width) {
  std::string out(text);
  const std::size_t n = char_count(text);
  if (n < width) out.append(width - n, ' ');
  return out;
}

std::string pad_left(std::string_view text, std::size_t width) {
  const std::size_t n = char_count(text);
  std::string out;
  if (n < width) out.assign(width - n, ' ');
  out.append(text);
  return out;
}

namespace {

// The characters with the Unicode White_Space property.
bool is_white_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

// Start of the code point that ends just before text[end].
std::size_t previous_start(std::string_view text, std::size_t end) {
  std::size_t i = end - 1;
  while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
  return i;
}

}  // namespace

std::string_view trim_whitespace(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    if (!is_white_space(next_code_point(text, next))) break;
    begin = next;
  }
  std::size_t end = text.size();
  // Trims from the back one code point at a time, and the end > begin bound stops it where the
  // front trim ended. A text made only of white space therefore gives an empty view.
  while (end > begin) {
    const std::size_t start = previous_start(text, end);
    std::size_t i = start;
    if (!is_white_space(next_code_point(text, i))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::string_view trim_nul(std::string_view text) {
  const auto begin = text.find_first_not_of('\0');
  if (begin == std::string_view::npos) return {};
  // npos here means the text is empty or all NUL. Otherwise the last search surely finds a byte,
  // and the length covers both ends inclusively.
  return text.substr(begin, text.find_last_not_of('\0') - begin + 1);
}

std::string debug_string(std::string_view text) {
  std::string out = "\"";
  std::size_t i = 0;
  while (i < text.size()) {
    const char32_t cp = next_code_point(text, i);
    switch (cp) {
      case U'\0': out += "\\0"; break;
      case U'\t': out += "\\t"; break;
      case U'\r': out += "\\r"; break;
      case U'\n': out += "\\n"; break;
      case U'\\': out += "\\\\"; break;
      case U'"': out += "\\\""; break;
      default:
        if (is_unprintable(cp)) {
          out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(cp));
        } else {
          append_utf8(out, cp);
        }
    }
  }
  out += '"';
  return out;
}

std::string debug_hex_bytes(std::span<const std::uint8_t> bytes) {
  std::string out = "[";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i != 0) out += ", ";
    out += fmt::format("{:02x}", bytes[i]);
  }
  out += ']';
  return out;
}

void push_char_code(std::string& out, std::uint8_t code) { append_utf8(out, code); }

}  // namespace vantorctl
