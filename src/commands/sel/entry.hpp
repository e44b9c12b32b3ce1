// One SEL entry: its fetch with Get SEL Entry and its line in the listing.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "commands/sdr/sdradd.hpp"
#include "commands/sel/record.hpp"
#include "error.hpp"
#include "ipmi/intf.hpp"
#include "ipmi/record_chain.hpp"

namespace vantorctl::commands::sel {

inline constexpr std::uint8_t IPMI_CMD_GET_SEL_ENTRY = 0x43;

// Record ids with a meaning of their own in Get SEL Entry.
inline constexpr std::uint16_t SEL_FIRST_RECORD_ID = 0x0000;
inline constexpr std::uint16_t SEL_LAST_RECORD_ID = 0xFFFF;

// A record as Get SEL Entry answers it.
struct SelEntry {
  std::uint16_t next_id;
  std::uint16_t record_id;
  std::uint8_t record_type;
  std::array<std::uint8_t, SEL_RECORD_BODY_LEN> body;

  static constexpr std::size_t kLen = 5 + SEL_RECORD_BODY_LEN;
  static std::expected<SelEntry, std::string> from_le_bytes(std::span<const std::uint8_t> bytes);
};

// The key under which elist finds the SDR of an event's sensor.
struct SensorKey {
  std::uint16_t owner;
  std::uint8_t number;
  std::uint8_t type;
  bool operator==(const SensorKey&) const = default;
};

struct SensorKeyHash {
  std::size_t operator()(const SensorKey& k) const {
    return std::hash<std::uint32_t>{}(static_cast<std::uint32_t>(k.owner) << 16 | k.number << 8 | k.type);
  }
};

using SensorMap = std::unordered_map<SensorKey, sdr::SdrRecord, SensorKeyHash>;

// Fetches one record (reservation id 0, the whole record).
std::expected<SelEntry, Error> ipmi_sel_get_entry(ipmi::IpmiIntf& intf, std::uint16_t id);

// Fetches the record with this id, notes it in the walk's chain, prints its
// line and gives its next record id; 0 when the walk is to end without a line.
std::expected<std::uint16_t, Error> try_next_entry_id(ipmi::IpmiIntf& intf, ipmi::RecordChain& chain, std::uint16_t id,
                                                      bool extended, const SensorMap& sensors);

// The line of one record, line end included.
std::string format_sel_entry(ipmi::IpmiIntf& intf, const SelEntry& entry, bool extended, const SensorMap& sensors);

// The names some platforms give well-known sensors, by sensor type and number.
std::optional<std::string_view> get_sensor_name_fast(std::uint8_t sensor_type, std::uint8_t sensor_num);

// The text of a kernel-panic record, without the "Linux kernel panic: " lead.
std::string kernel_panic_text(std::span<const std::uint8_t, SEL_RECORD_BODY_LEN> body);

}  // namespace vantorctl::commands::sel
