#include "commands/lan/lan.hpp"

namespace vantorctl::commands::lan {

std::expected<void, IpmiError> ipmi_lan_main(LanCommand, std::unique_ptr<ipmi::IpmiIntf>) {
  return std::unexpected(IpmiError::interface("not implemented"));
}

}  // namespace vantorctl::commands::lan
