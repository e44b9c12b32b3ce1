/*
 * Reads user accounts of one channel and prints them as a summary or a list. ipmi_get_user_access
 * sends Get User Access with the channel and user id masked to their fields, and
 * UserAccess::from_le_bytes decodes the four-byte answer. get_user_name fetches the 16 name bytes
 * through UserName. The summary reads user 1's answer and prints its three id counts. The list
 * walks user ids upward from 1, printing one row per user and stopping at MAX_USER_ID or at the
 * maximum the latest answer reports. The interface context chooses CSV output and the verbosity.
 */
#include "commands/user/list.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>

#include "ipmi/bytes.hpp"
#include "ipmi/code_table.hpp"
#include "ipmi/ipmi.hpp"
#include "output.hpp"
#include "text.hpp"

namespace vantorctl::commands::user {

namespace {

// Channel privilege levels by their code.
constexpr std::array<ipmi::CodeText, 6> kPrivilegeNames = {{
    {0x01, "CALLBACK"},
    {0x02, "USER"},
    {0x03, "OPERATOR"},
    {0x04, "ADMINISTRATOR"},
    {0x05, "OEM"},
    {0x0F, "NO ACCESS"},
}};

// The error returned whenever sendrecv gives no response at all, before any completion code can be
// read.
constexpr std::string_view kResponseNull = "IPMI response is NULL.";
constexpr std::string_view kAccessFailed = "Failed to get user access information";

std::string_view bool_word(bool on) { return on ? "true" : "false"; }

// The name of a user from Get User Name; a BMC that keeps no name for the id
// answers 0xCC, which reads as the empty name.
std::expected<std::string, Error> get_user_name(ipmi::IpmiIntf& intf, std::uint8_t user_id) {
  const std::array<std::uint8_t, 1> data{user_id};
  const auto rsp = intf.sendrecv(ipmi::IpmiRequest::make(ipmi::NETFN_APP, IPMI_GET_USER_NAME, data));
  if (!rsp) return std::unexpected(Error::msg(std::string(kResponseNull)));
  if (rsp->ccode == ipmi::CC_INVALID_DATA_FIELD) return std::string();
  if (rsp->ccode != 0) return std::unexpected(Error(IpmiError::completion_code(rsp->ccode)));
  const auto bytes = rsp->bytes();
  UserName name{user_id, {}};
  // The answer must be exactly the 16 name bytes; any other length is an error rather than a
  // partial copy.
  if (bytes.size() != name.bytes.size()) {
    return std::unexpected(Error::msg("Unexpected data length received for user name."));
  }
  std::copy(bytes.begin(), bytes.end(), name.bytes.begin());
  return name.name_as_string();
}

// One user's access, with any failure reported as the list reports it.
std::expected<UserAccess, Error> list_access(ipmi::IpmiIntf& intf, std::uint8_t channel, std::uint8_t user_id) {
  UserAccess access;
  access.channel = channel;
  access.user_id = user_id;
  // The underlying error is dropped and replaced with the fixed kAccessFailed message, so the list
  // reports every access failure the same way.
  if (!ipmi_get_user_access(intf, access)) return std::unexpected(Error::msg(std::string(kAccessFailed)));
  return access;
}

}  // namespace

// Flags are kept as masked values, not shifted to 0 or 1, so callers test them against zero. For
// example, byte 3 = 0x54 gives callin_restricted 0x40, link_auth 0, ipmi_messaging 0x10 and
// privilege_limit 4.
bool UserAccess::from_le_bytes(std::span<const std::uint8_t> data) {
  if (data.size() != 4) return false;
  const ipmi::ByteReader rd(data);
  max_user_ids = rd.u8(0) & 0x3F;
  enabled_user_count = rd.u8(1) & 0x3F;
  // Bits 7-6 stay in place, so a verbose print shows 0x40 or 0x80, not 1 or 2.
  enable_status = rd.u8(1) & 0xC0;
  fixed_name_count = rd.u8(2) & 0x3F;
  callin_restricted = rd.u8(3) & 0x40;
  link_auth = rd.u8(3) & 0x20;
  ipmi_messaging = rd.u8(3) & 0x10;
  privilege_limit = rd.u8(3) & 0x0F;
  return true;
}

std::string UserAccess::format_user_info(const std::string& name, bool csv, bool first_line,
                                         std::uint8_t verbose) const {
  // The Callin column reads true when the restriction bit is clear.
  const bool callin = callin_restricted == 0;
  const bool link = link_auth != 0;
  const bool messaging = ipmi_messaging != 0;
  const std::string privilege = privilege_level_to_str(privilege_limit);
  if (csv) {
    return fmt::format("{},{},{},{},{},{}\n", user_id, name, bool_word(callin), bool_word(link), bool_word(messaging),
                       privilege);
  }
  std::string text;
  // The header's column widths match the pad_right widths of the row below: 4, 17, 8, 11 and 11.
  if (first_line) text += "ID  Name             Callin  Link Auth  IPMI Msg   Channel Priv Limit\n";
  text += fmt::format("{}{}{}{}{}{}\n", pad_right(std::to_string(user_id), 4), pad_right(name, 17),
                      pad_right(bool_word(callin), 8), pad_right(bool_word(link), 11),
                      pad_right(bool_word(messaging), 11), privilege);
  // The verbose levels add up: level 2 prints the level 1 lines and then the channel and id
  // counts.
  if (verbose >= 1) {
    text += fmt::format("    Enable Status: 0x{:02X}\n    Session Limit: {}\n", enable_status, session_limit);
  }
  if (verbose >= 2) {
    text += fmt::format("    Channel: {}\n    Max User IDs: {}\n    Enabled User IDs: {}\n    Fixed User IDs: {}\n",
                        channel, max_user_ids, enabled_user_count, fixed_name_count);
  }
  return text;
}

std::string UserName::name_as_string() const {
  // With no zero byte, all 16 bytes form the name.
  const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
  return utf8_lossy(std::span<const std::uint8_t>(bytes.begin(), end));
}

std::string privilege_level_to_str(std::uint8_t level) {
  // Codes outside the table are shown in hex, e.g. 0x06 becomes "Unknown (0x06)".
  if (const auto name = ipmi::code_text(kPrivilegeNames, level)) return std::string(*name);
  return fmt::format("Unknown (0x{:02X})", level);
}

std::expected<void, Error> ipmi_get_user_access(ipmi::IpmiIntf& intf, UserAccess& access) {
  // The channel keeps only its low four bits and the user id its low six, so channel 0x1E is sent
  // as 0x0E.
  const std::array<std::uint8_t, 2> data{static_cast<std::uint8_t>(access.channel & 0x0F),
                                         static_cast<std::uint8_t>(access.user_id & 0x3F)};
  const auto rsp = intf.sendrecv(ipmi::IpmiRequest::make(ipmi::NETFN_APP, IPMI_GET_USER_ACCESS, data));
  if (!rsp) return std::unexpected(Error::msg(std::string(kResponseNull)));
  if (rsp->ccode != 0) return std::unexpected(Error(IpmiError::completion_code(rsp->ccode)));
  if (!access.from_le_bytes(rsp->bytes())) return std::unexpected(Error::msg("Unexpected data length received."));
  return {};
}

std::expected<void, Error> ipmi_print_user_summary(ipmi::IpmiIntf& intf, std::uint8_t channel) {
  UserAccess access;
  access.channel = channel;
  // Only user 1 is asked, and the three counts come from that single answer.
  access.user_id = 1;
  if (auto got = ipmi_get_user_access(intf, access); !got) return std::unexpected(got.error());
  if (intf.context().csv_output) {
    output::print("{},{},{}\n", access.max_user_ids, access.enabled_user_count, access.fixed_name_count);
  } else {
    output::print("Maximum IDs         : {}\nEnabled User Count  : {}\nFixed Name Count    : {}\n", access.max_user_ids,
                  access.enabled_user_count, access.fixed_name_count);
  }
  return {};
}

std::expected<void, Error> ipmi_print_user_list(ipmi::IpmiIntf& intf, std::uint8_t channel) {
  const bool csv = intf.context().csv_output;
  const std::uint8_t verbose = intf.context().verbose;
  // User 1 is always listed; the list then runs up to the count of user ids
  // that each answer reports, which the BMC may lower as the walk goes on.
  for (std::uint8_t user_id = 1;; ++user_id) {
    const auto access = list_access(intf, channel, user_id);
    if (!access) return std::unexpected(access.error());
    // A failed name lookup ends the whole list, after the rows already printed.
    const auto name = get_user_name(intf, user_id);
    if (!name) return std::unexpected(name.error());
    // The header goes out only with the row of user 1.
    output::out(access->format_user_info(*name, csv, user_id == 1, verbose));
    // With a reported maximum of 10, users 1 to 10 are listed. A maximum of 0 still lists user 1.
    // The MAX_USER_ID test stops the walk at 63 even if the count never ends it.
    if (user_id == MAX_USER_ID || user_id >= access->max_user_ids) return {};
  }
}

}  // namespace vantorctl::commands::user
