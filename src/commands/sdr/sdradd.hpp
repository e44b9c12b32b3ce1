// Records kept whole, as the repository rebuild copies them.
#pragma once

#include <cstdint>
#include <vector>

namespace vantorctl::commands::sdr {

struct SdrRecord {
  // The record body (empty when it could not be read).
  std::vector<std::uint8_t> body;
  std::uint16_t id;
  // Always the SDR version 0x51 of the repository the record is written to.
  std::uint8_t version;
  std::uint8_t record_type;
  std::uint8_t length;
};

}  // namespace vantorctl::commands::sdr
