// A fake controller with a user store: it answers Get/Set User Access, Get/Set
// User Name and Set User Password the way a controller does, keeps what the
// changes set, and can be told to answer the n-th request differently. It
// also answers start-up's Get Device ID (and 0xC1 to everything else), so the
// whole program can run against it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ipmi/intf.hpp"
#include "support/controller_intf.hpp"
#include "support/fake_intf.hpp"

namespace vantorctl::testing {

class FakeUserBmc : public RequestOverrides {
 public:
  struct User {
    // The 16 name bytes; shorter names are zero-padded when answered.
    Bytes name;
    bool enabled = true;
    std::uint8_t privilege = 0x04;
    bool callin_restricted = false;
    bool link_auth = true;
    bool messaging = true;
    // The password as stored: the area of the form it was set with.
    Bytes password = Bytes(16, 0);
    // Get User Name answers 0xCC: the controller keeps no name for the id.
    bool no_name = false;
    // The maximum user id count this user's Get User Access reports instead
    // of the store's.
    std::optional<std::uint8_t> reported_max;
  };

  std::uint8_t max_user_ids = 4;
  std::uint8_t fixed_names = 1;
  std::map<std::uint8_t, User> users;

  // Answers every request of this command with the given answer.
  void answer_command(std::uint8_t cmd, Answer answer) { command_answers_[cmd] = std::move(answer); }

  std::optional<ipmi::IpmiResponse> answer(const ipmi::IpmiRequest& req, const ipmi::IpmiContext& ctx);

  const std::vector<SentRequest>& sent() const { return sent_; }
  // The requests of one App command, in order.
  std::vector<SentRequest> sent(std::uint8_t cmd) const;

  // A user with a name, enabled, administrator.
  static User named(const std::string& name);

 private:
  Answer get_user_access(const Bytes& data) const;
  Answer get_user_name(const Bytes& data) const;
  Answer set_user_name(const Bytes& data);
  Answer set_user_password(const Bytes& data);
  Answer set_user_access(const Bytes& data);

  std::map<std::uint8_t, Answer> command_answers_;
  std::vector<SentRequest> sent_;
};

using FakeUserIntf = ControllerIntf<FakeUserBmc>;

}  // namespace vantorctl::testing
