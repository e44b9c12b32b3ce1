// Bounded view over the bytes of a BMC answer or a stored record.
//
// Every read is checked against the bytes present. A byte past the end reads
// as zero: the transport's response area is zero-filled behind the received
// bytes, and records are read the same way, so a short answer gives the same
// fields whether it is read from the response area or from a copy. Where a
// short answer must be refused, the caller checks the length first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vantorctl::ipmi {

class ByteReader {
 public:
  constexpr ByteReader() = default;
  constexpr ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}  // NOLINT: implicit by design

  constexpr std::size_t size() const { return bytes_.size(); }
  constexpr bool empty() const { return bytes_.empty(); }
  constexpr std::span<const std::uint8_t> bytes() const { return bytes_; }

  constexpr std::uint8_t u8(std::size_t at) const { return byte(at, 0); }

  constexpr std::uint16_t le16(std::size_t at) const {
    return static_cast<std::uint16_t>(byte(at, 0) | (byte(at, 1) << 8));
  }

  constexpr std::uint16_t be16(std::size_t at) const {
    return static_cast<std::uint16_t>((byte(at, 0) << 8) | byte(at, 1));
  }

  constexpr std::uint32_t le24(std::size_t at) const {
    return static_cast<std::uint32_t>(byte(at, 0)) | (static_cast<std::uint32_t>(byte(at, 1)) << 8) |
           (static_cast<std::uint32_t>(byte(at, 2)) << 16);
  }

  constexpr std::uint32_t le32(std::size_t at) const {
    return le24(at) | (static_cast<std::uint32_t>(byte(at, 3)) << 24);
  }

  // The bytes from `at` to the end; empty when `at` is at or past the end.
  constexpr std::span<const std::uint8_t> rest(std::size_t at) const {
    return at < bytes_.size() ? bytes_.subspan(at) : std::span<const std::uint8_t>{};
  }

 private:
  // Byte `k` of the field at `at`; written so that no offset sum can wrap.
  constexpr std::uint8_t byte(std::size_t at, std::size_t k) const {
    return at < bytes_.size() && k < bytes_.size() - at ? bytes_[at + k] : 0;
  }

  std::span<const std::uint8_t> bytes_;
};

}  // namespace vantorctl::ipmi
