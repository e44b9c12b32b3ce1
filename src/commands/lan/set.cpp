/*
 * Carries out `lan set`. ipmi_lan_set writes Set In Progress, then carry_out visits the
 * LanSetParam variant and runs one LanSetCommand subclass or helper function, then ipmi_lan_set
 * writes Set Complete. Each command or helper checks its input, writes one parameter and prints a
 * confirmation only after the write succeeds. Every write goes through write, which copies the
 * bytes into a vector for set_lan_param and turns a failure into an interface IpmiError. The ARP
 * flags are changed by reading the control byte first, and several variants print a "not
 * implemented" line and succeed.
 */
#include "commands/lan/set.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "commands/lan/param.hpp"
#include "output.hpp"

namespace vantorctl::commands::lan {

namespace {

// The community string field of parameter 16.
constexpr std::size_t kCommunityLength = 18;
// 802.1q priorities are three bits.
constexpr std::uint8_t kMaxVlanPriority = 7;

using Result = std::expected<void, IpmiError>;

// Every failure in this file becomes an interface error carrying this text.
Result fail(std::string text) { return std::unexpected(IpmiError::interface(std::move(text))); }

// Accepts any byte range with begin and end, such as a fixed array or a vector, and copies it into
// the vector set_lan_param takes.
template <class Bytes>
Result write(ipmi::IpmiIntf& intf, std::uint8_t channel, std::uint8_t param, const Bytes& bytes) {
  if (auto r = set_lan_param(intf, channel, param, std::vector<std::uint8_t>(bytes.begin(), bytes.end())); !r) {
    return fail(r.error());
  }
  return {};
}

// An IPv4 address parameter; what is printed names the parameter.
Result write_ipv4(ipmi::IpmiIntf& intf, std::uint8_t channel, std::uint8_t param, const std::string& text,
                  std::string_view what) {
  // Text that does not parse is rejected before any write, and the message repeats the input as
  // given.
  const auto address = parse_ipv4_address(text);
  if (!address) return fail(fmt::format("Invalid IP address: {}", text));
  // The confirmation follows the write, so it never appears for a write that failed.
  if (auto r = write(intf, channel, param, *address); !r) return r;
  output::print("Setting LAN {} to {}\n", what, text);
  return {};
}

Result write_mac(ipmi::IpmiIntf& intf, std::uint8_t channel, std::uint8_t param, const std::string& text,
                 std::string_view what) {
  // The parse error text of parse_mac_address is passed on unchanged.
  const auto mac = parse_mac_address(text);
  if (!mac) return fail(mac.error());
  if (auto r = write(intf, channel, param, *mac); !r) return r;
  output::print("Setting LAN {} to {}\n", what, text);
  return {};
}

// The parameter numbers and labels of one gateway, so the default and backup gateway share
// write_gateway.
struct GatewayParams {
  std::uint8_t ip;
  std::uint8_t mac;
  std::string_view ip_text;
  std::string_view mac_text;
};

// An IpAddr value goes to the IP parameter; any other value is taken as MacAddr, and std::get
// throws bad_variant_access if it is neither.
Result write_gateway(ipmi::IpmiIntf& intf, std::uint8_t channel, const GatewayParam& gateway, const GatewayParams& p) {
  if (const auto* ip = std::get_if<GatewayParam::IpAddr>(&gateway.value)) {
    return write_ipv4(intf, channel, p.ip, ip->address, p.ip_text);
  }
  return write_mac(intf, channel, p.mac, std::get<GatewayParam::MacAddr>(gateway.value).address, p.mac_text);
}

class IpSrcCommand final : public LanSetCommand {
 public:
  explicit IpSrcCommand(IpAddressSource source) : source_(source) {}
  Result execute(ipmi::IpmiIntf& intf, std::uint8_t channel) const override {
    // The enum value serves as the table index for the printed name and, below, as the byte
    // written.
    const auto& row = IP_ADDRESS_SOURCES[static_cast<std::size_t>(source_)];
    const std::array<std::uint8_t, 1> data{static_cast<std::uint8_t>(source_)};
    if (auto r = write(intf, channel, param::IP_ADDRESS_SOURCE, data); !r) return r;
    output::print("Setting LAN IP Address Source to {}\n", row.display);
    return {};
  }

 private:
  IpAddressSource source_;
};

// Differs from NetMaskCommand only in parameter number and label; both parse and write through
// write_ipv4.
class IpAddrCommand final : public LanSetCommand {
 public:
  explicit IpAddrCommand(std::string address) : address_(std::move(address)) {}
  Result execute(ipmi::IpmiIntf& intf, std::uint8_t channel) const override {
    return write_ipv4(intf, channel, param::IP_ADDRESS, address_, "IP Address");
  }

 private:
  std::string address_;
};

class NetMaskCommand final : public LanSetCommand {
 public:
  explicit NetMaskCommand(std::string mask) : mask_(std::move(mask)) {}
  Result execute(ipmi::IpmiIntf& intf, std::uint8_t channel) const override {
    return write_ipv4(intf, channel, param::SUBNET_MASK, mask_, "Subnet Mask");
  }

 private:
  std::string mask_;
};

// Parses the text with parse_mac_address before writing the six-byte address.
class MacAddrCommand final : public LanSetCommand {
 public:
  explicit MacAddrCommand(std::string address) : address_(std::move(address)) {}
  Result execute(ipmi::IpmiIntf& intf, std::uint8_t channel) const override {
    return write_mac(intf, channel, param::MAC_ADDRESS, address_, "MAC Address");
  }

 private:
  std::string address_;
};

// Default and backup gateway commands differ only in the GatewayParams they pass.
class DefGwCommand final : public LanSetCommand {
 public:
  explicit DefGwCommand(GatewayParam gateway) : gateway_(std::move(gateway)) {}
  Result execute(ipmi::IpmiIntf& intf, std::uint8_t channel) const override {
    return write_gateway(
        intf, channel, gateway_,
        {param::DEFAULT_GATEWAY_IP, param::DEFAULT_GATEWAY_MAC, "Default Gateway IP", "Default Gateway MAC"});
  }

 private:
  GatewayParam gateway_;
};

class BakGwCommand final : public LanSetCommand {
 public:
  explicit BakGwCommand(GatewayParam gateway) : gateway_(std::move(gateway)) {}
  Result execute(ipmi::IpmiIntf& intf, std::uint8_t channel) const override {
    return write_gateway(
        intf, channel, gateway_,
        {param::BACKUP_GATEWAY_IP, param::BACKUP_GATEWAY_MAC, "Backup Gateway IP", "Backup Gateway MAC"});
  }

 private:
  GatewayParam gateway_;
};

// Writes the community as a fixed-length field.
class SnmpCommand final : public LanSetCommand {
 public:
  explicit SnmpCommand(std::string community) : community_(std::move(community)) {}
  Result execute(ipmi::IpmiIntf& intf, std::uint8_t channel) const override {
    // A longer text would be cut short by the field, and the BMC would hold
    // another community than the one reported.
    if (community_.size() > kCommunityLength) {
      return fail(fmt::format("SNMP community string must be at most {} bytes", kCommunityLength));
    }
    // Zero-initialised, so a shorter string is padded with NUL bytes to 18; a string of exactly 18
    // bytes has no terminating NUL.
    std::array<std::uint8_t, kCommunityLength> data{};
    std::copy(community_.begin(), community_.end(), data.begin());
    if (auto r = write(intf, channel, param::COMMUNITY_STRING, data); !r) return r;
    output::print("Setting LAN SNMP Community String to {}\n", community_);
    return {};
  }

 private:
  std::string community_;
};

class VlanCommand final : public LanSetCommand {
 public:
  explicit VlanCommand(VlanParam vlan) : vlan_(vlan) {}
  Result execute(ipmi::IpmiIntf& intf, std::uint8_t channel) const override {
    if (const auto* id = std::get_if<VlanParam::Id>(&vlan_.value)) {
      // An absent id is written as the disabled form by vlan_id_bytes, which the message below
      // reports as disabling.
      if (auto r = write(intf, channel, param::VLAN_ID, vlan_id_bytes(id->id)); !r) return r;
      if (id->id) {
        output::print("Setting LAN VLAN ID to {}\n", *id->id);
      } else {
        output::out("Disabling LAN VLAN\n");
      }
      return {};
    }
    const std::uint8_t priority = std::get<VlanParam::Priority>(vlan_.value).priority;
    // Checked before the write, so an out-of-range priority writes nothing inside the bracket.
    if (priority > kMaxVlanPriority) {
      return fail(fmt::format("VLAN priority must be between 0 and {}", kMaxVlanPriority));
    }
    const std::array<std::uint8_t, 1> data{priority};
    if (auto r = write(intf, channel, param::VLAN_PRIORITY, data); !r) return r;
    output::print("Setting LAN VLAN Priority to {}\n", priority);
    return {};
  }

 private:
  VlanParam vlan_;
};

class BadPassThreshCommand final : public LanSetCommand {
 public:
  explicit BadPassThreshCommand(BadPassThreshConfig config) : config_(config) {}
  Result execute(ipmi::IpmiIntf& intf, std::uint8_t channel) const override {
    // The bytes come from bad_pass_thresh_bytes; no range check is made here.
    if (auto r = write(intf, channel, param::BAD_PASSWORD_THRESHOLD, bad_pass_thresh_bytes(config_)); !r) return r;
    output::out("Setting LAN Bad Password Threshold configuration\n");
    return {};
  }

 private:
  BadPassThreshConfig config_;
};

// Sets or clears one bit of the ARP control byte and keeps the others as
// the BMC holds them.
Result set_arp_bit(ipmi::IpmiIntf& intf, std::uint8_t channel, std::uint8_t bit, OnOffState state,
                   std::string_view what) {
  // Reads the current byte first so that the other ARP bit keeps its value.
  auto bytes = get_lan_param(intf, channel, param::ARP_CONTROL);
  if (!bytes) return fail(bytes.error());
  // An empty answer is treated as all bits clear.
  if (bytes->empty()) bytes->push_back(0x00);
  const bool on = state == OnOffState::On;
  (*bytes)[0] = static_cast<std::uint8_t>(on ? ((*bytes)[0] | bit) : ((*bytes)[0] & ~bit));
  if (auto r = write(intf, channel, param::ARP_CONTROL, *bytes); !r) return r;
  output::print("Setting LAN ARP {} to {}\n", what, on ? "enabled" : "disabled");
  return {};
}

// Generate and Respond each flip one bit; an Interval is converted by arp_interval_byte, which
// returns nothing for an out-of-range value.
Result set_arp(ipmi::IpmiIntf& intf, std::uint8_t channel, const ArpParam& arp) {
  if (const auto* g = std::get_if<ArpParam::Generate>(&arp.value)) {
    return set_arp_bit(intf, channel, ARP_GENERATE_BIT, g->state, "generate");
  }
  if (const auto* r = std::get_if<ArpParam::Respond>(&arp.value)) {
    return set_arp_bit(intf, channel, ARP_RESPOND_BIT, r->state, "respond");
  }
  const std::uint8_t seconds = std::get<ArpParam::Interval>(arp.value).seconds;
  const auto byte = arp_interval_byte(seconds);
  if (!byte) return fail(fmt::format("ARP interval must be between 0 and {} seconds", MAX_ARP_INTERVAL_SECONDS));
  const std::array<std::uint8_t, 1> data{*byte};
  if (auto r = write(intf, channel, param::GRATUITOUS_ARP_INTERVAL, data); !r) return r;
  output::print("Setting LAN ARP generate interval to {} seconds\n", seconds);
  return {};
}

// Unlike the other writes, a success prints no confirmation.
Result set_cipher_privs(ipmi::IpmiIntf& intf, std::uint8_t channel, const std::string& privileges) {
  const auto data = cipher_privs_bytes(privileges);
  if (!data) return fail(data.error());
  return write(intf, channel, param::CIPHER_SUITE_PRIVS, *data);
}

// Returns success, so the bracket is still opened and closed with nothing written between.
Result not_implemented(std::string_view what) {
  output::print("Setting {} - not implemented yet\n", what);
  return {};
}

// The parameter step of the bracket.
Result carry_out(ipmi::IpmiIntf& intf, std::uint8_t channel, const LanSetParam& param) {
  // Each command is built as a temporary and executed once.
  const auto run = [&](const LanSetCommand& command) { return command.execute(intf, channel); };
  // Each branch returns; command objects cover the simple writes, and the ARP and cipher privilege
  // variants call helpers directly.
  return std::visit(
      [&](const auto& p) -> Result {
        using P = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<P, LanSetParam::IpSrc>) return run(IpSrcCommand(p.source));
        if constexpr (std::is_same_v<P, LanSetParam::IpAddr>) return run(IpAddrCommand(p.address));
        if constexpr (std::is_same_v<P, LanSetParam::NetMask>) return run(NetMaskCommand(p.mask));
        if constexpr (std::is_same_v<P, LanSetParam::MacAddr>) return run(MacAddrCommand(p.address));
        if constexpr (std::is_same_v<P, LanSetParam::DefGw>) return run(DefGwCommand(p.gateway));
        if constexpr (std::is_same_v<P, LanSetParam::BakGw>) return run(BakGwCommand(p.gateway));
        if constexpr (std::is_same_v<P, LanSetParam::Snmp>) return run(SnmpCommand(p.community));
        if constexpr (std::is_same_v<P, LanSetParam::Vlan>) return run(VlanCommand(p.vlan));
        if constexpr (std::is_same_v<P, LanSetParam::BadPassThresh>) return run(BadPassThreshCommand(p.config));
        if constexpr (std::is_same_v<P, LanSetParam::Arp>) return set_arp(intf, channel, p.arp);
        if constexpr (std::is_same_v<P, LanSetParam::CipherPrivs>) return set_cipher_privs(intf, channel, p.privileges);
        if constexpr (std::is_same_v<P, LanSetParam::User>) return not_implemented("user access");
        if constexpr (std::is_same_v<P, LanSetParam::Access>) return not_implemented("channel access");
        if constexpr (std::is_same_v<P, LanSetParam::Auth>) return not_implemented("authentication");
        if constexpr (std::is_same_v<P, LanSetParam::Password>) return not_implemented("password");
        if constexpr (std::is_same_v<P, LanSetParam::Alert>) return not_implemented("alert enable");
      },
      param.value);
}

}  // namespace

Result ipmi_lan_set(ipmi::IpmiIntf& intf, std::uint8_t channel, const LanSetParam& param) {
  const std::array<std::uint8_t, 1> open{SET_IN_PROGRESS};
  // If opening the bracket fails, nothing else is written and no close is attempted.
  if (auto r = write(intf, channel, param::SET_IN_PROGRESS, open); !r) return r;
  // Held rather than returned, so that the close below still runs after a failed step.
  Result result = carry_out(intf, channel, param);
  // The BMC keeps the parameters locked for this writer until the set is
  // marked complete, so the bracket is closed whatever happened inside it.
  const std::array<std::uint8_t, 1> close{SET_COMPLETE};
  // A failed close is returned in place of the step's own result.
  if (auto r = write(intf, channel, param::SET_IN_PROGRESS, close); !r) return r;
  return result;
}

}  // namespace vantorctl::commands::lan
