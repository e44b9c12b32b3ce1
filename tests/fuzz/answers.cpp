/*
 * Reads fuzz-input answers one request at a time from a byte stream and writes recorded answers
 * back in the same layout; the two directions must agree byte for byte.
 */
#include "answers.hpp"

#include <algorithm>

namespace vantorctl::fuzz {

// Returning 0 past the end is what makes cut-short data read as zeros.
std::uint8_t AnswerStream::byte() { return exhausted() ? 0 : input_[pos_++]; }

std::optional<ipmi::IpmiResponse> AnswerStream::next() {
  if (exhausted()) return std::nullopt;
  const std::uint8_t flags = byte();
  if ((flags & kNoAnswer) != 0) return std::nullopt;
  std::size_t length = byte();
  if ((flags & kLongAnswer) != 0) length += 256;
  // One more byte than `length` for the completion code that leads the received bytes.
  std::vector<std::uint8_t> received(length + 1, 0);
  for (auto& b : received) b = byte();
  return ipmi::IpmiResponse::from_received(received);
}

void encode_answer(std::vector<std::uint8_t>& out, const std::optional<ipmi::IpmiResponse>& rsp) {
  if (!rsp) {
    out.push_back(kNoAnswer);
    return;
  }
  // The bytes as received: a zero completion code is kept apart from the
  // data, any other stands first in the data area.
  std::vector<std::uint8_t> received;
  // A negative `data_len` counts as no data.
  const auto n = static_cast<std::size_t>(std::max(0, rsp->data_len));
  if (rsp->ccode == 0) {
    received.push_back(0);
    received.insert(received.end(), rsp->data.begin(), rsp->data.begin() + std::min(n, rsp->data.size()));
  } else {
    // A nonzero code already stands first in `data`, so it takes n + 1 bytes.
    received.assign(rsp->data.begin(), rsp->data.begin() + std::min(n + 1, rsp->data.size()));
  }
  // 511 is the most the layout can carry: 255 in the length byte plus 256 from the long flag.
  const std::size_t length = std::min<std::size_t>(received.size() - 1, 511);
  out.push_back(length > 255 ? kLongAnswer : 0);
  out.push_back(static_cast<std::uint8_t>(length & 0xFF));
  out.insert(out.end(), received.begin(), received.begin() + static_cast<std::ptrdiff_t>(length + 1));
}

}  // namespace vantorctl::fuzz
