// src/commands/sensor/: sensor list, thresholds, states, verbose blocks.
//
// The sensor command group and the sensor list walk, which sdr list and sdr
// elist run as well.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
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

// Lists every full, compact and event-only sensor record of the controller
// in the output form the context's flags choose.
std::expected<void, Error> ipmi_sensor_list(std::unique_ptr<ipmi::IpmiIntf> intf);

// Hands one record to the printer of its kind; other record types print
// nothing.
void ipmi_sensor_print_record(ipmi::IpmiIntf& intf, std::span<const std::uint8_t> body, std::uint8_t record_type);

}  // namespace vantorctl::commands::sensor
