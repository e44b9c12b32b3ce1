// A sensor's current reading, fetched from its owner (bridged when the owner
// is another controller) and turned into a value with the record's factors.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "commands/sdr/record.hpp"
#include "ipmi/intf.hpp"

namespace vantorctl::commands::sdr {

// Sensor/Event commands.
inline constexpr std::uint8_t GET_SENSOR_FACTORS = 0x23;
inline constexpr std::uint8_t GET_SENSOR_THRESHOLDS = 0x27;
inline constexpr std::uint8_t GET_SENSOR_READING = 0x2D;

// The sensor's id bytes as kept in a reading: the id string followed by
// zeros.
using SensorId = std::array<std::uint8_t, SENSOR_ID_MAX_LEN + 1>;

struct SensorReading {
  // The unit text; empty unless the sensor has an analog reading.
  std::string units;
  std::optional<SdrRecordFullSensor> full_record;
  std::optional<SdrRecordCompactSensor> compact_record;
  double value = 0.0;
  // The raw reading is usable.
  bool valid = false;
  bool scanning_disabled = false;
  bool unavailable = false;
  bool has_analog = false;
  SensorId id{};
  std::uint8_t raw = 0;
  // Threshold comparison status, or discrete states 0-7.
  std::uint8_t state1 = 0;
  // Discrete states 8-14.
  std::uint8_t state2 = 0;
};

// The reading of the full (0x01) or compact (0x02) sensor whose record body
// is given. Nothing only when the record cannot be parsed or is of another
// type; a controller that fails to answer gives a reading that is not valid.
std::optional<SensorReading> ipmi_sdr_read_sensor_value(ipmi::IpmiIntf& intf, std::span<const std::uint8_t> body,
                                                        std::uint8_t record_type);

// Sends Get Sensor Reading to the sensor's owner; the answer whatever its
// completion code, or nothing when none came.
std::optional<ipmi::IpmiResponse> ipmi_sdr_get_sensor_reading_ipmb(ipmi::IpmiIntf& intf, std::uint8_t sensor,
                                                                   std::uint8_t owner_addr, std::uint8_t lun,
                                                                   std::uint8_t channel);

// The key bytes that lead every sensor record body (full, compact and
// event-only alike): the owner's address, the owner's LUN and channel from
// the second byte, and the sensor's number.
struct SensorKey {
  std::uint8_t owner_addr = 0;
  std::uint8_t lun = 0;
  std::uint8_t channel = 0;
  std::uint8_t sensor_num = 0;

  static SensorKey from_le_bytes(std::span<const std::uint8_t> body);
};

// Get Sensor Reading for the sensor whose record body is given.
std::optional<ipmi::IpmiResponse> ipmi_sdr_get_sensor_reading_for_record(ipmi::IpmiIntf& intf,
                                                                         std::span<const std::uint8_t> body);

// Sends a request to a sensor's owner, re-targeting the context for this one
// exchange when the owner is reached through bridging.
std::optional<ipmi::IpmiResponse> sendrecv_to_sensor_owner(ipmi::IpmiIntf& intf, const ipmi::IpmiRequest& req,
                                                           std::uint8_t owner_addr, std::uint8_t channel);

// Re-targets the context to a sensor's owner while it lives, when the owner
// is reached through bridging, and puts the previous target back when it
// goes, whatever happened in between.
class SensorOwnerTarget {
 public:
  SensorOwnerTarget(ipmi::IpmiContext& ctx, std::uint8_t owner_addr, std::uint8_t channel);
  ~SensorOwnerTarget();
  SensorOwnerTarget(const SensorOwnerTarget&) = delete;
  SensorOwnerTarget& operator=(const SensorOwnerTarget&) = delete;

  bool bridged() const { return saved_.has_value(); }
  // The target in place before the owner's, while bridged.
  std::uint32_t saved_addr() const { return saved_ ? saved_->first : 0; }
  std::uint8_t saved_channel() const { return saved_ ? saved_->second : 0; }

 private:
  ipmi::IpmiContext& ctx_;
  std::optional<std::pair<std::uint32_t, std::uint8_t>> saved_;
};

// The reading's id as text: decoded as UTF-8 with NULs removed at both ends.
std::string sensor_id_text(const SensorId& id);

}  // namespace vantorctl::commands::sdr
