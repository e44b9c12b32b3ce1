/*
 * Builds the verbose blocks of labelled lines for threshold, discrete and event-only sensors. Each
 * block starts from extract_sensor_info, which reads the sensor number, entity and type from the
 * record body with length checks per record type and logs the path it took. Threshold blocks add
 * the reading, the status, per-column thresholds and the assertion lists, asking the owner for
 * thresholds through ipmi_sensor_get_thresholds. Discrete blocks refresh their state bytes with a
 * new reading request, while event-only blocks use the state passed in. Every block ends with a
 * blank line.
 */
#include "commands/sensor/verbose.hpp"

#include <fmt/format.h>

#include <array>
#include <optional>
#include <string>

#include "commands/sdr/decimal.hpp"
#include "commands/sdr/record.hpp"
#include "commands/sensor/names.hpp"
#include "commands/sensor/states.hpp"
#include "commands/sensor/threshold.hpp"
#include "debug_control.hpp"
#include "ipmi/bytes.hpp"
#include "ipmi/code_table.hpp"
#include "output.hpp"
#include "text.hpp"

namespace vantorctl::commands::sensor {

namespace {

// Compact bodies longer than this hold the whole record with its id string.
constexpr std::size_t kCompactWholeLen = 45;
// Event-only bodies: the whole record with a 16-byte id, and the shortest
// body that still holds the fields up to the id type/length byte.
constexpr std::size_t kEventOnlyWholeLen = 28;
constexpr std::size_t kEventOnlyFieldsLen = 12;
// Full and compact bodies: where the sensor type sits, and the shortest
// body that holds it.
constexpr std::size_t kSensorTypeAt = 7;
constexpr std::size_t kSensorTypeLen = kSensorTypeAt + 1;

// Indent of the state text under its "States Asserted" line.
constexpr std::string_view kStateIndent = "                         ";

// Assertion words by readable-threshold bit: lower thresholds are crossed
// going low, upper ones going high.
constexpr std::array<ipmi::CodeText, 6> kAssertionWords = {{
    {0, "lnc-"},
    {1, "lcr-"},
    {2, "lnr-"},
    {3, "unc+"},
    {4, "ucr+"},
    {5, "unr+"},
}};
// assertion_lines indexes this table by bit number; with codes 0 to 5, keeping the rows in code
// order makes row index and bit agree.
static_assert(ipmi::rows_in_code_order(kAssertionWords, &ipmi::CodeText::code));

// A leading blank, the label padded to 21, " : ", the value and a line end; for example, " Status"
// followed by padding, then " : ok".
std::string labelled(std::string_view label, std::string_view value) {
  return " " + pad_right(label, 21) + " : " + std::string(value) + "\n";
}

void show_info(std::string_view how, const SensorInfo& info) {
  diag(5, "extract_sensor_info: {}: sensor_num=0x{:02x}, entity={}.{}, type=0x{:02x}\n", how, info.sensor_num,
       info.entity_id, info.entity_instance, info.sensor_type);
}

// The type label brings its own colon and spacing; the sensor type name follows it directly.
std::string head_lines(std::string_view name, const SensorInfo& info, std::string_view type_label) {
  return fmt::format("Sensor ID              : {} (0x{:x})\n", name, info.sensor_num) +
         labelled("Entity ID", fmt::format("{}.{}", info.entity_id, info.entity_instance)) +
         fmt::format("{}{}\n", type_label, sensor_type_name(info.sensor_type));
}

// Empty when the type and states have no description. Otherwise a labelled line with the type
// name, and the description on the next line under kStateIndent.
std::string states_asserted(const SensorInfo& info, std::uint8_t state1, std::uint8_t state2) {
  const auto text = get_discrete_sensor_status_description(info.sensor_type, state1, state2);
  if (text.empty()) return {};
  return labelled("States Asserted", sensor_type_name(info.sensor_type)) + std::string(kStateIndent) +
         std::string(text) + "\n";
}

// The reading's value: integral values in full, others with three
// decimals.
std::string value_text(double value) {
  return sdr::is_integral(value) ? sdr::format_integral(value) : sdr::format_fixed(value, 3);
}

// Only a readable column with a full record prints its converted, trimmed value; every other
// column prints na. true is passed because readability was already tested here.
std::string threshold_lines(const sdr::SensorReading& reading, const SensorThresholds& t) {
  std::string out;
  for (const auto& col : THRESHOLD_COLUMNS) {
    if (reading.full_record && (t.readable_mask & col.mask_bit) != 0) {
      out += labelled(col.label, trim_whitespace(reading.full_record->print_thresh_setting(true, t.*col.value, "")));
    } else {
      out += labelled(col.label, "na");
    }
  }
  return out;
}

// Without thresholds, only an empty "Assertions Enabled" line is printed. The same word list
// serves both lines: mask 0x1B (bits 0, 1, 3, 4) gives "lnc- lcr- unc+ ucr+ ", and mask 0 gives a
// single blank.
std::string assertion_lines(const std::optional<SensorThresholds>& t) {
  if (!t) return labelled("Assertions Enabled", "");
  // The words joined by blanks, and one blank after the last.
  std::string list;
  for (std::size_t bit = 0; bit < kAssertionWords.size(); ++bit) {
    if ((t->readable_mask & (1u << bit)) == 0) continue;
    if (!list.empty()) list += " ";
    list += kAssertionWords[bit].text;
  }
  list += " ";
  return labelled("Assertions Enabled", list) + labelled("Deassertions Enabled", list);
}

}  // namespace

// Fixed offsets: byte 2 is the number, byte 3 the entity id, byte 4 the instance with bit 7
// cleared. The type byte's position depends on the record type.
SensorInfo sensor_info_from_bytes(std::span<const std::uint8_t> body, std::uint8_t record_type) {
  const std::size_t type_at =
      record_type == sdr::SDR_RECORD_TYPE_EVENTONLY_SENSOR ? sdr::EVENTONLY_SENSOR_TYPE : kSensorTypeAt;
  const ipmi::ByteReader rd(body);
  return {rd.u8(2), rd.u8(3), static_cast<std::uint8_t>(rd.u8(4) & 0x7F), rd.u8(type_at)};
}

SensorInfo extract_sensor_info(std::span<const std::uint8_t> body, std::uint8_t record_type) {
  diag(5, "extract_sensor_info: record_type=0x{:02x}, data_len={}\n", record_type, body.size());
  SensorInfo info;
  switch (record_type) {
    case sdr::SDR_RECORD_TYPE_FULL_SENSOR:
      if (const auto rec = sdr::SdrRecordFullSensor::from_le_bytes(body)) {
        info = {rec->sensor_num, rec->entity_id, static_cast<std::uint8_t>(rec->entity_instance & 0x7F),
                rec->sensor_type};
        show_info("Full sensor parsed successfully", info);
      } else if (body.size() >= kSensorTypeLen) {
        info = sensor_info_from_bytes(body, record_type);
        show_info("Full sensor manual fallback", info);
      } else {
        diag(5, "extract_sensor_info: Failed to parse Full sensor\n");
      }
      break;
    case sdr::SDR_RECORD_TYPE_COMPACT_SENSOR:
      if (body.size() >= kSensorTypeLen) {
        info = sensor_info_from_bytes(body, record_type);
        // The body length here changes only the log message, not the values read.
        const bool whole = body.size() > kCompactWholeLen;
        show_info(whole ? "Compact sensor parsed successfully" : "Compact sensor manual fallback", info);
      } else {
        diag(5, "extract_sensor_info: Failed to parse Compact sensor\n");
      }
      break;
    case sdr::SDR_RECORD_TYPE_EVENTONLY_SENSOR:
      diag(5, "extract_sensor_info: Attempting to parse Event-Only sensor...\n");
      if (body.size() >= kEventOnlyWholeLen) {
        info = sensor_info_from_bytes(body, record_type);
        show_info("Event-Only sensor parsed successfully", info);
        break;
      }
      diag(5, "extract_sensor_info: RAWDATA parsing failed: {}, trying manual parsing\n", "Input bytes too short");
      // Both event-only paths read the same offsets; the 28-byte test only picks the message.
      if (body.size() >= kEventOnlyFieldsLen) {
        info = sensor_info_from_bytes(body, record_type);
        show_info("Event-Only sensor manual parsing successful", info);
      } else {
        diag(5, "extract_sensor_info: Event-Only sensor data too short: {} bytes\n", body.size());
        // The hex string is built only when level 5 is enabled.
        if (diag_enabled(5)) output::print("extract_sensor_info: Raw data hex: {}\n", debug_hex_bytes(body));
      }
      break;
    default: diag(5, "extract_sensor_info: Unknown record type 0x{:02x}\n", record_type); break;
  }
  return info;
}

void ipmi_sensor_print_fc_threshold_verbose(ipmi::IpmiIntf& intf, const sdr::SensorReading& reading,
                                            bool thresholds_obtained, std::span<const std::uint8_t> body,
                                            std::uint8_t record_type) {
  const auto info = extract_sensor_info(body, record_type);
  output::out(head_lines(decode_sensor_id(reading.id), info, " Sensor Type (Threshold)  : "));

  // An invalid reading skips the thresholds, but the assertion lines below are still requested and
  // printed.
  if (!reading.valid) {
    // This text brings a blank of its own after the colon.
    output::out(labelled("Sensor Reading", " Unable to read sensor: Device Not Present") + "\n");
    output::out(labelled("Event Status", "Unavailable"));
  } else {
    if (reading.has_analog) {
      output::out(labelled("Sensor Reading", fmt::format("{} (+/- 0) {}", value_text(reading.value), reading.units)) +
                  labelled("Status", ipmi_sdr_get_thresh_status(reading, "na", OutputMode{false, false, true})));
    } else {
      output::out(labelled("Sensor Reading", fmt::format("0x{:x}", reading.raw)));
    }
    // thresholds_obtained reflects the caller's request. Each ipmi_sensor_get_thresholds call is a
    // separate exchange, so the threshold lines can be missing while the hysteresis lines still
    // print.
    if (thresholds_obtained) {
      if (const auto t = ipmi_sensor_get_thresholds(intf, body)) output::out(threshold_lines(reading, *t));
      output::out(labelled("Positive Hysteresis", "Unspecified") + labelled("Negative Hysteresis", "Unspecified") +
                  labelled("Assertion Events", ""));
    }
  }
  // Another exchange, made whether or not the reading was valid; a failure gives the empty
  // "Assertions Enabled" line.
  output::out(assertion_lines(ipmi_sensor_get_thresholds(intf, body)) + "\n");
}

void ipmi_sensor_print_fc_discrete_verbose(ipmi::IpmiIntf& intf, const sdr::SensorReading& reading,
                                           std::span<const std::uint8_t> body, std::uint8_t record_type) {
  const auto info = extract_sensor_info(body, record_type);
  output::out(head_lines(decode_sensor_id(reading.id), info, " Sensor Type (Discrete): "));

  std::uint8_t state1 = reading.state1;
  std::uint8_t state2 = reading.state2;
  // A fresh reading replaces the passed states only for a valid reading of a long enough body that
  // is answered with completion code 0.
  if (body.size() >= sdr::SENSOR_BODY_MIN_LEN && reading.valid) {
    const auto rsp = sdr::ipmi_sdr_get_sensor_reading_for_record(intf, body);
    if (rsp && rsp->ccode == 0 && rsp->bytes().size() >= 3) {
      const ipmi::ByteReader data(rsp->bytes());
      state1 = data.u8(2);
      state2 = data.u8(3);
    }
  }
  // Bit 7 of the second state byte is reserved: it asserts nothing.
  std::string out;
  // With nothing asserted, the block is just the heading and its closing blank line.
  if (state1 != 0 || (state2 & 0x7F) != 0) out = states_asserted(info, state1, state2);
  output::out(out + "\n");
}

void ipmi_sensor_print_eventonly_verbose(std::string_view name, std::span<const std::uint8_t> body, bool obtained,
                                         std::uint16_t state) {
  const auto info = extract_sensor_info(body, sdr::SDR_RECORD_TYPE_EVENTONLY_SENSOR);
  std::string out = head_lines(name, info, " Sensor Type (Discrete): ");
  if (obtained) {
    // The low byte of state is the first state byte and the high byte is the second. When obtained
    // is false, only the heading is printed.
    out += states_asserted(info, static_cast<std::uint8_t>(state & 0xFF), static_cast<std::uint8_t>(state >> 8));
  }
  output::out(out + "\n");
}

}  // namespace vantorctl::commands::sensor
