#include "commands/sdr/rebuild.hpp"

namespace vantorctl::commands::sdr {

// This tool does not erase and refill the repository yet: an empty
// repository stays empty and the walk over it does not start.
bool ipmi_sdr_add_from_sensors(ipmi::IpmiIntf&) { return false; }

}  // namespace vantorctl::commands::sdr
