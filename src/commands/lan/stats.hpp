// `lan stats` and `lan alert`.
#pragma once

#include <expected>

#include "commands/lan/lan.hpp"
#include "error.hpp"
#include "ipmi/intf.hpp"

namespace vantorctl::commands::lan {

std::expected<void, IpmiError> ipmi_lan_stats(ipmi::IpmiIntf& intf, const StatsCommand& cmd);

// Alert destinations are neither shown nor changed: both fail without a
// request.
std::expected<void, IpmiError> ipmi_lan_alert(const AlertCommand& cmd);

}  // namespace vantorctl::commands::lan
