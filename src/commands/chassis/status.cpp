/*
 * Decodes the four bytes of a Get Chassis Status answer into a ChassisStatus and formats it as a
 * fixed block of labelled lines. from_le_bytes and format_chassis_status do no I/O.
 * ipmi_chassis_status sends the request and prints their result, while the power module reuses the
 * decoder for the power bit alone.
 */
#include "commands/chassis/status.hpp"

#include <fmt/format.h>

#include <array>

#include "commands/chassis/chassis.hpp"
#include "ipmi/bytes.hpp"
#include "ipmi/code_table.hpp"
#include "ipmi/ipmi.hpp"
#include "output.hpp"

namespace vantorctl::commands::chassis::status {

namespace {

// Indexed by bits 6-5 of byte 0. Two bits give only 0 to 3, and every one of those values has a
// row.
constexpr std::array<ipmi::CodeText, 4> kRestorePolicies = {{
    {0, "always-off"},
    {1, "previous"},
    {2, "always-on"},
    {3, "unknown"},
}};
static_assert(ipmi::rows_in_code_order(kRestorePolicies, &ipmi::CodeText::code));

// Last power event bits 0-4, in the order they are looked at.
constexpr std::array<ipmi::CodeText, 5> kPowerEvents = {{
    {0, "ac-failed"},
    {1, "overload"},
    {2, "interlock"},
    {3, "fault"},
    {4, "command"},
}};
static_assert(ipmi::rows_in_code_order(kPowerEvents, &ipmi::CodeText::code));

// One line of the front panel block: the label, the mask of its bit in byte 3, and the texts for
// the bit set and clear.
struct ButtonLine {
  std::string_view label;
  std::uint8_t bit;
  std::string_view set;
  std::string_view clear;
};

// Bits 7-4 tell whether disabling each button is allowed, bits 3-0 whether
// it is disabled.
constexpr std::array<ButtonLine, 8> kButtonLines = {{
    {"Sleep Button Disable : ", 0x80, "allowed", "not allowed"},
    {"Diag Button Disable  : ", 0x40, "allowed", "not allowed"},
    {"Reset Button Disable : ", 0x20, "allowed", "not allowed"},
    {"Power Button Disable : ", 0x10, "allowed", "not allowed"},
    {"Sleep Button Disabled: ", 0x08, "true", "false"},
    {"Diag Button Disabled : ", 0x04, "true", "false"},
    {"Reset Button Disabled: ", 0x02, "true", "false"},
    {"Power Button Disabled: ", 0x01, "true", "false"},
}};

std::string_view true_false(bool set) { return set ? "true" : "false"; }
std::string_view active(bool set) { return set ? "active" : "inactive"; }

}  // namespace

// Power byte example: 0x41 gives power_on true, and (0x41 >> 5) & 3 = 2, so the restore policy is
// "always-on".
ChassisStatus ChassisStatus::from_le_bytes(std::span<const std::uint8_t> bytes) {
  const ipmi::ByteReader rd(bytes);
  const std::uint8_t power = rd.u8(0);
  const std::uint8_t event = rd.u8(1);
  const std::uint8_t misc = rd.u8(2);
  ChassisStatus st{};
  st.power_on = (power & 0x01) != 0;
  st.power_overload = (power & 0x02) != 0;
  st.power_interlock = (power & 0x04) != 0;
  st.main_power_fault = (power & 0x08) != 0;
  st.power_control_fault = (power & 0x10) != 0;
  st.power_restore_policy = kRestorePolicies[(power >> 5) & 0x03].text;
  // Only the lowest set bit among bits 0 to 4 is kept; for example, 0x06 gives "overload". With
  // none set the field stays empty.
  for (std::size_t bit = 0; bit < kPowerEvents.size(); ++bit) {
    if ((event >> bit) & 1) {
      st.last_power_event = kPowerEvents[bit].text;
      break;
    }
  }
  st.chassis_intrusion = (misc & 0x01) != 0;
  st.front_panel_lockout = (misc & 0x02) != 0;
  st.drive_fault = (misc & 0x04) != 0;
  st.cooling_fault = (misc & 0x08) != 0;
  // The raw byte is kept, and the lines are decoded only when formatting.
  st.front_panel = rd.u8(3);
  return st;
}

std::string format_chassis_status(const ChassisStatus& st) {
  std::string out;
  out += fmt::format("System Power         : {}\n", st.power_on ? "on" : "off");
  out += fmt::format("Power Overload       : {}\n", true_false(st.power_overload));
  out += fmt::format("Power Interlock      : {}\n", active(st.power_interlock));
  out += fmt::format("Main Power Fault     : {}\n", true_false(st.main_power_fault));
  out += fmt::format("Power Control Fault  : {}\n", true_false(st.power_control_fault));
  out += fmt::format("Power Restore Policy : {}\n", st.power_restore_policy);
  // A status with no power event prints an empty value after the label.
  out += fmt::format("Last Power Event     : {}\n", st.last_power_event.value_or(""));
  out += fmt::format("Chassis Intrusion    : {}\n", active(st.chassis_intrusion));
  out += fmt::format("Front-Panel Lockout  : {}\n", active(st.front_panel_lockout));
  out += fmt::format("Drive Fault          : {}\n", true_false(st.drive_fault));
  out += fmt::format("Cooling/Fan Fault    : {}\n", true_false(st.cooling_fault));
  // A zero byte prints one "none" line; any other value prints all eight lines. For example, 0x11
  // gives power button disable "allowed" and power button disabled "true", and every other line
  // shows its clear text.
  if (st.front_panel == 0) {
    out += "Front Panel Control  : none\n";
  } else {
    for (const auto& line : kButtonLines) {
      out += fmt::format("{}{}\n", line.label, (st.front_panel & line.bit) != 0 ? line.set : line.clear);
    }
  }
  return out;
}

std::expected<void, std::string> ipmi_chassis_status(std::unique_ptr<ipmi::IpmiIntf> intf) {
  const auto rsp = ipmi::request(*intf, ipmi::IpmiRequest::make(ipmi::NETFN_CHASSIS, IPMI_GET_CHASSIS_STATUS));
  if (!rsp) {
    if (rsp.error().no_response()) return std::unexpected(std::string("Command failed"));
    // The completion code is printed as a bare number, without a name.
    return std::unexpected(fmt::format("Error: {}", *rsp.error().ccode));
  }
  output::out(format_chassis_status(ChassisStatus::from_le_bytes(rsp->bytes())));
  return {};
}

}  // namespace vantorctl::commands::chassis::status
