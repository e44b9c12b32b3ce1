/*
 * Builds the sensor-list lines for discrete full or compact sensors and for event-only sensors. A
 * discrete record uses the reading that sdr::ipmi_sdr_read_sensor_value returns. If that fails, it
 * gets a fallback name and a direct sensor reading request instead. An event-only record first
 * gets a name and is dropped if that name or its sensor type is on a filter list; only then is its
 * reading requested. Either kind goes to the verbose printer when the context's verbose level is
 * non-zero, and to one table line otherwise.
 */
#include "commands/sensor/discrete.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "commands/sdr/record.hpp"
#include "commands/sensor/names.hpp"
#include "commands/sensor/verbose.hpp"
#include "debug_control.hpp"
#include "ipmi/bytes.hpp"
#include "output.hpp"
#include "text.hpp"

namespace vantorctl::commands::sensor {

namespace {

// Event-only sensors the list leaves out: boot, OS and power-state events
// that carry no state worth a line.
constexpr std::array<std::string_view, 10> kFilteredNames = {
    "OEM", "SMSOS", "OSLoad", "Boot_Up", "BIOSFRB2", "BIOSPOST", "POWER_ON", "POWER_OFF", "POWER_CYCLE", "POWER_RESET",
};
// System event, system boot initiated, OS boot, OS critical stop.
constexpr std::array<std::uint8_t, 4> kFilteredTypes = {0x12, 0x1D, 0x1F, 0x20};

// State cell of an event-only sensor without a reading.
constexpr std::uint16_t kEventOnlyNoState = 0x0080;

// The trailing threshold cells, all "na".
std::string na_threshold_cells() {
  // Six "na" cells in all: the first opens with "| ", and each of the next five is joined by " |
  // ".
  std::string cells = "| " + pad_right("na", 9);
  for (int i = 0; i < 5; ++i) cells += " | " + pad_right("na", 9);
  return cells;
}

std::string line_head(std::string_view name, std::uint8_t raw) {
  // The raw byte is lower-case hex without zero padding, so raw 0x5 gives "0x5" padded to eight.
  // Event-only lines also use this head, so they too read "discrete".
  return pad_right(name, 16) + " | 0x" + pad_right(fmt::format("{:x}", raw), 8) + " | " + pad_right("discrete", 10);
}

// A reading built from the record alone, for a discrete sensor whose record
// does not parse.
sdr::SensorReading basic_reading() {
  sdr::SensorReading r;
  // Only the unavailable flag is set here; the caller fills in the name and, if a reading arrives,
  // the raw and state fields.
  r.unavailable = true;
  return r;
}

// The id area of a record body: at most 16 bytes from at.
std::span<const std::uint8_t> id_area(std::span<const std::uint8_t> body, std::size_t at) {
  // The id area is cut to SENSOR_ID_MAX_LEN, so any length taken from it stays within 16 bytes.
  const auto rest = ipmi::ByteReader(body).rest(at);
  return rest.first(std::min(rest.size(), sdr::SENSOR_ID_MAX_LEN));
}

// A name from an id type/length byte and an id area; "Unknown" when there is
// no usable length and no printable id.
std::string discrete_name_by_id(std::uint8_t id_code, std::span<const std::uint8_t> area) {
  // The low five bits give the length, 0 to 31; an id code of 0xC8, for example, gives 8.
  std::size_t n = id_code & 0x1F;
  // With no coded length, the name is the run of printable bytes at the start of the area.
  if (n == 0) {
    while (n < area.size() && is_printable_ascii(area[n])) ++n;
    if (n == 0) return "Unknown";
  }
  // A length counted from the area is at most 16, so only coded lengths of 17 to 31 are refused
  // here.
  if (n > sdr::SENSOR_ID_MAX_LEN) return "Unknown";
  return decode_sensor_id(area.first(std::min(n, area.size())));
}

}  // namespace

std::string format_discrete_line(const sdr::SensorReading& reading) {
  const std::string name = decode_sensor_id(reading.id);
  // The state cell shows the first state byte, then the second, as two hex digits each: state1
  // 0x80 and state2 0x00 give "0x8000".
  if (reading.valid) {
    return line_head(name, reading.raw) + " | " +
           pad_right(fmt::format("0x{:02x}{:02x}", reading.state1, reading.state2), 6) + na_threshold_cells() + " \n";
  }
  // Without a valid reading, the raw byte prints as 0 and the state cell as "na".
  return line_head(name, 0) + " | " + pad_right("na", 6) + na_threshold_cells() + "\n";
}

std::string format_eventonly_line(std::string_view name, bool obtained, std::uint8_t raw, std::uint16_t state) {
  // The state prints as one 16-bit number, high byte first, so the second state byte comes first.
  // A reading with bytes 0x80 and 0x00 gives "0x0080", which is also the cell shown when no
  // reading was obtained.
  return line_head(name, obtained ? raw : 0) + fmt::format(" | 0x{:04x}", obtained ? state : kEventOnlyNoState) +
         na_threshold_cells() + "\n";
}

std::string discrete_sensor_fallback_name(std::span<const std::uint8_t> body, std::uint8_t record_type) {
  std::string name = "Unknown";
  if (record_type == sdr::SDR_RECORD_TYPE_FULL_SENSOR) {
    // If the full record does not parse, the name stays "Unknown" and the extraction below takes
    // over.
    if (const auto rec = sdr::SdrRecordFullSensor::from_le_bytes(body)) {
      name = discrete_name_by_id(rec->id_code, rec->id_string);
    }
  } else if (record_type == sdr::SDR_RECORD_TYPE_COMPACT_SENSOR &&
             body.size() >= sdr::SdrRecordCompactSensor::kMinLen) {
    // In a compact body, byte 26 is the id type/length and the id string starts at byte 27. This
    // is read only when the body reaches kMinLen.
    name = discrete_name_by_id(ipmi::ByteReader(body).u8(26), id_area(body, 27));
  }
  // An empty decoded id also counts as no name.
  if (name == "Unknown" || name.empty()) {
    diag(5, "Discrete sensor has Unknown/empty name, trying enhanced extraction\n");
    name = extract_sensor_name_from_full_compact_data(body, record_type);
    if (name.empty() || name == "Unknown") {
      // The last resort is the sensor number at byte 2, in upper-case hex: 0x3A gives
      // "Discrete_3A". A body too short for it gives "Discrete_00".
      const std::uint8_t number = body.size() >= sdr::SENSOR_BODY_MIN_LEN ? ipmi::ByteReader(body).u8(2) : 0;
      name = fmt::format("Discrete_{:02X}", number);
    }
  }
  return name;
}

std::string eventonly_sensor_name(std::span<const std::uint8_t> body) {
  const auto area = id_area(body, sdr::EVENTONLY_ID);
  const std::size_t n = ipmi::ByteReader(body).u8(sdr::EVENTONLY_ID_CODE) & 0x1F;
  std::string name;
  bool from_id = false;
  // A coded length of 1 to 16 takes that many id bytes, fewer if the body ends sooner.
  if (n >= 1 && n <= sdr::SENSOR_ID_MAX_LEN) {
    name = decode_sensor_id(area.first(std::min(n, area.size())));
    from_id = true;
  } else if (n == 0 && !area.empty() && is_printable_ascii(area[0])) {
    std::size_t run = 0;
    while (run < area.size() && is_printable_ascii(area[run])) ++run;
    name = decode_sensor_id(area.first(run));
    from_id = true;
  }
  // Coded lengths 17 to 31, an id without a printable first byte, and a decoded name that is empty
  // or not plain ASCII all go to the raw-data scan.
  if (!from_id || !is_clean_name(name)) name = extract_sensor_name_from_raw_data(body);
  return name;
}

bool eventonly_name_filtered(std::string_view name) {
  // Names must match exactly, including case; "Power_On" is not filtered.
  return std::find(kFilteredNames.begin(), kFilteredNames.end(), name) != kFilteredNames.end();
}

bool eventonly_type_filtered(std::uint8_t sensor_type) {
  return std::find(kFilteredTypes.begin(), kFilteredTypes.end(), sensor_type) != kFilteredTypes.end();
}

void ipmi_sensor_print_fc_discrete(ipmi::IpmiIntf& intf, std::span<const std::uint8_t> body, std::uint8_t record_type) {
  // The fallback path below runs only when no reading comes back at all. A reading with an empty
  // name is still printed.
  auto reading = sdr::ipmi_sdr_read_sensor_value(intf, body, record_type);
  if (reading) {
    if (decode_sensor_id(reading->id).empty()) {
      diag(5, "Discrete sensor has empty name but continuing with basic display\n");
    }
  } else {
    diag(5, "Failed to read discrete sensor value, creating basic discrete sensor info\n");
    reading = basic_reading();
    const std::string name = discrete_sensor_fallback_name(body, record_type);
    // At most 16 name bytes fit; a longer fallback name is cut off in the id field.
    std::copy_n(name.begin(), std::min(name.size(), sdr::SENSOR_ID_MAX_LEN), reading->id.begin());
    if (body.size() >= sdr::SENSOR_BODY_MIN_LEN) {
      const auto rsp = sdr::ipmi_sdr_get_sensor_reading_for_record(intf, body);
      // A reading counts only with completion code 0 and at least one data byte. Otherwise the
      // line shows "na" for the state.
      if (rsp && rsp->ccode == 0 && !rsp->bytes().empty()) {
        const ipmi::ByteReader data(rsp->bytes());
        reading->raw = data.u8(0);
        reading->valid = true;
        // The first and second state bytes sit at response offsets 2 and 3, after the raw reading
        // and a byte that is not used here.
        reading->state1 = data.u8(2);
        reading->state2 = data.u8(3);
      }
    }
  }
  // With verbose set, the verbose block replaces the table line.
  if (intf.context().verbose != 0) {
    ipmi_sensor_print_fc_discrete_verbose(intf, *reading, body, record_type);
    return;
  }
  output::out(format_discrete_line(*reading));
}

void ipmi_sensor_print_eventonly(ipmi::IpmiIntf& intf, std::span<const std::uint8_t> body, std::uint8_t) {
  // Records too short for the event-only layout print nothing.
  if (body.size() < sdr::EVENTONLY_MIN_LEN) {
    diag(5, "Error: Failed to parse event-only sensor record: {}\n", "Input bytes too short");
    return;
  }
  const ipmi::ByteReader rec(body);
  std::string name = eventonly_sensor_name(body);
  if (name.empty() || name == "Unknown") {
    diag(5, "Event-only sensor name extraction failed, using sensor number fallback\n");
    // The sensor number at byte 2 stands in for the name, for example "Event_1F".
    name = fmt::format("Event_{:02X}", rec.u8(2));
  }
  // Both filters run before the reading request, so a filtered sensor sends no request.
  if (eventonly_name_filtered(name)) {
    diag(5, "Skipping event-only sensor with filtered name: {}\n", name);
    return;
  }
  const std::uint8_t sensor_type = rec.u8(sdr::EVENTONLY_SENSOR_TYPE);
  if (eventonly_type_filtered(sensor_type)) {
    diag(5, "Skipping event-only sensor with filtered type: 0x{:02x}\n", sensor_type);
    return;
  }

  const auto rsp = sdr::ipmi_sdr_get_sensor_reading_for_record(intf, body);
  const bool obtained = rsp && rsp->ccode == 0 && !rsp->bytes().empty();
  std::uint8_t raw = 0;
  std::uint16_t state = 0;
  if (obtained) {
    const ipmi::ByteReader data(rsp->bytes());
    raw = data.u8(0);
    // Offsets 2 and 3 become one little-endian value, so the first state byte is the low byte.
    state = data.le16(2);
  }
  if (intf.context().verbose != 0) {
    ipmi_sensor_print_eventonly_verbose(name, body, obtained, state);
    return;
  }
  output::out(format_eventonly_line(name, obtained, raw, state));
}

}  // namespace vantorctl::commands::sensor
