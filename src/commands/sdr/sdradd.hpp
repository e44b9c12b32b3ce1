// Records kept whole, as the repository rebuild copies them, and adding one
// to the SDR repository.
#pragma once

#include <cstdint>
#include <vector>

#include "ipmi/intf.hpp"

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

// Writes one record into the repository; true when it was written. This
// tool sends no write request, so a record is never written: a record
// whose body is missing is refused at once, any other after reserving the
// repository.
bool ipmi_sdr_add_record(ipmi::IpmiIntf& intf, const SdrRecord& record);

}  // namespace vantorctl::commands::sdr
