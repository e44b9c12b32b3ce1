/*
 * Maps generic sensor type codes to names and discrete state bits to texts for the verbose sensor
 * blocks. Type names come from a table indexed by code minus one, and static_asserts check that
 * order at compile time. State texts come from a flat table of (type, bit, text) rows, which is
 * searched for each asserted bit in turn. Both lookups return plain views into the static tables,
 * and they return "Unknown" or an empty view when nothing matches.
 */
#include "commands/sensor/states.hpp"

#include <algorithm>
#include <array>

#include "ipmi/code_table.hpp"

namespace vantorctl::commands::sensor {

namespace {

// Generic sensor types 0x01 to 0x2C, in code order. The SEL lines name two of
// them differently (sel/event_tables.cpp) on purpose: scripts read both
// outputs as printed.
constexpr std::array<ipmi::CodeText, 0x2C> kSensorTypeNames = {{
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
    {0x0F, "System Firmware"},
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
    {0x28, "Management Subsystem Health"},
    {0x29, "Battery"},
    {0x2A, "Session Audit"},
    {0x2B, "Version Change"},
    {0x2C, "FRU State"},
}};
// This checks that the rows run in code order from 1, so code c is at index c-1, which
// sensor_type_name depends on.
static_assert(ipmi::rows_in_code_order(kSensorTypeNames, &ipmi::CodeText::code, 1));
// A spot check of that indexing for one row.
static_assert(kSensorTypeNames[0x23 - 1].text == "Watchdog2");

// One sensor-specific state: the sensor type, the state's bit (0-15) and
// its text.
struct StateText {
  // The generic sensor type code this state belongs to.
  std::uint8_t sensor_type;
  // Bits 0-7 are bits of the first state byte, and bits 8-15 are bits of the second.
  std::uint8_t bit;
  std::string_view text;
};

// Each (type, bit) pair has at most one row, and many bits have none. Type 0x23, for example,
// lists bits 0-3 and 8 only.
constexpr std::array<StateText, 64> kStateTexts = {{
    {0x04, 0, "[Lower Critical - going low]"},
    {0x04, 1, "[Lower Critical - going high]"},
    {0x04, 2, "[Lower Non-recoverable - going low]"},
    {0x04, 3, "[Lower Non-recoverable - going high]"},
    {0x04, 4, "[Upper Critical - going low]"},
    {0x04, 5, "[Upper Critical - going high]"},
    {0x04, 6, "[Upper Non-recoverable - going low]"},
    {0x04, 7, "[Upper Non-recoverable - going high]"},
    {0x04, 8, "[Device Present]"},
    {0x04, 9, "[Device Absent]"},

    {0x07, 0, "[Presence detected]"},
    {0x07, 1, "[Processor disabled]"},
    {0x07, 2, "[Terminator presence detected]"},
    {0x07, 3, "[Processor automatically throttled]"},
    {0x07, 4, "[Machine Check Exception]"},
    {0x07, 5, "[Correctable Machine Check Error]"},

    {0x08, 0, "[Presence detected]"},
    {0x08, 1, "[Power Supply Failure detected]"},
    {0x08, 2, "[Predictive Failure]"},
    {0x08, 3, "[Power Supply input lost (AC/DC)]"},
    {0x08, 4, "[Power Supply input lost or out-of-range]"},
    {0x08, 5, "[Power Supply input out-of-range, but present]"},
    {0x08, 6, "[Configuration error]"},

    {0x0C, 0, "[Correctable ECC / other correctable memory error]"},
    {0x0C, 1, "[Uncorrectable ECC / other uncorrectable memory error]"},
    {0x0C, 2, "[Parity]"},
    {0x0C, 3, "[Memory Scrub Failed]"},
    {0x0C, 4, "[Memory Device Disabled]"},
    {0x0C, 5, "[Correctable ECC / other correctable memory error logging limit reached]"},
    {0x0C, 6, "[Presence Detected]"},
    {0x0C, 7, "[Configuration Error]"},

    {0x0D, 0, "[Drive Present]"},
    {0x0D, 1, "[Drive Fault]"},
    {0x0D, 2, "[Predictive Failure]"},
    {0x0D, 3, "[Hot Spare]"},
    {0x0D, 4, "[Consistency Check / Parity Check in progress]"},
    {0x0D, 5, "[In Critical Array]"},
    {0x0D, 6, "[In Failed Array]"},
    {0x0D, 7, "[Rebuild/Remap in progress]"},

    {0x10, 0, "[Correctable Machine Check Error Logging Disabled]"},
    {0x10, 1, "[Event 'Type' Logging Disabled]"},
    {0x10, 2, "[Log Area Reset/Cleared]"},
    {0x10, 3, "[All Event Logging Disabled]"},
    {0x10, 4, "[SEL Full]"},
    {0x10, 5, "[SEL Almost Full]"},

    {0x22, 0, "[S0/G0: working]"},
    {0x22, 1, "[S1: sleeping - processor context maintained]"},
    {0x22, 2, "[S2: sleeping - processor context lost]"},
    {0x22, 3, "[S3: sleeping - processor & hw context lost, memory retained]"},
    {0x22, 4, "[S4: non-volatile sleep/suspend-to disk]"},
    {0x22, 5, "[S5/G2: soft-off]"},
    {0x22, 6, "[S4/S5 soft-off, particular S4/S5 state cannot be determined]"},
    {0x22, 7, "[G3: mechanical off]"},
    {0x22, 8, "[Sleeping in an S1, S2, or S3 states]"},
    {0x22, 9, "[G1: sleeping]"},
    {0x22, 10, "[S5: entered by override]"},
    {0x22, 11, "[Legacy ON state]"},
    {0x22, 12, "[Legacy OFF state]"},
    {0x22, 13, "[Unknown]"},

    {0x23, 0, "[Timer expired]"},
    {0x23, 1, "[Hard reset]"},
    {0x23, 2, "[Power down]"},
    {0x23, 3, "[Power cycle]"},
    {0x23, 8, "[Timer interrupt]"},
}};

}  // namespace

std::string_view sensor_type_name(std::uint8_t sensor_type) {
  // The table holds 44 codes, so 0 and anything from 0x2D to 0xFF return "Unknown".
  if (sensor_type == 0 || sensor_type > kSensorTypeNames.size()) return "Unknown";
  return kSensorTypeNames[sensor_type - 1].text;
}

std::string_view get_discrete_sensor_status_description(std::uint8_t sensor_type, std::uint8_t state1,
                                                        std::uint8_t state2) {
  // For example, state1 0x00 and state2 0x01 give 0x0100, which is bit 8.
  const unsigned states = state1 | (static_cast<unsigned>(state2) << 8);
  for (unsigned bit = 0; bit < 16; ++bit) {
    // Bits are tried from 0 upward, and the first asserted bit with a row wins. Type 0x23 with bit
    // 8 set gives "[Timer interrupt]".
    if ((states & (1u << bit)) == 0) continue;
    const auto row = std::ranges::find_if(
        kStateTexts, [&](const StateText& s) { return s.sensor_type == sensor_type && s.bit == bit; });
    // An asserted bit with no row is skipped: type 0x04 with only bit 10 set finds nothing.
    if (row != kStateTexts.end()) return row->text;
  }
  // No asserted bits, or a sensor type with no rows at all, gives an empty view.
  return {};
}

}  // namespace vantorctl::commands::sensor
