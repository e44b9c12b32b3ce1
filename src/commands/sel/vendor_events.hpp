// The steps of the vendor event decoders that need no controller: answer
// layouts and the texts built from the event data, apart so that they can be
// tried with every event data value.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "commands/sel/record.hpp"
#include "ipmi/intf.hpp"

namespace vantorctl::commands::sel::describe {

inline constexpr std::string_view LOG_TARGET = "vantorctl::commands::sel::describe";

// The sensor type of memory events, which several decoders name the DIMM of.
inline constexpr std::uint8_t SENSOR_TYPE_MEMORY = 0x0C;

// A manufacturer number as vendor requests carry it: 3 bytes, least
// significant first.
constexpr std::array<std::uint8_t, 3> manufacturer_bytes(std::uint32_t number) {
  return {static_cast<std::uint8_t>(number & 0xFF), static_cast<std::uint8_t>((number >> 8) & 0xFF),
          static_cast<std::uint8_t>((number >> 16) & 0xFF)};
}

// Sends a request whose answer must carry completion code 0. Otherwise logs
// an error record: `what` alone when no answer came, `what`, ": " and the
// completion-code error's text on a non-zero completion code.
std::optional<ipmi::IpmiResponse> request_or_log(ipmi::IpmiIntf& intf, const ipmi::IpmiRequest& req,
                                                 std::string_view what);

// --- Viking ------------------------------------------------------------------

// Why a vendor event text answer carries no text: too short to hold one
// (nothing to report), or a length or manufacturer that does not fit.
enum class VikingAnswerFault : std::uint8_t { TooShort, Mismatch };

// The answer to the vendor event text request: manufacturer number (3 bytes),
// text length n, then exactly n bytes of text.
struct VikingEventText {
  std::string text;

  static std::expected<VikingEventText, VikingAnswerFault> from_le_bytes(std::span<const std::uint8_t> data);
};

// --- Supermicro --------------------------------------------------------------

// The board number a memory event is decoded for: the low 16 bits of the
// cached Get Board ID result, where the "not asked yet" value counts as 0.
std::uint16_t supermicro_board(std::uint32_t oem_cache);

// How a board numbers its DIMMs: layouts 1 to 5, and the CPU mask of layout 5.
struct SupermicroLayout {
  int number;
  std::uint8_t cpu_mask;
};

std::optional<SupermicroLayout> supermicro_memory_layout(std::uint16_t board);

// The text of a sensor-specific event: BMC resets, and memory events on a
// board of the given layout (none: a board the layouts do not know); nothing
// for other sensor types.
std::optional<std::string> supermicro_event_text(const SelEventRecord& rec,
                                                 const std::optional<SupermicroLayout>& layout);

// --- QCT ---------------------------------------------------------------------

// The text of a memory event on the given platform.
std::optional<std::string> qct_memory_text(const SelEventRecord& rec, std::uint8_t platform_id);

// --- Dell --------------------------------------------------------------------

// The text of a sensor-specific event; `ipmi_version` is byte 4 of the
// controller's Get Device ID answer, read only by memory events.
std::optional<std::string> dell_event_text(const SelEventRecord& rec, std::uint8_t ipmi_version);

}  // namespace vantorctl::commands::sel::describe
