/*
 * Prints one threshold-based sensor of the sensor list. ipmi_sensor_print_fc_threshold first reads
 * the sensor's value. When that fails it prints a "no reading" line named from the record.
 * Otherwise it asks the sensor's owner for its thresholds and picks one layout: the verbose block
 * from ipmi_sensor_print_fc_threshold_verbose, CSV, extended, or the fixed-width table. The status
 * word comes from the reading's first state byte through kStatusWords. THRESHOLD_COLUMNS drives
 * the six threshold cells of the table and CSV layouts, each column reaching its value in
 * SensorThresholds through a member pointer.
 */
#include "commands/sensor/threshold.hpp"

#include <fmt/format.h>

#include "commands/sdr/decimal.hpp"
#include "commands/sensor/names.hpp"
#include "commands/sensor/verbose.hpp"
#include "debug_control.hpp"
#include "ipmi/bytes.hpp"
#include "ipmi/ipmi.hpp"
#include "output.hpp"
#include "text.hpp"

namespace vantorctl::commands::sensor {

namespace {

// Threshold comparison bits of the reading's first state byte.
constexpr std::uint8_t AT_OR_BELOW_LNC = 0x01;
constexpr std::uint8_t AT_OR_BELOW_LCR = 0x02;
constexpr std::uint8_t AT_OR_BELOW_LNR = 0x04;
constexpr std::uint8_t AT_OR_ABOVE_UNC = 0x08;
constexpr std::uint8_t AT_OR_ABOVE_UCR = 0x10;
constexpr std::uint8_t AT_OR_ABOVE_UNR = 0x20;

// One comparison bit with its three spellings: the long word for verbose mode, the short word for
// extended mode, and the table word that lower and upper thresholds of one level share.
struct StatusWord {
  std::uint8_t bit;
  std::string_view verbose;
  std::string_view extended;
  std::string_view table;
};

// In order of priority: the first bit set decides.
constexpr std::array<StatusWord, 6> kStatusWords = {{
    {AT_OR_BELOW_LNR, "Lower Non-Recoverable", "lnr", "nr"},
    {AT_OR_ABOVE_UNR, "Upper Non-Recoverable", "unr", "nr"},
    {AT_OR_BELOW_LCR, "Lower Critical", "lcr", "cr"},
    {AT_OR_ABOVE_UCR, "Upper Critical", "ucr", "cr"},
    {AT_OR_BELOW_LNC, "Lower Non-Critical", "lnc", "nc"},
    {AT_OR_ABOVE_UNC, "Upper Non-Critical", "unc", "nc"},
}};

// Twelve characters, the width of a filled table cell: "| ", then the text padded to 9, then one
// blank.
constexpr std::string_view kNoThresholdCell = "| na        ";
// One ",na" for each of the six entries of THRESHOLD_COLUMNS, in their order.
constexpr std::string_view kNoThresholdsCsv = ",na,na,na,na,na,na";

std::string sensor_name(const sdr::SensorReading& reading) { return decode_sensor_id(reading.id); }

// Sensor number, entity id and entity instance of a full record that parses
// or of a compact body that reaches the entity instance; all 0 otherwise.
SensorInfo sensor_place(std::span<const std::uint8_t> body, std::uint8_t record_type) {
  // A full record counts only if it parses. A compact body must reach byte 4 so the sensor number,
  // entity id and instance are present; a 4-byte compact body gives all zeros, as does any other
  // record type.
  const bool readable = record_type == sdr::SDR_RECORD_TYPE_FULL_SENSOR
                            ? sdr::SdrRecordFullSensor::from_le_bytes(body).has_value()
                            : record_type == sdr::SDR_RECORD_TYPE_COMPACT_SENSOR && body.size() > 4;
  return readable ? sensor_info_from_bytes(body, record_type) : SensorInfo{};
}

// The name of the id string whose length the id type/length byte gives;
// "Unknown" when the record gives no usable length.
std::string named_by_id(std::uint8_t id_code, std::span<const std::uint8_t> id_area) {
  // The low five bits hold the length, so an id code of 0xC8 gives 8 bytes. A length of 0, or one
  // above SENSOR_ID_MAX_LEN, counts as no name.
  const std::size_t n = id_code & 0x1F;
  if (n == 0 || n > sdr::SENSOR_ID_MAX_LEN) return "Unknown";
  // The length is clamped to the bytes actually present, so a record that claims more than it
  // holds reads only its own id area.
  return decode_sensor_id(id_area.first(std::min(n, id_area.size())));
}

}  // namespace

// Each mask bit equals the comparison bit of the same threshold in the reading's first state byte;
// for example, LNR is 0x04 in both.
const std::array<ThresholdColumn, 6> THRESHOLD_COLUMNS = {{
    {"Lower Non-Recoverable", 0x04, &SensorThresholds::lower_non_recoverable},
    {"Lower Critical", 0x02, &SensorThresholds::lower_critical},
    {"Lower Non-Critical", 0x01, &SensorThresholds::lower_non_critical},
    {"Upper Non-Critical", 0x08, &SensorThresholds::upper_non_critical},
    {"Upper Critical", 0x10, &SensorThresholds::upper_critical},
    {"Upper Non-Recoverable", 0x20, &SensorThresholds::upper_non_recoverable},
}};

// Byte 0 is the readable mask. Bytes 1 to 6 are the raw values in the order LNC, LCR, LNR, UNC,
// UCR, UNR.
SensorThresholds SensorThresholds::from_le_bytes(std::span<const std::uint8_t> b) {
  const ipmi::ByteReader rd(b);
  return SensorThresholds{rd.u8(0), rd.u8(1), rd.u8(2), rd.u8(3), rd.u8(4), rd.u8(5), rd.u8(6)};
}

std::optional<SensorThresholds> ipmi_sensor_get_thresholds(ipmi::IpmiIntf& intf, std::span<const std::uint8_t> body) {
  // A shorter body cannot supply the sensor key (number, owner, channel, LUN) that the request
  // needs.
  if (body.size() < sdr::SENSOR_BODY_MIN_LEN) return std::nullopt;
  const auto key = sdr::SensorKey::from_le_bytes(body);
  const std::array<std::uint8_t, 1> data{key.sensor_num};
  std::optional<ipmi::IpmiResponse> rsp;
  {
    // The inner block ends the target's lifetime right after the exchange, before the response is
    // examined.
    const sdr::SensorOwnerTarget target(intf.context(), key.owner_addr, key.channel);
    rsp = intf.sendrecv(ipmi::IpmiRequest::make(ipmi::NETFN_SE, sdr::GET_SENSOR_THRESHOLDS, data, key.lun));
  }
  // An answer without data carries no readable mask, so it is treated like no answer at all.
  if (!rsp || rsp->ccode != 0 || rsp->bytes().empty()) return std::nullopt;
  return SensorThresholds::from_le_bytes(rsp->bytes());
}

std::string_view ipmi_sdr_get_thresh_status(const sdr::SensorReading& reading, std::string_view default_text,
                                            OutputMode mode) {
  // For a reading that is not valid, the default text is returned whatever the state bits say.
  if (!reading.valid) return default_text;
  // The first entry whose bit is set wins. For state1 0x12 (LCR 0x02 and UCR 0x10), the result is
  // "Lower Critical", "lcr" or "cr", because LCR comes before UCR. Verbose takes precedence over
  // extended when both flags are set.
  for (const auto& w : kStatusWords) {
    if ((reading.state1 & w.bit) != 0) return mode.verbose ? w.verbose : mode.extended ? w.extended : w.table;
  }
  return "ok";
}

// Table line: the name padded to 16, then value, units, status and six threshold cells. A valid
// analog value has three decimals. A valid non-analog reading shows its raw value as 0x plus hex
// padded to 8, so the column stays 10 wide like the others. An invalid reading shows na.
std::string dump_sensor_fc_thredshold(const sdr::SensorReading& reading, bool thresholds_obtained,
                                      const SensorThresholds& thresholds, OutputMode mode) {
  std::string line = pad_right(sensor_name(reading), 16) + " ";
  if (reading.valid && reading.has_analog) {
    line += "| " + pad_right(sdr::format_fixed(reading.value, 3), 10) + " ";
  } else if (reading.valid) {
    line += "| 0x" + pad_right(fmt::format("{:x}", reading.raw), 8) + " ";
  } else {
    line += "| " + pad_right("na", 10) + " ";
  }
  line += "| " + pad_right(reading.units, 10) + " ";
  line += "| " + pad_right(ipmi_sdr_get_thresh_status(reading, "na", mode), 5) + " ";
  for (const auto& col : THRESHOLD_COLUMNS) {
    // Values are printed only with thresholds and a full record, since print_thresh_setting is a
    // member of the full record. The column's readable bit is passed along with the raw value.
    if (thresholds_obtained && reading.full_record) {
      const auto text = reading.full_record->print_thresh_setting((thresholds.readable_mask & col.mask_bit) != 0,
                                                                  thresholds.*col.value, "");
      line += "| " + pad_right(trim_whitespace(text), 9) + " ";
    } else {
      line += kNoThresholdCell;
    }
  }
  return line;
}

// CSV line: name, value, units and status, then six threshold fields. An invalid reading still
// prints its units between two na fields.
std::string dump_sensor_fc_threshold_csv(const sdr::SensorReading& reading, bool thresholds_obtained,
                                         const SensorThresholds& thresholds, OutputMode mode) {
  std::string line = sensor_name(reading);
  const auto status = ipmi_sdr_get_thresh_status(reading, "na", mode);
  if (reading.valid && reading.has_analog) {
    line += fmt::format(",{},{},{}", sdr::format_fixed(reading.value, 3), reading.units, status);
  } else if (reading.valid) {
    line += fmt::format(",0x{:x},{},{}", reading.raw, reading.units, status);
  } else {
    line += ",na," + reading.units + ",na";
  }
  // The setting text is appended untrimmed with "," as its separator argument, unlike the padded
  // table cells.
  if (thresholds_obtained && reading.full_record) {
    for (const auto& col : THRESHOLD_COLUMNS) {
      line += reading.full_record->print_thresh_setting((thresholds.readable_mask & col.mask_bit) != 0,
                                                        thresholds.*col.value, ",");
    }
  } else {
    line += kNoThresholdsCsv;
  }
  return line;
}

// The threshold arguments are ignored. The line holds the name, the sensor number in hex, the
// status padded to 3, entity.instance, and then the reading.
std::string dump_sensor_fc_threshold_extended(const sdr::SensorReading& reading, bool, const SensorThresholds&,
                                              OutputMode mode, std::span<const std::uint8_t> body,
                                              std::uint8_t record_type) {
  // When the record is unreadable, place is all zeros, so the line shows "00h" and "0.0".
  const auto place = sensor_place(body, record_type);
  std::string line = pad_right(sensor_name(reading), 16) + " | ";
  line += fmt::format("{:02X}h | ", place.sensor_num);
  line += pad_right(ipmi_sdr_get_thresh_status(reading, "na", mode), 3) + " | ";
  line += fmt::format("{}.{} | ", place.entity_id, place.entity_instance);
  if (!reading.valid) {
    line += "No Reading";
  } else if (reading.has_analog && sdr::is_integral(reading.value)) {
    line += sdr::format_integral(reading.value) + " " + reading.units;
  } else if (reading.has_analog) {
    line += sdr::format_fixed(reading.value, 2) + " " + reading.units;
  } else {
    line += fmt::format("0x{:02x}", reading.state1);
  }
  return line;
}

std::string format_no_reading_line(std::string_view name) {
  return pad_right(name, 16) + " | " + pad_right("no reading", 17) + " | " + pad_right("na", 6) + "\n";
}

// Tries the record's own id string first. If that gives "Unknown" or nothing, it tries
// extract_sensor_name_from_full_compact_data, and as a last resort it falls back to "Sensor_" plus
// the sensor number.
std::string threshold_sensor_fallback_name(std::span<const std::uint8_t> body, std::uint8_t record_type) {
  std::string name = "Unknown";
  if (record_type == sdr::SDR_RECORD_TYPE_FULL_SENSOR) {
    if (const auto rec = sdr::SdrRecordFullSensor::from_le_bytes(body))
      name = named_by_id(rec->id_code, rec->id_string);
  } else if (record_type == sdr::SDR_RECORD_TYPE_COMPACT_SENSOR &&
             body.size() >= sdr::SdrRecordCompactSensor::kMinLen) {
    const ipmi::ByteReader rd(body);
    // In a compact body, the id type/length byte sits at 26 and the id string starts at 27.
    name = named_by_id(rd.u8(26), rd.rest(27));
  }
  if (name == "Unknown" || name.empty()) {
    diag(5, "Threshold sensor has Unknown/empty name, trying enhanced extraction\n");
    name = extract_sensor_name_from_full_compact_data(body, record_type);
    if (name.empty() || name == "Unknown") {
      // Byte 2 is the sensor number, the same byte sensor_info_from_bytes reads. Sensor 0x1A gives
      // "Sensor_1A", and a body too short gives "Sensor_00".
      const std::uint8_t number = body.size() >= sdr::SENSOR_BODY_MIN_LEN ? ipmi::ByteReader(body).u8(2) : 0;
      name = fmt::format("Sensor_{:02X}", number);
    }
  }
  return name;
}

void ipmi_sensor_print_fc_threshold(ipmi::IpmiIntf& intf, std::span<const std::uint8_t> body,
                                    std::uint8_t record_type) {
  const OutputMode mode = OutputMode::of(intf.context());
  const auto reading = sdr::ipmi_sdr_read_sensor_value(intf, body, record_type);
  // Without a reading, no thresholds are requested; only the fallback line is printed.
  if (!reading) {
    diag(5, "Failed to read sensor value, attempting to show basic info from SDR\n");
    output::out(format_no_reading_line(threshold_sensor_fallback_name(body, record_type)));
    return;
  }
  if (sensor_name(*reading).empty()) diag(5, "Threshold sensor has empty name but continuing with basic display\n");
  // This check comes after a successful reading, and a short body then prints nothing at all for
  // the sensor.
  if (body.size() < sdr::SENSOR_BODY_MIN_LEN) {
    diag(5, "Error: Failed to parse sensor record:{}\n", "Input bytes too short");
    return;
  }

  const auto thresholds = ipmi_sensor_get_thresholds(intf, body);
  const bool obtained = thresholds.has_value();
  // On failure the values are zeros, but only `obtained` decides whether they are shown.
  const SensorThresholds values = thresholds.value_or(SensorThresholds{});

  // Verbose mode returns before every other mode; the verbose block requests the thresholds again
  // on its own.
  if (mode.verbose) {
    ipmi_sensor_print_fc_threshold_verbose(intf, *reading, obtained, body, record_type);
    return;
  }
  std::string line;
  // Without thresholds, the table line is used even in CSV or extended mode. CSV takes precedence
  // over extended when both are set.
  if (!obtained) {
    line = dump_sensor_fc_thredshold(*reading, false, values, mode);
  } else if (mode.csv_output) {
    line = dump_sensor_fc_threshold_csv(*reading, true, values, mode);
  } else if (mode.extended) {
    line = dump_sensor_fc_threshold_extended(*reading, true, values, mode, body, record_type);
  } else {
    line = dump_sensor_fc_thredshold(*reading, true, values, mode);
  }
  output::out(line + "\n");
}

}  // namespace vantorctl::commands::sensor
