// The user command group.
#pragma once

#include <expected>
#include <memory>

#include "cli/command.hpp"
#include "error.hpp"
#include "ipmi/intf.hpp"

namespace vantorctl::commands::user {

// The subcommand tree of this group is not built yet: it defines no
// subcommands, so no parse produces a value of this type.
struct UserCommand {
  static cli::Command define_subcommands(cli::Command cmd) { return cmd; }
  static std::expected<UserCommand, cli::ParseError> from_matches(const cli::Matches&) {
    return std::unexpected(cli::ParseError::missing_subcommand());
  }
  // A `priv` call without its user id or its privilege level, which start-up
  // answers with the user help.
  bool is_incomplete_priv() const { return false; }
};

std::expected<void, Error> ipmi_user_main(UserCommand cmd, std::unique_ptr<ipmi::IpmiIntf> intf);

// The user help, with the "Not enough parameters given." line first.
void show_user_commands_help();
// The user help; the not-enough-parameters line only when asked for.
void show_user_commands_help_impl(bool not_enough_parameters);

}  // namespace vantorctl::commands::user
