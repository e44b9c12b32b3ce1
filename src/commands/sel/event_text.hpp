// Words for the fields of a SEL system event record: the name of its sensor
// type and the description of its event, from the standard event tables, the
// Kontron and VITA 46.11 extensions and the vendor decoders.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/sel/record.hpp"
#include "ipmi/intf.hpp"
#include "ipmi/ipmi.hpp"

namespace vantorctl::commands::sel {

// The name of a sensor type; never empty ("Unknown" when none is known).
// Types from 0xC0 up ask the controller its manufacturer and its PICMG and
// VITA support.
std::string ipmi_get_sensor_type(ipmi::IpmiIntf& intf, std::uint8_t code);

// The description of the record's event, or nothing when no table or
// vendor decoder knows it.
std::optional<std::string> ipmi_get_event_desc(ipmi::IpmiIntf& intf, const SelEventRecord& rec);

// The text of the vendor decoder of manufacturer `oem`, or nothing.
std::optional<std::string> ipmi_get_oem_desc(ipmi::IpmiIntf& intf, const SelEventRecord& rec, ipmi::IPMI_OEM oem);

}  // namespace vantorctl::commands::sel
