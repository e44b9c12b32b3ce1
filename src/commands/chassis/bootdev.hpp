// chassis bootdev: the device of the next boot, through the boot flags.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "commands/chassis/chassis.hpp"
#include "ipmi/intf.hpp"

namespace vantorctl::commands::chassis {

// The about text of the bootdev subcommand.
std::string format_bootdev_about();

// What chassis bootdev prints when it is given no device.
std::string format_bootdev_usage();

// Writes the boot flags for the next boot from the device, with a CMOS clear
// when asked, inside a set-in-progress bracket.
std::expected<void, std::string> ipmi_chassis_set_bootdev(std::unique_ptr<ipmi::IpmiIntf> intf, BootDevice device,
                                                          bool clear_cmos);

}  // namespace vantorctl::commands::chassis
