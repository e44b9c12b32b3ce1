/*
 * Asks the controller for its manufacturer number and its board number, one request each, and
 * turns every failure into 0.
 */
#include "ipmi/oem.hpp"

#include "error.hpp"
#include "ipmi/bytes.hpp"
#include "logging.hpp"
#include "output.hpp"

namespace vantorctl::ipmi::oem {

IPMI_OEM ipmi_get_oem(IpmiIntf& intf) {
  const auto rsp = intf.sendrecv(IpmiRequest::make(NETFN_APP, BMC_GET_DEVICE_ID));
  if (!rsp) {
    logging::error(LOG_TARGET, "Get Device ID command failed");
    return 0;
  }
  // A completion-code failure is printed on standard output with its text, while a missing answer
  // goes to the error log.
  if (rsp->ccode != 0) {
    output::print("Get Device ID command failed: {:#x} {}\n", rsp->ccode, completion_code_error(rsp->ccode));
    return 0;
  }
  // A short answer reads the zero-filled response area.
  const IPMI_OEM oem = ipmi_oem_from_u32(ByteReader(rsp->bytes()).le24(6));
  // The manufacturer number is 24 bits, little-endian, at offset 6 of the data bytes; an unknown
  // one is reported as 0, the same as a failure.
  return oem == IPMI_OEM_UNKNOWN ? 0 : oem;
}

std::uint16_t ipmi_get_oem_id(IpmiIntf& intf) {
  const auto rsp = intf.sendrecv(IpmiRequest::make(NETFN_OEM, OEM_GET_BOARD_ID));
  if (!rsp) {
    logging::error(LOG_TARGET, "Get Board ID command failed");
    return 0;
  }
  // Here a completion code is only a debug record, and fewer than two data bytes is reported as
  // its own error.
  if (rsp->ccode != 0) {
    logging::debug(LOG_TARGET, "Get Board ID command failed: {}", completion_code_error(rsp->ccode));
    return 0;
  }
  if (rsp->data_len < 2) {
    output::err("Get Board ID response too short\n");
    return 0;
  }
  return ByteReader(rsp->bytes()).le16(0);
}

}  // namespace vantorctl::ipmi::oem
