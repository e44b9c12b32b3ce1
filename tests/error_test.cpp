/*
 * Checks the text each error kind shows and its debug form, recovering the concrete `IpmiError`
 * from a general `Error`, the completion-code table with its several wordings, and the errno
 * description.
 */
#include "error.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace vantorctl {
namespace {

// Messages print a completion code as two lowercase hex digits, while the debug form prints it in
// decimal: 0xC1 gives "0xc1" and 193, and 0x0A keeps its leading zero as "0x0a" but is 10 in
// decimal.
TEST(IpmiError, DisplayAndDebugTexts) {
  struct Case {
    IpmiError error;
    std::string message;
    std::string debug;
  };
  // Only the invalid-data and system kinds show their text bare, with no prefix naming the kind.
  const std::vector<Case> cases = {
      {IpmiError::interface("x"), "Interface error: x", "Interface(\"x\")"},
      {IpmiError::completion_code(0xC1), "Completion code error: 0xc1", "CompletionCode(193)"},
      {IpmiError::completion_code(0x0A), "Completion code error: 0x0a", "CompletionCode(10)"},
      {IpmiError::timeout(), "Operation timed out", "Timeout"},
      {IpmiError::invalid_data("bad"), "bad", "InvalidData(\"bad\")"},
      {IpmiError::network("n"), "Network error: n", "Network(\"n\")"},
      {IpmiError::authentication("a"), "Authentication error: a", "Authentication(\"a\")"},
      {IpmiError::session("s"), "Session error: s", "Session(\"s\")"},
      {IpmiError::not_supported("t"), "Command not supported: t", "NotSupported(\"t\")"},
      {IpmiError::generic("g"), "Generic error: g", "Generic(\"g\")"},
      {IpmiError::response_error(), "Response error: No response received", "ResponseError"},
      {IpmiError::system("Could not enable event receiver"), "Could not enable event receiver",
       "System(\"Could not enable event receiver\")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.message(), c.message);
    EXPECT_EQ(c.error.debug(), c.debug);
  }
}

// An `Error` made from an `IpmiError` keeps the concrete value, so `downcast` returns a pointer to
// it; one made from plain text returns nullptr.
TEST(Error, RecoversTheConcreteType) {
  const Error e = IpmiError::completion_code(0xCC);
  EXPECT_EQ(e.message(), "Completion code error: 0xcc");
  ASSERT_NE(e.downcast<IpmiError>(), nullptr);
  EXPECT_EQ(e.downcast<IpmiError>()->code(), 0xCC);

  const Error text = Error::msg("Numeric argument required; got 'five'");
  EXPECT_EQ(text.message(), "Numeric argument required; got 'five'");
  EXPECT_EQ(text.downcast<IpmiError>(), nullptr);
}

// The table holds exactly 25 entries.
TEST(CompletionCodes, TextsAndUnknownCodes) {
  const auto& map = COMPLETION_CODE_VALS();
  EXPECT_EQ(map.size(), 25u);
  EXPECT_EQ(val2str(0x00, map), "Command completed normally");
  EXPECT_EQ(val2str(0xC1, map), "Invalid command");
  EXPECT_EQ(val2str(0xD1, map), "Device firmeware in update mode");
  EXPECT_EQ(val2str(0xFF, map), "Unspecified error");
  // Codes outside the table, here from several ranges, all give the same fallback text.
  for (const int code : {0x01, 0x80, 0xBF, 0xD7, 0xFE}) {
    EXPECT_EQ(val2str(static_cast<std::uint8_t>(code), map), "Unknown value") << code;
  }
  // Each call returns the same table object, not a fresh copy.
  EXPECT_EQ(&COMPLETION_CODE_VALS(), &map);
}

TEST(CompletionCodes, WordingFamilies) {
  EXPECT_EQ(completion_code_error(0xC1), "Completion code error: 0xc1");
  EXPECT_EQ(completion_code_name(0xC1), "Invalid command");
  EXPECT_EQ(completion_code_name(0x80), "Unknown value");
  EXPECT_EQ(completion_code_text(0xC1), "Invalid command");
  // `completion_code_text` differs from `completion_code_name` only for unknown codes, where it
  // puts the number in place of "Unknown value".
  EXPECT_EQ(completion_code_text(0x80), "Unknown (0x80)");
  EXPECT_EQ(completion_code_number(0xC1), "completion code 0xc1");
}

TEST(ErrnoText, SymbolicNameAndDescription) {
  EXPECT_EQ(errno_text(EBADF), "EBADF: Bad file descriptor");
  EXPECT_EQ(errno_text(ENOENT), "ENOENT: No such file or directory");
}

}  // namespace
}  // namespace vantorctl
