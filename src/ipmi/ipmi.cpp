/*
 * Maps a manufacturer number to itself when it is in a fixed list of known numbers, and to
 * IPMI_OEM_UNKNOWN otherwise.
 */
#include "ipmi/ipmi.hpp"

#include <algorithm>
#include <array>

namespace vantorctl::ipmi {

namespace {

// Searched linearly, one comparison per entry; it includes 0, so a zero number maps to 0.
constexpr std::array<std::uint32_t, 42> kKnownManufacturers = {
    0,     2,     11,    42,    94,    107,   116,   119,   186,   193,   343,   373,   399,     674,
    2168,  4337,  4413,  4769,  5593,  6653,  7244,  9237,  10297, 10368, 10418, 10437, 10876,   11102,
    11129, 12634, 13742, 15000, 16394, 20301, 20974, 24339, 28458, 33196, 47488, 49769, 0xFFFFF, 0xFFFFFE,
};

}  // namespace

IPMI_OEM ipmi_oem_from_u32(std::uint32_t number) {
  return std::find(kKnownManufacturers.begin(), kKnownManufacturers.end(), number) != kKnownManufacturers.end()
             ? number
             : IPMI_OEM_UNKNOWN;
}

}  // namespace vantorctl::ipmi
