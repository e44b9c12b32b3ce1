// Supermicro controllers: the cause of a BMC reset, and the DIMM a memory
// event is about, numbered the way the board's silkscreen names it.
#include <fmt/format.h>

#include <array>
#include <iterator>

#include "commands/sel/describe.hpp"
#include "commands/sel/sel.hpp"
#include "commands/sel/vendor_events.hpp"
#include "ipmi/code_table.hpp"
#include "text.hpp"

namespace vantorctl::commands::sel::describe {

namespace {

// A BMC reset record carries event data 1 0x80 and event data 3 0xFF; event
// data 2 tells the kind of reset.
constexpr std::uint8_t BMC_RESET_DATA1 = 0x80;
constexpr std::uint8_t BMC_RESET_DATA3 = 0xFF;

constexpr std::array<ipmi::CodeText, 3> kBmcResetTexts = {{
    {0, "BMC unexpected reset"},
    {1, "BMC cold reset"},
    {2, "BMC warm reset"},
}};

std::optional<std::string> bmc_reset_text(const SelEventRecord& rec) {
  const auto [e1, e2, e3] = rec.event_data;
  if (e1 != BMC_RESET_DATA1 || e3 != BMC_RESET_DATA3) return std::nullopt;
  const auto text = ipmi::code_text(kBmcResetTexts, e2);
  if (!text) return std::nullopt;
  return std::string(*text);
}

// "@DIMM", the bank letter and the slot character, then the CPU.
std::string dimm_by_letters(std::uint8_t bank, std::uint8_t slot, int cpu) {
  std::string text = "@DIMM";
  push_char_code(text, bank);
  push_char_code(text, slot);
  fmt::format_to(std::back_inserter(text), "(CPU{})", cpu);
  return text;
}

std::string memory_text(const SupermicroLayout& layout, std::uint8_t e2, std::uint8_t e3) {
  const int c = e3 & 0x03;
  const int hi = e2 >> 4;
  const int lo = e2 & 0x0F;
  const auto slot = static_cast<std::uint8_t>(lo + 0x27);
  switch (layout.number) {
    case 1: return fmt::format("@DIMM{:02X}(CPU{})", e2, c + 1);
    case 2: return dimm_by_letters(static_cast<std::uint8_t>(0x40 | (4 * c + hi)), slot, c + 1);
    case 3: return dimm_by_letters(static_cast<std::uint8_t>(0x40 | (3 * c + hi)), slot, c + 1);
    case 4: {
      // Banks from event data 2 0x50 up belong to the second memory controller.
      const bool second = e2 > 0x4F;
      std::string text = "@DIMM";
      push_char_code(text, static_cast<std::uint8_t>(second ? hi + 0x3C : hi | 0x40));
      fmt::format_to(std::back_inserter(text), "{}(P{}M{})", static_cast<std::uint8_t>(lo - 9), (e3 & 0x0F) + 1,
                     second ? 2 : 1);
      return text;
    }
    default: return dimm_by_letters(static_cast<std::uint8_t>(hi | 0x40), slot, (e3 & layout.cpu_mask) + 1);
  }
}

}  // namespace

std::uint16_t supermicro_board(std::uint32_t oem_cache) {
  if (oem_cache == OEM_CACHE_UNSET) return 0;
  return static_cast<std::uint16_t>(oem_cache & 0xFFFF);
}

std::optional<std::string> supermicro_event_text(const SelEventRecord& rec,
                                                 const std::optional<SupermicroLayout>& layout) {
  if (rec.sensor_type == SENSOR_TYPE_BMC_RESET) return bmc_reset_text(rec);
  if (rec.sensor_type != SENSOR_TYPE_MEMORY || !layout) return std::nullopt;
  return memory_text(*layout, rec.event_data[1], rec.event_data[2]);
}

std::optional<std::string> get_supermicro_evt_desc(ipmi::IpmiIntf& intf, const SelEventRecord& rec) {
  if (rec.event_type_code() != EVENT_TYPE_SENSOR_SPECIFIC) return std::nullopt;
  // The DIMM numbering is only trusted once the controller has identified
  // itself; the answer is kept for the rest of the run.
  if (rec.sensor_type != SENSOR_TYPE_MEMORY) return supermicro_event_text(rec, std::nullopt);
  if (!get_cached_device_info(intf)) return std::nullopt;
  return supermicro_event_text(rec, supermicro_memory_layout(supermicro_board(OEM_CACHE)));
}

}  // namespace vantorctl::commands::sel::describe
