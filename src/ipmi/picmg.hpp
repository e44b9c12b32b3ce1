// PICMG group extension: discovery and the controller's IPMB address.
#pragma once

#include <cstdint>
#include <string_view>

#include "ipmi/intf.hpp"

namespace vantorctl::ipmi {

inline constexpr std::string_view PICMG_LOG_TARGET = "vantorctl::ipmi::picmg";

// Whether the controller implements a PICMG extension version we support.
bool picmg_discover(IpmiIntf& intf);
// The IPMB address of Get Address Info, 0 on failure.
std::uint8_t ipmi_picmg_ipmb_address(IpmiIntf& intf);

}  // namespace vantorctl::ipmi
