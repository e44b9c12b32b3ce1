// The sdr command group.
#pragma once

#include <expected>
#include <memory>

#include "cli/command.hpp"
#include "error.hpp"
#include "ipmi/intf.hpp"

namespace vantorctl::commands::sdr {

// The subcommand tree of this group is not built yet: it defines no
// subcommands, so no parse produces a value of this type.
struct SdrCommand {
  static cli::Command define_subcommands(cli::Command cmd) { return cmd; }
  static std::expected<SdrCommand, cli::ParseError> from_matches(const cli::Matches&) {
    return std::unexpected(cli::ParseError::missing_subcommand());
  }
};

std::expected<void, Error> ipmi_sdr_main(SdrCommand cmd, std::unique_ptr<ipmi::IpmiIntf> intf);

}  // namespace vantorctl::commands::sdr
