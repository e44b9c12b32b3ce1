// src/commands/mc/: controller identity and reset.
//
// The mc command group: controller identity and reset.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <variant>

#include "cli/command.hpp"
#include "ipmi/intf.hpp"

namespace vantorctl::commands::mc {

struct McCommand {
  struct Info {};
  struct Reset {
    std::string reset_type;
  };
  std::variant<Info, Reset> action;

  static cli::Command define_subcommands(cli::Command cmd);
  static std::expected<McCommand, cli::ParseError> from_matches(const cli::Matches& m);
};

// The 15 leading data bytes of a Get Device ID answer.
struct IpmDevidRsp {
  std::uint8_t device_id;
  std::uint8_t device_revision;
  std::uint8_t fw_rev1;
  std::uint8_t fw_rev2;
  std::uint8_t ipmi_version;
  std::uint8_t adtl_device_support;
  std::uint32_t manufacturer_id;
  std::uint16_t product_id;
  std::array<std::uint8_t, 4> aux_fw_rev;
  // Whether the answer carried the four auxiliary revision bytes.
  bool has_aux_fw_rev;

  static std::expected<IpmDevidRsp, std::string> from_le_bytes(std::span<const std::uint8_t> bytes);
};

std::expected<void, std::string> ipmi_mc_main(McCommand cmd, std::unique_ptr<ipmi::IpmiIntf> intf);

// Sends Get Device ID and gives the whole answer.
std::expected<ipmi::IpmiResponse, std::string> ipmi_mc_get_device_id_raw(ipmi::IpmiIntf& intf);

// The mc info text block.
std::string format_mc_info(const IpmDevidRsp& id);

}  // namespace vantorctl::commands::mc
