// src/commands/sdr/: SDR walk, record layouts, readings, rebuild, listings.
//
// The sdr command group: repository information and the sensor listings.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>

#include "commands/sdr/types.hpp"
#include "error.hpp"
#include "ipmi/intf.hpp"

namespace vantorctl::commands::sdr {

std::expected<void, Error> ipmi_sdr_main(SdrCommand cmd, std::unique_ptr<ipmi::IpmiIntf> intf);

// Prints the repository information block.
std::expected<void, IpmiError> ipmi_sdr_info(std::unique_ptr<ipmi::IpmiIntf> intf);

// Lists the sensors in the table or extended form. Every full, compact and
// event-only record is listed whatever the record type asked for.
std::expected<void, Error> ipmi_sdr_list(std::unique_ptr<ipmi::IpmiIntf> intf, std::uint8_t record_type);

}  // namespace vantorctl::commands::sdr
