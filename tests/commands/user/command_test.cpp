// The user command tree and its value checks, parsed through the program's
// whole command line.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "cli.hpp"
#include "commands/user/user.hpp"
#include "support/capture.hpp"
#include "support/user_help.hpp"

namespace vantorctl::commands::user {
namespace {

std::expected<cli::Cli, cli::ParseError> parse(std::vector<std::string> words) {
  // Every case goes through the whole program command line, with the program name and "user" put
  // in front.
  words.insert(words.begin(), {"vantorctl", "user"});
  return cli::Cli::parse_args(words);
}

// Each optional is shown as its value or "-", and a SecretString is exposed so that it can be
// compared.
std::string opt(const std::optional<std::uint8_t>& v) { return v ? std::to_string(*v) : "-"; }
std::string opt(const std::optional<std::string>& v) { return v.value_or("-"); }
std::string opt(const std::optional<SecretString>& v) { return v ? std::string(v->expose()) : "-"; }

// A parsed command in words, every value shown, absent ones as "-".
std::string describe(const UserCommand& cmd) {
  // std::visit needs an operator for each alternative of the action, so a new command kind fails
  // to compile here until it is described.
  struct Describe {
    std::string operator()(const UserCommand::Summary& s) const { return "summary " + opt(s.channel); }
    std::string operator()(const UserCommand::List& l) const { return "list " + opt(l.channel); }
    std::string operator()(const UserCommand::Set& s) const {
      if (const auto* n = std::get_if<UserSetAction::Name>(&s.command.action.action)) {
        return fmt::format("set name {} {}", n->user_id, n->username);
      }
      // A Set that is not a Name is read as a Password; any other alternative makes std::get
      // throw, which fails the test.
      const auto& p = std::get<UserSetAction::Password>(s.command.action.action);
      return fmt::format("set password {} {} {}", p.user_id, opt(p.password), opt(p.format));
    }
    std::string operator()(const UserCommand::Disable& d) const { return fmt::format("disable {}", d.user_id); }
    std::string operator()(const UserCommand::Enable& e) const { return fmt::format("enable {}", e.user_id); }
    std::string operator()(const UserCommand::Priv& p) const {
      return fmt::format("priv {} {} {}", opt(p.user_id), opt(p.privilege), opt(p.channel));
    }
    std::string operator()(const UserCommand::Test& t) const {
      return fmt::format("test {} {} {}", t.user_id, t.format, opt(t.password));
    }
  };
  return std::visit(Describe{}, cmd.action);
}

// The parser accepts ids 0 and 64, an empty name and channel 255; those values are refused later
// by the command functions.
TEST(UserCommandLine, AcceptedCommandsAndTheirValues) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"summary"}, "summary -"},
      {{"summary", "1"}, "summary 1"},
      {{"list"}, "list -"},
      {{"list", "255"}, "list 255"},
      {{"set", "name", "2", "bob"}, "set name 2 bob"},
      {{"set", "name", "0", ""}, "set name 0 "},
      {{"set", "password", "3"}, "set password 3 - -"},
      {{"set", "password", "3", "tulgey"}, "set password 3 tulgey -"},
      {{"set", "password", "3", "tulgey", "20"}, "set password 3 tulgey 20"},
      {{"set", "password", "3", "tulgey", "16"}, "set password 3 tulgey 16"},
      // The format after a password that looks like a format.
      {{"set", "password", "3", "16", "20"}, "set password 3 16 20"},
      {{"disable", "5"}, "disable 5"},
      {{"enable", "64"}, "enable 64"},
      {{"priv"}, "priv - - -"},
      {{"priv", "3"}, "priv 3 - -"},
      {{"priv", "4", "0x3"}, "priv 4 3 -"},
      {{"priv", "4", "15", "2"}, "priv 4 15 2"},
      {{"priv", "4", "4", "255"}, "priv 4 4 255"},
      {{"test", "2", "16"}, "test 2 16 -"},
      {{"test", "2", "20"}, "test 2 20 -"},
      {{"test", "3", "20", "tulgey"}, "test 3 20 tulgey"},
      {{"test", "3", "16", "--", "-tulgey"}, "test 3 16 -tulgey"},
      {{"test", "3", "--", "16", "-9"}, "test 3 16 -9"},
  };
  // "--" lets a value that starts with '-' be taken as a positional argument.
  for (const auto& [words, expected] : cases) {
    auto cli = parse(words);
    ASSERT_TRUE(cli) << expected << ": " << cli.error().rendered();
    const auto& cmd = std::get<UserCommand>(cli->command);
    EXPECT_EQ(describe(cmd), expected);
    // This is true only for priv results containing " - ": "priv 4 3 -" ends in " -" with no space
    // after it, so a missing channel alone does not count as incomplete.
    EXPECT_EQ(cmd.is_incomplete_priv(), expected.starts_with("priv") && expected.find(" - ") != std::string::npos)
        << expected;
  }
}

TEST(UserCommandLine, RefusedValuesGiveTheirReasonAndStatusTwo) {
  // These texts follow the quoted value after ". " in each message.
  const std::string test_format =
      "Valid values are:\n"
      "  16 - 16-byte password format\n"
      "  20 - 20-byte password format\n"
      "\n"
      "Examples:\n"
      "  vantorctl user test 2 16         # Test user 2 with 16-byte format\n"
      "  vantorctl user test 3 20 tulgey  # Test user 3 with 20-byte format and custom password";
  const std::string set_format =
      "Valid values are:\n"
      "  16 - 16-byte password format\n"
      "  20 - 20-byte password format\n"
      "\n"
      "Examples:\n"
      "  vantorctl user set password 2 tulgey 16  # Set password with 16-byte format\n"
      "  vantorctl user set password 3 tulgey 20  # Set password with 20-byte format";
  const std::string levels =
      "Valid values are:\n"
      "Privilege levels:\n"
      "  * 0x1 - Callback\n"
      "  * 0x2 - User\n"
      "  * 0x3 - Operator\n"
      "  * 0x4 - Administrator\n"
      "  * 0x5 - OEM Proprietary\n"
      "  * 0xF - No Access\n"
      "\n"
      "Usage: vantorctl user priv <user id> <privilege level> [<channel number>]";
  // The format must be the exact text "16" or "20", so "016" and " 16" are refused; a hexadecimal
  // level is reported by its decimal value, for example 0x10 as 16.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"test", "2", "32"}, "invalid value '32' for '<FORMAT>': Invalid password format: '32'. " + test_format},
      {{"test", "2", "016"}, "invalid value '016' for '<FORMAT>': Invalid password format: '016'. " + test_format},
      {{"test", "2", " 16"}, "invalid value ' 16' for '<FORMAT>': Invalid password format: ' 16'. " + test_format},
      {{"set", "password", "2", "x", "18"},
       "invalid value '18' for '[FORMAT]': Invalid password format: '18'. " + set_format},
      {{"priv", "3", "0x"}, "invalid value '0x' for '[PRIVILEGE_LEVEL]': Invalid hexadecimal privilege level: '0x'"},
      {{"priv", "3", "0x100"},
       "invalid value '0x100' for '[PRIVILEGE_LEVEL]': Invalid hexadecimal privilege level: '0x100'"},
      {{"priv", "3", "0x4g"},
       "invalid value '0x4g' for '[PRIVILEGE_LEVEL]': Invalid hexadecimal privilege level: '0x4g'"},
      {{"priv", "3", "256"}, "invalid value '256' for '[PRIVILEGE_LEVEL]': Invalid decimal privilege level: '256'"},
      {{"priv", "3", "abc"}, "invalid value 'abc' for '[PRIVILEGE_LEVEL]': Invalid decimal privilege level: 'abc'"},
      {{"priv", "3", "6"}, "invalid value '6' for '[PRIVILEGE_LEVEL]': Invalid privilege level: 6. " + levels},
      {{"priv", "3", "0x10"}, "invalid value '0x10' for '[PRIVILEGE_LEVEL]': Invalid privilege level: 16. " + levels},
  };
  for (const auto& [words, message] : cases) {
    const auto cli = parse(words);
    ASSERT_FALSE(cli) << message;
    // Value errors give status 2 and go to stderr, and the rendered text starts with "error: ",
    // the reason, a blank line, then the usage.
    EXPECT_EQ(cli.error().exit_code(), 2);
    EXPECT_FALSE(cli.error().to_stdout());
    EXPECT_TRUE(cli.error().rendered().starts_with("error: " + message + "\n\nUsage: ")) << cli.error().rendered();
  }
}

TEST(UserCommandLine, ParserChecksOfNumbersAndRequiredValues) {
  // The parser itself refuses numbers outside a byte, non-numbers, hexadecimal channels, negative
  // values, missing required values and extra arguments.
  const std::vector<std::vector<std::string>> cases = {
      {"disable", "256"},        {"disable", "x"},      {"disable"},   {"enable"},
      {"summary", "0x1"},        {"list", "-1"},        {"test", "2"}, {"set", "name", "2"},
      {"priv", "3", "4", "256"}, {"summary", "1", "2"},
  };
  for (const auto& words : cases) {
    const auto cli = parse(words);
    ASSERT_FALSE(cli) << fmt::format("{}", fmt::join(words, " "));
    EXPECT_EQ(cli.error().exit_code(), 2) << cli.error().rendered();
  }
}

TEST(UserCommandLine, PrivilegeLevelValues) {
  // One leading sign is allowed, including after 0x, along with leading zeros and either case of
  // the prefix; the accepted levels are 1 to 5 and 15.
  const std::vector<std::pair<std::string, std::uint8_t>> accepted = {
      {"0x4", 4},  {"0X04", 4}, {"4", 4},   {"04", 4}, {"+4", 4}, {"0x+4", 4}, {"0x0004", 4},
      {"0xF", 15}, {"0xf", 15}, {"15", 15}, {"1", 1},  {"2", 2},  {"3", 3},    {"5", 5},
  };
  for (const auto& [text, level] : accepted) EXPECT_EQ(parse_privilege_level(text), level) << text;
  // "0", "0x0" and "0xFF" parse as numbers but fall outside the levels, while "1000" does not fit
  // a byte and fails as a decimal parse; trailing or inner spaces are refused.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"0x", "Invalid hexadecimal privilege level: '0x'"},
      {"0X", "Invalid hexadecimal privilege level: '0X'"},
      {"0x++4", "Invalid hexadecimal privilege level: '0x++4'"},
      {"0x-4", "Invalid hexadecimal privilege level: '0x-4'"},
      {"0x 4", "Invalid hexadecimal privilege level: '0x 4'"},
      {"", "Invalid decimal privilege level: ''"},
      {"0", "Invalid privilege level: 0. "},
      {"+", "Invalid decimal privilege level: '+'"},
      {"4 ", "Invalid decimal privilege level: '4 '"},
      {"1000", "Invalid decimal privilege level: '1000'"},
      {"x4", "Invalid decimal privilege level: 'x4'"},
      {"0x0", "Invalid privilege level: 0. "},
      {"0xFF", "Invalid privilege level: 255. "},
  };
  for (const auto& [text, message] : refused) {
    const auto r = parse_privilege_level(text);
    ASSERT_FALSE(r) << text;
    // Only the start is compared, because range errors go on with the list of levels.
    EXPECT_TRUE(r.error().starts_with(message)) << r.error();
  }
}

TEST(UserCommandLine, PasswordFormatsAreExactlySixteenOrTwenty) {
  // Both parsers apply the same rule and return the accepted text unchanged.
  for (auto* parse_format : {&parse_set_password_format, &parse_test_password_format}) {
    EXPECT_EQ(parse_format("16"), "16");
    EXPECT_EQ(parse_format("20"), "20");
    for (const std::string text : {"", "1", "32", "016", "16 ", "+16", "0x10", "20a"}) {
      const auto r = parse_format(text);
      ASSERT_FALSE(r) << text;
      EXPECT_TRUE(r.error().starts_with("Invalid password format: '" + text + "'. Valid values are:\n")) << text;
    }
  }
}

// ProcessTest supplies the captured output used by the help test.
class UserHelpTest : public testing::ProcessTest {};

TEST_F(UserHelpTest, EighteenLinesWithTheirColumns) {
  // With false, only the help table is printed; the plain call adds "Not enough parameters given."
  // before it, also on stdout.
  show_user_commands_help_impl(false);
  const std::string& help = testing::kUserHelp;
  EXPECT_EQ(captured_.out, help);
  EXPECT_EQ(std::count(help.begin(), help.end(), '\n'), 18);
  captured_.clear();
  show_user_commands_help();
  EXPECT_EQ(captured_.out, "Not enough parameters given.\n" + help);
  EXPECT_EQ(captured_.err, "");
}

TEST(UserCommandLine, PositionalPasswordsAreKeptApartFromTheGlobalOne) {
  std::vector<cli::SecretPosition> positions;
  // The positions record where each secret sits in the argument vector.
  auto cli = cli::Cli::parse_args({"vantorctl", "-P", "alpha", "user", "test", "3", "16", "beta"}, &positions);
  ASSERT_TRUE(cli) << cli.error().rendered();
  ASSERT_TRUE(cli->global.password);
  EXPECT_EQ(cli->global.password->expose(), "alpha");
  const auto& test = std::get<UserCommand::Test>(std::get<UserCommand>(cli->command).action);
  ASSERT_TRUE(test.password);
  EXPECT_EQ(test.password->expose(), "beta");
  ASSERT_EQ(positions.size(), 2u);
  // Index 2 is "alpha" after "-P"; index 7 is "beta", the whole word from offset 0 for 4 bytes.
  EXPECT_EQ(positions[0].arg_index, 2u);
  EXPECT_EQ(positions[1].arg_index, 7u);
  EXPECT_EQ(positions[1].offset, 0u);
  EXPECT_EQ(positions[1].length, 4u);
}

}  // namespace
}  // namespace vantorctl::commands::user
