// VITA 46.11 group extension: discovery and the controller's IPMB address.
#pragma once

#include <cstdint>

#include "ipmi/intf.hpp"

namespace vantorctl::ipmi {

// Whether the controller implements VITA 46.11 revision 1.
bool vita_discover(IpmiIntf& intf);
// The IPMB address of the VITA address information request, 0 on failure.
std::uint8_t ipmi_vita_ipmb_address(IpmiIntf& intf);

}  // namespace vantorctl::ipmi
