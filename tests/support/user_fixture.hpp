// A fixture for the user group: a fake controller with a user store, typed
// password lines in place of the terminal, and the run's ending recorded
// instead of ending the test process.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/user/change.hpp"
#include "commands/user/prompt.hpp"
#include "support/capture.hpp"
#include "support/fake_users.hpp"

namespace vantorctl::testing {

// The user help, without the not-enough-parameters line.
inline const std::string kUserHelp =
    "User Commands:\n"
    "        summary         [<channel number>]\n"
    "        list            [<channel number>]\n"
    "        set name        <user id> <username>\n"
    "        set password    <user id> [<password> <16|20>]\n"
    "        disable         <user id>\n"
    "        enable          <user id>\n"
    "        priv            <user id> <privilege level> [<channel number>]\n"
    "                        Privilege levels:\n"
    "                        * 0x1 - Callback\n"
    "                        * 0x2 - User\n"
    "                        * 0x3 - Operator\n"
    "                        * 0x4 - Administrator\n"
    "                        * 0x5 - OEM Proprietary\n"
    "                        * 0xF - No Access\n"
    "\n"
    "        test            <user id> <16|20> [<password>]\n"
    "\n";

// Gives the queued lines in turn; a queued failure, or an empty queue, is a
// failed read. Records the prompts it was asked to show.
class TypedPasswords final : public commands::user::PasswordPrompt {
 public:
  std::expected<SecretString, std::string> read_password(std::string_view prompt) override {
    prompts.emplace_back(prompt);
    if (lines.empty()) return std::unexpected(std::string("end of input"));
    auto line = std::move(lines.front());
    lines.pop_front();
    if (!line) return std::unexpected(std::string("Input/output error"));
    return SecretString(*line);
  }

  // Absent: a read that fails.
  std::deque<std::optional<std::string>> lines;
  std::vector<std::string> prompts;
};

class UserTest : public ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    commands::user::set_password_prompt(&typed_);
    commands::user::set_exit_hook([this](int status) { exits_.push_back(status); });
    bmc_->users[1] = FakeUserBmc::User{};
    bmc_->users[1].no_name = true;
    bmc_->users[1].privilege = 0x02;
    bmc_->users[2] = FakeUserBmc::named("admin");
    bmc_->users[3] = FakeUserBmc::named("operator");
    bmc_->users[3].privilege = 0x03;
  }
  void TearDown() override {
    commands::user::set_password_prompt(nullptr);
    commands::user::set_exit_hook({});
    ProcessTest::TearDown();
  }

  // The data of every request of one App command.
  std::vector<Bytes> sent_data(std::uint8_t cmd) const {
    std::vector<Bytes> out;
    for (const auto& r : bmc_->sent(cmd)) out.push_back(r.data);
    return out;
  }

  std::shared_ptr<FakeUserBmc> bmc_ = std::make_shared<FakeUserBmc>();
  FakeUserIntf intf_{bmc_};
  TypedPasswords typed_;
  // The statuses the run was ended with.
  std::vector<int> exits_;
};

}  // namespace vantorctl::testing
