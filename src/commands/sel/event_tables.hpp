// The fixed texts of SEL events and sensor types, and the search over the
// event tables. Nothing here talks to the controller.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "commands/sel/record.hpp"
#include "ipmi/ipmi.hpp"

namespace vantorctl::commands::sel {

// Manufacturer numbers under which the PICMG and VITA 46.11 group extensions
// register their OEM sensor types.
inline constexpr ipmi::IPMI_OEM IPMI_OEM_PICMG = 12634;
inline constexpr ipmi::IPMI_OEM IPMI_OEM_VITA = 33196;

// The event data 2 value of a row that matches whatever event data 2 holds.
inline constexpr std::uint8_t ANY_EVENT_DATA2 = 0xFF;

// One event text. `code` is the event type in the generic table and the
// sensor type in the sensor-specific tables. The text is `text` followed by
// `tail` (the change word of a firmware change event; empty elsewhere).
struct EventRow {
  std::uint8_t code = 0;
  std::uint8_t offset = 0;
  std::uint8_t data2 = ANY_EVENT_DATA2;
  std::string_view text;
  std::string_view tail;

  // Event data 2 only tells events apart when event data 1 says it is
  // specified (bits 6-7 not both clear).
  bool matches(std::uint8_t key, const SelEventRecord& rec) const {
    return code == key && offset == rec.offset() &&
           (data2 == ANY_EVENT_DATA2 || (rec.event_data[0] >= 0x40 && data2 == rec.event_data[1]));
  }
};

using EventTable = std::span<const EventRow>;

EventTable generic_events();
EventTable standard_events();
EventTable kontron_events();
EventTable vita_events();

// An OEM sensor type, named for one manufacturer (or group extension).
struct OemSensorType {
  ipmi::IPMI_OEM manufacturer;
  std::uint8_t code;
  std::string_view text;
};

std::span<const OemSensorType> oem_sensor_types();

// The name of a standard sensor type, 0x00 to 0x2C; nothing for the others.
std::optional<std::string_view> standard_sensor_type_name(std::uint8_t code);

// The first table that holds any row for `key` is the only one searched:
// its first matching row gives the text, and when none matches there is no
// text, whatever later tables hold.
std::optional<std::string> find_event_text(std::span<const EventTable> tables, std::uint8_t key,
                                           const SelEventRecord& rec);

}  // namespace vantorctl::commands::sel
