// The sensor command group.
#pragma once

#include <expected>
#include <memory>
#include <string_view>

#include "cli/command.hpp"
#include "error.hpp"
#include "ipmi/intf.hpp"

namespace vantorctl::commands::sensor {

struct SensorCommand {
  struct List {};
  List action;

  static cli::Command define_subcommands(cli::Command cmd);
  static std::expected<SensorCommand, cli::ParseError> from_matches(const cli::Matches& m);
  static bool knows_subcommand(std::string_view word);
};

std::expected<void, Error> ipmi_sensor_main(std::unique_ptr<ipmi::IpmiIntf> intf);

}  // namespace vantorctl::commands::sensor
