// Steps of the sensor-specific event description that need no controller,
// apart so that they can be tried with any remark.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "commands/sel/event_tables.hpp"
#include "commands/sel/record.hpp"
#include "ipmi/ipmi.hpp"

namespace vantorctl::commands::sel {

// Whether the vendor decoder of manufacturer `oem` is asked for a remark on
// a sensor-specific event.
bool wants_vendor_remark(ipmi::IPMI_OEM oem, const SelEventRecord& rec);

// The description of a sensor-specific event from the given tables (keyed by
// sensor type), with the vendor decoder's remark when there is one.
std::optional<std::string> describe_sensor_specific(const SelEventRecord& rec, std::span<const EventTable> tables,
                                                    const std::optional<std::string>& remark);

}  // namespace vantorctl::commands::sel
