/*
 * Runs one parsed lan command. A local visitor over the command variant hands print to the
 * configuration formatter, set and stats to their handlers along with the interface, and alert to
 * its handler without the interface.
 */
#include "commands/lan/lan.hpp"

#include <utility>

#include "commands/lan/print.hpp"
#include "commands/lan/set.hpp"
#include "commands/lan/stats.hpp"
#include "output.hpp"

namespace vantorctl::commands::lan {

std::expected<void, IpmiError> ipmi_lan_main(LanCommand cmd, std::unique_ptr<ipmi::IpmiIntf> intf) {
  // Dispatch only borrows the interface by reference. The unique_ptr owned by ipmi_lan_main keeps
  // it alive for the whole visit.
  struct Dispatch {
    ipmi::IpmiIntf& intf;

    std::expected<void, IpmiError> operator()(const LanCommand::Print& p) {
      // With no typed channel, print uses DEFAULT_LAN_CHANNEL (1). This arm returns success
      // unconditionally.
      output::out(LanConfig::format_config(intf, p.channel.value_or(DEFAULT_LAN_CHANNEL)));
      return {};
    }
    std::expected<void, IpmiError> operator()(const LanCommand::Set& s) {
      return ipmi_lan_set(intf, s.channel, s.param);
    }
    std::expected<void, IpmiError> operator()(const LanCommand::Alert& a) { return ipmi_lan_alert(a.command); }
    std::expected<void, IpmiError> operator()(const LanCommand::Stats& s) { return ipmi_lan_stats(intf, s.command); }
  };
  // The interface is released when this returns, on every path.
  return std::visit(Dispatch{*intf}, cmd.value);
}

}  // namespace vantorctl::commands::lan
