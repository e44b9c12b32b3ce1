#include "commands/chassis/chassis.hpp"

namespace vantorctl::commands::chassis {

std::expected<void, std::string> ipmi_chassis_main(ChassisCommand, std::unique_ptr<ipmi::IpmiIntf>) {
  return std::unexpected(std::string("not implemented"));
}

}  // namespace vantorctl::commands::chassis
