/*
 * Probes for the VITA 46.11 group extension and reads the controller's IPMB address through it.
 * Both requests go under the PICMG network function with the VITA identifier as their only data
 * byte, and each answer must echo that identifier in byte 0. Discovery logs why it refuses a
 * controller at diag level 1 or 2. main.cpp tries this discovery only after PICMG discovery has
 * failed.
 */
#include "ipmi/vita.hpp"

#include <array>

#include "debug_control.hpp"
#include "ipmi/bytes.hpp"
#include "ipmi/ipmi.hpp"

namespace vantorctl::ipmi {

namespace {

constexpr std::uint8_t VITA_GET_VSO_CAPABILITIES = 0x00;
constexpr std::uint8_t VITA_GET_ADDRESS_INFO = 0x40;
constexpr std::uint8_t VITA_IDENTIFIER = 0x03;

}  // namespace

bool vita_discover(IpmiIntf& intf) {
  const auto& ctx = intf.context();
  diag(2, "Running Get VSO Capabilities my_addr 0x{:02x}, transit {}, target {}\n", ctx.my_addr, ctx.transit_addr(),
       ctx.target_addr);
  const std::array<std::uint8_t, 1> data = {VITA_IDENTIFIER};
  const auto rsp = intf.sendrecv(IpmiRequest::make(NETFN_PICMG, VITA_GET_VSO_CAPABILITIES, data));
  if (!rsp) {
    diag(1, "No valid response received\n");
    return false;
  }
  // An invalid-command answer is logged only at level 2, while the other refusals below are logged
  // at level 1.
  if (rsp->ccode == CC_INVALID_COMMAND) {
    diag(2, "Invalid completion code received: Invalid command\n");
    return false;
  }
  if (rsp->ccode == CC_INVALID_DATA_FIELD) {
    diag(1, "Invalid data field received: {}\n", completion_code_error(rsp->ccode));
    return false;
  }
  if (rsp->ccode != 0) {
    diag(1, "Invalid completion code received: {}\n", completion_code_error(rsp->ccode));
    return false;
  }
  const ByteReader answer(rsp->bytes());
  if (answer.u8(0) != VITA_IDENTIFIER) {
    diag(1, "Invalid group extension {:#x}\n", answer.u8(0));
    return false;
  }
  // The low two bits of byte 3 name the VSO standard, and only 0 is accepted.
  if ((answer.u8(3) & 0x03) != 0) {
    diag(1, "Unknown VSO Standard {}\n", answer.u8(3) & 0x03);
    return false;
  }
  const std::uint8_t revision = answer.u8(4);
  // Byte 4 holds the revision, major in the low nibble and minor in the high one: 0x31 is accepted
  // and printed as 1.3, while 0x32 is refused.
  if ((revision & 0x0F) == 1) {
    diag(1, "Discovered VITA 46.11 Revision {}.{}\n", 1, revision >> 4);
    return true;
  }
  diag(1, "Unknown VSO Specification Revision {}.{}\n", revision & 0x0F, revision >> 4);
  return false;
}

std::uint8_t ipmi_vita_ipmb_address(IpmiIntf& intf) {
  const std::array<std::uint8_t, 1> data = {VITA_IDENTIFIER};
  const auto rsp = request(intf, IpmiRequest::make(NETFN_PICMG, VITA_GET_ADDRESS_INFO, data));
  // request() turns a missing answer or a non-zero completion code into 0; the identifier echo is
  // checked before data byte 2 is taken as the address.
  if (!rsp) return 0;
  const ByteReader answer(rsp->bytes());
  if (answer.u8(0) != VITA_IDENTIFIER) return 0;
  return answer.u8(2);
}

}  // namespace vantorctl::ipmi
