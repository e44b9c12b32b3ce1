// Chassis status: the decoded Get Chassis Status answer and its text block.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ipmi/intf.hpp"

namespace vantorctl::commands::chassis::status {

struct ChassisStatus {
  // Current power state (byte 0).
  bool power_on;
  bool power_overload;
  bool power_interlock;
  bool main_power_fault;
  bool power_control_fault;
  std::string_view power_restore_policy;
  // Last power event (byte 1): the first cause that is set, if any.
  std::optional<std::string_view> last_power_event;
  // Miscellaneous chassis state (byte 2).
  bool chassis_intrusion;
  bool front_panel_lockout;
  bool drive_fault;
  bool cooling_fault;
  // Front panel button capabilities and disable/enable status (byte 3);
  // 0 when the BMC does not report it.
  std::uint8_t front_panel;

  // Bytes the BMC did not send read as 0: the answer's last byte is
  // optional, and older BMCs omit more.
  static ChassisStatus from_le_bytes(std::span<const std::uint8_t> bytes);
};

// The chassis status text block.
std::string format_chassis_status(const ChassisStatus& st);

std::expected<void, std::string> ipmi_chassis_status(std::unique_ptr<ipmi::IpmiIntf> intf);

}  // namespace vantorctl::commands::chassis::status
