/*
 * Reads or clears the IP, UDP and RMCP statistics of a LAN channel with one transport request,
 * sent by send_stats for both actions. Reading decodes nine 16-bit counters and prints them with
 * their labels. ipmi_lan_alert sends nothing and returns an error naming the channel and
 * destination in both of its cases.
 */
#include "commands/lan/stats.hpp"

#include <fmt/format.h>

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "commands/lan/param.hpp"
#include "ipmi/bytes.hpp"
#include "ipmi/ipmi.hpp"
#include "output.hpp"

namespace vantorctl::commands::lan {

namespace {

// Bit 0 of the second request byte clears all statistics.
constexpr std::uint8_t kGetStats = 0x00;
// Sent as the second request byte, after the channel.
constexpr std::uint8_t kClearStats = 0x01;

// The counters in answer order.
constexpr std::array<std::string_view, 9> kCounterLabels = {
    "IP Rx Packet              ", "IP Rx Header Errors       ", "IP Rx Address Errors      ",
    "IP Rx Fragmented          ", "IP Tx Packet              ", "UDP Rx Packet             ",
    "RMCP Rx Valid             ", "UDP Proxy Packet Received ", "UDP Proxy Packet Dropped  ",
};

// The statistics answer: nine 16-bit counters, most significant byte first.
struct IpUdpRmcpStats {
  // Zero-initialised, one counter per label, in the same order as kCounterLabels.
  std::array<std::uint16_t, kCounterLabels.size()> counters{};

  // Needs at least 18 bytes and ignores any extra. Each counter is big-endian; for example bytes
  // 0x01, 0x02 give 258.
  static std::optional<IpUdpRmcpStats> from_be_bytes(std::span<const std::uint8_t> b) {
    IpUdpRmcpStats stats;
    if (b.size() < stats.counters.size() * 2) return std::nullopt;
    const ipmi::ByteReader rd(b);
    for (std::size_t i = 0; i < stats.counters.size(); ++i) stats.counters[i] = rd.be16(2 * i);
    return stats;
  }
};

// The request data is the channel then the action byte.
std::expected<ipmi::IpmiResponse, IpmiError> send_stats(ipmi::IpmiIntf& intf, std::uint8_t channel,
                                                        std::uint8_t action) {
  const std::array<std::uint8_t, 2> data{channel, action};
  auto rsp = ipmi::request(intf, ipmi::IpmiRequest::make(ipmi::NETFN_TRANSPORT, IPMI_GET_IP_UDP_RMCP_STATS, data));
  if (!rsp) {
    // A missing answer gives a plain message; otherwise the completion code is read from the error
    // and shown as a number.
    if (rsp.error().no_response()) return std::unexpected(IpmiError::interface("Get LAN Stats command failed"));
    return std::unexpected(IpmiError::interface(
        fmt::format("Get LAN Stats command failed: {}", completion_code_number(*rsp.error().ccode))));
  }
  return *rsp;
}

}  // namespace

std::expected<void, IpmiError> ipmi_lan_stats(ipmi::IpmiIntf& intf, const StatsCommand& cmd) {
  if (const auto* clear = std::get_if<StatsCommand::Clear>(&cmd.value)) {
    // With no channel given, DEFAULT_LAN_CHANNEL is used, and the same holds for Get below.
    const std::uint8_t channel = clear->channel.value_or(DEFAULT_LAN_CHANNEL);
    if (auto rsp = send_stats(intf, channel, kClearStats); !rsp) return std::unexpected(rsp.error());
    output::print("LAN statistics cleared for channel {}\n", channel);
    return {};
  }
  const std::uint8_t channel = std::get<StatsCommand::Get>(cmd.value).channel.value_or(DEFAULT_LAN_CHANNEL);
  const auto rsp = send_stats(intf, channel, kGetStats);
  if (!rsp) return std::unexpected(rsp.error());
  const auto stats = IpUdpRmcpStats::from_be_bytes(rsp->bytes());
  // An answer shorter than nine counters is rejected before anything is printed.
  if (!stats) return std::unexpected(IpmiError::interface("Invalid stats response length"));
  std::string text;
  for (std::size_t i = 0; i < kCounterLabels.size(); ++i) {
    text += fmt::format("{}: {}\n", kCounterLabels[i], stats->counters[i]);
  }
  output::out(text);
  return {};
}

std::expected<void, IpmiError> ipmi_lan_alert(const AlertCommand& cmd) {
  if (const auto* print = std::get_if<AlertCommand::Print>(&cmd.value)) {
    return std::unexpected(IpmiError::interface(
        fmt::format("Alert configuration display for channel {} destination {} requires hardware access",
                    print->channel, print->destination)));
  }
  const auto& set = std::get<AlertCommand::Set>(cmd.value);
  return std::unexpected(IpmiError::interface(fmt::format(
      "Alert configuration for channel {} destination {} requires hardware access", set.channel, set.destination)));
}

}  // namespace vantorctl::commands::lan
