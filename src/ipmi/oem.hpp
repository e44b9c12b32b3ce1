// Manufacturer and board identification of the controller. Each call is a
// request: nothing is cached here.
#pragma once

#include <cstdint>
#include <string_view>

#include "ipmi/intf.hpp"
#include "ipmi/ipmi.hpp"

namespace vantorctl::ipmi::oem {

inline constexpr std::string_view LOG_TARGET = "vantorctl::ipmi::oem";

// The manufacturer number of Get Device ID; 0 without a usable answer or for
// a manufacturer the program does not know.
IPMI_OEM ipmi_get_oem(IpmiIntf& intf);

// The board number of the OEM Get Board ID request; 0 on failure.
std::uint16_t ipmi_get_oem_id(IpmiIntf& intf);

}  // namespace vantorctl::ipmi::oem
