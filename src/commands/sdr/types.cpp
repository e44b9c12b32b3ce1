/*
 * Defines the sdr command line and decodes and prints the repository information answer. One
 * record-type table serves three uses: the words the command line accepts, the mapping of a parsed
 * word back to the enum, and the record-type byte looked up by the enum's value. from_matches
 * turns the chosen subcommand into the variant of SdrCommand, and SdrRepositoryInfo is decoded
 * from the 14-byte answer and rendered by format_standard.
 */
#include "commands/sdr/types.hpp"

#include <fmt/format.h>

#include <array>
#include <string_view>

#include "ipmi/bytes.hpp"
#include "ipmi/code_table.hpp"
#include "ipmi/time.hpp"

namespace vantorctl::commands::sdr {

namespace {

struct RecordTypeRow {
  SdrRecordType type;
  std::string_view word;
  std::string_view help;
  std::uint8_t byte;
};

// Rows must stay in the enum's order, because sdr_record_type_byte indexes this array by the enum
// value.
constexpr std::array<RecordTypeRow, 7> kRecordTypes = {{
    {SdrRecordType::All, "all", "All SDR Records", 0xFF},
    {SdrRecordType::Full, "full", "Full Sensor Record", 0x01},
    {SdrRecordType::Compact, "compact", "Compact Sensor Record", 0x02},
    {SdrRecordType::Event, "event", "Event-Only Sensor Record", 0x03},
    {SdrRecordType::Mcloc, "mcloc", "Management Controller Locator Record", 0x12},
    {SdrRecordType::Fru, "fru", "FRU Locator Record", 0x11},
    {SdrRecordType::Generic, "generic", "Generic Device Locator Record", 0x10},
}};
static_assert(ipmi::rows_in_code_order(kRecordTypes, &RecordTypeRow::type));

constexpr std::uint8_t kNoRecordType = 0xFE;

constexpr std::array<ipmi::CodeText, 4> kUpdateSupport = {{
    {0, "unspecified"},
    {1, "non-modal"},
    {2, "modal"},
    {3, "modal and non-modal"},
}};
static_assert(ipmi::rows_in_code_order(kUpdateSupport, &ipmi::CodeText::code));

cli::Arg record_type_arg() {
  std::vector<cli::Word> words;
  words.reserve(kRecordTypes.size());
  for (const auto& row : kRecordTypes) words.push_back({std::string(row.word), std::string(row.help)});
  return cli::Arg::positional("record_type")
      .value_name("RECORD_TYPE")
      .help("Record type filter")
      .type(cli::words(std::move(words)));
}

// Nothing when no record type was given; a word outside the table also yields nothing.
std::optional<SdrRecordType> record_type_of(const cli::Matches& m) {
  const auto word = m.get_text("record_type");
  if (!word) return std::nullopt;
  for (const auto& row : kRecordTypes) {
    if (row.word == *word) return row.type;
  }
  return std::nullopt;
}

std::string_view yes_no(bool set) { return set ? "yes" : "no"; }

}  // namespace

std::uint8_t sdr_record_type_byte(std::optional<SdrRecordType> type) {
  if (!type) return kNoRecordType;
  // Example: Fru has enum value 5, so row 5 gives 0x11.
  return kRecordTypes[static_cast<std::size_t>(*type)].byte;
}

cli::Command SdrCommand::define_subcommands(cli::Command cmd) {
  cmd.subcommand(cli::Command("info").about("Display information about the SDR repository"))
      .subcommand(cli::Command("list").about("List SDR entries (standard format)").arg(record_type_arg()))
      .subcommand(cli::Command("elist")
                      .about("List SDR entries (extended format with sensor number and entity info)")
                      .arg(record_type_arg()));
  return cmd;
}

std::expected<SdrCommand, cli::ParseError> SdrCommand::from_matches(const cli::Matches& m) {
  const std::string* name = m.subcommand_name();
  // Without a subcommand the parse fails; an unknown name is reported by name at the end.
  if (name == nullptr) return std::unexpected(cli::ParseError::missing_subcommand());
  if (*name == "info") return SdrCommand{Info{}};
  if (*name == "list") return SdrCommand{List{record_type_of(*m.subcommand_matches())}};
  if (*name == "elist") return SdrCommand{Elist{record_type_of(*m.subcommand_matches())}};
  return std::unexpected(cli::ParseError::invalid_subcommand(*name));
}

std::expected<SdrRepositoryInfo, std::string> SdrRepositoryInfo::from_le_bytes(std::span<const std::uint8_t> b) {
  // Bytes 0-13 hold every field; a shorter answer is refused whole.
  if (b.size() < kLen) return std::unexpected(std::string("Input bytes too short"));
  const ipmi::ByteReader rd(b);
  return SdrRepositoryInfo{
      .version = rd.u8(0),
      .record_count = rd.le16(1),
      .free_space = rd.le16(3),
      .addition_timestamp = rd.le32(5),
      .erase_timestamp = rd.le32(9),
      .operation_support = rd.u8(13),
  };
}

std::string SdrRepositoryInfo::format_standard() const {
  const std::uint8_t op = operation_support;
  std::string free;
  // 0xFFFE and 0xFFFF carry fixed meanings rather than sizes, and 0 means full; any other value
  // prints as a byte count.
  switch (free_space) {
    case 0x0000: free = "none (full)"; break;
    case 0xFFFE: free = "> 64Kb - 2 bytes"; break;
    case 0xFFFF: free = "unspecified"; break;
    default: free = fmt::format("{} bytes", free_space);
  }
  // A timestamp prints only when the matching operation is supported and the stamp is nonzero,
  // otherwise NA; addition pairs with partial add, erase with delete.
  const std::string addition =
      (op & SDR_OP_PARTIAL_ADD) != 0 && addition_timestamp != 0 ? format_timestamp(addition_timestamp) : "NA";
  const std::string erase =
      (op & SDR_OP_DELETE) != 0 && erase_timestamp != 0 ? format_timestamp(erase_timestamp) : "NA";

  std::string out;
  out += fmt::format("SDR Version                         : 0x{:x}\n", version);
  out += fmt::format("Record Count                        : {}\n", record_count);
  out += fmt::format("Free Space                          : {}\n", free);
  out += fmt::format("Most recent Addition                : {}\n", addition);
  out += fmt::format("Most recent Erase                   : {}\n", erase);
  out += fmt::format("SDR overflow                        : {}\n", yes_no((op & SDR_OP_OVERFLOW) != 0));
  // Bits 6-5 give 0-3, always inside the four-row table: op 0x6C gives (0x6C >> 5) & 3 = 3, modal
  // and non-modal, with delete and partial add both yes.
  out += fmt::format("SDR Repository Update Support       : {}\n", kUpdateSupport[(op >> 5) & 0x03].text);
  out += fmt::format("Delete SDR supported                : {}\n", yes_no((op & SDR_OP_DELETE) != 0));
  out += fmt::format("Partial Add SDR supported           : {}\n", yes_no((op & SDR_OP_PARTIAL_ADD) != 0));
  out += fmt::format("Reserve SDR repository supported    : {}\n", yes_no((op & SDR_OP_RESERVE) != 0));
  out += fmt::format("SDR Repository Alloc info supported : {}\n", yes_no((op & SDR_OP_ALLOC_INFO) != 0));
  return out;
}

std::string format_timestamp(std::uint32_t secs) {
  return ipmi::time::format_timestamp(secs, true, "%m/%d/%Y %H:%M:%S");
}

}  // namespace vantorctl::commands::sdr
