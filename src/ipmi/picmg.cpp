/*
 * Probes for the PICMG group extension and reads the controller's IPMB address through it. Both
 * requests carry the PICMG identifier as their only data byte. ipmi_acquire_ipmb_address in
 * main.cpp asks for the address only after picmg_discover has said yes.
 */
#include "ipmi/picmg.hpp"

#include <array>

#include "debug_control.hpp"
#include "ipmi/bytes.hpp"
#include "ipmi/ipmi.hpp"
#include "logging.hpp"

namespace vantorctl::ipmi {

namespace {

constexpr std::uint8_t PICMG_GET_PICMG_PROPERTIES = 0x00;
constexpr std::uint8_t PICMG_GET_ADDRESS_INFO = 0x01;
constexpr std::uint8_t PICMG_IDENTIFIER = 0x00;

}  // namespace

bool picmg_discover(IpmiIntf& intf) {
  diag(2, "Running Get PICMG Properties my_addr 0x{:02x}, transit 0, target 0\n", intf.context().my_addr);
  const std::array<std::uint8_t, 1> data = {PICMG_IDENTIFIER};
  const auto rsp = intf.sendrecv(IpmiRequest::make(NETFN_PICMG, PICMG_GET_PICMG_PROPERTIES, data));
  if (!rsp) {
    diag(2, "No response from Get PICMG Properties\n");
    return false;
  }
  if (rsp->ccode != 0) {
    // Spelled as scripts read it.
    diag(2, "Error response 0x{:02x} from Get PICMG Properities\n", rsp->ccode);
    return false;
  }
  const ByteReader answer(rsp->bytes());
  // The answer must echo the group extension identifier in byte 0; any other value is logged and
  // the controller is refused.
  if (answer.u8(0) != PICMG_IDENTIFIER) {
    logging::info(PICMG_LOG_TARGET, "Invalid Get PICMG Properties group extension {:#x}", answer.u8(0));
    return false;
  }
  // Byte 1 packs the version, major in the low nibble and minor in the high one: 0x12 reads as
  // 2.1.
  const std::uint8_t major = answer.u8(1) & 0x0F;
  const std::uint8_t minor = answer.u8(1) >> 4;
  // Only major versions 2, 4 and 5 are accepted; any other is logged at info level and refused.
  if (major == 2 || major == 4 || major == 5) {
    diag(3, "Discovered PICMG Extension Version {}.{}\n", major, minor);
    return true;
  }
  logging::info(PICMG_LOG_TARGET, "Unknown PICMG Extension Version {}.{}", major, minor);
  return false;
}

std::uint8_t ipmi_picmg_ipmb_address(IpmiIntf& intf) {
  const std::array<std::uint8_t, 1> data = {PICMG_IDENTIFIER};
  const auto rsp = request(intf, IpmiRequest::make(NETFN_PICMG, PICMG_GET_ADDRESS_INFO, data));
  // request() folds a missing answer and a non-zero completion code into one failure, which gives
  // 0; otherwise the address is data byte 2.
  return rsp ? ByteReader(rsp->bytes()).u8(2) : 0;
}

}  // namespace vantorctl::ipmi
