/*
 * Names the Chassis Control values, reads the chassis power state and sends Chassis Control
 * actions. ipmi_chassis_power_status decodes the Get Chassis Status answer with
 * status::ChassisStatus and keeps only its power_on bit. ipmi_chassis_power_control takes one
 * control byte and rejects any value outside the name table before sending it.
 */
#include "commands/chassis/power.hpp"

#include <fmt/format.h>

#include <array>

#include "commands/chassis/chassis.hpp"
#include "commands/chassis/status.hpp"
#include "debug_control.hpp"
#include "error.hpp"
#include "ipmi/bytes.hpp"
#include "ipmi/code_table.hpp"
#include "ipmi/ipmi.hpp"
#include "output.hpp"

namespace vantorctl::commands::chassis::power {

namespace {

// Chassis Control values 0-5: power down, power up, power cycle, hard
// reset, pulse diagnostic interrupt, soft shutdown through ACPI.
constexpr std::array<ipmi::CodeText, 6> kControlNames = {{
    {0, "Down/Off"},
    {1, "Up/On"},
    {2, "Cycle"},
    {3, "Reset"},
    {4, "Diag"},
    {5, "Soft"},
}};
static_assert(ipmi::rows_in_code_order(kControlNames, &ipmi::CodeText::code));

}  // namespace

// Values 0 to 5 index the table directly, because each row's code equals its position. Any value
// of 6 or more gives "Unknown".
std::string_view power_control_name(std::uint8_t value) {
  return value < kControlNames.size() ? kControlNames[value].text : "Unknown";
}

std::expected<bool, std::string> ipmi_chassis_power_status(std::unique_ptr<ipmi::IpmiIntf> intf) {
  const auto rsp = ipmi::request(*intf, ipmi::IpmiRequest::make(ipmi::NETFN_CHASSIS, IPMI_GET_CHASSIS_STATUS));
  if (!rsp) {
    if (rsp.error().no_response()) return std::unexpected(std::string("Unable to get Chassis Power Status"));
    return std::unexpected(
        fmt::format("Get Chassis Power Status failed: {}", completion_code_name(*rsp.error().ccode)));
  }
  // Missing answer bytes read as 0, so a short answer reports the power as off rather than
  // failing.
  return status::ChassisStatus::from_le_bytes(rsp->bytes()).power_on;
}

std::expected<void, std::string> ipmi_chassis_power_control(std::unique_ptr<ipmi::IpmiIntf> intf, std::uint8_t ctl) {
  const auto name = power_control_name(ctl);
  // Unlike the gated diagnostics, these two lines follow the -v count alone.
  if (VERBOSE_LEVEL != 0) {
    output::print("DEBUG: Sending chassis power control command with value: 0x{:02x}\n", ctl);
    output::print("DEBUG: Operation: {}\n", name);
  }
  // The same bound as the name table: values 0 to 5 are sent, and for example 0x07 is refused
  // without a request.
  if (ctl >= kControlNames.size()) {
    return std::unexpected(fmt::format("Invalid chassis power control value: 0x{:02x}", ctl));
  }
  const std::array<std::uint8_t, 1> data{ctl};
  const auto rsp = ipmi::request(*intf, ipmi::IpmiRequest::make(ipmi::NETFN_CHASSIS, IPMI_CHASSIS_CONTROL, data));
  if (!rsp) {
    if (rsp.error().no_response())
      return std::unexpected(fmt::format("Unable to set Chassis Power Control to {}", name));
    return std::unexpected(
        fmt::format("Set Chassis Power Control to {} failed: {}", name, completion_code_name(*rsp.error().ccode)));
  }
  output::print("Chassis Power Control: {}\n", name);
  return {};
}

}  // namespace vantorctl::commands::chassis::power
