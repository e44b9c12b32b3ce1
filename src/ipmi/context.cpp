#include "ipmi/context.hpp"

#include "debug_control.hpp"

namespace vantorctl::ipmi {

bool IpmiContext::bridge_to_sensor(std::uint8_t addr, std::uint8_t channel) const {
  diag(3, "intf target_ipmb_addr {:#x} intf target_addr{:#x} intf target_channel {:#x}\n", target_ipmb_addr,
       target_addr, target_channel);
  // The controller's own sensors on the primary IPMB are local.
  if (channel == 0 && target_ipmb_addr != 0 && addr == target_ipmb_addr) return false;
  return addr != static_cast<std::uint8_t>(target_addr) || channel != target_channel;
}

}  // namespace vantorctl::ipmi
