// src/commands/lan/: LAN parameters, print, set, statistics and alerts.
//
// The lan command group: the LAN channel's configuration parameters, its
// IP/UDP/RMCP statistics and the alert destinations.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "cli/command.hpp"
#include "error.hpp"
#include "ipmi/code_table.hpp"
#include "ipmi/intf.hpp"
#include "secret.hpp"

namespace vantorctl::commands::lan {

// The words of `lan set ipsrc`: the number is the IP Address Source byte.
enum class IpAddressSource : std::uint8_t { None = 0, Static = 1, Dhcp = 2, Bios = 3 };
// On is 0 and Off is 1, so each value is also its index in ON_OFF_WORDS below.
enum class OnOffState : std::uint8_t { On = 0, Off = 1 };
// The four values index ALERT_STATE_WORDS in the same way.
enum class AlertState : std::uint8_t { On = 0, Off = 1, Enable = 2, Disable = 3 };

// One row per IP address source: word is the lowercase spelling and display the capitalised label.
struct IpAddressSourceRow {
  IpAddressSource source;
  std::string_view word;
  std::string_view display;
};

inline constexpr std::array<IpAddressSourceRow, 4> IP_ADDRESS_SOURCES = {{
    {IpAddressSource::None, "none", "None"},
    {IpAddressSource::Static, "static", "Static"},
    {IpAddressSource::Dhcp, "dhcp", "Dhcp"},
    {IpAddressSource::Bios, "bios", "Bios"},
}};
// Compile-time check that the rows are ordered by their source codes, so reordering or inserting a
// row breaks the build instead of mismatching words and values.
static_assert(ipmi::rows_in_code_order(IP_ADDRESS_SOURCES, &IpAddressSourceRow::source));

// Word lists whose position is the state's value.
inline constexpr std::array<std::string_view, 2> ON_OFF_WORDS = {"on", "off"};
// Keeps the position-is-value rule true: changing an enum value or the order of the words fails to
// compile.
static_assert(ON_OFF_WORDS[std::to_underlying(OnOffState::On)] == "on" &&
              ON_OFF_WORDS[std::to_underlying(OnOffState::Off)] == "off");
inline constexpr std::array<std::string_view, 4> ALERT_STATE_WORDS = {"on", "off", "enable", "disable"};
static_assert(ALERT_STATE_WORDS[std::to_underlying(AlertState::On)] == "on" &&
              ALERT_STATE_WORDS[std::to_underlying(AlertState::Off)] == "off" &&
              ALERT_STATE_WORDS[std::to_underlying(AlertState::Enable)] == "enable" &&
              ALERT_STATE_WORDS[std::to_underlying(AlertState::Disable)] == "disable");

// The target of defgw or bakgw, either an IP or a MAC address, kept as the typed text rather than
// as bytes.
struct GatewayParam {
  struct IpAddr {
    std::string address;
  };
  struct MacAddr {
    std::string address;
  };
  std::variant<IpAddr, MacAddr> value;

  // As in the other command types here, define_subcommands adds the subcommands to a cli::Command,
  // and from_matches turns the matched input back into this variant or returns a cli::ParseError.
  static cli::Command define_subcommands(cli::Command cmd);
  static std::expected<GatewayParam, cli::ParseError> from_matches(const cli::Matches& m);
};

struct ArpParam {
  struct Interval {
    // Whole seconds; arp_interval_byte refuses anything above MAX_ARP_INTERVAL_SECONDS (128).
    std::uint8_t seconds;
  };
  struct Generate {
    OnOffState state;
  };
  struct Respond {
    OnOffState state;
  };
  std::variant<Interval, Generate, Respond> value;

  static cli::Command define_subcommands(cli::Command cmd);
  static std::expected<ArpParam, cli::ParseError> from_matches(const cli::Matches& m);
};

struct VlanParam {
  struct Id {
    // Absent: the VLAN is disabled.
    std::optional<std::uint16_t> id;
  };
  struct Priority {
    std::uint8_t priority;
  };
  std::variant<Id, Priority> value;

  static cli::Command define_subcommands(cli::Command cmd);
  static std::expected<VlanParam, cli::ParseError> from_matches(const cli::Matches& m);
};

// The values of bad-password-threshold parameter 26, defaulting to zero. bad_pass_thresh_bytes
// packs them into six bytes, with each 16-bit interval stored low byte first.
struct BadPassThreshConfig {
  std::uint8_t generate_event = 0;
  std::uint8_t reset_threshold = 0;
  std::uint16_t reset_interval = 0;
  std::uint8_t lockout_threshold = 0;
  std::uint16_t lockout_interval = 0;

  // Adds the five positional values to the command.
  static cli::Command define_arguments(cli::Command cmd);
  static std::expected<BadPassThreshConfig, cli::ParseError> from_matches(const cli::Matches& m);
  // Memberwise comparison of all five fields.
  bool operator==(const BadPassThreshConfig&) const = default;
};

// One alternative per `lan set` parameter. User is empty because it carries no value, and DefGw
// and BakGw share GatewayParam.
struct LanSetParam {
  struct IpSrc {
    IpAddressSource source;
  };
  struct IpAddr {
    std::string address;
  };
  struct NetMask {
    std::string mask;
  };
  struct MacAddr {
    std::string address;
  };
  struct DefGw {
    GatewayParam gateway;
  };
  struct BakGw {
    GatewayParam gateway;
  };
  struct Snmp {
    std::string community;
  };
  struct User {};
  struct Access {
    OnOffState state;
  };
  struct Arp {
    ArpParam arp;
  };
  struct Auth {
    std::string level;
    std::string types;
  };
  struct Password {
    // Held as a SecretString rather than a plain std::string.
    SecretString password;
  };
  struct Vlan {
    VlanParam vlan;
  };
  struct Alert {
    AlertState state;
  };
  struct CipherPrivs {
    // Sixteen letters, one per cipher suite entry, which cipher_privs_bytes checks and encodes.
    std::string privileges;
  };
  struct BadPassThresh {
    BadPassThreshConfig config;
  };
  std::variant<IpSrc, IpAddr, NetMask, MacAddr, DefGw, BakGw, Snmp, User, Access, Arp, Auth, Password, Vlan, Alert,
               CipherPrivs, BadPassThresh>
      value;

  static cli::Command define_subcommands(cli::Command cmd);
  static std::expected<LanSetParam, cli::ParseError> from_matches(const cli::Matches& m);
};

// Alert destinations: both print and set need an explicit channel and destination number, unlike
// stats.
struct AlertCommand {
  struct Print {
    std::uint8_t channel;
    std::uint8_t destination;
  };
  struct Set {
    std::uint8_t channel;
    std::uint8_t destination;
    std::string command;
    std::string parameter;
  };
  std::variant<Print, Set> value;

  static cli::Command define_subcommands(cli::Command cmd);
  static std::expected<AlertCommand, cli::ParseError> from_matches(const cli::Matches& m);
};

struct StatsCommand {
  struct Get {
    // Absent when no channel was typed; the default is then DEFAULT_LAN_CHANNEL.
    std::optional<std::uint8_t> channel;
  };
  struct Clear {
    std::optional<std::uint8_t> channel;
  };
  std::variant<Get, Clear> value;

  static cli::Command define_subcommands(cli::Command cmd);
  static std::expected<StatsCommand, cli::ParseError> from_matches(const cli::Matches& m);
};

// The top-level lan command. Set requires a channel, while Print's is optional.
struct LanCommand {
  struct Print {
    std::optional<std::uint8_t> channel;
  };
  struct Set {
    std::uint8_t channel;
    LanSetParam param;
  };
  struct Alert {
    AlertCommand command;
  };
  struct Stats {
    StatsCommand command;
  };
  std::variant<Print, Set, Alert, Stats> value;

  static cli::Command define_subcommands(cli::Command cmd);
  static std::expected<LanCommand, cli::ParseError> from_matches(const cli::Matches& m);
};

// The channel of print and stats when none is typed.
inline constexpr std::uint8_t DEFAULT_LAN_CHANNEL = 1;

// Takes ownership of the interface, which is released when the call returns.
std::expected<void, IpmiError> ipmi_lan_main(LanCommand cmd, std::unique_ptr<ipmi::IpmiIntf> intf);

}  // namespace vantorctl::commands::lan
