/*
 * Turns the Get SEL Info answer into SelBasicInfo and prints it as a text block. When bit 0 of the
 * answer's operation-support byte is set, it then asks for Get SEL Allocation Info and prints that
 * block too. Each from_le_bytes checks only a minimum length and reads fixed offsets, and each
 * format builds its text without talking to the controller.
 */
#include "commands/sel/info.hpp"

#include <fmt/format.h>

#include <array>
#include <string_view>

#include "ipmi/bytes.hpp"
#include "ipmi/ipmi.hpp"
#include "ipmi/time.hpp"
#include "output.hpp"

namespace vantorctl::commands::sel {

namespace {

// A free space the controller reports as "this much or more".
constexpr std::uint32_t kFreeSpaceUnknown = 0xFFFF;
// Every SEL record takes 16 bytes.
constexpr std::uint32_t kRecordSize = 16;

// Bit 0 of supported_ops; only when it is set does ipmi_sel_get_info send the allocation request.
constexpr std::uint8_t kAllocInfoSupported = 0x01;

// Pairs a bit of supported_ops with the quoted word printed for it.
struct OperationWord {
  std::uint8_t bit;
  std::string_view word;
};

// Listed from the highest bit down.
constexpr std::array<OperationWord, 4> kOperations = {{
    {0x08, "'Delete'"},
    {0x04, "'Partial Add'"},
    {0x02, "'Reserve'"},
    {0x01, "'Get Alloc Info'"},
}};

// Both 0 and the unspecified timestamp print "Not Available"; any other value is printed through
// the numeric timestamp text.
std::string timestamp_text(std::uint32_t ts) {
  if (ts == 0 || ts == ipmi::time::IPMI_TIME_UNSPECIFIED) return "Not Available";
  return ipmi::time::ipmi_timestamp_numeric(ts);
}

}  // namespace

// Offsets: version 0, entries 1-2, free space 3-4, last add 5-8, last delete 9-12, support byte 13
// (overflow in bit 7, operations in bits 0-3). Bytes past kLen are ignored.
std::expected<SelBasicInfo, std::string> SelBasicInfo::from_le_bytes(std::span<const std::uint8_t> b) {
  if (b.size() < kLen) return std::unexpected(std::string("Input bytes too short"));
  const ipmi::ByteReader rd(b);
  return SelBasicInfo{
      .free_space = rd.le16(3),
      .last_add_time = rd.le32(5),
      .last_del_time = rd.le32(9),
      .entries = rd.le16(1),
      .version = rd.u8(0),
      .supported_ops = static_cast<std::uint8_t>(rd.u8(13) & 0x0F),
      .overflow = (rd.u8(13) & 0x80) != 0,
  };
}

std::string SelBasicInfo::format() const {
  std::string out = "SEL Information\n";
  // The low nibble is printed before the high one, so 0x51 prints "1.5" and 0x02 prints "2.0".
  const std::string_view compliance = (version == 0x51 || version == 0x02) ? "v1.5, v2 compliant" : "Unknown";
  out += fmt::format("Version          : {}.{} ({})\n", version & 0x0F, version >> 4, compliance);
  out += fmt::format("Entries          : {}\n", entries);
  out += fmt::format("Free Space       : {} bytes {}\n", free_space, free_space == kFreeSpaceUnknown ? "or more" : "");
  if (free_space == kFreeSpaceUnknown) {
    out += "Percent Used     : unknown\n";
  } else {
    // Worked example: 100 entries use 1600 bytes; with 6400 free, 1600*100/8000 gives 20%. With no
    // entries the division is skipped and 0% is printed.
    const std::uint32_t used = entries * kRecordSize;
    const std::uint32_t percent = entries == 0 ? 0 : used * 100 / (free_space + used);
    out += fmt::format("Percent Used     : {}%\n", percent);
  }
  out += fmt::format("Last Add Time    : {}\n", timestamp_text(last_add_time));
  out += fmt::format("Last Del Time    : {}\n", timestamp_text(last_del_time));
  // fmt prints the bool as "true" or "false".
  out += fmt::format("Overflow         : {}\n", overflow);
  out += "Supported Cmds   : ";
  if (supported_ops == 0) {
    // The trailing space matches the one left after each operation word.
    out += "None ";
  } else {
    for (const auto& op : kOperations) {
      if ((supported_ops & op.bit) != 0) out += fmt::format("{} ", op.word);
    }
  }
  return out;
}

std::expected<SelAllocInfo, std::string> SelAllocInfo::from_le_bytes(std::span<const std::uint8_t> b) {
  if (b.size() < kLen) return std::unexpected(std::string("Input bytes too short"));
  const ipmi::ByteReader rd(b);
  return SelAllocInfo{
      .alloc_units = rd.le16(0),
      .alloc_unit_size = rd.le16(2),
      .free_units = rd.le16(4),
      .largest_free_blk = rd.le16(6),
      .max_record_size = rd.u8(8),
  };
}

std::string SelAllocInfo::format() const {
  return fmt::format(
      "# of Alloc Units : {}\n"
      "Alloc Unit Size  : {}\n"
      "# Free Units     : {}\n"
      "Largest Free Blk : {}\n"
      "Max Record Size  : {}",
      alloc_units, alloc_unit_size, free_units, largest_free_blk, max_record_size);
}

std::expected<void, Error> ipmi_sel_get_info(ipmi::IpmiIntf& intf) {
  const auto rsp = ipmi::request(intf, ipmi::IpmiRequest::make(ipmi::NETFN_STORAGE, IPMI_CMD_GET_SEL_INFO));
  if (!rsp) {
    if (rsp.error().no_response()) return std::unexpected(Error::msg("Command failed: no response"));
    return std::unexpected(Error::msg("Get SEL Info failed: " + completion_code_error(*rsp.error().ccode)));
  }
  // The answer must be exactly kLen bytes. A shorter or longer answer is an error here, even
  // though from_le_bytes would accept a longer one.
  if (rsp->data_len != static_cast<std::int32_t>(SelBasicInfo::kLen)) {
    return std::unexpected(Error::msg(fmt::format("Invalid data length: {}", rsp->data_len)));
  }
  const auto info = SelBasicInfo::from_le_bytes(rsp->bytes());
  if (!info) return std::unexpected(Error::msg(info.error()));
  output::out(info->format() + "\n");
  // A controller without allocation support ends the command successfully after the basic block.
  if ((info->supported_ops & kAllocInfoSupported) == 0) return {};

  const auto alloc = ipmi::request(intf, ipmi::IpmiRequest::make(ipmi::NETFN_STORAGE, IPMI_CMD_GET_SEL_ALLOC_INFO));
  if (!alloc) {
    if (alloc.error().no_response()) return std::unexpected(Error::msg("Get SEL Allocation Info command failed"));
    return std::unexpected(
        Error::msg("Get SEL Allocation Info command failed:" + completion_code_error(*alloc.error().ccode)));
  }
  // The answer's length is not checked: bytes it did not carry read as the
  // zero-filled rest of the response area.
  const auto alloc_info = SelAllocInfo::from_le_bytes(alloc->data);
  if (!alloc_info) return std::unexpected(Error::msg(alloc_info.error()));
  // The allocation block goes out as a second output call, after the basic block.
  output::out(alloc_info->format() + "\n");
  return {};
}

}  // namespace vantorctl::commands::sel
