// src/commands/user/: user list, account changes and the password prompt.
//
// The user command group: the command line, the entry function and the user
// help.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "cli/command.hpp"
#include "error.hpp"
#include "ipmi/intf.hpp"
#include "secret.hpp"

namespace vantorctl::commands::user {

// The subcommands of `user set`.
struct UserSetAction {
  struct Name {
    std::uint8_t user_id;
    std::string username;
  };
  struct Password {
    std::uint8_t user_id;
    std::optional<SecretString> password;
    // "16" or "20" when given.
    std::optional<std::string> format;
  };
  std::variant<Name, Password> action;

  static cli::Command define_subcommands(cli::Command cmd);
  static std::expected<UserSetAction, cli::ParseError> from_matches(const cli::Matches& m);
};

struct UserSetCommand {
  UserSetAction action;
};

struct UserCommand {
  struct Summary {
    std::optional<std::uint8_t> channel;
  };
  struct List {
    std::optional<std::uint8_t> channel;
  };
  struct Set {
    UserSetCommand command;
  };
  struct Disable {
    std::uint8_t user_id;
  };
  struct Enable {
    std::uint8_t user_id;
  };
  struct Priv {
    std::optional<std::uint8_t> user_id;
    std::optional<std::uint8_t> privilege;
    std::optional<std::uint8_t> channel;
  };
  struct Test {
    std::uint8_t user_id;
    // "16" or "20".
    std::string format;
    std::optional<SecretString> password;
  };
  std::variant<Summary, List, Set, Disable, Enable, Priv, Test> action;

  static cli::Command define_subcommands(cli::Command cmd);
  static std::expected<UserCommand, cli::ParseError> from_matches(const cli::Matches& m);

  // A `priv` call without its user id or its privilege level, which start-up
  // answers with the user help.
  bool is_incomplete_priv() const;
};

// The value checks of the command line: the accepted value, or the reason of
// the refusal.
std::expected<std::string, std::string> parse_set_password_format(std::string_view text);
std::expected<std::string, std::string> parse_test_password_format(std::string_view text);
std::expected<std::uint8_t, std::string> parse_privilege_level(std::string_view text);

std::expected<void, Error> ipmi_user_main(UserCommand cmd, std::unique_ptr<ipmi::IpmiIntf> intf);

// The user help, with the "Not enough parameters given." line first.
void show_user_commands_help();
// The user help; the not-enough-parameters line only when asked for.
void show_user_commands_help_impl(bool not_enough_parameters);

}  // namespace vantorctl::commands::user
