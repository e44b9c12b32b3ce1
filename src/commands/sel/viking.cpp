// Viking controllers keep their own words for each SEL record and hand them
// out through a vendor request keyed by the record id.
#include <array>

#include "commands/sel/describe.hpp"
#include "commands/sel/vendor_events.hpp"
#include "ipmi/bytes.hpp"
#include "output.hpp"
#include "text.hpp"

namespace vantorctl::commands::sel::describe {

namespace {

constexpr std::uint8_t NETFN_VIKING = 0x2E;
constexpr std::uint8_t VIKING_GET_EVENT_TEXT = 0x01;
// The request names the vendor by its manufacturer number 9237 (0x002415).
constexpr std::uint32_t VIKING_MANUFACTURER = 9237;
constexpr std::uint8_t VIKING_EVENT_TEXT_SELECTOR = 0x01;

// Manufacturer number (3 bytes) and the text length byte.
constexpr std::size_t VIKING_HEADER_LEN = 4;

}  // namespace

std::expected<VikingEventText, VikingAnswerFault> VikingEventText::from_le_bytes(std::span<const std::uint8_t> data) {
  // Without at least one byte of text there is nothing worth a remark.
  if (data.size() <= VIKING_HEADER_LEN) return std::unexpected(VikingAnswerFault::TooShort);
  const ipmi::ByteReader rd(data);
  const std::size_t text_len = rd.u8(3);
  if (data.size() != VIKING_HEADER_LEN + text_len || rd.le24(0) != VIKING_MANUFACTURER) {
    return std::unexpected(VikingAnswerFault::Mismatch);
  }
  return VikingEventText{utf8_lossy(rd.rest(VIKING_HEADER_LEN))};
}

std::optional<std::string> get_viking_evt_desc(ipmi::IpmiIntf& intf, const SelEventRecord& rec) {
  const auto mfr = manufacturer_bytes(VIKING_MANUFACTURER);
  const std::array<std::uint8_t, 6> req_data = {
      mfr[0],
      mfr[1],
      mfr[2],
      VIKING_EVENT_TEXT_SELECTOR,
      static_cast<std::uint8_t>(rec.record_id & 0xFF),
      static_cast<std::uint8_t>(rec.record_id >> 8),
  };
  const auto rsp = ipmi::request(intf, ipmi::IpmiRequest::make(NETFN_VIKING, VIKING_GET_EVENT_TEXT, req_data));
  if (!rsp) return std::nullopt;
  auto answer = VikingEventText::from_le_bytes(rsp->bytes());
  if (!answer) {
    if (answer.error() == VikingAnswerFault::Mismatch) output::err("Viking OEM response has unexpected length\n");
    return std::nullopt;
  }
  return std::move(answer->text);
}

}  // namespace vantorctl::commands::sel::describe
