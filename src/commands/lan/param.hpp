// LAN configuration parameters: reading and writing one parameter, and the
// encoders of the values `lan set` writes.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/lan/lan.hpp"
#include "ipmi/intf.hpp"
#include "ipmi/ipmi.hpp"

namespace vantorctl::commands::lan {

// Transport network function commands.
inline constexpr std::uint8_t IPMI_SET_LAN_CONFIG_PARAMS = 0x01;
inline constexpr std::uint8_t IPMI_GET_LAN_CONFIG_PARAMS = 0x02;
inline constexpr std::uint8_t IPMI_GET_IP_UDP_RMCP_STATS = 0x04;

// LAN configuration parameter numbers.
namespace param {
inline constexpr std::uint8_t SET_IN_PROGRESS = 0;
inline constexpr std::uint8_t AUTH_TYPE_SUPPORT = 1;
inline constexpr std::uint8_t AUTH_TYPE_ENABLE = 2;
inline constexpr std::uint8_t IP_ADDRESS = 3;
inline constexpr std::uint8_t IP_ADDRESS_SOURCE = 4;
inline constexpr std::uint8_t MAC_ADDRESS = 5;
inline constexpr std::uint8_t SUBNET_MASK = 6;
inline constexpr std::uint8_t IP_HEADER = 7;
inline constexpr std::uint8_t ARP_CONTROL = 10;
inline constexpr std::uint8_t GRATUITOUS_ARP_INTERVAL = 11;
inline constexpr std::uint8_t DEFAULT_GATEWAY_IP = 12;
inline constexpr std::uint8_t DEFAULT_GATEWAY_MAC = 13;
inline constexpr std::uint8_t BACKUP_GATEWAY_IP = 14;
inline constexpr std::uint8_t BACKUP_GATEWAY_MAC = 15;
inline constexpr std::uint8_t COMMUNITY_STRING = 16;
inline constexpr std::uint8_t VLAN_ID = 20;
inline constexpr std::uint8_t VLAN_PRIORITY = 21;
inline constexpr std::uint8_t CIPHER_SUITE_SUPPORT = 22;
inline constexpr std::uint8_t CIPHER_SUITE_ENTRIES = 23;
inline constexpr std::uint8_t CIPHER_SUITE_PRIVS = 24;
inline constexpr std::uint8_t BAD_PASSWORD_THRESHOLD = 26;
}  // namespace param

using ipmi::SET_COMPLETE;
using ipmi::SET_IN_PROGRESS;

// ARP control bits of parameter 10, byte 0.
inline constexpr std::uint8_t ARP_RESPOND_BIT = 0x01;
inline constexpr std::uint8_t ARP_GENERATE_BIT = 0x02;

// The parameter's data bytes, without the parameter revision.
std::expected<std::vector<std::uint8_t>, std::string> get_lan_param(ipmi::IpmiIntf& intf, std::uint8_t channel,
                                                                    std::uint8_t param);
std::expected<void, std::string> set_lan_param(ipmi::IpmiIntf& intf, std::uint8_t channel, std::uint8_t param,
                                               std::vector<std::uint8_t> data);

// A dotted-decimal IPv4 address: four numbers 0-255 without leading zeros.
std::optional<std::array<std::uint8_t, 4>> parse_ipv4_address(std::string_view text);
// Six hexadecimal numbers joined by ':'.
std::expected<std::array<std::uint8_t, 6>, std::string> parse_mac_address(std::string_view text);
// The `vlan id` value: no id for "off", else a number 1-4094.
std::expected<std::optional<std::uint16_t>, std::string> parse_vlan_id(std::string_view text);

// Parameter 20: the id in bits 0-11 with the enable bit 15, least
// significant byte first; both bytes zero disable the VLAN.
std::array<std::uint8_t, 2> vlan_id_bytes(std::optional<std::uint16_t> id);
// Parameter 11 counts half seconds, and an interval is read back as
// (byte + 1) / 2 whole seconds: 128 s (0xFF) is the longest it holds.
inline constexpr std::uint8_t MAX_ARP_INTERVAL_SECONDS = 128;
// The byte of parameter 11 for an interval; nothing beyond the longest.
std::optional<std::uint8_t> arp_interval_byte(std::uint8_t seconds);
// Parameter 24 from one privilege letter per cipher suite entry.
std::expected<std::array<std::uint8_t, 9>, std::string> cipher_privs_bytes(std::string_view privileges);
// Parameter 26.
std::array<std::uint8_t, 6> bad_pass_thresh_bytes(const BadPassThreshConfig& config);

// The letter `lan print` shows for a cipher suite's maximum privilege level.
char cipher_priv_letter(std::uint8_t level);

}  // namespace vantorctl::commands::lan
