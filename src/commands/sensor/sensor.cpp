#include "commands/sensor/sensor.hpp"

#include <string>

namespace vantorctl::commands::sensor {

cli::Command SensorCommand::define_subcommands(cli::Command cmd) {
  cmd.subcommand(cli::Command("list").about("List all sensors and thresholds"));
  return cmd;
}

std::expected<SensorCommand, cli::ParseError> SensorCommand::from_matches(const cli::Matches& m) {
  const std::string* name = m.subcommand_name();
  if (name == nullptr) return std::unexpected(cli::ParseError::missing_subcommand());
  if (*name == "list") return SensorCommand{};
  return std::unexpected(cli::ParseError::invalid_subcommand(*name));
}

bool SensorCommand::knows_subcommand(std::string_view word) { return word == "list"; }

std::expected<void, Error> ipmi_sensor_main(std::unique_ptr<ipmi::IpmiIntf>) {
  return std::unexpected(Error::msg("not implemented"));
}

}  // namespace vantorctl::commands::sensor
