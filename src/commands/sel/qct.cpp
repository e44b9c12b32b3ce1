// QCT controllers: the DIMM of a memory event, on the platforms that number
// their DIMMs by CPU, channel and slot.
#include <fmt/format.h>

#include <array>
#include <iterator>

#include "commands/sel/describe.hpp"
#include "commands/sel/vendor_events.hpp"
#include "ipmi/bytes.hpp"
#include "ipmi/ipmi.hpp"
#include "output.hpp"
#include "text.hpp"

namespace vantorctl::commands::sel::describe {

namespace {

constexpr std::uint8_t NETFN_QCT = 0x36;
constexpr std::uint8_t QCT_GET_PLATFORM_ID = 0x65;
// The request names the vendor by its manufacturer number 7244 (0x001C4C).
constexpr std::uint32_t QCT_MANUFACTURER = 7244;
constexpr std::uint8_t QCT_PLATFORM_ID_SELECTOR = 0x02;

// The platform whose memory events name the DIMM.
constexpr std::uint8_t QCT_PLATFORM_DIMM_NAMES = 0x02;

}  // namespace

std::optional<std::string> qct_memory_text(const SelEventRecord& rec, std::uint8_t platform_id) {
  if (platform_id != QCT_PLATFORM_DIMM_NAMES) return std::nullopt;
  // Event data 3: CPU in bits 7-6, channel in bits 5-3 (lettered from A),
  // slot in bits 2-0.
  const std::uint8_t e3 = rec.event_data[2];
  std::string text = fmt::format("CPU{}_", e3 >> 6);
  push_char_code(text, static_cast<std::uint8_t>(((e3 >> 3) & 0x07) + 0x41));
  fmt::format_to(std::back_inserter(text), "{}", e3 & 0x07);
  return text;
}

std::optional<std::string> oem_qct_get_evt_desc(ipmi::IpmiIntf& intf, const SelEventRecord& rec) {
  if (rec.event_type_code() != EVENT_TYPE_SENSOR_SPECIFIC || rec.sensor_type != SENSOR_TYPE_MEMORY) {
    return std::nullopt;
  }
  if (!request_or_log(intf, ipmi::IpmiRequest::make(ipmi::NETFN_APP, ipmi::BMC_GET_DEVICE_ID),
                      "Error getting system info")) {
    return std::nullopt;
  }
  const auto mfr = manufacturer_bytes(QCT_MANUFACTURER);
  const std::array<std::uint8_t, 4> req_data = {mfr[0], mfr[1], mfr[2], QCT_PLATFORM_ID_SELECTOR};
  const auto rsp = request_or_log(intf, ipmi::IpmiRequest::make(NETFN_QCT, QCT_GET_PLATFORM_ID, req_data),
                                  "Get Platform ID command failed");
  // An answer without its platform byte names no platform.
  if (!rsp || rsp->bytes().empty()) return std::nullopt;
  const std::uint8_t platform_id = ipmi::ByteReader(rsp->bytes()).u8(0);
  output::eprint("Platform ID: {:02x}\n", platform_id);
  return qct_memory_text(rec, platform_id);
}

}  // namespace vantorctl::commands::sel::describe
