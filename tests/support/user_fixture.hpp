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
#include "support/user_help.hpp"

namespace vantorctl::testing {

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
