#include "text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantorctl {
namespace {

std::string lossy(std::initializer_list<std::uint8_t> bytes) {
  const std::vector<std::uint8_t> v(bytes);
  return utf8_lossy(v);
}

TEST(Utf8Lossy, ReplacesEachMaximalInvalidSubpart) {
  struct Case {
    std::vector<std::uint8_t> in;
    std::string out;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {{'C', 'P', 'U'}, "CPU"},
      {{0xE2, 0x82, 0xAC}, "\xE2\x82\xAC"},                  // a whole euro sign
      {{'a', 0xFF, 'b'}, "a\xEF\xBF\xBD" "b"},              // a byte that never starts a sequence
      {{0xE2, 0x82, 'x'}, "\xEF\xBF\xBD" "x"},              // a truncated sequence is one replacement
      {{0xC0, 0xAF}, "\xEF\xBF\xBD\xEF\xBF\xBD"},           // overlong form: two replacements
      {{0xED, 0xA0, 0x80}, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {{0xF0, 0x9F, 0x98}, "\xEF\xBF\xBD"},                 // truncated at the end
      {{}, ""},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(utf8_lossy(c.in), c.out);
}

TEST(Padding, CountsCharactersNotBytes) {
  const std::string name = lossy({'T', 0xFF, 'p'});  // "T\uFFFDp": three characters, five bytes
  EXPECT_EQ(pad_right(name, 6), name + "   ");
  EXPECT_EQ(pad_left(name, 4), " " + name);
  EXPECT_EQ(pad_right("longer", 3), "longer");
  EXPECT_EQ(char_count("温度"), 2u);
}

TEST(DebugString, EscapesQuotesBackslashesAndControls) {
  EXPECT_EQ(debug_string("CPU Temp"), "\"CPU Temp\"");
  EXPECT_EQ(debug_string("a\"b\\c"), "\"a\\\"b\\\\c\"");
  EXPECT_EQ(debug_string(std::string("x\0y\n\t\r\x01\x7f", 8)), "\"x\\0y\\n\\t\\r\\u{1}\\u{7f}\"");
  EXPECT_EQ(debug_string("\xEF\xBF\xBD"), "\"\xEF\xBF\xBD\"");
}

TEST(DebugHexBytes, BracketsAndCommas) {
  const std::vector<std::uint8_t> bytes = {0x00, 0x20, 0xff};
  EXPECT_EQ(debug_hex_bytes(bytes), "[00, 20, ff]");
  EXPECT_EQ(debug_hex_bytes({}), "[]");
}

TEST(EnvText, InvalidUtf8CountsAsAbsent) {
  ::setenv("VANTORCTL_TEST_VAR", "\xff", 1);
  EXPECT_FALSE(env_text("VANTORCTL_TEST_VAR").has_value());
  ::setenv("VANTORCTL_TEST_VAR", "", 1);
  EXPECT_EQ(env_text("VANTORCTL_TEST_VAR"), "");
  ::unsetenv("VANTORCTL_TEST_VAR");
  EXPECT_FALSE(env_text("VANTORCTL_TEST_VAR").has_value());
}

TEST(Trimming, UnicodeWhiteSpaceAndNuls) {
  EXPECT_EQ(trim_whitespace(" \t\r\n CPU Temp \v\f"), "CPU Temp");
  // clang-format off
  EXPECT_EQ(trim_whitespace("\xC2\xA0" "Fan" "\xE3\x80\x80"), "Fan");  // U+00A0, U+3000
  EXPECT_EQ(trim_whitespace("\xE2\x80\x8B" "Fan"), "\xE2\x80\x8B" "Fan");  // U+200B is not white space
  // clang-format on
  EXPECT_EQ(trim_whitespace("a b"), "a b");
  EXPECT_EQ(trim_whitespace("   "), "");
  EXPECT_EQ(trim_whitespace(""), "");
  EXPECT_EQ(trim_nul(std::string_view("\0\0Fan\0 \0", 8)), std::string_view("Fan\0 ", 5));
  EXPECT_EQ(trim_nul(std::string_view("\0\0", 2)), "");
  EXPECT_EQ(trim_nul(" x "), " x ");
}

// A character code is written as that character: codes above 0x7F take
// their two-byte UTF-8 form, which decodes back to the same code.
TEST(CharCode, WrittenAsUtf8) {
  struct Case {
    std::uint8_t code;
    std::string out;
  };
  const std::vector<Case> cases = {
      {0x00, std::string(1, '\0')}, {0x41, "A"},        {0x7F, "\x7F"},     {0x80, "\xC2\x80"},
      {0xBF, "\xC2\xBF"},           {0xC0, "\xC3\x80"}, {0xC1, "\xC3\x81"}, {0xFF, "\xC3\xBF"},
  };
  for (const auto& c : cases) {
    std::string out = "x";
    push_char_code(out, c.code);
    EXPECT_EQ(out, "x" + c.out) << int(c.code);
  }
  for (int code = 0; code < 256; ++code) {
    std::string out;
    push_char_code(out, static_cast<std::uint8_t>(code));
    EXPECT_TRUE(is_valid_utf8(out)) << code;
    EXPECT_EQ(char_count(out), 1u) << code;
  }
}

}  // namespace
}  // namespace vantorctl
