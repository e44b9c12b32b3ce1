// System boot options: writing one boot option parameter.
#pragma once

#include <cstdint>
#include <expected>
#include <span>

#include "error.hpp"
#include "ipmi/intf.hpp"
#include "ipmi/ipmi.hpp"
#include "process_state.hpp"

namespace vantorctl::commands::bootparam {

// Boot option parameter selectors.
inline constexpr std::uint8_t BOOT_PARAM_SET_IN_PROGRESS = 0;
inline constexpr std::uint8_t BOOT_PARAM_INFO_ACK = 4;
inline constexpr std::uint8_t BOOT_PARAM_BOOT_FLAGS = 5;

using ipmi::COMMIT_WRITE;
using ipmi::SET_COMPLETE;
using ipmi::SET_IN_PROGRESS;

// Sends Set System Boot Options for one parameter; the response data is not
// looked at.
std::expected<void, IpmiError> ipmi_chassis_set_bootparam(ipmi::IpmiIntf& intf, std::uint8_t param,
                                                          std::span<const std::uint8_t> data);

}  // namespace vantorctl::commands::bootparam
