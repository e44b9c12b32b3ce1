// The user group run from the command line through start-up.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "commands/user/list.hpp"
#include "support/command_line.hpp"
#include "support/user_fixture.hpp"

namespace vantorctl {
namespace {

using testing::Bytes;
using testing::SentRequest;

using testing::kUserHelp;

// Runs whole command lines through `run_main` against a fake controller, recording whether the
// interface was ever opened.
class UserRunTest : public testing::UserTest {
 protected:
  void SetUp() override {
    // The logging variables are fixed so the compared output does not depend on the caller's
    // environment.
    UserTest::SetUp();
    ::unsetenv(logging::kFilterVar);
    ::setenv(logging::kStyleVar, "never", 1);
    // Each opened interface shares `bmc_`, so requests from every run pile up in one record, and
    // `opened_` tells whether any run got that far.
    platform_.make_intf = [this](std::uint8_t, const ipmi::IpmiContext& start) {
      opened_ = true;
      return std::make_unique<testing::FakeUserIntf>(bmc_, start);
    };
  }
  // Removes the style setting made in `SetUp`.
  void TearDown() override {
    ::unsetenv(logging::kStyleVar);
    UserTest::TearDown();
  }

  // The program name goes first, as argv[0]; `argv_` keeps the words alive after the run so a test
  // can inspect how they were rewritten.
  int run(std::vector<std::string> words) {
    words.insert(words.begin(), "vantorctl");
    argv_ = std::make_unique<testing::Argv>(std::move(words));
    // Output and exit records are cleared for each run, but the controller's sent requests are
    // not.
    captured_.clear();
    exits_.clear();
    return run_main(argv_->argc(), argv_->argv(), platform_);
  }

  // The App requests of the user group, without start-up's own.
  std::vector<SentRequest> user_requests() const {
    std::vector<SentRequest> out;
    for (const auto& r : bmc_->sent()) {
      // Inclusive range 0x43 through 0x47, all on netfn 0x06.
      if (r.netfn == 0x06 && r.cmd >= 0x43 && r.cmd <= 0x47) out.push_back(r);
    }
    return out;
  }

  Platform platform_;
  std::unique_ptr<testing::Argv> argv_;
  bool opened_ = false;
};

// None of these lines open the device: each prints help or a refusal on standard output and
// returns 0.
TEST_F(UserRunTest, HelpWithoutOpeningTheDevice) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"user"}, "Not enough parameters given.\n" + kUserHelp},
      {{"user", "foo"}, "Invalid user command: 'foo'\n\n" + kUserHelp},
      {{"user", "sumary"}, "Invalid user command: 'sumary'\n\n" + kUserHelp},
      // The message names the word after the group word, whichever was refused.
      {{"user", "set", "foo"}, "Invalid user command: 'set'\n\n" + kUserHelp},
      {{"user", "priv"}, kUserHelp},
      {{"user", "priv", "3"}, kUserHelp},
  };
  for (const auto& [words, printed] : cases) {
    EXPECT_EQ(run(words), 0) << printed;
    EXPECT_EQ(captured_.out, printed);
    EXPECT_EQ(captured_.err, "");
  }
  EXPECT_FALSE(opened_);
}

// Parser refusals return status 2, print nothing on standard output, and only the start of
// standard error is compared.
TEST_F(UserRunTest, UsageErrorsAreTheParsers) {
  // `user set` alone: the parser's help of `set`, not the user help.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"user", "set"}, "Set user attributes\n\nUsage: vantorctl user set <COMMAND>\n"},
      {{"user", "test", "2", "32"}, "error: invalid value '32' for '<FORMAT>': Invalid password format: '32'."},
      {{"user", "priv", "3", "9"}, "error: invalid value '9' for '[PRIVILEGE_LEVEL]': Invalid privilege level: 9."},
  };
  for (const auto& [words, start] : cases) {
    EXPECT_EQ(run(words), 2) << start;
    EXPECT_EQ(captured_.out, "") << start;
    EXPECT_TRUE(captured_.err.starts_with(start)) << captured_.err;
  }
  EXPECT_FALSE(opened_);
}

// With -c the list is comma-separated; `front()` is the first user-group request of this run.
TEST_F(UserRunTest, ListAndSummaryForms) {
  EXPECT_EQ(run({"-c", "user", "list", "1"}), 0);
  EXPECT_EQ(captured_.out,
            "1,,true,true,true,USER\n"
            "2,admin,true,true,true,ADMINISTRATOR\n"
            "3,operator,true,true,true,OPERATOR\n"
            "4,,true,false,false,NO ACCESS\n");
  EXPECT_EQ(user_requests().front().data, (Bytes{0x01, 0x01}));

  // Controller state persists across runs in one test, so the verbose list shows one row and the
  // summary later reports "Maximum IDs: 1".
  bmc_->max_user_ids = 1;
  EXPECT_EQ(run({"-v", "user", "list"}), 0);
  EXPECT_EQ(captured_.out,
            "ID  Name             Callin  Link Auth  IPMI Msg   Channel Priv Limit\n"
            "1                    true    true       true       USER\n"
            "    Enable Status: 0x40\n"
            "    Session Limit: 0\n");

  EXPECT_EQ(run({"user", "summary"}), 0);
  EXPECT_EQ(captured_.out, "Maximum IDs         : 1\nEnabled User Count  : 3\nFixed Name Count    : 1\n");
  EXPECT_EQ(user_requests().back().data, (Bytes{0x0E, 0x01}));
}

// Errors returned by a command go to standard error without decoration, the status stays 0 and no
// exit is recorded.
TEST_F(UserRunTest, ReturnedErrorsGoBareToStandardErrorWithStatusZero) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"user", "set", "name", "0", "x"}, "Invalid user ID: 0. Must be between 1 and 63\n"},
      {{"user", "set", "name", "2", "abcdefghijklmnopq"}, "Username too long. Maximum 16 characters allowed\n"},
      {{"user", "set", "password", "2", "abcdefghijklmnopqrstu", "20"}, "Password is too long (> 20 bytes)\n"},
      {{"user", "set", "password", "2", "abcdefghijklmnopq"}, "Password is too long (> 16 bytes)\n"},
      {{"user", "test", "2", "16", "abcdefghijklmnopq"}, "Password is too long (> 16 bytes)\n"},
      {{"user", "priv", "64", "4"}, "Invalid user ID: 64. Must be between 1 and 63\n"},
      {{"user", "priv", "4", "4", "16"}, "Invalid channel: 16. Must be between 0 and 15\n"},
      {{"user", "set", "password", "2"}, "Failed to read password: end of input\n"},
      {{"user", "summary"}, "Completion code error: 0xc1\n"},
  };
  // Only Get User Access is refused, so only the summary reaches the controller and fails with
  // that code.
  bmc_->answer_command(commands::user::IPMI_GET_USER_ACCESS, Bytes{0xC1});
  // Each check fails before any request is sent; the password case reads a password because none
  // is given on the line, and the read ends at end of input.
  for (const auto& [words, error] : cases) {
    EXPECT_EQ(run(words), 0) << error;
    EXPECT_EQ(captured_.out, "") << error;
    EXPECT_EQ(captured_.err, error);
    EXPECT_TRUE(exits_.empty()) << error;
  }
  // Only the summary's request was sent.
  EXPECT_EQ(user_requests().size(), 1u);
}

// Six user-group requests in order: name, privilege, set password, two password tests and disable.
TEST_F(UserRunTest, ChangesThroughStartUp) {
  EXPECT_EQ(run({"user", "set", "name", "5", "carol"}), 0);
  // The privilege word "0x3" is read as hexadecimal, which shows up as 0x03 in the request and in
  // the stored user.
  EXPECT_EQ(run({"user", "priv", "5", "0x3", "1"}), 0);
  EXPECT_EQ(captured_.out, "Set Privilege Level command successful (user 5)\n");
  EXPECT_EQ(run({"user", "set", "password", "5", "tulgey", "20"}), 0);
  EXPECT_EQ(captured_.out, "Set User Password command successful (user 5)\n");
  EXPECT_EQ(run({"user", "test", "5", "20", "tulgey"}), 0);
  EXPECT_EQ(captured_.out, "Success\n");
  EXPECT_TRUE(exits_.empty());
  // A wrong password still returns 0 from `run_main` but records an exit status of 1.
  EXPECT_EQ(run({"user", "test", "5", "20", "borogove"}), 0);
  EXPECT_EQ(captured_.out, "Failure: password incorrect\n");
  EXPECT_EQ(exits_, std::vector<int>{1});
  EXPECT_EQ(run({"user", "disable", "5"}), 0);
  EXPECT_EQ(captured_.out, "");
  EXPECT_FALSE(bmc_->users[5].enabled);

  const auto sent = user_requests();
  ASSERT_EQ(sent.size(), 6u);
  Bytes name(17, 0x00);
  // The literal is split in two because "\x05carol" would read the hex digits c and a as part of
  // the escape.
  std::copy_n(
      "\x05"
      "carol",
      6, name.begin());
  EXPECT_EQ(sent[0].data, name);
  EXPECT_EQ(sent[1].data, (Bytes{0x01, 0x05, 0x03, 0x00}));
  Bytes set(22, 0x00);
  std::copy_n("\x85\x02tulgey", 8, set.begin());
  EXPECT_EQ(sent[2].data, set);
  // The test request matches the set request except for the second byte; the failing test in
  // sent[4] is not compared.
  set[1] = 0x03;
  EXPECT_EQ(sent[3].data, set);
  // Disable is 18 bytes: the user ID followed by zeros.
  Bytes disable(18, 0x00);
  disable[0] = 0x05;
  EXPECT_EQ(sent[5].data, disable);
  EXPECT_EQ(bmc_->users[5].privilege, 0x03);
}

// A refused Set User Password during disable prints both lines on standard output and records exit
// status 1.
TEST_F(UserRunTest, FailuresThatEndTheRunPrintOnStandardOutput) {
  bmc_->answer_command(commands::user::IPMI_SET_USER_PASSWORD, Bytes{0xCC});
  EXPECT_EQ(run({"user", "disable", "5"}), 0);
  EXPECT_EQ(captured_.out,
            "IPMI command failed: Invalid data field in request\n"
            "Set User Password command failed (user 5)\n");
  EXPECT_EQ(captured_.err, "");
  EXPECT_EQ(exits_, std::vector<int>{1});
}

TEST_F(UserRunTest, PasswordsOnTheCommandLineAreOverwritten) {
  // The index counts from the first word after the program name, so argv[index + 1] holds that
  // password: "hunter2" at index 4 is argv[5].
  const std::vector<std::pair<std::vector<std::string>, std::size_t>> cases = {
      {{"user", "set", "password", "3", "hunter2"}, 4},
      {{"user", "set", "password", "3", "hunter2", "20"}, 4},
      {{"user", "test", "3", "16", "hunter2"}, 4},
      {{"user", "test", "3", "16", "--", "hunter2"}, 5},
      {{"user", "test", "3", "--", "16", "hunter2"}, 5},
      {{"-P", "hunter2", "user", "test", "3", "16", "hunter2"}, 6},
      // A refused format: the password is overwritten all the same.
      {{"user", "set", "password", "3", "hunter2", "18"}, 4},
  };
  // Every argv word is searched, so the -P password at the front must be overwritten too; the
  // replacement is as many x's as the password had characters.
  for (const auto& [words, index] : cases) {
    run(words);
    for (int i = 1; i < argv_->argc(); ++i) {
      EXPECT_EQ(std::string(argv_->argv()[i]).find("hunter2"), std::string::npos) << i;
    }
    EXPECT_EQ(std::string(argv_->argv()[index + 1]), "xxxxxxx");
  }
  // Other words stay as they were.
  run({"user", "set", "name", "3", "hunter2"});
  // A name is not a password, so "hunter2" in argv[5] is left as typed.
  EXPECT_EQ(std::string(argv_->argv()[5]), "hunter2");
}

}  // namespace
}  // namespace vantorctl
