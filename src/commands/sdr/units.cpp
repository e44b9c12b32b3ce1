#include <array>
#include <string>
#include <string_view>

#include "commands/sdr/record.hpp"

namespace vantorctl::commands::sdr {

namespace {

// IPMI unit type codes 0 to 92.
constexpr std::array<std::string_view, 93> SENSOR_UNIT_NAMES = {
    "unspecified",
    "degrees C",
    "degrees F",
    "degrees K",
    "Volts",
    "Amps",
    "Watts",
    "Joules",
    "Coulombs",
    "VA",
    "Nits",
    "lumen",
    "lux",
    "Candela",
    "kPa",
    "PSI",
    "Newton",
    "CFM",
    "RPM",
    "Hz",
    "microsecond",
    "millisecond",
    "second",
    "minute",
    "hour",
    "day",
    "week",
    "mil",
    "inches",
    "feet",
    "cu in",
    "cu feet",
    "mm",
    "cm",
    "m",
    "cu cm",
    "cu m",
    "liters",
    "fluid ounce",
    "radians",
    "steradians",
    "revolutions",
    "cycles",
    "gravities",
    "ounce",
    "pound",
    "ft-lb",
    "oz-in",
    "gauss",
    "gilberts",
    "henry",
    "millihenry",
    "farad",
    "microfarad",
    "ohms",
    "siemens",
    "mole",
    "becquerel",
    "PPM",
    "reserved",
    "Decibels",
    "DbA",
    "DbC",
    "gray",
    "sievert",
    "color temp deg K",
    "bit",
    "kilobit",
    "megabit",
    "gigabit",
    "byte",
    "kilobyte",
    "megabyte",
    "gigabyte",
    "word",
    "dword",
    "qword",
    "line",
    "hit",
    "miss",
    "retry",
    "reset",
    "overflow",
    "underrun",
    "collision",
    "packets",
    "messages",
    "characters",
    "error",
    "correctable error",
    "uncorrectable error",
    "fatal error",
    "grams",
};

// Modifier unit relations of units1 bits 2-1.
constexpr std::uint8_t UNIT_MOD_DIVIDE = 1;
constexpr std::uint8_t UNIT_MOD_MULTIPLY = 2;

}  // namespace

std::string_view sensor_unit_name(std::uint8_t code) {
  return code < SENSOR_UNIT_NAMES.size() ? SENSOR_UNIT_NAMES[code] : std::string_view("invalid");
}

std::string ipmi_sdr_get_unit_string(bool percentage, std::uint8_t relation, std::uint8_t base, std::uint8_t modifier) {
  const std::string prefix = percentage ? "% " : "";
  const auto base_name = sensor_unit_name(base);
  switch (relation) {
    case UNIT_MOD_DIVIDE:
      return prefix + std::string(base_name) + "/" + std::string(sensor_unit_name(modifier));
    case UNIT_MOD_MULTIPLY:
      return prefix + std::string(base_name) + "*" + std::string(sensor_unit_name(modifier));
    default:
      if (percentage && base == 0) return "percent";
      return prefix + std::string(base_name);
  }
}

}  // namespace vantorctl::commands::sdr
