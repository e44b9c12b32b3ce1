// Refilling an empty SDR repository from the controller's device SDRs.
#pragma once

#include "ipmi/intf.hpp"

namespace vantorctl::commands::sdr {

// True when the repository was erased and refilled.
bool ipmi_sdr_add_from_sensors(ipmi::IpmiIntf& intf);

}  // namespace vantorctl::commands::sdr
