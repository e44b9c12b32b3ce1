/*
 * Turns an SEL event record into text. ipmi_get_event_desc sorts records by event type code. OEM
 * types go to the vendor decoder for the manufacturer reported by ipmi_get_oem. Sensor-specific
 * types are looked up in a table set chosen by manufacturer and VITA discovery, with an optional
 * vendor remark merged in. All other types are searched in the generic table. ipmi_get_sensor_type
 * names a sensor type from the standard names, falling back to the OEM, PICMG and VITA rows.
 */
#include "commands/sel/event_text.hpp"

#include <array>

#include "commands/sel/describe.hpp"
#include "commands/sel/event_tables.hpp"
#include "commands/sel/event_text_internal.hpp"
#include "ipmi/oem.hpp"
#include "ipmi/picmg.hpp"
#include "ipmi/vita.hpp"

namespace vantorctl::commands::sel {

namespace {

constexpr std::uint8_t SENSOR_TYPE_OEM_FIRST = 0xC0;
// Kontron's own sensor-specific events use the OEM sensor types up to here.
constexpr std::uint8_t SENSOR_TYPE_KONTRON_LAST = 0xEF;

constexpr std::uint8_t EVENT_TYPE_OEM_FIRST = 0x70;
constexpr std::uint8_t EVENT_TYPE_OEM_LAST = 0x7E;

using Decoder = std::optional<std::string> (*)(ipmi::IpmiIntf&, const SelEventRecord&);

struct VendorDecoder {
  ipmi::IPMI_OEM manufacturer;
  Decoder decode;
};

// Only the first row whose manufacturer matches is used. Both Supermicro numbers share one
// decoder, and any manufacturer not listed gets no OEM description.
constexpr std::array<VendorDecoder, 5> kVendorDecoders = {{
    {ipmi::IPMI_OEM_DELL, describe::get_dell_evt_desc},
    {ipmi::IPMI_OEM_QUANTA, describe::oem_qct_get_evt_desc},
    {ipmi::IPMI_OEM_VIKING, describe::get_viking_evt_desc},
    {ipmi::IPMI_OEM_SUPERMICRO, describe::get_supermicro_evt_desc},
    {ipmi::IPMI_OEM_SUPERMICRO_47488, describe::get_supermicro_evt_desc},
}};

// Vendor remarks the tables do not know that are still worth printing, in
// parentheses: {sensor type, offset}.
struct BareRemark {
  std::uint8_t sensor_type;
  std::uint8_t offset;
};

constexpr std::array<BareRemark, 7> kParenthesizedRemarks = {{
    {0xC1, 0x01},
    {0xC1, 0x02},
    {0xC1, 0x03},
    {0xC2, 0x00},
    {0xC2, 0x02},
    {0xC3, 0x01},
    {0x0F, 0x0F},
}};

}  // namespace

// For Dell, a remark is wanted when event data 1 has bits 6-7 equal to 10 (e.g. 0x85), or bits 4-5
// equal to 10 (e.g. 0x21), or is exactly 0xC1 on sensor number 0x23. Quanta and both Supermicro
// numbers always want one, and every other manufacturer never does.
bool wants_vendor_remark(ipmi::IPMI_OEM oem, const SelEventRecord& rec) {
  if (oem == ipmi::IPMI_OEM_DELL) {
    const std::uint8_t e1 = rec.event_data[0];
    return (e1 & 0xC0) == 0x80 || (e1 & 0x30) == 0x20 || (e1 == 0xC1 && rec.sensor_num == 0x23);
  }
  return oem == ipmi::IPMI_OEM_QUANTA || oem == ipmi::IPMI_OEM_SUPERMICRO || oem == ipmi::IPMI_OEM_SUPERMICRO_47488;
}

// Table text wins, with any remark appended, e.g. "text (remark)". Without table text, a remark is
// shown in parentheses only for the listed pairs, shown bare for the BMC reset sensor type, and
// otherwise dropped.
std::optional<std::string> describe_sensor_specific(const SelEventRecord& rec, std::span<const EventTable> tables,
                                                    const std::optional<std::string>& remark) {
  auto text = find_event_text(tables, rec.sensor_type, rec);
  if (text) {
    if (remark) *text += " (" + *remark + ")";
    return text;
  }
  if (!remark) return std::nullopt;
  for (const auto& r : kParenthesizedRemarks) {
    if (r.sensor_type == rec.sensor_type && r.offset == rec.offset()) return "(" + *remark + ")";
  }
  if (rec.sensor_type == SENSOR_TYPE_BMC_RESET) return remark;
  return std::nullopt;
}

std::string ipmi_get_sensor_type(ipmi::IpmiIntf& intf, std::uint8_t code) {
  if (const auto name = standard_sensor_type_name(code)) return std::string(*name);
  // Codes below 0xC0 that lack a standard name are not looked up among OEM rows, so the controller
  // is not queried for them.
  if (code < SENSOR_TYPE_OEM_FIRST) return "Unknown";

  const ipmi::IPMI_OEM oem = ipmi::oem::ipmi_get_oem(intf);
  std::optional<std::string_view> candidate;
  // The controller is asked again for every row: a PICMG or VITA row names
  // the type only on a controller that implements that extension, and a
  // later row of the same type wins.
  for (const auto& row : oem_sensor_types()) {
    // A row for the controller's own manufacturer returns at once and discards any PICMG or VITA
    // candidate found on earlier rows.
    if (row.manufacturer == oem && row.code == code) return std::string(row.text);
    const bool picmg = ipmi::picmg_discover(intf);
    if (picmg && row.manufacturer == IPMI_OEM_PICMG && row.code == code) {
      candidate = row.text;
      // This skips the VITA discovery call for this row, which could not match anyway because the
      // row is a PICMG row.
      continue;
    }
    const bool vita = ipmi::vita_discover(intf);
    if (vita && row.manufacturer == IPMI_OEM_VITA && row.code == code) candidate = row.text;
  }
  return std::string(candidate.value_or("Unknown"));
}

std::optional<std::string> ipmi_get_oem_desc(ipmi::IpmiIntf& intf, const SelEventRecord& rec, ipmi::IPMI_OEM oem) {
  for (const auto& d : kVendorDecoders) {
    if (d.manufacturer == oem) return d.decode(intf, rec);
  }
  return std::nullopt;
}

std::optional<std::string> ipmi_get_event_desc(ipmi::IpmiIntf& intf, const SelEventRecord& rec) {
  const std::uint8_t type = rec.event_type_code();

  // Both ends are inclusive: 0x70 through 0x7E.
  if (type >= EVENT_TYPE_OEM_FIRST && type <= EVENT_TYPE_OEM_LAST) {
    // OEM event types mean only what their maker says they mean.
    return ipmi_get_oem_desc(intf, rec, ipmi::oem::ipmi_get_oem(intf));
  }

  if (type == EVENT_TYPE_SENSOR_SPECIFIC) {
    const ipmi::IPMI_OEM oem = ipmi::oem::ipmi_get_oem(intf);
    std::optional<std::string> remark;
    // The remark is fetched before any table is searched, so the vendor decoder runs even when the
    // tables have text.
    if (wants_vendor_remark(oem, rec)) remark = ipmi_get_oem_desc(intf, rec, oem);

    const std::array<EventTable, 1> kontron = {kontron_events()};
    const std::array<EventTable, 2> vita_first = {vita_events(), standard_events()};
    const std::array<EventTable, 1> standard = {standard_events()};
    // The span points into the local arrays above, so it must not outlive this block.
    std::span<const EventTable> tables;
    // Kontron sensor types above 0xEF fall through to the VITA or standard tables.
    if (oem == ipmi::IPMI_OEM_KONTRON && rec.sensor_type >= SENSOR_TYPE_OEM_FIRST &&
        rec.sensor_type <= SENSOR_TYPE_KONTRON_LAST) {
      tables = kontron;
    } else if (ipmi::vita_discover(intf)) {
      // VITA rows are searched first, so a VITA row for a sensor type hides every standard row for
      // that type.
      tables = vita_first;
    } else {
      tables = standard;
    }
    return describe_sensor_specific(rec, tables, remark);
  }

  // Every remaining event type, including threshold and reserved codes, is looked up by event type
  // alone.
  const std::array<EventTable, 1> generic = {generic_events()};
  return find_event_text(generic, type, rec);
}

}  // namespace vantorctl::commands::sel
