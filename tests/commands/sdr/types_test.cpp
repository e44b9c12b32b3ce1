/*
 * Tests the sdr command line and the SDR repository info record. It covers parsing of the info,
 * list and elist subcommands with their record-type words, the help texts, the fixed-width text
 * from format_standard, and decoding of the 14-byte reply with from_le_bytes. The helpers build a
 * parsed command line from bare words, a repository record with a fixed version and count, and a
 * split of rendered text into lines. Parse failures, help included, come back as the error side of
 * the expected, and the tests read its rendered text and exit code.
 */
#include "commands/sdr/types.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli.hpp"

namespace vantorctl::commands::sdr {
namespace {

// The program name is put in front so the given words parse as the arguments that follow it.
std::expected<cli::Cli, cli::ParseError> parse(std::vector<std::string> words) {
  words.insert(words.begin(), "vantorctl");
  return cli::Cli::parse_args(words);
}

// The parameters run free space, operation bits, addition, erase, but the record's fields run
// version, count, free space, addition, erase, operation bits, so the arguments are reordered
// here. Version 0x51 and count 12 are fixed, which matches the first two expected lines of every
// rendered text.
SdrRepositoryInfo info(std::uint16_t free_space, std::uint8_t op, std::uint32_t addition, std::uint32_t erase) {
  return SdrRepositoryInfo{0x51, 12, free_space, addition, erase, op};
}

// Splits at each newline. Text ending in a newline, as format_standard's output does, gives one
// entry per line and no empty last entry: "a\nb\n" yields "a" and "b".
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto nl = text.find('\n', start);
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

TEST(SdrCommandLine, SubcommandsAndRecordTypes) {
  const auto info_cmd = parse({"sdr", "info"});
  ASSERT_TRUE(info_cmd) << info_cmd.error().rendered();
  // The sdr command is alternative 3 of the parsed command variant, and its action is itself a
  // variant holding one subcommand.
  EXPECT_TRUE(std::holds_alternative<SdrCommand::Info>(std::get<3>(info_cmd->command).action));

  const auto list = parse({"sdr", "list"});
  ASSERT_TRUE(list);
  const auto& l = std::get<SdrCommand::List>(std::get<3>(list->command).action);
  // list given no word leaves the record type empty.
  EXPECT_FALSE(l.record_type);

  struct Case {
    const char* word;
    SdrRecordType type;
    std::uint8_t byte;
  };
  const std::vector<Case> cases = {
      {"all", SdrRecordType::All, 0xFF},         {"full", SdrRecordType::Full, 0x01},
      {"compact", SdrRecordType::Compact, 0x02}, {"event", SdrRecordType::Event, 0x03},
      {"mcloc", SdrRecordType::Mcloc, 0x12},     {"fru", SdrRecordType::Fru, 0x11},
      {"generic", SdrRecordType::Generic, 0x10},
  };
  // Each word must parse under elist, keep its enum value and map to its own byte.
  for (const auto& c : cases) {
    const auto elist = parse({"sdr", "elist", c.word});
    ASSERT_TRUE(elist) << c.word;
    const auto& e = std::get<SdrCommand::Elist>(std::get<3>(elist->command).action);
    ASSERT_TRUE(e.record_type) << c.word;
    EXPECT_EQ(*e.record_type, c.type) << c.word;
    EXPECT_EQ(sdr_record_type_byte(e.record_type), c.byte) << c.word;
  }
  // Giving no type word maps to 0xFE, which is distinct from 0xFF for "all".
  EXPECT_EQ(sdr_record_type_byte(std::nullopt), 0xFE);

  // Type words are lower case only, "sensor" is not one of them, and info takes no argument, so
  // each of these fails. A bare "sdr" with no subcommand fails with exit code 2.
  EXPECT_FALSE(parse({"sdr", "list", "Full"}));
  EXPECT_FALSE(parse({"sdr", "list", "sensor"}));
  EXPECT_FALSE(parse({"sdr", "info", "full"}));
  const auto alone = parse({"sdr"});
  ASSERT_FALSE(alone);
  EXPECT_EQ(alone.error().exit_code(), 2);
}

TEST(SdrCommandLine, HelpTexts) {
  // Help is reported through the error side, so the parse fails and the help page is its rendered
  // text.
  const auto help = parse({"help", "sdr"});
  ASSERT_FALSE(help);
  const auto& text = help.error().rendered();
  EXPECT_NE(text.find("Display information about the SDR repository"), std::string::npos) << text;
  EXPECT_NE(text.find("List SDR entries (standard format)"), std::string::npos);
  EXPECT_NE(text.find("List SDR entries (extended format with sensor number and entity info)"), std::string::npos);
  const auto list_help = parse({"help", "sdr", "list"});
  ASSERT_FALSE(list_help);
  EXPECT_NE(list_help.error().rendered().find("RECORD_TYPE"), std::string::npos) << list_help.error().rendered();
  EXPECT_NE(list_help.error().rendered().find("Management Controller Locator Record"), std::string::npos);
}

TEST(SdrRepositoryInfoText, EveryLineAndTheValueColumn) {
  // 0xEF: overflow, modal and non-modal update, delete, partial add,
  // reserve, allocation information. 0x20000000 s is 01/05/1987 18:48:32;
  // 1700000000 s is 11/14/2023 22:13:20.
  const auto text = info(0x0800, 0xEF, 0x20000000, 1700000000).format_standard();
  EXPECT_EQ(text,
            "SDR Version                         : 0x51\n"
            "Record Count                        : 12\n"
            "Free Space                          : 2048 bytes\n"
            "Most recent Addition                : 01/05/1987 18:48:32\n"
            "Most recent Erase                   : 11/14/2023 22:13:20\n"
            "SDR overflow                        : yes\n"
            "SDR Repository Update Support       : modal and non-modal\n"
            "Delete SDR supported                : yes\n"
            "Partial Add SDR supported           : yes\n"
            "Reserve SDR repository supported    : yes\n"
            "SDR Repository Alloc info supported : yes\n");
  const auto lines = lines_of(text);
  // Eleven lines, one per field, each ending in a newline.
  ASSERT_EQ(lines.size(), 11u);
  for (const auto& line : lines) {
    EXPECT_EQ(line.substr(36, 2), ": ") << line;  // labels padded to 36, values from column 39
    // The colon must sit at index 36 alone; a label padded one short would put it at 35.
    EXPECT_NE(line[35], ':') << line;
  }
}

TEST(SdrRepositoryInfoText, FreeSpaceAndOperationBits) {
  struct Case {
    std::uint16_t free;
    std::string text;
  };
  // Free space 0, 0xFFFE and 0xFFFF have fixed words. The other values print in decimal followed
  // by "bytes", even 1 ("1 bytes") and 0xFFFD ("65533 bytes").
  for (const auto& c : std::vector<Case>{{0x0000, "none (full)"},
                                         {0xFFFE, "> 64Kb - 2 bytes"},
                                         {0xFFFF, "unspecified"},
                                         {0x0800, "2048 bytes"},
                                         {0x0001, "1 bytes"},
                                         {0xFFFD, "65533 bytes"}}) {
    EXPECT_NE(info(c.free, 0, 0, 0).format_standard().find("Free Space                          : " + c.text + "\n"),
              std::string::npos)
        << c.text;
  }

  // With operation bits 0, both timestamps print NA although they are at 0x20000000. Update
  // support reads "unspecified" and every yes/no flag reads "no".
  EXPECT_EQ(info(0, 0x00, 0x20000000, 0x20000000).format_standard(),
            "SDR Version                         : 0x51\n"
            "Record Count                        : 12\n"
            "Free Space                          : none (full)\n"
            "Most recent Addition                : NA\n"
            "Most recent Erase                   : NA\n"
            "SDR overflow                        : no\n"
            "SDR Repository Update Support       : unspecified\n"
            "Delete SDR supported                : no\n"
            "Partial Add SDR supported           : no\n"
            "Reserve SDR repository supported    : no\n"
            "SDR Repository Alloc info supported : no\n");

  // Even with every shown support bit set, zero timestamps still print NA.
  const auto zero_stamps = info(0, 0xEF, 0, 0).format_standard();
  EXPECT_NE(zero_stamps.find("Most recent Addition                : NA\n"), std::string::npos);
  EXPECT_NE(zero_stamps.find("Most recent Erase                   : NA\n"), std::string::npos);

  struct Update {
    std::uint8_t op;
    const char* text;
  };
  // 0x20 and 0x40 are the two update-support bits; together, as 0x60, they read "modal and
  // non-modal".
  for (const auto& u : {Update{0x20, "non-modal"}, Update{0x40, "modal"}, Update{0x60, "modal and non-modal"}}) {
    EXPECT_NE(info(0, u.op, 0, 0).format_standard().find(std::string("Update Support       : ") + u.text + "\n"),
              std::string::npos);
  }
  // Partial add alone gives the addition date; delete alone the erase date.
  const auto add_only = info(0, 0x04, 1700000000, 1700000000).format_standard();
  EXPECT_NE(add_only.find("Most recent Addition                : 11/14/2023 22:13:20\n"), std::string::npos);
  EXPECT_NE(add_only.find("Most recent Erase                   : NA\n"), std::string::npos);
  // The version prints in hex without zero padding. The 36-character label, ": ", "0x2" and the
  // newline make the 42 characters compared.
  const SdrRepositoryInfo old_version{0x02, 0, 0, 0, 0, 0};
  EXPECT_EQ(old_version.format_standard().substr(0, 42), "SDR Version                         : 0x2\n");
}

TEST(SdrRepositoryInfoText, ParsesTheAnswer) {
  // Little-endian reply: 0x0C 0x00 is count 12 and 0xFE 0xFF is free space 0xFFFE. 0x00 0xF1 0x53
  // 0x65 is the addition stamp 0x6553F100 = 1700000000, 0x78 0x56 0x34 0x12 is the erase stamp
  // 0x12345678, and the last byte holds the operation bits.
  const std::vector<std::uint8_t> answer = {0x51, 0x0C, 0x00, 0xFE, 0xFF, 0x00, 0xF1,
                                            0x53, 0x65, 0x78, 0x56, 0x34, 0x12, 0x02};
  const auto parsed = SdrRepositoryInfo::from_le_bytes(answer);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->version, 0x51);
  EXPECT_EQ(parsed->record_count, 12);
  EXPECT_EQ(parsed->free_space, 0xFFFE);
  EXPECT_EQ(parsed->addition_timestamp, 1700000000u);
  EXPECT_EQ(parsed->erase_timestamp, 0x12345678u);
  EXPECT_EQ(parsed->operation_support, 0x02);
  // Thirteen bytes, one short of the record, give no value.
  EXPECT_FALSE(SdrRepositoryInfo::from_le_bytes(std::span(answer).first(13)));
}

}  // namespace
}  // namespace vantorctl::commands::sdr
