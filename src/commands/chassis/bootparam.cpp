/*
 * Sends one Set System Boot Options request, with the parameter selector as the first data byte,
 * and turns a failure into an IpmiError that names the selector. It also holds USE_PROGRESS, the
 * process-wide flag that decides whether boot device writes are bracketed with set-in-progress.
 */
#include "commands/chassis/bootparam.hpp"

#include <fmt/format.h>

#include <vector>

#include "commands/chassis/chassis.hpp"
#include "ipmi/ipmi.hpp"

namespace vantorctl::commands::bootparam {

// While false, ipmi_chassis_set_bootdev brackets its writes with set-in-progress; it becomes true
// after a failed bracket open and stays true for the process.
bool USE_PROGRESS = false;

std::expected<void, IpmiError> ipmi_chassis_set_bootparam(ipmi::IpmiIntf& intf, std::uint8_t param,
                                                          std::span<const std::uint8_t> data) {
  // The request is the selector followed by the data; for example, selector 5 with five flag bytes
  // gives six bytes.
  std::vector<std::uint8_t> req_data{param};
  req_data.insert(req_data.end(), data.begin(), data.end());
  const auto rsp = ipmi::request(
      intf, ipmi::IpmiRequest::make(ipmi::NETFN_CHASSIS, chassis::IPMI_SET_SYSTEM_BOOT_OPTIONS, req_data));
  if (!rsp) {
    if (rsp.error().no_response()) {
      return std::unexpected(IpmiError::invalid_data(fmt::format("Error Setting Chassis Boot Parameter {}", param)));
    }
    // Every failure other than no response is read as carrying a completion code, which
    // completion_code_text names.
    const std::uint8_t code = *rsp.error().ccode;
    return std::unexpected(IpmiError::invalid_data(
        fmt::format("Set Chassis Boot Parameter {} failed: {}", param, completion_code_text(code))));
  }
  return {};
}

}  // namespace vantorctl::commands::bootparam
