// User account changes: name, password, enabling, privilege and the password
// test, through Set User Name, Set User Password and Set User Access.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "commands/user/user.hpp"
#include "error.hpp"
#include "ipmi/intf.hpp"
#include "process_state.hpp"
#include "secret.hpp"

namespace vantorctl::commands::user {

// Set User Password operations (bits 1-0 of data byte 1).
enum class PasswordOperation : std::uint8_t { Disable = 0, Enable = 1, Set = 2, Test = 3 };

// Ends the whole run with a status through the exit hook.
void end_run(int status);

std::expected<void, Error> ipmi_user_set_main(ipmi::IpmiIntf& intf, UserSetCommand cmd);

std::expected<void, Error> ipmi_set_user_name(ipmi::IpmiIntf& intf, std::uint8_t user_id, const std::string& name);

// One Set User Password exchange.
std::expected<void, Error> _ipmi_set_user_password(ipmi::IpmiIntf& intf, std::uint8_t user_id, PasswordOperation op,
                                                   std::optional<std::string_view> password, bool twenty_bytes);

std::expected<void, Error> ipmi_set_user_password(ipmi::IpmiIntf& intf, std::uint8_t user_id,
                                                  std::optional<SecretString> password, bool twenty_bytes);

// Both end the run on failure.
void ipmi_user_disable(ipmi::IpmiIntf& intf, std::uint8_t user_id);
void ipmi_user_enable(ipmi::IpmiIntf& intf, std::uint8_t user_id);

std::expected<void, Error> ipmi_user_set_privilege(ipmi::IpmiIntf& intf, std::uint8_t user_id, std::uint8_t privilege,
                                                   std::optional<std::uint8_t> channel);

std::expected<void, Error> ipmi_user_test_password(ipmi::IpmiIntf& intf, std::uint8_t user_id,
                                                   std::optional<SecretString> password, bool twenty_bytes);

}  // namespace vantorctl::commands::user
