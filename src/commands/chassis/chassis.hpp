// src/commands/chassis/: power, status, identify, restart cause, boot device.
//
// The chassis command group: power, status, identify, restart cause and the
// device of the next boot.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "cli/command.hpp"
#include "ipmi/code_table.hpp"
#include "ipmi/intf.hpp"

namespace vantorctl::commands::chassis {

// Chassis network function commands.
inline constexpr std::uint8_t IPMI_GET_CHASSIS_STATUS = 0x01;
inline constexpr std::uint8_t IPMI_CHASSIS_CONTROL = 0x02;
inline constexpr std::uint8_t IPMI_CHASSIS_IDENTIFY = 0x04;
inline constexpr std::uint8_t IPMI_GET_SYSTEM_RESTART_CAUSE = 0x07;
inline constexpr std::uint8_t IPMI_SET_SYSTEM_BOOT_OPTIONS = 0x08;

// The words of `chassis power`: the power-status query, then the Chassis
// Control actions.
struct PowerAction {
  enum Value : std::uint8_t { Status, On, Off, Cycle, Reset, Diag, Soft };
  Value value;

  // The Chassis Control value of an action other than Status.
  std::uint8_t control_value() const;

  static cli::Command define_subcommands(cli::Command cmd);
  static std::expected<PowerAction, cli::ParseError> from_matches(const cli::Matches& m);
  bool operator==(const PowerAction&) const = default;
};

enum class BootDevice : std::uint8_t { None, Pxe, Disk, Safe, Diag, Cdrom, Bios, Floppy };

struct BootDeviceRow {
  BootDevice device;
  std::string_view word;
  std::string_view help;
  // Data byte 2 of the boot flags: the boot device selector in bits 5-2
  // (floppy is selector 15, so 0x3C).
  std::uint8_t boot_flags;
};

inline constexpr std::array<BootDeviceRow, 8> BOOT_DEVICES = {{
    {BootDevice::None, "none", "Do not change boot device order", 0x00},
    {BootDevice::Pxe, "pxe", "Force PXE boot", 0x04},
    {BootDevice::Disk, "disk", "Force boot from default Hard-drive", 0x08},
    {BootDevice::Safe, "safe", "Force boot from default Hard-drive, request Safe Mode", 0x0C},
    {BootDevice::Diag, "diag", "Force boot from Diagnostic Partition", 0x10},
    {BootDevice::Cdrom, "cdrom", "Force boot from CD/DVD", 0x14},
    {BootDevice::Bios, "bios", "Force boot into BIOS Setup", 0x18},
    {BootDevice::Floppy, "floppy", "Force boot from Floppy/primary removable media", 0x3C},
}};
static_assert(ipmi::rows_in_code_order(BOOT_DEVICES, &BootDeviceRow::device));

inline const BootDeviceRow& boot_device_row(BootDevice device) {
  return BOOT_DEVICES[static_cast<std::size_t>(device)];
}

struct ChassisCommand {
  struct Status {};
  struct Power {
    PowerAction action;
  };
  struct Identify {
    std::optional<std::uint32_t> seconds;
  };
  struct RestartCause {};
  struct BootDev {
    std::optional<BootDevice> device;
    std::optional<bool> clear_cmos;
  };
  std::variant<Status, Power, Identify, RestartCause, BootDev> action;

  static cli::Command define_subcommands(cli::Command cmd);
  static std::expected<ChassisCommand, cli::ParseError> from_matches(const cli::Matches& m);
};

std::expected<void, std::string> ipmi_chassis_main(ChassisCommand cmd, std::unique_ptr<ipmi::IpmiIntf> intf);

// Chassis Identify for the interval, or for the BMC's default interval.
std::expected<void, std::string> ipmi_chassis_identify(std::unique_ptr<ipmi::IpmiIntf> intf,
                                                       std::optional<std::uint32_t> interval);

std::expected<void, std::string> ipmi_chassis_restart_cause(std::unique_ptr<ipmi::IpmiIntf> intf);

}  // namespace vantorctl::commands::chassis
