// The lan command group.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "cli/command.hpp"
#include "error.hpp"
#include "ipmi/intf.hpp"

namespace vantorctl::commands::lan {

// The subcommand tree of this group is not built yet: it defines no
// subcommands, so no parse produces a value of this type.
struct LanCommand {
  static cli::Command define_subcommands(cli::Command cmd) { return cmd; }
  static std::expected<LanCommand, cli::ParseError> from_matches(const cli::Matches&) {
    return std::unexpected(cli::ParseError::missing_subcommand());
  }
};

std::expected<void, IpmiError> ipmi_lan_main(LanCommand cmd, std::unique_ptr<ipmi::IpmiIntf> intf);

}  // namespace vantorctl::commands::lan
