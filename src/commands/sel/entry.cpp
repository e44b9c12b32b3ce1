/*
 * Fetches SEL records one at a time and renders each one as a single line of the listing.
 * try_next_entry_id drives a walk step: ipmi_sel_get_entry sends Get SEL Entry,
 * SelEntry::from_le_bytes parses the answer, the chain notes the id, and format_sel_entry picks
 * the kernel-panic, OEM or system-event layout. A system-event line shows the time, the sensor
 * type, a name or number, the event text and its direction. In extended mode it also shows a
 * reading and threshold, converted through the sensor's SDR taken from the SensorMap.
 */
#include "commands/sel/entry.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <span>

#include "commands/sdr/record.hpp"
#include "commands/sel/event_text.hpp"
#include "ipmi/bytes.hpp"
#include "ipmi/ipmi.hpp"
#include "ipmi/time.hpp"
#include "output.hpp"
#include "text.hpp"

namespace vantorctl::commands::sel {

namespace {

// The record type of the panic text the Linux kernel logs.
constexpr std::uint8_t kKernelPanicRecord = 0xF0;

// Upper nibble of event data 1: event data 2 holds the trigger reading and
// event data 3 the threshold.
constexpr std::uint8_t kTriggerAndThreshold = 0x05;

// One sensor type whose threshold events get a reading suffix, with the unit text printed after it
// and the number of digits shown after the point.
struct ReadingUnit {
  std::uint8_t sensor_type;
  std::string_view unit;
  int decimals;
};

// Only sensor types 0x01, 0x02 and 0x04 are listed, so threshold events of any other sensor type
// get no reading suffix even when their event data carry a reading.
constexpr std::array<ReadingUnit, 3> kReadingUnits = {{
    {0x01, "degrees C", 0},
    {0x02, "Volts", 2},
    {0x04, "RPM", 0},
}};

struct FastName {
  std::uint8_t sensor_type;
  std::uint8_t sensor_num;
  std::string_view name;
};

// Keyed by sensor type and sensor number together. The same name may appear under two numbers (for
// example "VDDP CPU0" at 0x37 and 0x3B), and both pairs match. These names are used only in
// extended listings.
constexpr auto kFastNames = std::to_array<FastName>({
    {0x01, 0x01, "Inlet Temp"},
    {0x02, 0x2E, "MB HT 1V2"},
    {0x02, 0x30, "PSU1 Out Voltage"},
    {0x02, 0x31, "PSU2 Out Voltage"},
    {0x02, 0x37, "VDDP CPU0"},
    {0x02, 0x38, "VDDP CPU1"},
    {0x02, 0x39, "VDDP CPU2"},
    {0x02, 0x3A, "VDDP CPU3"},
    {0x02, 0x3B, "VDDP CPU0"},
    {0x02, 0x3C, "VDDP CPU1"},
    {0x02, 0x3D, "VDDP CPU2"},
    {0x02, 0x3E, "VDDP CPU3"},
    {0x02, 0x48, "VPP MC13 CPU0"},
    {0x02, 0xA8, "PSU1_Vout"},
    {0x04, 0x91, "FAN1_Present"},
    {0x04, 0x92, "FAN2_Present"},
    {0x04, 0x93, "FAN3_Present"},
    {0x04, 0x94, "FAN4_Present"},
    {0x04, 0x95, "FAN5_Present"},
    {0x04, 0x96, "FAN6_Present"},
    {0x04, 0x97, "FAN7_Present"},
    {0x04, 0x98, "FAN8_Present"},
    {0x04, 0xAD, "PSU1_FanSpeed"},
    {0x06, 0x6D, "Cert OverDue"},
    {0x07, 0x2F, "CPU0_Status"},
    {0x07, 0x3C, "CPU1 Status"},
    {0x07, 0x3D, "CPU2 Status"},
    {0x08, 0x59, "PwrOk Sig. Drop"},
    {0x08, 0x86, "PS1 Status"},
    {0x08, 0x89, "PS2 Status"},
    {0x08, 0xAE, "PSU1_Status"},
    {0x08, 0xBB, "PSU2_Status"},
    {0x0C, 0x40, "DIMM000"},
    {0x0C, 0x42, "DIMM010"},
    {0x0C, 0x48, "DIMM100"},
    {0x0C, 0x4A, "DIMM110"},
    {0x0C, 0x5D, "CPU0_B0_Status"},
    {0x0C, 0x61, "CPU0_D0_Status"},
    {0x0D, 0x72, "DISK0"},
    {0x0D, 0x73, "DISK1"},
    {0x0D, 0x77, "DISK5"},
    {0x0D, 0xDE, "HDD0_Status"},
    {0x0D, 0xDF, "HDD1_Status"},
    {0x0D, 0xE0, "HDD2_Status"},
    {0x0D, 0xE1, "HDD3_Status"},
    {0x10, 0x27, "SEL_FULL"},
    {0x10, 0x69, "SEL Status"},
    {0x10, 0x6A, "Op. Log Full"},
    {0x10, 0x6B, "Sec. Log Full"},
    {0x14, 0x53, "Power Button"},
    {0x16, 0x66, "BMC Boot Up"},
    {0x16, 0x67, "BMC Time Hopping"},
    {0x17, 0x5E, "Riser1 Card"},
    {0x17, 0x62, "RAID Presence"},
    {0x17, 0x6E, "RAID0"},
    {0x1D, 0x0B, "BIOS_Boot_Up"},
    {0x1D, 0x54, "SysRestart"},
    {0x21, 0x82, "NIC1-1 Link Down"},
    {0x21, 0x83, "NIC1-2 Link Down"},
    {0x21, 0x84, "NIC1-3 Link Down"},
    {0x21, 0x85, "NIC1-4 Link Down"},
    {0x22, 0x25, "PWR_State"},
    {0x22, 0x51, "ACPI State"},
});

// Timestamps below IPMI_TIME_INIT_DONE are printed as a raw ten-digit count: 42 prints " Pre-Init
// |0000000042| ". Every branch ends in "| " so the sensor type follows directly.
std::string time_fields(std::uint32_t ts) {
  if (ts < ipmi::time::IPMI_TIME_INIT_DONE) return fmt::format(" Pre-Init  |{:010}| ", ts);
  if (ts == ipmi::time::IPMI_TIME_UNSPECIFIED) return "Unspecified | Unspecified | ";
  return fmt::format("{} | {} | ", ipmi::time::format_timestamp(ts, true, "%m/%d/%Y"),
                     ipmi::time::format_timestamp(ts, true, "%H:%M:%S"));
}

// The converted value of a raw byte with the sensor's full record, or the
// raw byte itself when there is no such record.
double reading_value(const sdr::SdrRecord* record, std::uint8_t raw) {
  // Only full sensor records carry conversion factors. Any other record type, a missing record, or
  // a body that fails to parse all fall back to the raw byte.
  if (record != nullptr && record->record_type == sdr::SDR_RECORD_TYPE_FULL_SENSOR) {
    if (const auto full = sdr::SdrRecordFullSensor::from_le_bytes(record->body)) {
      return full->sdr_convert_sensor_reading(raw);
    }
  }
  return raw;
}

// " | Reading ... Threshold ..." for threshold events whose event data carry
// the trigger reading and the threshold; empty otherwise.
std::string reading_suffix(const SelEventRecord& ev, const SensorMap& sensors) {
  // Only threshold events qualify, and only when event data 1's upper nibble is 5, meaning event
  // data 2 and 3 hold the trigger reading and the threshold.
  if (ev.event_type_code() != sdr::EVENT_TYPE_THRESHOLD) return {};
  if ((ev.event_data[0] >> 4) != kTriggerAndThreshold) return {};
  const auto unit = std::ranges::find(kReadingUnits, ev.sensor_type, &ReadingUnit::sensor_type);
  // Sensor types outside kReadingUnits have no unit to print, so they get no suffix.
  if (unit == kReadingUnits.end()) return {};

  // The map is looked up by generator id, sensor number and sensor type. On a miss, both the
  // reading and the threshold are printed as raw bytes.
  const auto found = sensors.find(SensorKey{ev.gen_id, ev.sensor_num, ev.sensor_type});
  const sdr::SdrRecord* record = found == sensors.end() ? nullptr : &found->second;
  const double reading = reading_value(record, ev.event_data[1]);
  const double threshold = reading_value(record, ev.event_data[2]);
  // Bit 0 of the offset tells a going-high threshold from a going-low one.
  const char sign = (ev.event_data[0] & 0x01) != 0 ? '>' : '<';
  // For example, a Volts event (2 decimals) going high with a converted reading of 12.1 and a
  // threshold of 12 prints " | Reading 12.10 > Threshold 12.00 Volts".
  return fmt::format(" | Reading {:.{}f} {} Threshold {:.{}f} {}", reading, unit->decimals, sign, threshold,
                     unit->decimals, unit->unit);
}

std::string system_event_fields(ipmi::IpmiIntf& intf, const SelEventRecord& ev, bool extended,
                                const SensorMap& sensors) {
  std::string out = time_fields(ev.timestamp);

  out += ipmi_get_sensor_type(intf, ev.sensor_type);
  // Without extended mode no fast name is looked up. The line then shows the sensor number in hex,
  // or just the separator when the number is 0.
  const auto name = extended ? get_sensor_name_fast(ev.sensor_type, ev.sensor_num) : std::nullopt;
  if (name) {
    out += fmt::format(" {} | ", *name);
  } else if (ev.sensor_num != 0) {
    out += fmt::format(" #0x{:02x} | ", ev.sensor_num);
  } else {
    out += " | ";
  }

  // An event with no decoded text prints "Unknown event" in its place. The assertion direction is
  // always appended after it.
  const auto desc = ipmi_get_event_desc(intf, ev);
  out += desc ? *desc : "Unknown event";
  out += ev.deassertion() ? " | Deasserted" : " | Asserted";

  if (extended) out += reading_suffix(ev, sensors);
  return out;
}

// Whether a text has something to show: a printable ASCII character or
// ASCII white space.
bool has_visible_ascii(std::string_view text) {
  // A single such character is enough. A text made only of other bytes counts as having nothing to
  // show.
  return std::ranges::any_of(text, [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return is_printable_ascii(b) || b == '\t' || b == '\n' || b == '\f' || b == '\r';
  });
}

}  // namespace

// The answer must be exactly kLen bytes: a 5-byte header and the record body. Anything else is
// rejected with its length. The layout is the next id (little-endian) at 0, the record id at 2,
// the record type at 4, and the body from 5.
std::expected<SelEntry, std::string> SelEntry::from_le_bytes(std::span<const std::uint8_t> b) {
  if (b.size() != kLen) return std::unexpected(fmt::format("Invalid data length: {}", b.size()));
  const ipmi::ByteReader rd(b);
  SelEntry e{
      .next_id = rd.le16(0),
      .record_id = rd.le16(2),
      .record_type = rd.u8(4),
      .body = {},
  };
  std::ranges::copy(rd.rest(5), e.body.begin());
  return e;
}

// The request bytes are a 2-byte reservation id of 0, the record id low byte then high byte,
// offset 0, and 0xFF to read the whole record. For example, id 0x0123 sends 00 00 23 01 00 FF.
std::expected<SelEntry, Error> ipmi_sel_get_entry(ipmi::IpmiIntf& intf, std::uint16_t id) {
  // Reservation id 0: the listing only reads, and a read needs none.
  const std::array<std::uint8_t, 6> data = {
      0x00, 0x00, static_cast<std::uint8_t>(id & 0xFF), static_cast<std::uint8_t>(id >> 8), 0x00, 0xFF};
  const auto rsp = ipmi::request(intf, ipmi::IpmiRequest::make(ipmi::NETFN_STORAGE, IPMI_CMD_GET_SEL_ENTRY, data));
  // A missing response gives the short message. A completion code adds its text after the record
  // id.
  if (!rsp) {
    if (rsp.error().no_response())
      return std::unexpected(Error::msg(fmt::format("Get SEL Entry {:x} command failed", id)));
    return std::unexpected(Error::msg(
        fmt::format("Get SEL Entry {:x} command failed: {}", id, completion_code_error(*rsp.error().ccode))));
  }
  auto entry = SelEntry::from_le_bytes(rsp->bytes());
  // A wrongly sized answer is reported as a failed command with the parse message, such as
  // "Invalid data length: 10".
  if (!entry)
    return std::unexpected(Error::msg(fmt::format("Get SEL Entry {:x} command failed: {}", id, entry.error())));
  return *entry;
}

// The id is noted in the chain right after the first fetch, before any retry, and the line is
// printed only once a next id is known.
std::expected<std::uint16_t, Error> try_next_entry_id(ipmi::IpmiIntf& intf, ipmi::RecordChain& chain, std::uint16_t id,
                                                      bool extended, const SensorMap& sensors) {
  auto entry = ipmi_sel_get_entry(intf, id);
  if (!entry) return std::unexpected(entry.error());
  chain.fetched(id, entry->record_id);
  // Some controllers answer a next id of 0 while the log is being written;
  // asking once more tells that from the end of the chain.
  if (entry->next_id == 0) {
    entry = ipmi_sel_get_entry(intf, id);
    if (!entry) return std::unexpected(entry.error());
    // A second next id of 0 ends the walk without printing this record. If the second read gives a
    // nonzero next id, that fresh entry is the one printed.
    if (entry->next_id == 0) return 0;
  }
  output::out(format_sel_entry(intf, *entry, extended, sensors));
  return entry->next_id;
}

std::string format_sel_entry(ipmi::IpmiIntf& intf, const SelEntry& entry, bool extended, const SensorMap& sensors) {
  // The record id is printed in hex, right-aligned to four places: 0x1a prints "  1a | ".
  std::string line = fmt::format("{:>4x} | ", entry.record_id);
  // Type 0xF0 is tested before the OEM range check, so it gets its panic text whatever that range
  // covers.
  if (entry.record_type == kKernelPanicRecord) {
    line += "Linux kernel panic: " + kernel_panic_text(entry.body);
  } else if (entry.record_type >= SEL_OEM_RECORD_FIRST) {
    // Timestamped (0xC0-0xDF) and non-timestamped OEM records alike: their
    // bytes follow a manufacturer's layout, so only the type is shown.
    line += fmt::format("OEM record {:02X}", entry.record_type);
  } else {
    // Every record type below the OEM range is read as a system event record.
    const auto ev = SelEventRecord::from_body(entry.record_id, entry.record_type, entry.body);
    line += system_event_fields(intf, ev, extended, sensors);
  }
  line += '\n';
  return line;
}

std::optional<std::string_view> get_sensor_name_fast(std::uint8_t sensor_type, std::uint8_t sensor_num) {
  // A linear search; the first row with both the sensor type and the sensor number wins.
  const auto it = std::ranges::find_if(
      kFastNames, [&](const FastName& n) { return n.sensor_type == sensor_type && n.sensor_num == sensor_num; });
  if (it == kFastNames.end()) return std::nullopt;
  return it->name;
}

std::string kernel_panic_text(std::span<const std::uint8_t, SEL_RECORD_BODY_LEN> body) {
  // The kernel writes its message at one of a few offsets of the record; the
  // longest readable candidate wins, the earlier one on a tie.
  struct Range {
    std::size_t first;
    std::size_t last;
  };
  // The ranges are inclusive: {0, 12} covers 13 bytes, {0, 7} covers 8, {2, 12} covers 11 and {5,
  // 12} covers 8.
  constexpr std::array<Range, 4> kCandidates = {{{0, 12}, {0, 7}, {2, 12}, {5, 12}}};

  std::optional<std::string> best;
  for (const auto& r : kCandidates) {
    std::string decoded = utf8_lossy(body.subspan(r.first, r.last - r.first + 1));
    std::string_view view = decoded;
    // Trailing NUL bytes are cut before the whitespace trim. An all-NUL candidate becomes empty
    // and is skipped.
    const auto end = view.find_last_not_of('\0');
    view = end == std::string_view::npos ? std::string_view{} : view.substr(0, end + 1);
    view = trim_whitespace(view);
    if (!has_visible_ascii(view)) continue;
    // Only a strictly longer text replaces the current best, so on equal length the earlier
    // candidate stays.
    if (!best || view.size() > best->size()) best = std::string(view);
  }
  // "Unknown" is returned when no candidate has anything visible.
  return best ? *best : "Unknown";
}

}  // namespace vantorctl::commands::sel
