// sel info: the state of the System Event Log and of its allocation.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "error.hpp"
#include "ipmi/intf.hpp"

namespace vantorctl::commands::sel {

// Storage commands of the SEL device that tell its state.
inline constexpr std::uint8_t IPMI_CMD_GET_SEL_INFO = 0x40;
inline constexpr std::uint8_t IPMI_CMD_GET_SEL_ALLOC_INFO = 0x41;

// The Get SEL Info answer.
struct SelBasicInfo {
  std::uint32_t free_space;
  std::uint32_t last_add_time;
  std::uint32_t last_del_time;
  std::uint16_t entries;
  std::uint8_t version;
  // Bits 0-3 of the operation-support byte.
  std::uint8_t supported_ops;
  bool overflow;

  static constexpr std::size_t kLen = 14;
  static std::expected<SelBasicInfo, std::string> from_le_bytes(std::span<const std::uint8_t> bytes);

  // The block from "SEL Information" to the supported-commands line, which
  // ends without a line end.
  std::string format() const;
};

// The Get SEL Allocation Info answer.
struct SelAllocInfo {
  std::uint16_t alloc_units;
  std::uint16_t alloc_unit_size;
  std::uint16_t free_units;
  std::uint16_t largest_free_blk;
  std::uint8_t max_record_size;

  static constexpr std::size_t kLen = 9;
  static std::expected<SelAllocInfo, std::string> from_le_bytes(std::span<const std::uint8_t> bytes);

  // The five allocation lines; the last one ends without a line end.
  std::string format() const;
};

// Prints the SEL information and, when the controller supports it, the
// allocation information.
std::expected<void, Error> ipmi_sel_get_info(ipmi::IpmiIntf& intf);

}  // namespace vantorctl::commands::sel
