// Threshold-based sensors of the sensor list: the table, CSV and extended
// lines, and the line of a sensor whose record gives no reading.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "commands/sdr/reading.hpp"
#include "ipmi/intf.hpp"

namespace vantorctl::commands::sensor {

// The output-mode flags of the context, read once per sensor.
struct OutputMode {
  bool csv_output = false;
  bool extended = false;
  bool verbose = false;

  static OutputMode of(const ipmi::IpmiContext& ctx) {
    return OutputMode{ctx.csv_output, ctx.extended, ctx.verbose != 0};
  }
};

// The Get Sensor Thresholds answer; bytes the controller did not send read
// as 0.
struct SensorThresholds {
  std::uint8_t readable_mask = 0;
  std::uint8_t lower_non_critical = 0;
  std::uint8_t lower_critical = 0;
  std::uint8_t lower_non_recoverable = 0;
  std::uint8_t upper_non_critical = 0;
  std::uint8_t upper_critical = 0;
  std::uint8_t upper_non_recoverable = 0;

  static SensorThresholds from_le_bytes(std::span<const std::uint8_t> bytes);
};

// One threshold column: its label, its bit in the readable mask and its raw
// value.
struct ThresholdColumn {
  std::string_view label;
  std::uint8_t mask_bit;
  std::uint8_t SensorThresholds::*value;
};

// The columns in printing order: LNR, LCR, LNC, UNC, UCR, UNR.
extern const std::array<ThresholdColumn, 6> THRESHOLD_COLUMNS;

// Asks the sensor's owner for its thresholds (re-targeting the context for
// the one exchange when the owner is bridged). Nothing when no answer came,
// the completion code is not 0 or the answer carries no data; also for a
// body too short to name the sensor.
std::optional<SensorThresholds> ipmi_sensor_get_thresholds(ipmi::IpmiIntf& intf, std::span<const std::uint8_t> body);

// The status word of the threshold comparison bits; the default text for a
// reading that is not valid.
std::string_view ipmi_sdr_get_thresh_status(const sdr::SensorReading& reading, std::string_view default_text,
                                            OutputMode mode);

// The lines of a threshold sensor, without their line end.
std::string dump_sensor_fc_thredshold(const sdr::SensorReading& reading, bool thresholds_obtained,
                                      const SensorThresholds& thresholds, OutputMode mode);
std::string dump_sensor_fc_threshold_csv(const sdr::SensorReading& reading, bool thresholds_obtained,
                                         const SensorThresholds& thresholds, OutputMode mode);
std::string dump_sensor_fc_threshold_extended(const sdr::SensorReading& reading, bool thresholds_obtained,
                                              const SensorThresholds& thresholds, OutputMode mode,
                                              std::span<const std::uint8_t> body, std::uint8_t record_type);

// The line of a threshold sensor without a reading, with its line end.
std::string format_no_reading_line(std::string_view name);

// The name of a threshold sensor without a reading, from its record.
std::string threshold_sensor_fallback_name(std::span<const std::uint8_t> body, std::uint8_t record_type);

// Prints one threshold sensor of the list.
void ipmi_sensor_print_fc_threshold(ipmi::IpmiIntf& intf, std::span<const std::uint8_t> body, std::uint8_t record_type);

}  // namespace vantorctl::commands::sensor
