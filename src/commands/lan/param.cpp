/*
 * Reads and writes single LAN configuration parameters through the transport network function, and
 * turns command-line text into the byte layouts those parameters use. get_lan_param and
 * set_lan_param put the channel and parameter number first, send the request with ipmi::request,
 * and map a missing response or a completion code to an error message. The parsers and encoders
 * only compute: they check the text and return data bytes for set_lan_param, or nullopt or an
 * error string. kCipherPrivLetters serves both encoding privilege letters and showing them.
 */
#include "commands/lan/param.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "cli/command.hpp"
#include "ipmi/bytes.hpp"
#include "ipmi/code_table.hpp"
#include "ipmi/ipmi.hpp"
#include "text.hpp"

namespace vantorctl::commands::lan {

namespace {

// Maximum privilege levels of the cipher suites: the level number and its
// letter (reserved, callback, user, operator, administrator, OEM).
struct PrivLetter {
  std::uint8_t level;
  char letter;
};

// Row i holds level i, which the static_assert enforces; cipher_priv_letter depends on this by
// indexing the table with the level.
constexpr std::array<PrivLetter, 6> kCipherPrivLetters = {{
    {0, 'X'},
    {1, 'c'},
    {2, 'u'},
    {3, 'o'},
    {4, 'a'},
    {5, 'O'},
}};
static_assert(ipmi::rows_in_code_order(kCipherPrivLetters, &PrivLetter::level));

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> get_lan_param(ipmi::IpmiIntf& intf, std::uint8_t channel,
                                                                    std::uint8_t param) {
  // Set and block selector 0; bit 7 of the channel byte clear, so the
  // answer carries the data and not only the revision.
  const std::array<std::uint8_t, 4> data{channel, param, 0x00, 0x00};
  const auto rsp =
      ipmi::request(intf, ipmi::IpmiRequest::make(ipmi::NETFN_TRANSPORT, IPMI_GET_LAN_CONFIG_PARAMS, data));
  if (!rsp) {
    if (rsp.error().no_response()) return std::unexpected(std::string("Unable to get LAN parameter"));
    // Any failure other than no response is expected to carry a completion code, which is
    // dereferenced here.
    return std::unexpected("Get LAN parameter failed: " + completion_code_error(*rsp.error().ccode));
  }
  // The parameter revision byte comes first.
  const auto value = ipmi::ByteReader(rsp->bytes()).rest(1);
  return std::vector<std::uint8_t>(value.begin(), value.end());
}

std::expected<void, std::string> set_lan_param(ipmi::IpmiIntf& intf, std::uint8_t channel, std::uint8_t param,
                                               std::vector<std::uint8_t> data) {
  // Prepends the channel and parameter number, so callers pass only the parameter's own bytes. For
  // example, VLAN id 100 on channel 1 is sent as {1, 20, 0x64, 0x80}.
  data.insert(data.begin(), {channel, param});
  const auto rsp =
      ipmi::request(intf, ipmi::IpmiRequest::make(ipmi::NETFN_TRANSPORT, IPMI_SET_LAN_CONFIG_PARAMS, data));
  if (!rsp) {
    if (rsp.error().no_response()) return std::unexpected(std::string("Unable to set LAN parameter"));
    return std::unexpected("Set LAN parameter failed: " + completion_code_error(*rsp.error().ccode));
  }
  return {};
}

std::optional<std::array<std::uint8_t, 4>> parse_ipv4_address(std::string_view text) {
  std::array<std::uint8_t, 4> out{};
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto dot = text.find('.');
    const bool last = i + 1 == out.size();
    // Refuses a missing dot before the last piece (too few parts) and a dot inside the last piece
    // (too many parts).
    if (last != (dot == std::string_view::npos)) return std::nullopt;
    const auto piece = text.substr(0, dot);
    // Refuses more than three digits and a leading zero such as "010"; a lone "0" still passes.
    if (piece.size() > 3 || (piece.size() > 1 && piece.front() == '0')) return std::nullopt;
    const auto value = cli::parse_decimal(piece, 0xFF);
    if (!value) return std::nullopt;
    out[i] = static_cast<std::uint8_t>(*value);
    if (!last) text.remove_prefix(dot + 1);
  }
  return out;
}

std::expected<std::array<std::uint8_t, 6>, std::string> parse_mac_address(std::string_view text) {
  std::vector<std::string_view> pieces;
  // Splits on every colon: n colons give n+1 pieces, so exactly five colons are needed.
  for (std::string_view rest = text;;) {
    const auto colon = rest.find(':');
    pieces.push_back(rest.substr(0, colon));
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  if (pieces.size() != 6) return std::unexpected(fmt::format("Invalid MAC address format: {}", text));
  std::array<std::uint8_t, 6> out{};
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto value = cli::parse_u8_radix(pieces[i], 16);
    if (!value) return std::unexpected(fmt::format("Invalid MAC address: {}", text));
    out[i] = *value;
  }
  return out;
}

std::expected<std::optional<std::uint16_t>, std::string> parse_vlan_id(std::string_view text) {
  if (!is_valid_utf8(text)) return std::unexpected(std::string("invalid UTF-8 was detected"));
  // "off" is checked before any number and yields an empty optional, meaning the VLAN is disabled.
  if (text == "off") return std::optional<std::uint16_t>{};
  std::string_view digits = text;
  // One leading '+' is dropped, so "+100" is read as 100.
  if (digits.starts_with('+')) digits.remove_prefix(1);
  const auto value = cli::parse_decimal(digits, 0xFFFF);
  if (!value) return std::unexpected(fmt::format("Invalid VLAN ID: {}", text));
  // parse_decimal already caps the value at 0xFFFF; the valid VLAN range of 1-4094 is narrower and
  // also excludes 0.
  if (*value < 1 || *value > 4094) return std::unexpected(std::string("VLAN ID must be between 1 and 4094"));
  return std::optional<std::uint16_t>(static_cast<std::uint16_t>(*value));
}

std::array<std::uint8_t, 2> vlan_id_bytes(std::optional<std::uint16_t> id) {
  if (!id) return {0x00, 0x00};
  // For example, id 4094 (0x0FFE) becomes {0xFE, 0x8F}: the low byte, then the high bits with the
  // enable bit 0x80 set.
  return {static_cast<std::uint8_t>(*id & 0xFF), static_cast<std::uint8_t>((*id >> 8) | 0x80)};
}

std::optional<std::uint8_t> arp_interval_byte(std::uint8_t seconds) {
  if (seconds > MAX_ARP_INTERVAL_SECONDS) return std::nullopt;
  // seconds * 2 is computed as int, so 128 s gives 256, which is clamped to 0xFF and read back as
  // 128. 10 s gives 20 (0x14).
  return static_cast<std::uint8_t>(std::min(seconds * 2, 0xFF));
}

std::expected<std::array<std::uint8_t, 9>, std::string> cipher_privs_bytes(std::string_view privileges) {
  // Byte 0 stays zero; bytes 1-8 each hold two entries' levels.
  std::array<std::uint8_t, 9> out{};
  const auto refuse = [&] {
    return std::unexpected(fmt::format(
        "Invalid cipher suite privileges: {} (one of X, c, u, o, a, O for each of the 16 cipher suites)", privileges));
  };
  if (privileges.size() != 16) return refuse();
  for (std::size_t k = 0; k < privileges.size(); ++k) {
    const auto it = std::ranges::find(kCipherPrivLetters, privileges[k], &PrivLetter::letter);
    if (it == kCipherPrivLetters.end()) return refuse();
    const std::uint8_t level = it->level;
    // Even entries fill the low nibble and odd entries the high nibble. For example, "au" followed
    // by others puts 4 | (2 << 4) = 0x24 into out[1]. Level 5 is the highest and fits in four
    // bits.
    out[1 + k / 2] |= static_cast<std::uint8_t>(k % 2 == 0 ? level : level << 4);
  }
  return out;
}

std::array<std::uint8_t, 6> bad_pass_thresh_bytes(const BadPassThreshConfig& c) {
  return {c.generate_event,
          c.reset_threshold,
          static_cast<std::uint8_t>(c.reset_interval & 0xFF),
          static_cast<std::uint8_t>(c.reset_interval >> 8),
          static_cast<std::uint8_t>(c.lockout_interval & 0xFF),
          static_cast<std::uint8_t>(c.lockout_interval >> 8)};
}

char cipher_priv_letter(std::uint8_t level) {
  // Levels beyond the table are shown as 'X', the same letter as level 0.
  return level < kCipherPrivLetters.size() ? kCipherPrivLetters[level].letter : 'X';
}

}  // namespace vantorctl::commands::lan
