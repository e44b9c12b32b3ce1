// `lan set`: one parameter written inside a Set In Progress bracket.
#pragma once

#include <cstdint>
#include <expected>

#include "commands/lan/lan.hpp"
#include "error.hpp"
#include "ipmi/intf.hpp"

namespace vantorctl::commands::lan {

// A parameter of `lan set` that writes a LAN configuration parameter.
class LanSetCommand {
 public:
  virtual ~LanSetCommand() = default;
  virtual std::expected<void, IpmiError> execute(ipmi::IpmiIntf& intf, std::uint8_t channel) const = 0;
};

// Opens the bracket, carries out the parameter and closes the bracket; a
// failing close replaces the parameter's result.
std::expected<void, IpmiError> ipmi_lan_set(ipmi::IpmiIntf& intf, std::uint8_t channel, const LanSetParam& param);

}  // namespace vantorctl::commands::lan
