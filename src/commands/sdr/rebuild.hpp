// Refilling an empty SDR repository from the controller's device SDRs.
#pragma once

#include <cstdint>

#include "ipmi/intf.hpp"

namespace vantorctl::commands::sdr {

// Storage command that erases the SDR repository.
inline constexpr std::uint8_t CLEAR_SDR_REPOSITORY = 0x27;

// Erases the repository, waits for the erasure to complete and copies the
// device SDRs of the current target into it. True when the repository was
// erased and every device record was added.
bool ipmi_sdr_add_from_sensors(ipmi::IpmiIntf& intf);

// Copies the records of one walk (device SDRs or the repository of the
// controller at addr) into the repository; true when every one was added.
bool sdr_copy_to_sdrr(ipmi::IpmiIntf& intf, bool use_device_sdrs, std::uint32_t addr);

}  // namespace vantorctl::commands::sdr
