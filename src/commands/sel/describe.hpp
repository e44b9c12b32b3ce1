// Vendor SEL event decoders: the controller makers' own words for their
// events. Each gives a text or nothing, and may ask the controller more.
#pragma once

#include <optional>
#include <string>

#include "commands/sel/record.hpp"
#include "ipmi/intf.hpp"

namespace vantorctl::commands::sel::describe {

std::optional<std::string> get_dell_evt_desc(ipmi::IpmiIntf& intf, const SelEventRecord& rec);
std::optional<std::string> oem_qct_get_evt_desc(ipmi::IpmiIntf& intf, const SelEventRecord& rec);
std::optional<std::string> get_viking_evt_desc(ipmi::IpmiIntf& intf, const SelEventRecord& rec);
std::optional<std::string> get_supermicro_evt_desc(ipmi::IpmiIntf& intf, const SelEventRecord& rec);

}  // namespace vantorctl::commands::sel::describe
