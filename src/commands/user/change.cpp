/*
 * Changes user accounts on the controller: name, password, enabled state and privilege, plus
 * password testing. Every password operation goes through _ipmi_set_user_password, which builds a
 * Set User Password request with a 16- or 20-byte area and passes the buffer to wipe_bytes after
 * sending. The public wrappers first choose or prompt for the password through usable_password,
 * and turn a refused exchange into printed lines and end_run(1). end_run calls the hook installed
 * by set_exit_hook when there is one, and otherwise ends the process. ipmi_user_set_main routes a
 * parsed set command to the name or password path.
 */
#include "commands/user/change.hpp"

#include <fmt/format.h>

#include <array>
#include <cstdlib>
#include <utility>
#include <variant>

#include "commands/user/list.hpp"
#include "commands/user/prompt.hpp"
#include "debug_control.hpp"
#include "ipmi/ipmi.hpp"
#include "output.hpp"

namespace vantorctl::commands::user {

namespace {

constexpr std::size_t kNameSize = 16;
constexpr std::size_t kShortPassword = 16;
constexpr std::size_t kLongPassword = 20;
// Bit 7 of data byte 0 selects the 20-byte password area.
constexpr std::uint8_t kTwentyByteForm = 0x80;
// The channel field holds four bits, so channels 0 to 15 are allowed.
constexpr std::uint8_t kMaxChannel = 0x0F;

// A function-local static: empty until set_exit_hook stores a hook, then kept for the rest of the
// run.
ExitHook& exit_hook() {
  static ExitHook hook;
  return hook;
}

// User IDs 1 to MAX_USER_ID are accepted; 0 and anything above are refused.
std::optional<Error> check_user_id(std::uint8_t user_id) {
  if (user_id >= 1 && user_id <= MAX_USER_ID) return std::nullopt;
  return Error::msg(fmt::format("Invalid user ID: {}. Must be between {} and {}", user_id, 1, MAX_USER_ID));
}

Error too_long(std::size_t area) { return Error::msg(fmt::format("Password is too long (> {} bytes)", area)); }

std::expected<SecretString, Error> prompt_password(std::uint8_t user_id) {
  auto line = password_prompt().read_password(fmt::format("Password for user {}: ", user_id));
  if (!line) return std::unexpected(Error::msg(fmt::format("Failed to read password: {}", line.error())));
  return std::move(*line);
}

// Asks twice until both lines agree.
std::expected<SecretString, Error> prompt_new_password(std::uint8_t user_id) {
  // A mismatch asks both lines again, while a failed read ends the loop with its error.
  for (;;) {
    auto first = prompt_password(user_id);
    if (!first) return std::unexpected(first.error());
    auto second = prompt_password(user_id);
    if (!second) return std::unexpected(second.error());
    if (first->expose() == second->expose()) return std::move(*first);
    output::err("Passwords do not match, try again.\n");
  }
}

// The password given on the command line, or else the one typed at the
// prompt. A password longer than the chosen area is refused, never cut: the
// controller would hold (or test) another password than the one typed, and a
// cut wrong password could pass the test.
template <class Ask>
std::expected<SecretString, Error> usable_password(std::optional<SecretString> given, bool twenty_bytes, Ask ask) {
  // ask runs only when no password was given, so a command-line password never triggers a prompt.
  if (!given) {
    auto typed = ask();
    if (!typed) return std::unexpected(typed.error());
    given.emplace(std::move(*typed));
  }
  const std::size_t size = given->expose().size();
  // With the 20-byte form, an 18-byte password passes while the 16-byte form refuses it; a 21-byte
  // password is refused either way.
  if (size > kLongPassword) return std::unexpected(too_long(kLongPassword));
  if (!twenty_bytes && size > kShortPassword) return std::unexpected(too_long(kShortPassword));
  return std::move(*given);
}

// The completion code of a refused exchange; absent for every other failure.
std::optional<std::uint8_t> completion_code_of(const Error& error) {
  // Failures that are not IpmiError, and IpmiError failures of other kinds such as no response,
  // have no code.
  const auto* ipmi = error.downcast<IpmiError>();
  if (ipmi == nullptr || ipmi->kind() != IpmiError::Kind::CompletionCode) return std::nullopt;
  return ipmi->code();
}

// The failure ending of a refused account change: the completion code when
// there is one, the command's own line, and the end of the run.
void command_failed(std::string_view command, std::uint8_t user_id, std::optional<std::uint8_t> code) {
  // Without a code, only the command's line is printed. When a hook is set, end_run returns, so
  // callers still return after this.
  if (code) output::print("IPMI command failed: {}\n", completion_code_text(*code));
  output::print("{} command failed (user {})\n", command, user_id);
  end_run(1);
}

// The failure ending of disable, enable and set password.
void password_failure(std::uint8_t user_id, const Error& error) {
  // Disable and enable also report as "Set User Password", since they use the same command.
  command_failed("Set User Password", user_id, completion_code_of(error));
}

void change_enabled(ipmi::IpmiIntf& intf, std::uint8_t user_id, PasswordOperation op) {
  diag(1, "{} user {}\n", op == PasswordOperation::Disable ? "Disabling" : "Enabling", user_id);
  // No password is passed and the 16-byte form is used, so the area after the operation byte is
  // sent as zeros.
  const auto r = _ipmi_set_user_password(intf, user_id, op, std::nullopt, false);
  if (!r) password_failure(user_id, r.error());
}

}  // namespace

void set_exit_hook(ExitHook hook) { exit_hook() = std::move(hook); }

// With a hook set, control comes back to the caller instead of ending the process.
void end_run(int status) {
  if (exit_hook()) {
    exit_hook()(status);
    return;
  }
  // std::exit runs the flush of standard output registered at its first use.
  std::exit(status);
}

std::expected<void, Error> ipmi_user_set_main(ipmi::IpmiIntf& intf, UserSetCommand cmd) {
  struct Dispatch {
    ipmi::IpmiIntf& intf;

    std::expected<void, Error> operator()(const UserSetAction::Name& n) {
      return ipmi_set_user_name(intf, n.user_id, n.username);
    }
    std::expected<void, Error> operator()(UserSetAction::Password& p) {
      // A format of "20" selects the 20-byte area, and any other text selects the 16-byte one. The
      // password is moved out of the action.
      return ipmi_set_user_password(intf, p.user_id, std::move(p.password), p.format == "20");
    }
  };
  return std::visit(Dispatch{intf}, cmd.action.action);
}

std::expected<void, Error> ipmi_set_user_name(ipmi::IpmiIntf& intf, std::uint8_t user_id, const std::string& name) {
  if (auto bad = check_user_id(user_id)) return std::unexpected(*bad);
  if (name.size() > kNameSize) return std::unexpected(Error::msg("Username too long. Maximum 16 characters allowed"));
  diag(1, "Setting username '{}' for user {}\n", name, user_id);
  // Zero-initialized, so a shorter name is padded with zero bytes up to 16.
  std::array<std::uint8_t, 1 + kNameSize> data{};
  // Only the low six bits carry the user ID.
  data[0] = user_id & 0x3F;
  std::copy(name.begin(), name.end(), data.begin() + 1);
  const auto rsp = intf.sendrecv(ipmi::IpmiRequest::make(ipmi::NETFN_APP, IPMI_SET_USER_NAME, data));
  if (!rsp) {
    return std::unexpected(
        Error::msg(fmt::format("Set User Name command failed (user {}, name {}): no response", user_id, name)));
  }
  if (rsp->ccode != 0) {
    return std::unexpected(Error::msg(fmt::format("Set User Name command failed (user {}, name {}): {}", user_id, name,
                                                  completion_code_text(rsp->ccode))));
  }
  return {};
}

std::expected<void, Error> _ipmi_set_user_password(ipmi::IpmiIntf& intf, std::uint8_t user_id, PasswordOperation op,
                                                   std::optional<std::string_view> password, bool twenty_bytes) {
  if (auto bad = check_user_id(user_id)) return std::unexpected(*bad);
  diag(1, "User password operation: user={}, operation=0x{:02x}\n", user_id, static_cast<std::uint8_t>(op));
  const std::size_t area = twenty_bytes ? kLongPassword : kShortPassword;
  // Room for the largest form: an ID byte, an operation byte and 20 password bytes. Only 2 + area
  // bytes are sent, which is 18 for the 16-byte form.
  std::array<std::uint8_t, 2 + kLongPassword> data{};
  data[0] = static_cast<std::uint8_t>((user_id & 0x3F) | (twenty_bytes ? kTwentyByteForm : 0));
  data[1] = static_cast<std::uint8_t>(op) & 0x03;
  // The copy is clamped to the area; callers going through usable_password have already refused
  // anything longer.
  if (password) std::copy_n(password->begin(), std::min(password->size(), area), data.begin() + 2);
  const auto rsp =
      intf.sendrecv(ipmi::IpmiRequest::make(ipmi::NETFN_APP, IPMI_SET_USER_PASSWORD, std::span(data.data(), 2 + area)));
  // Wiped before the response is checked, so the buffer is cleared on every path after sending.
  wipe_bytes(data);
  if (!rsp) return std::unexpected(Error::msg("IPMI response is NULL"));
  // The code is kept as an IpmiError so completion_code_of can recover it later.
  if (rsp->ccode != 0) return std::unexpected(Error(IpmiError::completion_code(rsp->ccode)));
  return {};
}

std::expected<void, Error> ipmi_set_user_password(ipmi::IpmiIntf& intf, std::uint8_t user_id,
                                                  std::optional<SecretString> password, bool twenty_bytes) {
  const auto chosen = usable_password(std::move(password), twenty_bytes, [&] { return prompt_new_password(user_id); });
  if (!chosen) return std::unexpected(chosen.error());
  const auto r = _ipmi_set_user_password(intf, user_id, PasswordOperation::Set, chosen->expose(), twenty_bytes);
  // A refusal prints, calls end_run(1) and then returns an empty value, so when a hook lets
  // end_run return, the caller sees no error.
  if (!r) {
    password_failure(user_id, r.error());
    return {};
  }
  output::print("Set User Password command successful (user {})\n", user_id);
  return {};
}

void ipmi_user_disable(ipmi::IpmiIntf& intf, std::uint8_t user_id) {
  change_enabled(intf, user_id, PasswordOperation::Disable);
}

void ipmi_user_enable(ipmi::IpmiIntf& intf, std::uint8_t user_id) {
  change_enabled(intf, user_id, PasswordOperation::Enable);
}

std::expected<void, Error> ipmi_user_set_privilege(ipmi::IpmiIntf& intf, std::uint8_t user_id, std::uint8_t privilege,
                                                   std::optional<std::uint8_t> channel) {
  if (auto bad = check_user_id(user_id)) return std::unexpected(*bad);
  // The channel field has four bits: a larger number would name another channel.
  if (channel && *channel > kMaxChannel) {
    return std::unexpected(
        Error::msg(fmt::format("Invalid channel: {}. Must be between {} and {}", *channel, 0, kMaxChannel)));
  }
  // DEFAULT_CHANNEL is used when no channel is given; a given channel of 16 or more is refused
  // above.
  const std::uint8_t chan = channel.value_or(DEFAULT_CHANNEL);
  diag(1, "Setting privilege level {} for user {} on channel {}\n", privilege, user_id, chan);
  // Channel and privilege are masked to four bits and the user ID to six; the last byte is sent as
  // 0.
  const std::array<std::uint8_t, 4> data{static_cast<std::uint8_t>(chan & 0x0F),
                                         static_cast<std::uint8_t>(user_id & 0x3F),
                                         static_cast<std::uint8_t>(privilege & 0x0F), 0x00};
  const auto rsp = intf.sendrecv(ipmi::IpmiRequest::make(ipmi::NETFN_APP, IPMI_SET_USER_ACCESS, data));
  if (!rsp) {
    // There is no completion code here, so this path prints its own line instead of going through
    // command_failed.
    output::print("Set Privilege Level command failed (user {}): no response\n", user_id);
    end_run(1);
    return {};
  }
  if (rsp->ccode != 0) {
    command_failed("Set Privilege Level", user_id, rsp->ccode);
    return {};
  }
  output::print("Set Privilege Level command successful (user {})\n", user_id);
  return {};
}

std::expected<void, Error> ipmi_user_test_password(ipmi::IpmiIntf& intf, std::uint8_t user_id,
                                                   std::optional<SecretString> password, bool twenty_bytes) {
  diag(1, "Testing password for user {}\n", user_id);
  // Testing asks only once; only setting a new password asks twice for confirmation.
  const auto chosen = usable_password(std::move(password), twenty_bytes, [&] { return prompt_password(user_id); });
  if (!chosen) return std::unexpected(chosen.error());
  const auto r = _ipmi_set_user_password(intf, user_id, PasswordOperation::Test, chosen->expose(), twenty_bytes);
  if (r) {
    output::out("Success\n");
    return {};
  }
  const auto code = completion_code_of(r.error());
  // Comparing against the optional is false when there is no code, so such failures print "Unknown
  // error". Every failed test ends the run with status 1.
  if (code == ipmi::CC_PASSWORD_INCORRECT) {
    output::out("Failure: password incorrect\n");
  } else if (code == ipmi::CC_WRONG_PASSWORD_SIZE) {
    output::out("Failure: wrong password size\n");
  } else {
    output::out("Unknown error\n");
  }
  end_run(1);
  return {};
}

}  // namespace vantorctl::commands::user
