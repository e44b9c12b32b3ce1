/*
 * Implements `mc`. McCommand defines and parses the info and reset subcommands, and ipmi_mc_main
 * dispatches on the parsed action. Info sends Get Device ID, decodes the answer with
 * IpmDevidRsp::from_le_bytes and prints format_mc_info text; reset sends a warm or cold reset.
 * Manufacturer and product names come from linear searches of fixed tables, with "Unknown" when no
 * row matches. Errors are returned as plain strings.
 */
#include "commands/mc/mc.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "ipmi/bytes.hpp"
#include "ipmi/code_table.hpp"
#include "ipmi/ipmi.hpp"
#include "output.hpp"

namespace vantorctl::commands::mc {

namespace {

// Get Device ID answers end after the product ID when the controller keeps
// no auxiliary firmware revision.
constexpr std::size_t kDevidMinLen = 11;
// The eleven bytes plus four auxiliary firmware revision bytes at offsets 11 to 14.
constexpr std::size_t kDevidFullLen = 15;

// Row i names bit i of the additional device support byte.
constexpr std::array<ipmi::CodeText, 8> kDeviceSupport = {{
    {0, "Sensor Device"},
    {1, "SDR Repository Device"},
    {2, "SEL Device"},
    {3, "FRU Inventory Device"},
    {4, "IPMB Event Receiver"},
    {5, "IPMB Event Generator"},
    {6, "Bridge"},
    {7, "Chassis Device"},
}};
static_assert(ipmi::rows_in_code_order(kDeviceSupport, &ipmi::CodeText::code));

struct ManufacturerName {
  std::uint32_t id;
  std::string_view name;
};

// Searched by exact id; the first matching row wins.
constexpr std::array<ManufacturerName, 8> kManufacturers = {{
    {2, "IBM"},
    {7, "Hitachi"},
    {11, "Nokia"},
    {15, "Dell Inc"},
    {19, "Ericsson"},
    {42, "Intel Corporation"},
    {343, "Intel Corporation"},
    {5703, "SUPERMICRO"},
}};

struct ProductName {
  std::uint32_t manufacturer;
  std::uint16_t product;
  std::string_view name;
};

// Keyed by the manufacturer and product pair, so the same product number under another
// manufacturer does not match.
constexpr std::array<ProductName, 31> kProducts = {{
    {343, 12, "TSRLT2"},
    {343, 27, "TIGPR2U"},
    {343, 34, "TIGI2U"},
    {343, 38, "Bridgeport"},
    {343, 40, "S5000PAL"},
    {343, 41, "S5000PSL"},
    {343, 256, "Tiger4"},
    {343, 259, "McCarran"},
    {343, 2048, "ZT5504"},
    {343, 2056, "MPCBL0001"},
    {343, 2065, "TIGW1U"},
    {343, 17169, "NSI2U"},
    {15000, 4000, "AM4000 AdvancedMC"},
    {15000, 4001, "AM4001 AdvancedMC"},
    {15000, 4002, "AM4002 AdvancedMC"},
    {15000, 4010, "AM4010 AdvancedMC"},
    {15000, 5503, "AM4500/4520 AdvancedMC"},
    {15000, 5504, "AM4300 AdvancedMC"},
    {15000, 5507, "AM4301 AdvancedMC"},
    {15000, 5508, "AM4330 AdvancedMC"},
    {15000, 5520, "KTC5520/EATX"},
    {15000, 6000, "CP6000"},
    {15000, 6006, "DT-64"},
    {15000, 6010, "CP6010"},
    {15000, 6011, "CP6011"},
    {15000, 6012, "CP6012"},
    {15000, 6014, "CP6014"},
    {5703, 4096, "X9DRi-LN4+/X9DR3-LN4+"},
    {5703, 4097, "X9SRi-F"},
    {5703, 4098, "X9SCL/X9SCM"},
    {5703, 4099, "X9DRW"},
}};

std::string_view manufacturer_name(std::uint32_t id) {
  const auto it =
      std::find_if(kManufacturers.begin(), kManufacturers.end(), [&](const ManufacturerName& m) { return m.id == id; });
  return it != kManufacturers.end() ? it->name : "Unknown";
}

std::string_view product_name(std::uint32_t manufacturer, std::uint16_t product) {
  const auto it = std::find_if(kProducts.begin(), kProducts.end(), [&](const ProductName& p) {
    return p.manufacturer == manufacturer && p.product == product;
  });
  return it != kProducts.end() ? it->name : "Unknown";
}

std::expected<void, std::string> mc_info(ipmi::IpmiIntf& intf) {
  const auto rsp = ipmi_mc_get_device_id_raw(intf);
  if (!rsp) return std::unexpected(rsp.error());
  const auto id = IpmDevidRsp::from_le_bytes(rsp->bytes());
  if (!id) return std::unexpected(std::string("Invalid device ID response length"));
  output::out(format_mc_info(*id));
  return {};
}

std::expected<void, std::string> mc_reset(ipmi::IpmiIntf& intf, const std::string& type) {
  // The type is checked before any request is sent.
  if (type != "warm" && type != "cold") return std::unexpected(std::string("Reset type must be 'warm' or 'cold'"));
  if (type == "warm") {
    // ipmi::request treats a missing answer as failure, so a warm reset must be answered.
    const auto rsp = ipmi::request(intf, ipmi::IpmiRequest::make(ipmi::NETFN_APP, ipmi::BMC_WARM_RESET));
    if (!rsp) {
      if (rsp.error().no_response()) return std::unexpected(std::string("MC reset command failed: no response"));
      return std::unexpected(fmt::format("MC reset command failed: {}", completion_code_number(*rsp.error().ccode)));
    }
  } else {
    // The controller may reset before it answers: no answer is success, but
    // an answer that refuses the reset is not.
    const auto rsp = intf.sendrecv(ipmi::IpmiRequest::make(ipmi::NETFN_APP, ipmi::BMC_COLD_RESET));
    // A missing answer falls through as success; only an answer with a nonzero completion code
    // fails.
    if (rsp && rsp->ccode != 0) {
      return std::unexpected(fmt::format("MC reset command failed: {}", completion_code_number(rsp->ccode)));
    }
  }
  output::print("Sent {} reset command to MC\n", type);
  return {};
}

}  // namespace

cli::Command McCommand::define_subcommands(cli::Command cmd) {
  cmd.subcommand(cli::Command("info").about("Get device ID and capabilities information"))
      .subcommand(cli::Command("reset")
                      .about("Reset the management controller")
                      .arg(cli::Arg::positional("reset_type")
                               .value_name("RESET_TYPE")
                               .help("Reset type: warm (default) or cold")));
  return cmd;
}

std::expected<McCommand, cli::ParseError> McCommand::from_matches(const cli::Matches& m) {
  const std::string* name = m.subcommand_name();
  if (name == nullptr) return std::unexpected(cli::ParseError::missing_subcommand());
  if (*name == "info") return McCommand{Info{}};
  if (*name == "reset") {
    // The reset type is required text, so a missing value fails parsing.
    auto type = m.subcommand_matches()->require_text("reset_type");
    if (!type) return std::unexpected(type.error());
    return McCommand{Reset{std::move(*type)}};
  }
  return std::unexpected(cli::ParseError::invalid_subcommand(*name));
}

std::expected<IpmDevidRsp, std::string> IpmDevidRsp::from_le_bytes(std::span<const std::uint8_t> bytes) {
  // Fewer than 11 bytes fails; between 11 and 14 decodes without the auxiliary revision.
  if (bytes.size() < kDevidMinLen) return std::unexpected(std::string("Input bytes too short"));
  const ipmi::ByteReader rd(bytes);
  IpmDevidRsp r{};
  r.device_id = rd.u8(0);
  r.device_revision = rd.u8(1);
  r.fw_rev1 = rd.u8(2);
  r.fw_rev2 = rd.u8(3);
  r.ipmi_version = rd.u8(4);
  r.adtl_device_support = rd.u8(5);
  // Three bytes little-endian at offsets 6 to 8; for example 0x57, 0x01, 0x00 gives 343.
  r.manufacturer_id = rd.le24(6);
  r.product_id = rd.le16(9);
  r.has_aux_fw_rev = bytes.size() >= kDevidFullLen;
  // Copies bytes 11 to 14 only when the answer reaches 15 bytes.
  if (r.has_aux_fw_rev) std::copy_n(rd.rest(11).begin(), 4, r.aux_fw_rev.begin());
  return r;
}

std::string format_mc_info(const IpmDevidRsp& id) {
  std::string out;
  out += fmt::format("Device ID                 : {}\n", id.device_id);
  // Only the low nibble is the revision; bit 7 is shown separately as Provides Device SDRs.
  out += fmt::format("Device Revision           : {}\n", id.device_revision & 0x0F);
  // The low seven bits are the major number and the minor is printed as two hex digits; for
  // example 0x02, 0x15 prints "2.15".
  out += fmt::format("Firmware Revision         : {}.{:02x}\n", id.fw_rev1 & 0x7F, id.fw_rev2);
  // The low nibble is printed first, then the high one, so 0x51 prints "1.5".
  out += fmt::format("IPMI Version              : {}.{}\n", id.ipmi_version & 0x0F, id.ipmi_version >> 4);
  out += fmt::format("Manufacturer ID           : {}\n", id.manufacturer_id);
  out += fmt::format("Manufacturer Name         : {}\n", manufacturer_name(id.manufacturer_id));
  // The id is printed in decimal and then as hex high byte first; for example 4097 prints "4097
  // (0x1001)".
  out += fmt::format("Product ID                : {} (0x{:02x}{:02x})\n", id.product_id, id.product_id >> 8,
                     id.product_id & 0xFF);
  out += fmt::format("Product Name              : {}\n", product_name(id.manufacturer_id, id.product_id));
  // Bit 7 of the first firmware byte set means the device is not available.
  out += fmt::format("Device Available          : {}\n", (id.fw_rev1 & 0x80) == 0 ? "yes" : "no");
  out += fmt::format("Provides Device SDRs      : {}\n", (id.device_revision & 0x80) != 0 ? "yes" : "no");
  out += "Additional Device Support :\n";
  // Each set bit prints the row at the same index, lowest bit first.
  for (std::size_t bit = 0; bit < kDeviceSupport.size(); ++bit) {
    if ((id.adtl_device_support >> bit) & 1) out += fmt::format("    {}\n", kDeviceSupport[bit].text);
  }
  if (id.has_aux_fw_rev) {
    out += "Aux Firmware Rev Info     : \n";
    for (const auto b : id.aux_fw_rev) out += fmt::format("    0x{:02x}\n", b);
  }
  return out;
}

std::expected<ipmi::IpmiResponse, std::string> ipmi_mc_get_device_id_raw(ipmi::IpmiIntf& intf) {
  auto rsp = ipmi::request(intf, ipmi::IpmiRequest::make(ipmi::NETFN_APP, ipmi::BMC_GET_DEVICE_ID));
  if (!rsp) {
    if (rsp.error().no_response()) return std::unexpected(std::string("Get Device ID command failed: no response"));
    return std::unexpected(fmt::format("Get Device ID command failed: {}", completion_code_number(*rsp.error().ccode)));
  }
  return *rsp;
}

// Any action other than Info is taken as Reset; the interface is owned here and released on
// return.
std::expected<void, std::string> ipmi_mc_main(McCommand cmd, std::unique_ptr<ipmi::IpmiIntf> intf) {
  if (std::holds_alternative<McCommand::Info>(cmd.action)) return mc_info(*intf);
  return mc_reset(*intf, std::get<McCommand::Reset>(cmd.action).reset_type);
}

}  // namespace vantorctl::commands::mc
