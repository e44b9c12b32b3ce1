// User summary and list: Get User Access and Get User Name for each user id
// of a channel.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "error.hpp"
#include "ipmi/intf.hpp"
#include "ipmi/ipmi.hpp"

namespace vantorctl::commands::user {

// App network function commands of user management.
inline constexpr std::uint8_t IPMI_SET_USER_ACCESS = 0x43;
inline constexpr std::uint8_t IPMI_GET_USER_ACCESS = 0x44;
inline constexpr std::uint8_t IPMI_SET_USER_NAME = 0x45;
inline constexpr std::uint8_t IPMI_GET_USER_NAME = 0x46;
using ipmi::IPMI_SET_USER_PASSWORD;

// Channel 0x0E names the channel the request arrives on.
inline constexpr std::uint8_t DEFAULT_CHANNEL = 0x0E;
// User ids run from 1 to 63 (six bits).
inline constexpr std::uint8_t MAX_USER_ID = 63;

// The decoded Get User Access answer for one user on one channel.
struct UserAccess {
  std::uint8_t callin_restricted = 0;
  std::uint8_t channel = 0;
  std::uint8_t enabled_user_count = 0;
  std::uint8_t enable_status = 0;
  std::uint8_t fixed_name_count = 0;
  std::uint8_t ipmi_messaging = 0;
  std::uint8_t link_auth = 0;
  std::uint8_t max_user_ids = 0;
  std::uint8_t privilege_limit = 0;
  std::uint8_t session_limit = 0;
  std::uint8_t user_id = 0;

  // Fills the answer's fields from its four data bytes; false for any other
  // length.
  bool from_le_bytes(std::span<const std::uint8_t> data);

  // The text of one user: a CSV line, or a table row (behind the header for
  // the first user) with the verbose lines below it.
  std::string format_user_info(const std::string& name, bool csv, bool first_line, std::uint8_t verbose) const;
};

// The 16 name bytes of Get User Name, zero-padded.
struct UserName {
  std::uint8_t user_id = 0;
  std::array<std::uint8_t, 16> bytes{};

  // The bytes before the first zero byte, decoded as UTF-8 with every invalid
  // sequence replaced by U+FFFD.
  std::string name_as_string() const;
};

std::string privilege_level_to_str(std::uint8_t level);

// Fills access (whose channel and user_id are set) from Get User Access.
std::expected<void, Error> ipmi_get_user_access(ipmi::IpmiIntf& intf, UserAccess& access);

std::expected<void, Error> ipmi_print_user_summary(ipmi::IpmiIntf& intf, std::uint8_t channel);
std::expected<void, Error> ipmi_print_user_list(ipmi::IpmiIntf& intf, std::uint8_t channel);

}  // namespace vantorctl::commands::user
