/*
 * Maps IPMI sensor unit codes to their names and builds the unit text of a sensor from its
 * percentage flag, modifier relation, base unit and modifier unit. sensor_unit_name indexes the
 * table directly by code. The compile-time check on row order keeps that index valid.
 * ipmi_sdr_get_unit_string joins the base and modifier names with "/" or "*" according to the
 * relation.
 */
#include <array>
#include <string>
#include <string_view>

#include "commands/sdr/record.hpp"
#include "ipmi/code_table.hpp"

namespace vantorctl::commands::sdr {

namespace {

// IPMI unit type codes 0 to 92.
constexpr std::array<ipmi::CodeText, 93> SENSOR_UNIT_NAMES = {{
    {0, "unspecified"},
    {1, "degrees C"},
    {2, "degrees F"},
    {3, "degrees K"},
    {4, "Volts"},
    {5, "Amps"},
    {6, "Watts"},
    {7, "Joules"},
    {8, "Coulombs"},
    {9, "VA"},
    {10, "Nits"},
    {11, "lumen"},
    {12, "lux"},
    {13, "Candela"},
    {14, "kPa"},
    {15, "PSI"},
    {16, "Newton"},
    {17, "CFM"},
    {18, "RPM"},
    {19, "Hz"},
    {20, "microsecond"},
    {21, "millisecond"},
    {22, "second"},
    {23, "minute"},
    {24, "hour"},
    {25, "day"},
    {26, "week"},
    {27, "mil"},
    {28, "inches"},
    {29, "feet"},
    {30, "cu in"},
    {31, "cu feet"},
    {32, "mm"},
    {33, "cm"},
    {34, "m"},
    {35, "cu cm"},
    {36, "cu m"},
    {37, "liters"},
    {38, "fluid ounce"},
    {39, "radians"},
    {40, "steradians"},
    {41, "revolutions"},
    {42, "cycles"},
    {43, "gravities"},
    {44, "ounce"},
    {45, "pound"},
    {46, "ft-lb"},
    {47, "oz-in"},
    {48, "gauss"},
    {49, "gilberts"},
    {50, "henry"},
    {51, "millihenry"},
    {52, "farad"},
    {53, "microfarad"},
    {54, "ohms"},
    {55, "siemens"},
    {56, "mole"},
    {57, "becquerel"},
    {58, "PPM"},
    {59, "reserved"},
    {60, "Decibels"},
    {61, "DbA"},
    {62, "DbC"},
    {63, "gray"},
    {64, "sievert"},
    {65, "color temp deg K"},
    {66, "bit"},
    {67, "kilobit"},
    {68, "megabit"},
    {69, "gigabit"},
    {70, "byte"},
    {71, "kilobyte"},
    {72, "megabyte"},
    {73, "gigabyte"},
    {74, "word"},
    {75, "dword"},
    {76, "qword"},
    {77, "line"},
    {78, "hit"},
    {79, "miss"},
    {80, "retry"},
    {81, "reset"},
    {82, "overflow"},
    {83, "underrun"},
    {84, "collision"},
    {85, "packets"},
    {86, "messages"},
    {87, "characters"},
    {88, "error"},
    {89, "correctable error"},
    {90, "uncorrectable error"},
    {91, "fatal error"},
    {92, "grams"},
}};
// sensor_unit_name indexes rows by code, which only works because the codes run 0 to 92 with none
// skipped, so row i holds code i. This check fails the build if a row is moved out of order.
static_assert(ipmi::rows_in_code_order(SENSOR_UNIT_NAMES, &ipmi::CodeText::code));

// Modifier unit relations of units1 bits 2-1.
constexpr std::uint8_t UNIT_MOD_DIVIDE = 1;
constexpr std::uint8_t UNIT_MOD_MULTIPLY = 2;

}  // namespace

// Codes 93 to 255 fall past the 93 rows and read as "invalid"; for example, code 18 gives "RPM"
// and code 200 gives "invalid".
std::string_view sensor_unit_name(std::uint8_t code) {
  return code < SENSOR_UNIT_NAMES.size() ? SENSOR_UNIT_NAMES[code].text : std::string_view("invalid");
}

// For example, relation 1 with base 18 and modifier 23 gives "RPM/minute", and relation 2 gives
// "RPM*minute". Relations 0 and 3 show the base alone. The "percent" special case is reached only
// in that default branch, so a percentage with base 0 and relation 1 still prints "%
// unspecified/...".
std::string ipmi_sdr_get_unit_string(bool percentage, std::uint8_t relation, std::uint8_t base, std::uint8_t modifier) {
  const std::string prefix = percentage ? "% " : "";
  const auto base_name = sensor_unit_name(base);
  switch (relation) {
    case UNIT_MOD_DIVIDE: return prefix + std::string(base_name) + "/" + std::string(sensor_unit_name(modifier));
    case UNIT_MOD_MULTIPLY: return prefix + std::string(base_name) + "*" + std::string(sensor_unit_name(modifier));
    default:
      if (percentage && base == 0) return "percent";
      return prefix + std::string(base_name);
  }
}

}  // namespace vantorctl::commands::sdr
