// The sel command group.
#pragma once

#include <expected>
#include <memory>

#include "cli/command.hpp"
#include "error.hpp"
#include "ipmi/intf.hpp"

namespace vantorctl::commands::sel {

// The subcommand tree of this group is not built yet: it defines no
// subcommands, so no parse produces a value of this type.
struct SelCommand {
  static cli::Command define_subcommands(cli::Command cmd) { return cmd; }
  static std::expected<SelCommand, cli::ParseError> from_matches(const cli::Matches&) {
    return std::unexpected(cli::ParseError::missing_subcommand());
  }
};

std::expected<void, Error> ipmi_sel_main(SelCommand cmd, std::unique_ptr<ipmi::IpmiIntf> intf);

}  // namespace vantorctl::commands::sel
