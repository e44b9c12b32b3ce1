// User account changes: the requests, what each outcome prints on which
// stream, and how the run ends.
#include "commands/user/change.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/user/list.hpp"
#include "support/user_fixture.hpp"

namespace vantorctl::commands::user {
namespace {

using testing::Bytes;

// A Set User Password request: first byte, operation, password in an area.
Bytes password_request(std::uint8_t first, std::uint8_t op, const std::string& password, std::size_t area) {
  // Two header bytes, then the password area, all zero to begin with, so a password shorter than
  // the area ends up zero-padded; for example "x" with an area of 16 gives 18 bytes: first, op,
  // 'x', then fifteen zeros.
  Bytes data(2 + area, 0x00);
  data[0] = first;
  data[1] = op;
  // The password starts at offset 2, after the first byte and the operation byte; every caller
  // here passes a password no longer than the area.
  std::copy(password.begin(), password.end(), data.begin() + 2);
  return data;
}

// Wraps plain text in a SecretString so that the case tables can keep their passwords as ordinary
// strings.
SecretString secret(const std::string& text) { return SecretString(text); }

// intf_, bmc_, captured_, exits_, typed_ and sent_data all come from testing::UserTest; this
// fixture adds only the check for errors that are returned.
class UserChangeTest : public testing::UserTest {
 protected:
  // Nothing printed, nothing ended; the error is the returned text.
  void expect_returned(const std::expected<void, Error>& r, const std::string& error) {
    // ASSERT_FALSE in a void helper returns only from the helper, so the calling test goes on; the
    // streamed text names the case that failed.
    ASSERT_FALSE(r) << error;
    EXPECT_EQ(r.error().message(), error);
    // Only stdout and the recorded exits are checked here; a refusal may still write to stderr.
    EXPECT_EQ(captured_.out, "");
    EXPECT_TRUE(exits_.empty());
  }
};

// The name request is the user id byte followed by a sixteen-byte name area.
TEST_F(UserChangeTest, SetNameSendsTheNameZeroPadded) {
  ASSERT_TRUE(ipmi_set_user_name(intf_, 2, "bob"));
  ASSERT_TRUE(ipmi_set_user_name(intf_, 63, "abcdefghijklmnop"));
  // 17 bytes: the id 0x02, then "bob", then thirteen zeros filling the rest of the area.
  Bytes bob(17, 0x00);
  bob[0] = 0x02;
  bob[1] = 'b';
  bob[2] = 'o';
  bob[3] = 'b';
  // A sixteen-character name fills the area exactly, with no terminating zero; id 63 (0x3F) is the
  // highest id accepted.
  const Bytes sixteen{0x3F, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p'};
  EXPECT_EQ(sent_data(IPMI_SET_USER_NAME), (std::vector<Bytes>{bob, sixteen}));
  EXPECT_EQ(captured_.out, "");
  EXPECT_EQ(captured_.err, "");
}

TEST_F(UserChangeTest, SetNameRefusals) {
  struct Case {
    std::uint8_t user_id;
    std::string name;
    std::optional<Bytes> answer;  // Bytes{0x00}: the store's own answer
    std::string error;
    bool sent;
  };
  // é is two UTF-8 bytes, so nine of them make eighteen bytes.
  const std::string e_acute = "\xC3\xA9";
  std::string nine_accents;
  for (int i = 0; i < 9; ++i) nine_accents += e_acute;
  // The user id must be 1 to 63 and the name at most 16 bytes; these refusals are checked before
  // anything is sent, while the failures of a request that was sent carry the user and the name in
  // their text.
  const std::vector<Case> cases = {
      {0, "x", Bytes{0x00}, "Invalid user ID: 0. Must be between 1 and 63", false},
      {64, "x", Bytes{0x00}, "Invalid user ID: 64. Must be between 1 and 63", false},
      {2, "abcdefghijklmnopq", Bytes{0x00}, "Username too long. Maximum 16 characters allowed", false},
      // Nine characters, eighteen bytes: the limit counts bytes.
      {2, nine_accents, Bytes{0x00}, "Username too long. Maximum 16 characters allowed", false},
      {2, "bob", std::nullopt, "Set User Name command failed (user 2, name bob): no response", true},
      {2, "bob", Bytes{0xCC}, "Set User Name command failed (user 2, name bob): Invalid data field in request", true},
      {2, "bob", Bytes{0x7F}, "Set User Name command failed (user 2, name bob): Unknown (0x7f)", true},
  };
  for (const auto& c : cases) {
    // A fresh controller for each case, so that sent() counts only this case's requests; a local
    // interface is built on it for the same reason.
    bmc_ = std::make_shared<testing::FakeUserBmc>();
    // Bytes{0x00} marks the cases that keep the store's default answer; std::nullopt scripts no
    // answer at all.
    if (c.answer != Bytes{0x00}) bmc_->answer_command(IPMI_SET_USER_NAME, c.answer);
    testing::FakeUserIntf intf(bmc_);
    expect_returned(ipmi_set_user_name(intf, c.user_id, c.name), c.error);
    // Refused input sends nothing, while a failing controller has been sent exactly one request.
    EXPECT_EQ(bmc_->sent().size(), c.sent ? 1u : 0u) << c.error;
  }
}

TEST_F(UserChangeTest, SetPasswordRequestsInBothForms) {
  struct Case {
    std::string password;
    bool twenty;
    Bytes request;
  };
  const std::string twenty_bytes = "abcdefghijklmnopqrst";
  // The first byte carries the user id, with 0x80 added in the twenty-byte form: user 3 gives 0x03
  // or 0x83. The operation byte here is 0x02.
  const std::vector<Case> cases = {
      {"x", false, password_request(0x03, 0x02, "x", 16)},
      {"x", true, password_request(0x83, 0x02, "x", 20)},
      {"abcdefghijklmnop", false, password_request(0x03, 0x02, "abcdefghijklmnop", 16)},
      {twenty_bytes, true, password_request(0x83, 0x02, twenty_bytes, 20)},
      {"", false, password_request(0x03, 0x02, "", 16)},
  };
  for (const auto& c : cases) {
    // Cleared each time so that every case's output is compared on its own; back() picks this
    // case's request from the accumulated list.
    captured_.clear();
    ASSERT_TRUE(ipmi_set_user_password(intf_, 3, secret(c.password), c.twenty));
    EXPECT_EQ(sent_data(IPMI_SET_USER_PASSWORD).back(), c.request);
    EXPECT_EQ(captured_.out, "Set User Password command successful (user 3)\n");
    EXPECT_EQ(captured_.err, "");
  }
  // A password given as an argument means no prompt is shown.
  EXPECT_TRUE(typed_.prompts.empty());
  EXPECT_TRUE(exits_.empty());
}

// The limit follows the chosen form, not the larger one: twenty bytes are refused in the
// sixteen-byte form.
TEST_F(UserChangeTest, PasswordsLongerThanTheAreaAreRefusedUnsent) {
  const std::string seventeen = "abcdefghijklmnopq";
  const std::string twenty_one = "abcdefghijklmnopqrstu";
  const std::vector<std::tuple<std::string, bool, std::string>> cases = {
      {seventeen, false, "Password is too long (> 16 bytes)"},
      {"abcdefghijklmnopqrst", false, "Password is too long (> 16 bytes)"},
      {twenty_one, false, "Password is too long (> 20 bytes)"},
      {twenty_one, true, "Password is too long (> 20 bytes)"},
  };
  for (const auto& [password, twenty, error] : cases) {
    // The set and test operations apply the same size check with the same texts.
    expect_returned(ipmi_set_user_password(intf_, 3, secret(password), twenty), error);
    expect_returned(ipmi_user_test_password(intf_, 3, secret(password), twenty), error);
  }
  // No case in the loop reached the controller.
  EXPECT_TRUE(bmc_->sent().empty());
}

TEST_F(UserChangeTest, SetPasswordAsksTwiceUntilBothLinesAgree) {
  // Lines are taken two at a time: ("one","two") and ("abc","abcd") differ, so the third pair
  // ("same","same") is the one used, after six prompts.
  typed_.lines = {"one", "two", "abc", "abcd", "same", "same"};
  ASSERT_TRUE(ipmi_set_user_password(intf_, 4, std::nullopt, false));
  EXPECT_EQ(typed_.prompts, std::vector<std::string>(6, "Password for user 4: "));
  // Each mismatch writes its own line to stderr.
  EXPECT_EQ(captured_.err, "Passwords do not match, try again.\nPasswords do not match, try again.\n");
  EXPECT_EQ(captured_.out, "Set User Password command successful (user 4)\n");
  // Only the agreed password is sent, and only once.
  EXPECT_EQ(sent_data(IPMI_SET_USER_PASSWORD), (std::vector<Bytes>{password_request(0x04, 0x02, "same", 16)}));

  // Two empty lines clear the password.
  typed_.lines = {"", ""};
  // Twenty-byte form for user 4: first byte 0x84, twenty zero bytes.
  ASSERT_TRUE(ipmi_set_user_password(intf_, 4, std::nullopt, true));
  EXPECT_EQ(sent_data(IPMI_SET_USER_PASSWORD).back(), password_request(0x84, 0x02, "", 20));
}

TEST_F(UserChangeTest, FailedReadsAreErrorsNeverEmptyPasswords) {
  // An empty deque is end of input at the first prompt, {"typed"} runs out at the confirming
  // prompt, and std::nullopt is a read error.
  const std::vector<std::deque<std::optional<std::string>>> cases = {
      {},                        // end of input at once
      {"typed"},                 // end of input at the second prompt
      {std::nullopt},            // a read error
      {"a", "b", std::nullopt},  // after a mismatch
  };
  for (const auto& lines : cases) {
    typed_.lines = lines;
    captured_.clear();
    const auto r = ipmi_set_user_password(intf_, 3, std::nullopt, false);
    ASSERT_FALSE(r);
    // Only the prefix is checked, because the reason after it differs from case to case.
    EXPECT_TRUE(r.error().message().starts_with("Failed to read password: ")) << r.error().message();
    EXPECT_EQ(captured_.out, "");
  }
  typed_.lines = {};
  // The password test prompts only once, so an empty input fails straight away with "end of
  // input".
  const auto r = ipmi_user_test_password(intf_, 3, std::nullopt, false);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "Failed to read password: end of input");
  // bmc_ is not replaced in this test, so this covers every case above: a failed read sends
  // nothing.
  EXPECT_TRUE(bmc_->sent().empty());
  EXPECT_TRUE(exits_.empty());
}

// Setting a password, disabling and enabling report failures on stdout and end the run with status
// 1; set_user_password still returns a success value.
TEST_F(UserChangeTest, PasswordFailuresEndTheRunOnStandardOutput) {
  struct Case {
    std::uint8_t user_id;
    std::optional<Bytes> answer;
    std::string printed;
    std::size_t sent;
  };
  // A completion code adds an "IPMI command failed" line before the summary, no answer prints only
  // the summary, and ids 0 and 64 print the summary with their id without sending anything.
  const std::vector<Case> cases = {
      {3, Bytes{0xCC},
       "IPMI command failed: Invalid data field in request\nSet User Password command failed (user 3)\n", 1},
      {3, Bytes{0x7F}, "IPMI command failed: Unknown (0x7f)\nSet User Password command failed (user 3)\n", 1},
      {3, std::nullopt, "Set User Password command failed (user 3)\n", 1},
      {0, Bytes{0x00}, "Set User Password command failed (user 0)\n", 0},
      {64, Bytes{0x00}, "Set User Password command failed (user 64)\n", 0},
  };
  for (const auto& c : cases) {
    bmc_ = std::make_shared<testing::FakeUserBmc>();
    // In the id cases the scripted answer is never used, because nothing is sent.
    bmc_->answer_command(IPMI_SET_USER_PASSWORD, c.answer);
    testing::FakeUserIntf intf(bmc_);
    // Each operation runs with cleared output and exits, so every one of them must print the text
    // and exit once on its own.
    const auto run_all = [&](auto&& op) {
      captured_.clear();
      exits_.clear();
      op(intf);
      EXPECT_EQ(captured_.out, c.printed);
      EXPECT_EQ(captured_.err, "");
      EXPECT_EQ(exits_, std::vector<int>{1});
    };
    run_all([&](auto& i) { EXPECT_TRUE(ipmi_set_user_password(i, c.user_id, secret("pw"), false)); });
    run_all([&](auto& i) { ipmi_user_disable(i, c.user_id); });
    run_all([&](auto& i) { ipmi_user_enable(i, c.user_id); });
    // Three operations, each sending c.sent requests: three for the controller failures, none for
    // the refused ids.
    EXPECT_EQ(bmc_->sent().size(), 3 * c.sent);
  }
}

// Disable is operation 0x00 and enable 0x01, both sent with an all-zero sixteen-byte area; success
// prints nothing and does not exit.
TEST_F(UserChangeTest, DisableAndEnableSendAnEmptySixteenByteArea) {
  ipmi_user_disable(intf_, 5);
  EXPECT_FALSE(bmc_->users[5].enabled);
  ipmi_user_enable(intf_, 5);
  EXPECT_TRUE(bmc_->users[5].enabled);
  EXPECT_EQ(sent_data(IPMI_SET_USER_PASSWORD),
            (std::vector<Bytes>{password_request(0x05, 0x00, "", 16), password_request(0x05, 0x01, "", 16)}));
  EXPECT_EQ(captured_.out, "");
  EXPECT_TRUE(exits_.empty());
}

TEST_F(UserChangeTest, VerboseLinesOnlyAfterStartUp) {
  // VERBOSE_LEVEL is a global, set here directly rather than through the interface context.
  VERBOSE_LEVEL = 1;
  ipmi_user_disable(intf_, 5);
  ipmi_user_enable(intf_, 5);
  ASSERT_TRUE(ipmi_set_user_name(intf_, 2, "bob"));
  ASSERT_TRUE(ipmi_user_set_privilege(intf_, 2, 4, std::nullopt));
  ASSERT_TRUE(ipmi_user_test_password(intf_, 5, secret(""), false));
  // The password-based operations also print their operation code; a privilege change without a
  // channel reports channel 14.
  EXPECT_EQ(captured_.out,
            "Disabling user 5\n"
            "User password operation: user=5, operation=0x00\n"
            "Enabling user 5\n"
            "User password operation: user=5, operation=0x01\n"
            "Setting username 'bob' for user 2\n"
            "Setting privilege level 4 for user 2 on channel 14\n"
            "Set Privilege Level command successful (user 2)\n"
            "Testing password for user 5\n"
            "User password operation: user=5, operation=0x03\n"
            "Success\n");

  captured_.clear();
  // With this flag set, the same calls print nothing, although VERBOSE_LEVEL is still 1.
  debug_control::DISABLE_ORIGINAL_DEBUG = true;
  ipmi_user_disable(intf_, 5);
  ASSERT_TRUE(ipmi_set_user_name(intf_, 2, "bob"));
  EXPECT_EQ(captured_.out, "");
}

TEST_F(UserChangeTest, PrivilegeRequests) {
  ASSERT_TRUE(ipmi_user_set_privilege(intf_, 4, 0x03, std::nullopt));
  ASSERT_TRUE(ipmi_user_set_privilege(intf_, 4, 0x0F, 2));
  ASSERT_TRUE(ipmi_user_set_privilege(intf_, 63, 0x01, 15));
  // Each access request is channel, user id, privilege, then 0x00; an absent channel becomes 0x0E,
  // and channel 15 with user 63 gives {0x0F, 0x3F, ...}.
  EXPECT_EQ(sent_data(IPMI_SET_USER_ACCESS),
            (std::vector<Bytes>{{0x0E, 0x04, 0x03, 0x00}, {0x02, 0x04, 0x0F, 0x00}, {0x0F, 0x3F, 0x01, 0x00}}));
  EXPECT_EQ(captured_.out,
            "Set Privilege Level command successful (user 4)\n"
            "Set Privilege Level command successful (user 4)\n"
            "Set Privilege Level command successful (user 63)\n");
  // The store keeps the last level sent for user 4: 0x0F, from the second call.
  EXPECT_EQ(bmc_->users[4].privilege, 0x0F);
  EXPECT_TRUE(exits_.empty());
}

TEST_F(UserChangeTest, PrivilegeRefusalsAreReturnedUnsent) {
  // Ids 0 and 64 and channels from 16 up are refused before sending, with the error returned.
  expect_returned(ipmi_user_set_privilege(intf_, 0, 4, std::nullopt), "Invalid user ID: 0. Must be between 1 and 63");
  expect_returned(ipmi_user_set_privilege(intf_, 64, 4, 1), "Invalid user ID: 64. Must be between 1 and 63");
  // Channel 17 would reach channel 1 through the four-bit field.
  expect_returned(ipmi_user_set_privilege(intf_, 4, 4, 16), "Invalid channel: 16. Must be between 0 and 15");
  expect_returned(ipmi_user_set_privilege(intf_, 4, 4, 17), "Invalid channel: 17. Must be between 0 and 15");
  EXPECT_TRUE(bmc_->sent().empty());
}

// Like the password operations, a failed privilege change prints on stdout and exits 1 while
// returning success; without an answer the summary line itself carries ": no response".
TEST_F(UserChangeTest, PrivilegeFailuresEndTheRun) {
  const std::vector<std::pair<std::optional<Bytes>, std::string>> cases = {
      {std::nullopt, "Set Privilege Level command failed (user 4): no response\n"},
      {Bytes{0xD4}, "IPMI command failed: Insufficient privilege level\nSet Privilege Level command failed (user 4)\n"},
      {Bytes{0x90}, "IPMI command failed: Unknown (0x90)\nSet Privilege Level command failed (user 4)\n"},
  };
  for (const auto& [answer, printed] : cases) {
    // Each case replaces the previous scripted answer on the same controller.
    bmc_->answer_command(IPMI_SET_USER_ACCESS, answer);
    captured_.clear();
    exits_.clear();
    EXPECT_TRUE(ipmi_user_set_privilege(intf_, 4, 4, std::nullopt));
    EXPECT_EQ(captured_.out, printed);
    EXPECT_EQ(captured_.err, "");
    EXPECT_EQ(exits_, std::vector<int>{1});
  }
}

TEST_F(UserChangeTest, TestComparesWithTheStoredPassword) {
  // User 2 stores its password in the sixteen-byte form, user 3 in the twenty-byte form.
  ASSERT_TRUE(ipmi_set_user_password(intf_, 2, secret("tulgey"), false));
  ASSERT_TRUE(ipmi_set_user_password(intf_, 3, secret("wabe"), true));
  captured_.clear();
  struct Case {
    std::uint8_t user_id;
    std::optional<std::string> given;  // absent: typed at the prompt
    bool twenty;
    std::string printed;
  };
  // Testing in the other form reports a size failure even when the password is right; user id 0
  // prints "Unknown error" without sending.
  const std::vector<Case> cases = {
      {2, "tulgey", false, "Success\n"},
      {2, std::nullopt, false, "Success\n"},
      {2, "tulge", false, "Failure: password incorrect\n"},
      {2, "tulgey", true, "Failure: wrong password size\n"},
      {3, "wabe", true, "Success\n"},
      {3, "wabe", false, "Failure: wrong password size\n"},
      {0, "wabe", false, "Unknown error\n"},
  };
  for (const auto& c : cases) {
    // The typed line is always queued, but it is read only when no password is given.
    typed_.lines = {"tulgey"};
    typed_.prompts.clear();
    captured_.clear();
    exits_.clear();
    std::optional<SecretString> given;
    if (c.given) given = secret(*c.given);
    ASSERT_TRUE(ipmi_user_test_password(intf_, c.user_id, std::move(given), c.twenty));
    EXPECT_EQ(captured_.out, c.printed);
    // Every outcome other than success ends the run with status 1.
    EXPECT_EQ(exits_, c.printed == "Success\n" ? std::vector<int>{} : std::vector<int>{1});
    EXPECT_EQ(typed_.prompts.size(), c.given ? 0u : 1u);
  }
  // Indexes 0 and 1 hold the two set requests, so the first test case is at 2 and the fifth (user
  // 3, twenty-byte form) at 6.
  const auto tests = sent_data(IPMI_SET_USER_PASSWORD);
  EXPECT_EQ(tests.at(2), password_request(0x02, 0x03, "tulgey", 16));
  EXPECT_EQ(tests.at(6), password_request(0x83, 0x03, "wabe", 20));
  EXPECT_EQ(tests.size(), 8u);  // two sets, six tests: user id 0 sends nothing
}

// Only completion codes 0x80 and 0x81 have their own text; any other code, and no answer, print
// "Unknown error".
TEST_F(UserChangeTest, TestFailureTexts) {
  const std::vector<std::pair<std::optional<Bytes>, std::string>> cases = {
      {Bytes{0x80}, "Failure: password incorrect\n"},
      {Bytes{0x81}, "Failure: wrong password size\n"},
      {Bytes{0xC1}, "Unknown error\n"},
      {Bytes{0xCC}, "Unknown error\n"},
      {std::nullopt, "Unknown error\n"},
  };
  for (const auto& [answer, printed] : cases) {
    bmc_->answer_command(IPMI_SET_USER_PASSWORD, answer);
    captured_.clear();
    exits_.clear();
    EXPECT_TRUE(ipmi_user_test_password(intf_, 2, secret("x"), false));
    EXPECT_EQ(captured_.out, printed);
    EXPECT_EQ(captured_.err, "");
    EXPECT_EQ(exits_, std::vector<int>{1});
  }
}

TEST_F(UserChangeTest, AnswersOfAnyLengthAreReadByTheirCompletionCode) {
  // Answers of 1, 4, 18 and 301 bytes: only the first byte is read, and the 0xA5 filler must make
  // no difference.
  for (const std::size_t extra : {0u, 3u, 17u, 300u}) {
    Bytes ok(1 + extra, 0xA5);
    ok[0] = 0x00;
    Bytes refused(1 + extra, 0xA5);
    refused[0] = 0x80;
    bmc_->answer_command(IPMI_SET_USER_PASSWORD, ok);
    bmc_->answer_command(IPMI_SET_USER_NAME, ok);
    bmc_->answer_command(IPMI_SET_USER_ACCESS, ok);
    captured_.clear();
    ASSERT_TRUE(ipmi_set_user_password(intf_, 2, secret("x"), true));
    ASSERT_TRUE(ipmi_set_user_name(intf_, 2, "x"));
    ASSERT_TRUE(ipmi_user_set_privilege(intf_, 2, 4, std::nullopt));
    ASSERT_TRUE(ipmi_user_test_password(intf_, 2, secret("x"), false));
    ipmi_user_disable(intf_, 2);
    // Setting a name and disabling print nothing on success, so three lines come from five calls.
    EXPECT_EQ(captured_.out,
              "Set User Password command successful (user 2)\n"
              "Set Privilege Level command successful (user 2)\n"
              "Success\n")
        << extra;
    EXPECT_TRUE(exits_.empty()) << extra;

    // The same padded answer, now with 0x80 as its first byte, must read as a wrong password.
    bmc_->answer_command(IPMI_SET_USER_PASSWORD, refused);
    captured_.clear();
    ASSERT_TRUE(ipmi_user_test_password(intf_, 2, secret("x"), false));
    EXPECT_EQ(captured_.out, "Failure: password incorrect\n") << extra;
    EXPECT_EQ(exits_, std::vector<int>{1}) << extra;
    // Cleared so that the next length's check for no exits starts empty.
    exits_.clear();
  }
}

}  // namespace
}  // namespace vantorctl::commands::user
