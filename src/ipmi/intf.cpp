/*
 * Turns the raw bytes of one answer, completion code first, into the fixed-size response record.
 */
#include "ipmi/intf.hpp"

namespace vantorctl::ipmi {

IpmiResponse IpmiResponse::from_received(std::span<const std::uint8_t> received) {
  IpmiResponse rsp{};
  // Input longer than the 1024-byte area is cut first, so the copy below cannot overrun it.
  if (received.size() > rsp.data.size()) received = received.first(rsp.data.size());
  if (received.empty()) return rsp;
  rsp.ccode = received[0];
  rsp.data_len = static_cast<std::int32_t>(received.size() - 1);
  // Example: {0x00, 0xAA, 0xBB} gives ccode 0, data_len 2 and data AA BB; {0xC1} gives data_len 0
  // with data[0] holding 0xC1.
  const auto body = rsp.ccode == 0 ? received.subspan(1) : received;
  std::copy(body.begin(), body.end(), rsp.data.begin());
  return rsp;
}

}  // namespace vantorctl::ipmi
