// The sdr command line and the SDR repository information.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "cli/command.hpp"

namespace vantorctl::commands::sdr {

// The record types that sdr list and sdr elist accept.
enum class SdrRecordType : std::uint8_t { All, Full, Compact, Event, Mcloc, Fru, Generic };

// The record-type byte of a word of the command line; 0xFE without one.
std::uint8_t sdr_record_type_byte(std::optional<SdrRecordType> type);

struct SdrCommand {
  struct Info {};
  struct List {
    std::optional<SdrRecordType> record_type;
  };
  struct Elist {
    std::optional<SdrRecordType> record_type;
  };
  std::variant<Info, List, Elist> action;

  static cli::Command define_subcommands(cli::Command cmd);
  static std::expected<SdrCommand, cli::ParseError> from_matches(const cli::Matches& m);
};

// Operation support bits of the repository information.
inline constexpr std::uint8_t SDR_OP_OVERFLOW = 0x80;
inline constexpr std::uint8_t SDR_OP_DELETE = 0x08;
inline constexpr std::uint8_t SDR_OP_PARTIAL_ADD = 0x04;
inline constexpr std::uint8_t SDR_OP_RESERVE = 0x02;
inline constexpr std::uint8_t SDR_OP_ALLOC_INFO = 0x01;

// The Get SDR Repository Info answer.
struct SdrRepositoryInfo {
  std::uint8_t version;
  std::uint16_t record_count;
  // In bytes.
  std::uint16_t free_space;
  std::uint32_t addition_timestamp;
  std::uint32_t erase_timestamp;
  std::uint8_t operation_support;

  static constexpr std::size_t kLen = 14;
  // The version and the record count: the least the SDR walk can start from.
  static constexpr std::size_t kWalkMinLen = 3;

  static std::expected<SdrRepositoryInfo, std::string> from_le_bytes(std::span<const std::uint8_t> bytes);

  // The sdr info block, one labelled line per field.
  std::string format_standard() const;
};

// The UTC date and time of a timestamp, "%m/%d/%Y %H:%M:%S".
std::string format_timestamp(std::uint32_t secs);

}  // namespace vantorctl::commands::sdr
