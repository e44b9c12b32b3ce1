#include "commands/sdr/rebuild.hpp"

#include <array>
#include <vector>

#include "commands/sdr/backoff.hpp"
#include "commands/sdr/iter.hpp"
#include "commands/sdr/sdradd.hpp"
#include "debug_control.hpp"
#include "ipmi/bytes.hpp"
#include "ipmi/ipmi.hpp"
#include "output.hpp"

namespace vantorctl::commands::sdr {

namespace {

// Clear SDR Repository: the reservation id, the confirmation "CLR", then
// whether to start the erasure or only ask how far it has got.
constexpr std::uint8_t ERASE_INITIATE = 0xAA;
constexpr std::uint8_t ERASE_GET_STATUS = 0x00;
// Answer byte 0, bit 0: the erasure has completed.
constexpr std::uint8_t ERASE_COMPLETED = 0x01;

// The request that starts the erasure and the status polls after it.
constexpr int kClearRequests = 5;

std::array<std::uint8_t, 6> clear_data(std::uint16_t reservation, std::uint8_t action) {
  return {static_cast<std::uint8_t>(reservation), static_cast<std::uint8_t>(reservation >> 8), 'C', 'L', 'R', action};
}

// Erases the repository under a fresh reservation; true once the
// controller reports the erasure completed.
bool erase_repository(ipmi::IpmiIntf& intf) {
  const auto reservation = ipmi_sdr_get_reservation(intf, false);
  if (!reservation) {
    output::out("Unable to get SDR reservation ID\n");
    return false;
  }

  for (int i = 0; i < kClearRequests; ++i) {
    const auto data = clear_data(*reservation, i == 0 ? ERASE_INITIATE : ERASE_GET_STATUS);
    const auto rsp = ipmi::request(intf, ipmi::IpmiRequest::make(ipmi::NETFN_STORAGE, CLEAR_SDR_REPOSITORY, data));
    if (!rsp) {
      if (rsp.error().no_response()) {
        output::out("Unable to clear SDRR\n");
      } else {
        output::print("Unable to clear SDRR: {}\n", completion_code_error(*rsp.error().ccode));
      }
      return false;
    }
    const ipmi::ByteReader progress(rsp->bytes());
    if (!progress.empty() && (progress.u8(0) & ERASE_COMPLETED) != 0) {
      output::out("SDRR successfully erased\n");
      return true;
    }
    output::out("Wait for SDRR erasure completed...\n");
    backoff().sleep_seconds(1);
  }
  return false;
}

}  // namespace

bool ipmi_sdr_add_from_sensors(ipmi::IpmiIntf& intf) {
  if (!erase_repository(intf)) {
    output::out("Cannot erase SDRR. Give up.\n");
    return false;
  }
  return sdr_copy_to_sdrr(intf, true, intf.context().target_addr);
}

bool sdr_copy_to_sdrr(ipmi::IpmiIntf& intf, bool use_device_sdrs, std::uint32_t addr) {
  intf.context().target_addr = addr;
  diag(3, "Load SDRs from 0x{:x}\n", addr);
  auto iter = SdrIterator::create(intf, use_device_sdrs);
  if (!iter) return false;
  // A walk that ends in an error has copied nothing: an empty walk.
  const auto records = iter->sdrr_get_records().value_or(std::vector<SdrRecord>{});
  for (const auto& record : records) {
    if (!ipmi_sdr_add_record(intf, record)) {
      output::print("Cannot add SDR ID 0x{:04x} to repository...\n", record.id);
      return false;
    }
  }
  return true;
}

}  // namespace vantorctl::commands::sdr
