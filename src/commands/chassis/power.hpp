// Chassis power: the power state from Get Chassis Status, and Chassis Control.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "ipmi/intf.hpp"

namespace vantorctl::commands::chassis::power {

// The name of a Chassis Control value, "Unknown" for a value without one.
std::string_view power_control_name(std::uint8_t value);

// True when the chassis power is on.
std::expected<bool, std::string> ipmi_chassis_power_status(std::unique_ptr<ipmi::IpmiIntf> intf);

std::expected<void, std::string> ipmi_chassis_power_control(std::unique_ptr<ipmi::IpmiIntf> intf, std::uint8_t ctl);

}  // namespace vantorctl::commands::chassis::power
