// The chassis command group.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "cli/command.hpp"
#include "error.hpp"
#include "ipmi/intf.hpp"

namespace vantorctl::commands::chassis {

// The subcommand tree of this group is not built yet: it defines no
// subcommands, so no parse produces a value of this type.
struct ChassisCommand {
  static cli::Command define_subcommands(cli::Command cmd) { return cmd; }
  static std::expected<ChassisCommand, cli::ParseError> from_matches(const cli::Matches&) {
    return std::unexpected(cli::ParseError::missing_subcommand());
  }
};

std::expected<void, std::string> ipmi_chassis_main(ChassisCommand cmd, std::unique_ptr<ipmi::IpmiIntf> intf);

}  // namespace vantorctl::commands::chassis
