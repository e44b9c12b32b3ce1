/*
 * Holds the constant lookup tables behind SEL text: sensor type names, OEM sensor type names per
 * manufacturer, generic event texts keyed by event type, and sensor-specific texts (standard,
 * Kontron and VITA) keyed by sensor type, offset and sometimes event data 2. The row helpers and
 * by_event_data2 build EventRow values at compile time, and ipmi::join stitches the pieces of the
 * standard table together in sensor type order. Static checks pin the table sizes and code order.
 * Callers receive the tables through the accessors and pass a list of them to find_event_text,
 * which searches only the first table that knows the key.
 */
#include "commands/sel/event_tables.hpp"

#include <algorithm>
#include <array>

#include "ipmi/code_table.hpp"

namespace vantorctl::commands::sel {

namespace {

// Marks a row that applies whatever event data 2 holds; the row overload without a data2 argument
// uses it.
constexpr std::uint8_t ANY = ANY_EVENT_DATA2;

// The last field is the tail that find_event_text appends after the text; rows made here have
// none.
constexpr EventRow row(std::uint8_t code, std::uint8_t offset, std::string_view text) {
  return {code, offset, ANY, text, {}};
}

// Rows pinned to one event data 2 value are placed before the any-value row of the same offset.
// find_event_text takes the first match, so sensor type 0x08 offset 0x06 with data2 0x02 gives
// "Config Error: Processor Missing", while data2 0x09 falls through to "Config Error".
constexpr EventRow row(std::uint8_t code, std::uint8_t offset, std::uint8_t data2, std::string_view text) {
  return {code, offset, data2, text, {}};
}

// Rows of one offset told apart by event data 2, which counts up from
// `first`; each text is `head` followed by the word of its value (the word
// alone when there is no head).
template <std::size_t N>
constexpr std::array<EventRow, N> by_event_data2(std::uint8_t code, std::uint8_t offset, std::uint8_t first,
                                                 std::string_view head, const std::array<std::string_view, N>& words) {
  // Every slot is overwritten by the loop below; the initialisation only makes the array usable in
  // a constant expression.
  std::array<EventRow, N> rows{};
  for (std::size_t i = 0; i < N; ++i) {
    // The values count up from first: first 0x01 with 23 words gives event data 2 values 0x01 to
    // 0x17.
    const auto data2 = static_cast<std::uint8_t>(first + i);
    // With a head, the head becomes the text and the word goes into the tail, so the printed line
    // is the head followed by the word. For example, first 0x01 at index 9 gives data2 0x0A,
    // printed as "Firmware or software change detected, SMBIOS change". Without a head, the word
    // alone is the text.
    rows[i] =
        head.empty() ? EventRow{code, offset, data2, words[i], {}} : EventRow{code, offset, data2, head, words[i]};
  }
  return rows;
}

// Sensor type names of the SEL lines. They differ from the sensor list's
// table (sensor/states.cpp) in "System Firmwares" and "Management Subsys
// Health" on purpose: scripts read both outputs as printed.
constexpr std::array<ipmi::CodeText, 45> kSensorTypeNames = {{
    {0x00, "reserved"},
    {0x01, "Temperature"},
    {0x02, "Voltage"},
    {0x03, "Current"},
    {0x04, "Fan"},
    {0x05, "Physical Security"},
    {0x06, "Platform Security"},
    {0x07, "Processor"},
    {0x08, "Power Supply"},
    {0x09, "Power Unit"},
    {0x0A, "Cooling Device"},
    {0x0B, "Other"},
    {0x0C, "Memory"},
    {0x0D, "Drive Slot / Bay"},
    {0x0E, "POST Memory Resize"},
    {0x0F, "System Firmwares"},
    {0x10, "Event Logging Disabled"},
    {0x11, "Watchdog1"},
    {0x12, "System Event"},
    {0x13, "Critical Interrupt"},
    {0x14, "Button"},
    {0x15, "Module / Board"},
    {0x16, "Microcontroller"},
    {0x17, "Add-in Card"},
    {0x18, "Chassis"},
    {0x19, "Chip Set"},
    {0x1A, "Other FRU"},
    {0x1B, "Cable / Interconnect"},
    {0x1C, "Terminator"},
    {0x1D, "System Boot Initiated"},
    {0x1E, "Boot Error"},
    {0x1F, "OS Boot"},
    {0x20, "OS Critical Stop"},
    {0x21, "Slot / Connector"},
    {0x22, "System ACPI Power State"},
    {0x23, "Watchdog2"},
    {0x24, "Platform Alert"},
    {0x25, "Entity Presence"},
    {0x26, "Monitor ASIC"},
    {0x27, "LAN"},
    {0x28, "Management Subsys Health"},
    {0x29, "Battery"},
    {0x2A, "Session Audit"},
    {0x2B, "Version Change"},
    {0x2C, "FRU State"},
}};
// standard_sensor_type_name indexes rows by code, so the rows must hold 0x00 to 0x2C in order with
// none skipped. This check catches a row moved out of place.
static_assert(ipmi::rows_in_code_order(kSensorTypeNames, &ipmi::CodeText::code));

// Keyed by manufacturer and sensor type, because the same code means different things per maker:
// 0xF0 is "FRU Hot Swap" under PICMG but "FRU State" under VITA. The rows are in listing order,
// not sorted by code.
constexpr std::array<OemSensorType, 31> kOemSensorTypes = {{
    {ipmi::IPMI_OEM_KONTRON, 0xC0, "Firmware Info"},
    {ipmi::IPMI_OEM_KONTRON, 0xC2, "Init Agent"},
    {ipmi::IPMI_OEM_KONTRON, 0xC3, "IPMBL Link State"},
    {ipmi::IPMI_OEM_KONTRON, 0xC4, "Board Reset"},
    {ipmi::IPMI_OEM_KONTRON, 0xC5, "FRU Information Agent"},
    {ipmi::IPMI_OEM_KONTRON, 0xC6, "POST Value Sensor"},
    {ipmi::IPMI_OEM_KONTRON, 0xC7, "FWUM Status"},
    {ipmi::IPMI_OEM_KONTRON, 0xC8, "Switch Mngt Software Status"},
    {ipmi::IPMI_OEM_KONTRON, 0xC9, "OEM Diagnostic Status"},
    {ipmi::IPMI_OEM_KONTRON, 0xCA, "Component Firmware Upgrade"},
    {ipmi::IPMI_OEM_KONTRON, 0xCB, "FRU Over Current"},
    {ipmi::IPMI_OEM_KONTRON, 0xCC, "FRU Sensor Error"},
    {ipmi::IPMI_OEM_KONTRON, 0xCD, "FRU Power Denied"},
    {ipmi::IPMI_OEM_KONTRON, 0xCE, "Reserved"},
    {ipmi::IPMI_OEM_KONTRON, 0xCF, "Board Reset"},
    {ipmi::IPMI_OEM_KONTRON, 0xD0, "Clock Resource Control"},
    {ipmi::IPMI_OEM_KONTRON, 0xD1, "Power State"},
    {ipmi::IPMI_OEM_KONTRON, 0xD2, "FRU Mngt Power Failure"},
    {ipmi::IPMI_OEM_KONTRON, 0xD3, "Jumper Status"},
    {ipmi::IPMI_OEM_KONTRON, 0xF2, "RTM Module Hotswap"},
    {IPMI_OEM_PICMG, 0xF0, "FRU Hot Swap"},
    {IPMI_OEM_PICMG, 0xF1, "IPMB Physical Link"},
    {IPMI_OEM_PICMG, 0xF2, "Module Hot Swap"},
    {IPMI_OEM_PICMG, 0xF3, "Power Channel Notification"},
    {IPMI_OEM_PICMG, 0xF4, "Telco Alarm Input"},
    {IPMI_OEM_VITA, 0xF0, "FRU State"},
    {IPMI_OEM_VITA, 0xF1, "System IPMB Link"},
    {IPMI_OEM_VITA, 0xF2, "FRU Health"},
    {IPMI_OEM_VITA, 0xF3, "FRU Temperature"},
    {IPMI_OEM_VITA, 0xF4, "Payload Test Results"},
    {IPMI_OEM_VITA, 0xF5, "Payload Test Status"},
}};

// Keyed by event type. Texts of thresholds crossed going low end in a blank.
constexpr auto kGenericEvents = std::to_array<EventRow>({
    row(0x01, 0x00, "Lower Non-critical going low "),
    row(0x01, 0x01, "Lower Non-critical going high"),
    row(0x01, 0x02, "Lower Critical going low "),
    row(0x01, 0x03, "Lower Critical going high"),
    row(0x01, 0x04, "Lower Non-recoverable going low "),
    row(0x01, 0x05, "Lower Non-recoverable going high"),
    row(0x01, 0x06, "Upper Non-critical going low "),
    row(0x01, 0x07, "Upper Non-critical going high"),
    row(0x01, 0x08, "Upper Critical going low "),
    row(0x01, 0x09, "Upper Critical going high"),
    row(0x01, 0x0A, "Upper Non-recoverable going low "),
    row(0x01, 0x0B, "Upper Non-recoverable going high"),
    row(0x02, 0x00, "Transition to Idle"),
    row(0x02, 0x01, "Transition to Active"),
    row(0x02, 0x02, "Transition to Busy"),
    row(0x03, 0x00, "State Deasserted"),
    row(0x03, 0x01, "State Asserted"),
    row(0x04, 0x00, "Predictive Failure Deasserted"),
    row(0x04, 0x01, "Predictive Failure Asserted"),
    row(0x05, 0x00, "Limit Not Exceeded"),
    row(0x05, 0x01, "Limit Exceeded"),
    row(0x06, 0x00, "Performance Met"),
    row(0x06, 0x01, "Performance Lags"),
    row(0x07, 0x00, "Transition to OK"),
    row(0x07, 0x01, "Transition to Non-critical from OK"),
    row(0x07, 0x02, "Transition to Critical from less severe"),
    row(0x07, 0x03, "Transition to Non-recoverable from less severe"),
    row(0x07, 0x04, "Transition to Non-critical from more severe"),
    row(0x07, 0x05, "Transition to Critical from Non-recoverable"),
    row(0x07, 0x06, "Transition to Non-recoverable"),
    row(0x07, 0x07, "Monitor"),
    row(0x07, 0x08, "Informational"),
    row(0x08, 0x00, "Device Absent"),
    row(0x08, 0x01, "Device Present"),
    row(0x09, 0x00, "Device Disabled"),
    row(0x09, 0x01, "Device Enabled"),
    row(0x0A, 0x00, "Transition to Running"),
    row(0x0A, 0x01, "Transition to In Test"),
    row(0x0A, 0x02, "Transition to Power Off"),
    row(0x0A, 0x03, "Transition to On Line"),
    row(0x0A, 0x04, "Transition to Off Line"),
    row(0x0A, 0x05, "Transition to Off Duty"),
    row(0x0A, 0x06, "Transition to Degraded"),
    row(0x0A, 0x07, "Transition to Power Save"),
    row(0x0A, 0x08, "Install Error"),
    row(0x0B, 0x00, "Fully Redundant"),
    row(0x0B, 0x01, "Redundancy Lost"),
    row(0x0B, 0x02, "Redundancy Degraded"),
    row(0x0B, 0x03, "Non-Redundant: Sufficient from Redundant"),
    row(0x0B, 0x04, "Non-Redundant: Sufficient from Insufficient"),
    row(0x0B, 0x05, "Non-Redundant: Insufficient Resources"),
    row(0x0B, 0x06, "Redundancy Degraded from Fully Redundant"),
    row(0x0B, 0x07, "Redundancy Degraded from Non-Redundant"),
    row(0x0C, 0x00, "D0 Power State"),
    row(0x0C, 0x01, "D1 Power State"),
    row(0x0C, 0x02, "D2 Power State"),
    row(0x0C, 0x03, "D3 Power State"),
});
// 57 rows: 12 threshold offsets for event type 0x01 plus the discrete types 0x02 to 0x0C. Adding
// or dropping a row must update this count.
static_assert(kGenericEvents.size() == 57);

// Keyed by sensor type; consulted only on Kontron controllers for the
// sensor types 0xC0 to 0xEF.
constexpr auto kKontronEvents = std::to_array<EventRow>({
    row(0xC1, 0x00, "Push Button"),
    row(0xC1, 0x01, "Bridge Reset"),
    row(0xC1, 0x02, "Backplane"),
    row(0xC1, 0x03, "Hotswap Fault"),
    row(0xC1, 0x04, "Hotswap Healty"),
    row(0xC1, 0x05, "Unknown"),
    row(0xC1, 0x06, "ITP"),
    row(0xC1, 0x07, "Hardware Watchdog"),
    row(0xC1, 0x08, "Software Reset"),
    row(0xC3, 0x02, "IPMB L Disabled"),
    row(0xC3, 0x03, "IPMB L Enabled"),
    row(0xC4, 0x00, "Push Button"),
    row(0xC4, 0x01, "Hardware Power Failure"),
    row(0xC4, 0x02, "Unknown"),
    row(0xC4, 0x03, "Hardware Watchdog"),
    row(0xC4, 0x04, "Soft Reset"),
    row(0xC4, 0x05, "Warm Reset"),
    row(0xC4, 0x06, "Cold Reset"),
    row(0xC4, 0x07, "IPMI Command"),
    row(0xC4, 0x08, "Setup Reset (Save CMOS)"),
    row(0xC4, 0x09, "Power Up Reset"),
    row(0xC6, 0x0E, "Post Error (see data2)"),
    row(0xC7, 0x00, "First Boot After Upgrade"),
    row(0xC7, 0x01, "First Boot After Rollback(error)"),
    row(0xC7, 0x02, "First Boot After Errors (watchdog)"),
    row(0xC7, 0x03, "First Boot After Manual Rollback"),
    row(0xC7, 0x08, "Firmware Watchdog Bite, reset occurred"),
    row(0xC8, 0x00, "Not Loaded"),
    row(0xC8, 0x01, "Initializing"),
    row(0xC8, 0x02, "Ready"),
    row(0xC8, 0x03, "Failure (see data2)"),
    row(0xC9, 0x00, "Started"),
    row(0xC9, 0x01, "Pass"),
    row(0xC9, 0x02, "Fail"),
    row(0xCA, 0x00, "In progress"),
    row(0xCA, 0x01, "Success"),
    row(0xCA, 0x02, "Failure"),
    row(0xCB, 0x00, "Asserted"),
    row(0xCB, 0x01, "Deasserted"),
    row(0xCC, 0x00, "Asserted"),
    row(0xCC, 0x01, "Deasserted"),
    row(0xCD, 0x00, "Asserted"),
    row(0xCD, 0x01, "Deasserted"),
    row(0xCF, 0x00, "Asserted"),
    row(0xCF, 0x01, "Deasserted"),
});
// 45 rows across sensor types 0xC1 to 0xCF; the count changes with any edit.
static_assert(kKontronEvents.size() == 45);

// Keyed by sensor type; consulted before the standard table on controllers
// that implement VITA 46.11.
constexpr auto kVitaEvents = std::to_array<EventRow>({
    row(0xF0, 0x00, "Transition to M0"),
    row(0xF0, 0x01, "Transition to M1"),
    row(0xF0, 0x04, "Transition to M4"),
    row(0xF0, 0x05, "Transition to M5"),
    row(0xF0, 0x06, "Transition to M6"),
    row(0xF0, 0x07, "Transition to M7"),
    row(0xF1, 0x00, "IPMB-A disabled, IPMB-B disabled"),
    row(0xF1, 0x01, "IPMB-A enabled, IPMB-B disabled"),
    row(0xF1, 0x02, "IPMB-A disabled, IPMB-B enabled"),
    row(0xF1, 0x03, "IPMB-A enabled, IPMB-B enabled"),
    row(0xF3, 0x00, "At or below Lower Non-critical"),
    row(0xF3, 0x01, "At or below Lower Critical"),
    row(0xF3, 0x02, "At or below Lower Non-recoverable"),
    row(0xF3, 0x03, "At or above Upper Non-critical"),
    row(0xF3, 0x04, "At or above Upper Critical"),
    row(0xF3, 0x05, "At or above Upper Non-recoverable"),
});
// 16 rows: 6 for 0xF0, 4 for 0xF1 and 6 for 0xF3. This table has no M2 or M3 rows for 0xF0, unlike
// the standard table's 0xF0 rows.
static_assert(kVitaEvents.size() == 16);

// The standard sensor-specific table, in pieces: the event data 2 lists of
// sensor types 0x0F and 0x2B are built from their word lists.

constexpr auto kStandardBeforeFirmware = std::to_array<EventRow>({
    row(0x05, 0x00, "General Chassis intrusion"),
    row(0x05, 0x01, "Drive Bay intrusion"),
    row(0x05, 0x02, "I/O Card area intrusion"),
    row(0x05, 0x03, "Processor area intrusion"),
    row(0x05, 0x04, "System unplugged from LAN"),
    row(0x05, 0x05, "Unauthorized dock"),
    row(0x05, 0x06, "FAN area intrusion"),
    row(0x06, 0x00, "Front Panel Lockout violation attempted"),
    row(0x06, 0x01, "Pre-boot password violation - user password"),
    row(0x06, 0x02, "Pre-boot password violation - setup password"),
    row(0x06, 0x03, "Pre-boot password violation - network boot password"),
    row(0x06, 0x04, "Other pre-boot password violation"),
    row(0x06, 0x05, "Out-of-band access password violation"),
    row(0x07, 0x00, "IERR"),
    row(0x07, 0x01, "Thermal Trip"),
    row(0x07, 0x02, "FRB1/BIST failure"),
    row(0x07, 0x03, "FRB2/Hang in POST failure"),
    row(0x07, 0x04, "FRB3/Processor startup/init failure"),
    row(0x07, 0x05, "Configuration Error"),
    row(0x07, 0x06, "SM BIOS Uncorrectable CPU-complex Error"),
    row(0x07, 0x07, "Presence detected"),
    row(0x07, 0x08, "Disabled"),
    row(0x07, 0x09, "Terminator presence detected"),
    row(0x07, 0x0A, "Throttled"),
    row(0x07, 0x0B, "Uncorrectable machine check exception"),
    row(0x07, 0x0C, "Correctable machine check error"),
    row(0x08, 0x00, "Presence detected"),
    row(0x08, 0x01, "Failure detected"),
    row(0x08, 0x02, "Predictive failure"),
    row(0x08, 0x03, "Power Supply AC lost"),
    row(0x08, 0x04, "AC lost or out-of-range"),
    row(0x08, 0x05, "AC out-of-range, but present"),
    row(0x08, 0x06, 0x00, "Config Error: Vendor Mismatch"),
    row(0x08, 0x06, 0x01, "Config Error: Revision Mismatch"),
    row(0x08, 0x06, 0x02, "Config Error: Processor Missing"),
    row(0x08, 0x06, 0x03, "Config Error: Power Supply Rating Mismatch"),
    row(0x08, 0x06, 0x04, "Config Error: Voltage Rating Mismatch"),
    row(0x08, 0x06, "Config Error"),
    row(0x08, 0x07, "Power Supply Inactive"),
    row(0x09, 0x00, "Power off/down"),
    row(0x09, 0x01, "Power cycle"),
    row(0x09, 0x02, "240VA power down"),
    row(0x09, 0x03, "Interlock power down"),
    row(0x09, 0x04, "AC lost"),
    row(0x09, 0x05, "Soft-power control failure"),
    row(0x09, 0x06, "Failure detected"),
    row(0x09, 0x07, "Predictive failure"),
    row(0x0C, 0x00, "Correctable ECC"),
    row(0x0C, 0x01, "Uncorrectable ECC"),
    row(0x0C, 0x02, "Parity"),
    row(0x0C, 0x03, "Memory Scrub Failed"),
    row(0x0C, 0x04, "Memory Device Disabled"),
    row(0x0C, 0x05, "Correctable ECC logging limit reached"),
    row(0x0C, 0x06, "Presence Detected"),
    row(0x0C, 0x07, "Configuration Error"),
    row(0x0C, 0x08, "Spare"),
    row(0x0C, 0x09, "Throttled"),
    row(0x0C, 0x0A, "Critical Overtemperature"),
    row(0x0D, 0x00, "Drive Present"),
    row(0x0D, 0x01, "Drive Fault"),
    row(0x0D, 0x02, "Predictive Failure"),
    row(0x0D, 0x03, "Hot Spare"),
    row(0x0D, 0x04, "Parity Check In Progress"),
    row(0x0D, 0x05, "In Critical Array"),
    row(0x0D, 0x06, "In Failed Array"),
    row(0x0D, 0x07, "Rebuild In Progress"),
    row(0x0D, 0x08, "Rebuild Aborted"),
});

// System firmware errors (sensor type 0x0F, offset 00), by event data 2 from 00.
constexpr std::array<std::string_view, 14> kFirmwareErrors = {
    "Unspecified",
    "No system memory installed",
    "No usable system memory",
    "Unrecoverable IDE device failure",
    "Unrecoverable system-board failure",
    "Unrecoverable diskette failure",
    "Unrecoverable hard-disk controller failure",
    "Unrecoverable PS/2 or USB keyboard failure",
    "Removable boot media not found",
    "Unrecoverable video controller failure",
    "No video device selected",
    "BIOS corruption detected",
    "CPU voltage mismatch",
    "CPU speed mismatch failure",
};

// System firmware hangs and progress (sensor type 0x0F, offsets 01 and 02),
// by event data 2 from 00.
constexpr std::array<std::string_view, 26> kFirmwareProgress = {
    "Unspecified",
    "Memory initialization",
    "Hard-disk initialization",
    "Secondary CPU Initialization",
    "User authentication",
    "User-initiated system setup",
    "USB resource configuration",
    "PCI resource configuration",
    "Option ROM initialization",
    "Video initialization",
    "Cache initialization",
    "SMBus initialization",
    "Keyboard controller initialization",
    "Management controller initialization",
    "Docking station attachment",
    "Enabling docking station",
    "Docking station ejection",
    "Disabling docking station",
    "Calling operating system wake-up vector",
    "System boot initiated",
    "Motherboard initialization",
    "reserved",
    "Floppy initialization",
    "Keyboard test",
    "Pointing device test",
    "Primary CPU initialization",
};

// For each offset, the word rows come before the any-value row. So offset 00 with data2 0x0E, one
// past the 14 error words (0x00 to 0x0D), prints "Unknown Error". Offsets 01 and 02 share the 26
// progress words, covering data2 0x00 to 0x19.
constexpr auto kStandardFirmware = ipmi::join(
    by_event_data2(0x0F, 0x00, 0x00, {}, kFirmwareErrors), std::to_array({row(0x0F, 0x00, "Unknown Error")}),
    by_event_data2(0x0F, 0x01, 0x00, {}, kFirmwareProgress), std::to_array({row(0x0F, 0x01, "Unknown Hang")}),
    by_event_data2(0x0F, 0x02, 0x00, {}, kFirmwareProgress), std::to_array({row(0x0F, 0x02, "Unknown Progress")}));

// Plain offset rows covering sensor types 0x10 to 0x2B. An offset with no row, such as 0x22 offset
// 0x0D, gets no text.
constexpr auto kStandardBeforeVersionChange = std::to_array<EventRow>({
    row(0x10, 0x00, "Correctable memory error logging disabled"),
    row(0x10, 0x01, "Event logging disabled"),
    row(0x10, 0x02, "Log area reset/cleared"),
    row(0x10, 0x03, "All event logging disabled"),
    row(0x10, 0x04, "Log full"),
    row(0x10, 0x05, "Log almost full"),
    row(0x11, 0x00, "BIOS Reset"),
    row(0x11, 0x01, "OS Reset"),
    row(0x11, 0x02, "OS Shut Down"),
    row(0x11, 0x03, "OS Power Down"),
    row(0x11, 0x04, "OS Power Cycle"),
    row(0x11, 0x05, "OS NMI/Diag Interrupt"),
    row(0x11, 0x06, "OS Expired"),
    row(0x11, 0x07, "OS pre-timeout Interrupt"),
    row(0x12, 0x00, "System Reconfigured"),
    row(0x12, 0x01, "OEM System boot event"),
    row(0x12, 0x02, "Undetermined system hardware failure"),
    row(0x12, 0x03, "Entry added to auxiliary log"),
    row(0x12, 0x04, "PEF Action"),
    row(0x12, 0x05, "Timestamp Clock Sync"),
    row(0x13, 0x00, "NMI/Diag Interrupt"),
    row(0x13, 0x01, "Bus Timeout"),
    row(0x13, 0x02, "I/O Channel check NMI"),
    row(0x13, 0x03, "Software NMI"),
    row(0x13, 0x04, "PCI PERR"),
    row(0x13, 0x05, "PCI SERR"),
    row(0x13, 0x06, "EISA failsafe timeout"),
    row(0x13, 0x07, "Bus Correctable error"),
    row(0x13, 0x08, "Bus Uncorrectable error"),
    row(0x13, 0x09, "Fatal NMI"),
    row(0x13, 0x0A, "Bus Fatal Error"),
    row(0x13, 0x0B, "Bus Degraded"),
    row(0x14, 0x00, "Power Button pressed"),
    row(0x14, 0x01, "Sleep Button pressed"),
    row(0x14, 0x02, "Reset Button pressed"),
    row(0x14, 0x03, "FRU Latch"),
    row(0x14, 0x04, "FRU Service"),
    row(0x19, 0x00, "Soft Power Control Failure"),
    row(0x19, 0x01, "Thermal Trip"),
    row(0x1B, 0x00, "Connected"),
    row(0x1B, 0x01, "Config Error"),
    row(0x1D, 0x00, "Initiated by power up"),
    row(0x1D, 0x01, "Initiated by hard reset"),
    row(0x1D, 0x02, "Initiated by warm reset"),
    row(0x1D, 0x03, "User requested PXE boot"),
    row(0x1D, 0x04, "Automatic boot to diagnostic"),
    row(0x1D, 0x05, "OS initiated hard reset"),
    row(0x1D, 0x06, "OS initiated warm reset"),
    row(0x1D, 0x07, "System Restart"),
    row(0x1E, 0x00, "No bootable media"),
    row(0x1E, 0x01, "Non-bootable disk in drive"),
    row(0x1E, 0x02, "PXE server not found"),
    row(0x1E, 0x03, "Invalid boot sector"),
    row(0x1E, 0x04, "Timeout waiting for selection"),
    row(0x1F, 0x00, "A: boot completed"),
    row(0x1F, 0x01, "C: boot completed"),
    row(0x1F, 0x02, "PXE boot completed"),
    row(0x1F, 0x03, "Diagnostic boot completed"),
    row(0x1F, 0x04, "CD-ROM boot completed"),
    row(0x1F, 0x05, "ROM boot completed"),
    row(0x1F, 0x06, "boot completed - device not specified"),
    row(0x1F, 0x07, "Installation started"),
    row(0x1F, 0x08, "Installation completed"),
    row(0x1F, 0x09, "Installation aborted"),
    row(0x1F, 0x0A, "Installation failed"),
    row(0x20, 0x00, "Error during system startup"),
    row(0x20, 0x01, "Run-time critical stop"),
    row(0x20, 0x02, "OS graceful stop"),
    row(0x20, 0x03, "OS graceful shutdown"),
    row(0x20, 0x04, "PEF initiated soft shutdown"),
    row(0x20, 0x05, "Agent not responding"),
    row(0x21, 0x00, "Fault Status"),
    row(0x21, 0x01, "Identify Status"),
    row(0x21, 0x02, "Device Installed"),
    row(0x21, 0x03, "Ready for Device Installation"),
    row(0x21, 0x04, "Ready for Device Removal"),
    row(0x21, 0x05, "Slot Power is Off"),
    row(0x21, 0x06, "Device Removal Request"),
    row(0x21, 0x07, "Interlock"),
    row(0x21, 0x08, "Slot is Disabled"),
    row(0x21, 0x09, "Spare Device"),
    row(0x22, 0x00, "S0/G0: working"),
    row(0x22, 0x01, "S1: sleeping with system hw & processor context maintained"),
    row(0x22, 0x02, "S2: sleeping, processor context lost"),
    row(0x22, 0x03, "S3: sleeping, processor & hw context lost, memory retained"),
    row(0x22, 0x04, "S4: non-volatile sleep/suspend-to-disk"),
    row(0x22, 0x05, "S5/G2: soft-off"),
    row(0x22, 0x06, "S4/S5: soft-off"),
    row(0x22, 0x07, "G3: mechanical off"),
    row(0x22, 0x08, "Sleeping in S1/S2/S3 state"),
    row(0x22, 0x09, "G1: sleeping"),
    row(0x22, 0x0A, "S5: entered by override"),
    row(0x22, 0x0B, "Legacy ON state"),
    row(0x22, 0x0C, "Legacy OFF state"),
    row(0x22, 0x0E, "Unknown"),
    row(0x23, 0x00, "Timer expired"),
    row(0x23, 0x01, "Hard reset"),
    row(0x23, 0x02, "Power down"),
    row(0x23, 0x03, "Power cycle"),
    row(0x23, 0x04, "reserved"),
    row(0x23, 0x05, "reserved"),
    row(0x23, 0x06, "reserved"),
    row(0x23, 0x07, "reserved"),
    row(0x23, 0x08, "Timer interrupt"),
    row(0x24, 0x00, "Platform generated page"),
    row(0x24, 0x01, "Platform generated LAN alert"),
    row(0x24, 0x02, "Platform Event Trap generated"),
    row(0x24, 0x03, "Platform generated SNMP trap, OEM format"),
    row(0x25, 0x00, "Present"),
    row(0x25, 0x01, "Absent"),
    row(0x25, 0x02, "Disabled"),
    row(0x27, 0x00, "Heartbeat Lost"),
    row(0x27, 0x01, "Heartbeat"),
    row(0x28, 0x00, "Sensor access degraded or unavailable"),
    row(0x28, 0x01, "Controller access degraded or unavailable"),
    row(0x28, 0x02, "Management controller off-line"),
    row(0x28, 0x03, "Management controller unavailable"),
    row(0x28, 0x04, "Sensor failure"),
    row(0x28, 0x05, "FRU failure"),
    row(0x29, 0x00, "Low"),
    row(0x29, 0x01, "Failed"),
    row(0x29, 0x02, "Presence Detected"),
    row(0x2B, 0x00, "Hardware change detected"),
});

// What changed in a firmware or software change (sensor type 0x2B, offsets
// 01 and 07), by event data 2 from 01.
constexpr std::array<std::string_view, 23> kChangeWords = {
    "Mngmt Ctrl Dev Id",
    "Mngmt Ctrl Firm Rev",
    "Mngmt Ctrl Dev Rev",
    "Mngmt Ctrl Manuf Id",
    "Mngmt Ctrl IPMI Vers",
    "Mngmt Ctrl Aux Firm Id",
    "Mngmt Ctrl Firm Boot Block",
    "Mngmt Ctrl Other",
    "BIOS/EFI change",
    "SMBIOS change",
    "O/S change",
    "O/S loader change",
    "Service Diag change",
    "Mngmt SW agent change",
    "Mngmt SW App change",
    "Mngmt SW Middle",
    "Prog HW Change (FPGA)",
    "board/FRU module change",
    "board/FRU component change",
    "board/FRU replace equ ver",
    "board/FRU replace new ver",
    "board/FRU replace old ver",
    "board/FRU HW conf change",
};

// A change event with any other event data 2 value has no text: these
// offsets have no any-value row.
constexpr auto kStandardVersionChange =
    ipmi::join(std::to_array({row(0x2B, 0x01, 0x00, "Firmware or software change detected")}),
               by_event_data2(0x2B, 0x01, 0x01, "Firmware or software change detected, ", kChangeWords),
               std::to_array<EventRow>({
                   row(0x2B, 0x02, "Hardware incompatibility detected"),
                   row(0x2B, 0x03, "Firmware or software incompatibility detected"),
                   row(0x2B, 0x04, "Invalid or unsupported hardware version"),
                   row(0x2B, 0x05, "Invalid or unsupported firmware or software version"),
                   row(0x2B, 0x06, "Hardware change success"),
                   row(0x2B, 0x07, 0x00, "Firmware or software change success"),
               }),
               by_event_data2(0x2B, 0x07, 0x01, "Firmware or software change success, ", kChangeWords));

// Rows for 0x2C and the hot-swap and IPMB sensor types 0xF0 to 0xF2 close the standard table,
// keeping sensor types ascending across the join.
constexpr auto kStandardAfterVersionChange = std::to_array<EventRow>({
    row(0x2C, 0x00, "Not Installed"),
    row(0x2C, 0x01, "Inactive"),
    row(0x2C, 0x02, "Activation Requested"),
    row(0x2C, 0x03, "Activation in Progress"),
    row(0x2C, 0x04, "Active"),
    row(0x2C, 0x05, "Deactivation Requested"),
    row(0x2C, 0x06, "Deactivation in Progress"),
    row(0x2C, 0x07, "Communication lost"),
    row(0xF0, 0x00, "Transition to M0"),
    row(0xF0, 0x01, "Transition to M1"),
    row(0xF0, 0x02, "Transition to M2"),
    row(0xF0, 0x03, "Transition to M3"),
    row(0xF0, 0x04, "Transition to M4"),
    row(0xF0, 0x05, "Transition to M5"),
    row(0xF0, 0x06, "Transition to M6"),
    row(0xF0, 0x07, "Transition to M7"),
    row(0xF1, 0x00, "IPMB-A disabled, IPMB-B disabled"),
    row(0xF1, 0x01, "IPMB-A enabled, IPMB-B disabled"),
    row(0xF1, 0x02, "IPMB-A disabled, IPMB-B enabled"),
    row(0xF1, 0x03, "IPMB-A enabled, IPMB-B enabled"),
    row(0xF2, 0x00, "Module Handle Closed"),
    row(0xF2, 0x01, "Module Handle Opened"),
    row(0xF2, 0x02, "Quiesced"),
});

// Joined in ascending sensor type order, with the firmware rows for 0x0F between 0x0D and 0x10.
// Within each sensor type the pieces keep their own row order, which decides the first match.
constexpr auto kStandardEvents = ipmi::join(kStandardBeforeFirmware, kStandardFirmware, kStandardBeforeVersionChange,
                                            kStandardVersionChange, kStandardAfterVersionChange);
// 335 rows = 67 before firmware + 69 firmware + 123 up to 0x2B + 53 version change + 23 after.
static_assert(kStandardEvents.size() == 335);

}  // namespace

// Each accessor returns one whole static table. The standard one is the joined 335-row table.
EventTable generic_events() { return kGenericEvents; }
EventTable standard_events() { return kStandardEvents; }
EventTable kontron_events() { return kKontronEvents; }
EventTable vita_events() { return kVitaEvents; }

// 31 rows: 20 Kontron, 5 PICMG and 6 VITA.
std::span<const OemSensorType> oem_sensor_types() { return kOemSensorTypes; }

// Codes above 0x2C, including the OEM range from 0xC0, get no name here.
std::optional<std::string_view> standard_sensor_type_name(std::uint8_t code) {
  if (code >= kSensorTypeNames.size()) return std::nullopt;
  return kSensorTypeNames[code].text;
}

// Tables are tried in the given order, and the first one with any row for the key is the only one
// searched. For example, with the VITA table listed before the standard one, sensor type 0xF0
// offset 0x02 yields nothing, because VITA knows 0xF0 but has no row for that offset.
std::optional<std::string> find_event_text(std::span<const EventTable> tables, std::uint8_t key,
                                           const SelEventRecord& rec) {
  for (const EventTable table : tables) {
    // A table with no row at all for this key is passed over, and the next table is tried.
    if (std::ranges::none_of(table, [key](const EventRow& r) { return r.code == key; })) continue;
    const auto hit = std::ranges::find_if(table, [&](const EventRow& r) { return r.matches(key, rec); });
    // The key belongs to this table, so a miss here ends the search without consulting later
    // tables.
    if (hit == table.end()) return std::nullopt;
    std::string text(hit->text);
    // The tail is empty for most rows; for by_event_data2 rows built with a head, it carries the
    // word.
    text += hit->tail;
    return text;
  }
  return std::nullopt;
}

}  // namespace vantorctl::commands::sel
