/*
 * Tests the sensor-name helpers on hand-built record bodies. It covers decoding and trimming of id
 * strings, the clean-name check, and the fallbacks that the full/compact and event-only extractors
 * use when the id type/length byte is zero, claims more bytes than exist, or yields an unclean
 * name. Most cases are table-driven, and a failing expectation prints its label.
 */
#include "commands/sensor/names.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/sdr_records.hpp"

namespace vantorctl::commands::sensor {
namespace {

using testing::Bytes;

// A body of the given length filled with zeros, with text placed at an
// offset.
Bytes body_with(std::size_t length, const std::vector<std::pair<std::size_t, std::string>>& texts) {
  // Every byte not covered by a text stays zero, so an id type/length byte left alone claims no
  // length. Each offset plus its text length must stay within length, and a later text overwrites
  // an earlier one where they overlap.
  Bytes b(length, 0x00);
  for (const auto& [at, text] : texts) std::copy(text.begin(), text.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
  return b;
}

TEST(SensorIdDecoding, TrimsNulsThenWhiteSpaceAndReplacesInvalidBytes) {
  // NULs go first, then white space on both ends. That removes the leading NUL and blank, and the
  // blank and tab after 0xFF. The lone 0xFF becomes U+FFFD, the three bytes EF BF BD.
  const Bytes id = {0x00, ' ', 'F', 'a', 'n', 0xFF, ' ', '\t', 0x00, 0x00};
  EXPECT_EQ(decode_sensor_id(id), "Fan\xEF\xBF\xBD");
  EXPECT_EQ(decode_sensor_id(Bytes{0x00, 0x00}), "");
  // U+3000 (ideographic space) is white space as well.
  EXPECT_EQ(decode_sensor_id(Bytes{0xE3, 0x80, 0x80, 'A', 0xE3, 0x80, 0x80}), "A");
  // A name with a control byte or a replacement character is unclean, so a lossily decoded name
  // fails this check, and so does an empty one.
  EXPECT_TRUE(is_clean_name("PS1 Status"));
  EXPECT_FALSE(is_clean_name(""));
  EXPECT_FALSE(is_clean_name("Fan\x01"));
  EXPECT_FALSE(is_clean_name("Fan\xEF\xBF\xBD"));
}

TEST(FullCompactNames, IdStringThenPrintableRun) {
  struct Case {
    const char* what;
    Bytes body;
    std::uint8_t type;
    std::string name;
  };
  // Compact: id type/length at 26, id from 27. Full: at 42 and 43.
  Bytes compact_run = body_with(40, {{27, "PS1 Status"}});
  Bytes compact_id = body_with(40, {{27, "PS1 Status"}});
  // The low bits of the type/length byte give the id length: 0xC3 keeps only the three bytes PS1,
  // although ten are present.
  compact_id[26] = 0xC3;
  Bytes full_id = body_with(60, {{43, "CPU1 Temp"}});
  full_id[42] = 0xC9;
  Bytes full_unclean = body_with(60, {{43,
                                       "\x01"
                                       "AB"},
                                      {47, "zz"}});
  // The three claimed bytes 0x01, A, B are not clean. The only other text, zz, is two bytes long,
  // too short to count as a run, so the expected name is empty.
  full_unclean[42] = 0xC3;
  Bytes full_long_claim = body_with(47, {{43, "VR_1"}});
  full_long_claim[42] = 0xC8;  // 8 claimed, 4 present: the printable run
  Bytes padded = body_with(40, {{27, "  Fan 2   "}});
  const std::vector<Case> cases = {
      {"compact printable run", compact_run, 0x02, "PS1 Status"},
      {"compact id length", compact_id, 0x02, "PS1"},
      {"full id length", full_id, 0x01, "CPU1 Temp"},
      {"full id not clean, no run, keyword scan finds nothing", full_unclean, 0x01, ""},
      {"claimed length beyond the body", full_long_claim, 0x01, "VR_1"},
      {"run trimmed", padded, 0x02, "Fan 2"},
      {"other record type", compact_run, 0x03, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(extract_sensor_name_from_full_compact_data(c.body, c.type), c.name) << c.what;
}

TEST(FullCompactNames, KeywordScanOfAShortRecord) {
  struct Case {
    const char* what;
    Bytes body;
    std::string name;
  };
  // Each body is shorter than the 43 bytes a full id starts after, so every case falls to the
  // keyword scan. The labels below show that a 21-byte body is too short to scan and a 22-byte
  // body allows only the start 18.
  const std::vector<Case> cases = {
      // "fan speed" has no keyword and a blank; " speed" trimmed from the
      // next-but-two start is all letters.
      {"lower-case words", body_with(30, {{18, "fan speed"}}), "speed"},
      {"underscore", body_with(30, {{20, "FAN_1"}}), "FAN_1"},
      {"keyword with a blank", body_with(30, {{19, "CPU Temp"}}), "CPU Temp"},
      {"longest accepted", body_with(40, {{18, "FAN_1"}, {25, "CPU Temp1"}}), "CPU Temp1"},
      {"first of equal length", body_with(40, {{18, "AAAAA"}, {25, "BBBBB"}}), "AAAAA"},
      {"run of two skipped", body_with(30, {{20, "ab"}}), ""},
      {"FAN1 in a cut threshold record", body_with(30, {{22, "FAN1"}}), "FAN1"},
      {"run that starts before the scan", body_with(30, {{10, "ABCDEFGHIJKL"}}), "IJKL"},
      {"21 bytes: too short to scan", body_with(21, {{18, "FAN"}}), ""},
      {"22 bytes: p = 18 only", body_with(22, {{18, "FAN"}}), "FAN"},
      {"punctuation only rejected", body_with(30, {{18, "#$%&"}}), ""},
      {"plus and minus accepted", body_with(30, {{18, "+12V-A"}}), "+12V-A"},
  };
  for (const auto& c : cases) EXPECT_EQ(extract_sensor_name_from_full_compact_data(c.body, 0x01), c.name) << c.what;
}

TEST(EventOnlyNames, IdStringThenPrintableRun) {
  testing::EventOnlyFields fields;  // "Watchdog", 0xC8
  EXPECT_EQ(extract_sensor_name_from_raw_data(testing::walk_body(fields.body())), "Watchdog");
  EXPECT_EQ(extract_sensor_name_from_raw_data(Bytes(12, 'A')), "");

  Bytes cut = body_with(16, {{12, "Watc"}});
  // The 16-byte body leaves four bytes after offset 12, so a claim of eight yields just the
  // present Watc.
  cut[11] = 0xC8;  // 8 claimed, 4 present
  EXPECT_EQ(extract_sensor_name_from_raw_data(cut), "Watc");

  Bytes unclean = body_with(20, {{12,
                                  "\x7F"
                                  "ABC"}});
  unclean[11] = 0xC4;
  EXPECT_EQ(extract_sensor_name_from_raw_data(unclean), "");

  // Byte 11 stays zero, so no length is claimed and a fixed span from offset 12 is taken instead.
  Bytes no_length = body_with(40, {{12, " Sys Evt 12345678901234 "}});
  // 16 bytes " Sys Evt 1234567", trimmed.
  EXPECT_EQ(extract_sensor_name_from_raw_data(no_length), "Sys Evt 1234567");

  Bytes invalid_utf8 = body_with(20, {{12, "AB"}});
  invalid_utf8[14] = 0xC3;  // a lead byte without its continuation
  // 0xC3 claims three bytes: A, B and the lone lead byte at 14. The expected name is just AB, with
  // no replacement character.
  invalid_utf8[11] = 0xC3;
  EXPECT_EQ(extract_sensor_name_from_raw_data(invalid_utf8), "AB");
}

}  // namespace
}  // namespace vantorctl::commands::sensor
