/*
 * Writes the boot flags for the next boot from a BootDevice and prints the help texts that list
 * the devices. The device table BOOT_DEVICES supplies each device's word, help text and flags
 * byte. ipmi_chassis_set_bootdev writes three boot option parameters in order through
 * ipmi_chassis_set_bootparam: set-in-progress, the info acknowledge, then the flags. A commit
 * write and a set-complete write follow. The set-in-progress writes happen only while the
 * process-wide USE_PROGRESS flag is false.
 */
#include "commands/chassis/bootdev.hpp"

#include <fmt/format.h>

#include <array>

#include "commands/chassis/bootparam.hpp"
#include "logging.hpp"
#include "output.hpp"
#include "text.hpp"

namespace vantorctl::commands::chassis {

namespace {

constexpr std::string_view LOG_TARGET = "vantorctl::commands::chassis";

// Boot flags data byte 1: the flags are valid, for the next boot only.
constexpr std::uint8_t kBootFlagsValid = 0x80;
// Boot flags data byte 2, bit 7.
constexpr std::uint8_t kClearCmos = 0x80;

// Each device becomes one line: two spaces, the word passed through pad_right with the width, the
// separator and the help text. The about text uses width 7 and the usage text width 6.
std::string device_lines(std::size_t width, std::string_view separator) {
  std::string out;
  for (const auto& row : BOOT_DEVICES)
    out += fmt::format("  {}{}{}\n", pad_right(row.word, width), separator, row.help);
  return out;
}

}  // namespace

std::string format_bootdev_about() {
  return "Set boot device for next boot\n\nSupported devices:\n" + device_lines(7, ": ") +
         "\nExample: vantorctl chassis bootdev pxe\n";
}

std::string format_bootdev_usage() {
  return "bootdev <device> [clear-cmos=yes|no]\n"
         "bootdev <device> [options=help,...]\n" +
         device_lines(6, ": ");
}

std::expected<void, std::string> ipmi_chassis_set_bootdev(std::unique_ptr<ipmi::IpmiIntf> intf, BootDevice device,
                                                          bool clear_cmos) {
  using namespace bootparam;
  // boot_device_row indexes BOOT_DEVICES by the enum value, which the static_assert on the table
  // keeps in step with the row order.
  const auto& row = boot_device_row(device);

  if (!USE_PROGRESS) {
    if (auto r = ipmi_chassis_set_bootparam(*intf, BOOT_PARAM_SET_IN_PROGRESS, std::array{SET_IN_PROGRESS}); !r) {
      // Setting the flag makes this and every later call in the process skip all set-in-progress
      // writes.
      USE_PROGRESS = true;
      return std::unexpected(fmt::format("Failed to set progress: {}", r.error().message()));
    }
  }

  // Marks the boot info as not yet handled by the BIOS/POST boot initiator.
  const std::array<std::uint8_t, 2> ack{0x01, 0x01};
  if (auto r = ipmi_chassis_set_bootparam(*intf, BOOT_PARAM_INFO_ACK, ack); !r) {
    return std::unexpected(fmt::format("Failed to clear ACK: {}", r.error().message()));
  }

  // Byte 2 ORs the device selector with the CMOS-clear bit; for example, pxe (0x04) with
  // clear_cmos gives 0x84. The last three bytes are zero.
  const std::array<std::uint8_t, 5> flags{
      kBootFlagsValid, static_cast<std::uint8_t>(row.boot_flags | (clear_cmos ? kClearCmos : 0)), 0x00, 0x00, 0x00};
  if (auto r = ipmi_chassis_set_bootparam(*intf, BOOT_PARAM_BOOT_FLAGS, flags); r) {
    // The commit write is sent only after the flags were accepted; its failure is only logged at
    // debug level.
    if (!USE_PROGRESS && !ipmi_chassis_set_bootparam(*intf, BOOT_PARAM_SET_IN_PROGRESS, std::array{COMMIT_WRITE})) {
      logging::debug(LOG_TARGET, "Commit write failed, but continuing anyway");
    }
    output::print("Set Boot Device to {}\n", row.word);
  } else {
    // The set-in-progress bracket is still closed below.
    output::eprint("{}\n", r.error().message());
  }

  // This runs whether or not the flags write succeeded, so an opened bracket is always closed.
  if (!USE_PROGRESS && !ipmi_chassis_set_bootparam(*intf, BOOT_PARAM_SET_IN_PROGRESS, std::array{SET_COMPLETE})) {
    logging::debug(LOG_TARGET, "Failed to set progress to complete, but continuing anyway");
  }
  return {};
}

}  // namespace vantorctl::commands::chassis
