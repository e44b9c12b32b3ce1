// The walk over the SDR repository or the controller's device SDRs: record
// headers one by one, and record bodies read in pieces.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "commands/sdr/sdradd.hpp"
#include "error.hpp"
#include "ipmi/intf.hpp"
#include "ipmi/record_chain.hpp"
#include "process_state.hpp"

namespace vantorctl::commands::sdr {

// SDR repository (Storage) and device SDR (Sensor/Event) commands; both
// stores use the same command numbers.
inline constexpr std::uint8_t GET_SDR_REPO_INFO = 0x20;
inline constexpr std::uint8_t GET_DEVICE_SDR_INFO = 0x20;
inline constexpr std::uint8_t GET_SDR_RESERVE_REPO = 0x22;
inline constexpr std::uint8_t GET_SDR = 0x23;

// The 5-byte header that precedes every record.
inline constexpr std::uint8_t SDR_HEADER_LEN = 5;
// The record id that ends the chain.
inline constexpr std::uint16_t SDR_LAST_RECORD_ID = 0xFFFF;

// Forgets the partial-read size; for tests.
void reset_sdr_max_read_len();

struct SdrRecordHeader {
  std::uint16_t id;
  std::uint8_t version;
  std::uint8_t record_type;
  // Record bytes after the header.
  std::uint8_t length;
};

class SdrIterator {
 public:
  // Chooses the store (the device SDRs when asked for, or when the
  // controller keeps only device SDRs), reads its information and reserves
  // it. Nothing when the walk cannot start; the reason is already reported.
  static std::optional<SdrIterator> create(ipmi::IpmiIntf& intf, bool use_device_sdrs);

  // The next record header; nothing at the end of the walk.
  std::optional<SdrRecordHeader> next();

  // The record body: the header's length in bytes followed by one zero
  // byte. Nothing when it cannot be read.
  std::optional<std::vector<std::uint8_t>> ipmi_sdr_get_record(const SdrRecordHeader& header);

  // The rest of the walk, every record with its body (empty when it could
  // not be read).
  std::expected<std::vector<SdrRecord>, Error> sdrr_get_records();

  std::uint32_t total() const { return total_; }
  std::uint16_t reservation_id() const { return reservation_id_; }
  std::uint16_t next_record_id() const { return next_record_id_; }
  bool finished() const { return finished_; }
  bool device_sdrs() const { return device_sdrs_; }

 private:
  SdrIterator(ipmi::IpmiIntf& intf, std::uint32_t total, std::uint16_t reservation_id, bool device_sdrs)
      : intf_(&intf), total_(total), reservation_id_(reservation_id), device_sdrs_(device_sdrs) {}

  std::uint8_t netfn() const;

  ipmi::IpmiIntf* intf_;
  std::uint32_t total_;
  std::uint16_t reservation_id_;
  std::uint16_t next_record_id_ = 0;
  bool finished_ = false;
  bool device_sdrs_;
  // A chain that leads back into itself ends instead of repeating forever.
  ipmi::RecordChain chain_;
};

// Reserves the chosen store; the reservation id, or nothing when the
// controller gives none.
std::optional<std::uint16_t> ipmi_sdr_get_reservation(ipmi::IpmiIntf& intf, bool use_device_sdrs);

}  // namespace vantorctl::commands::sdr
