/*
 * Pins how Viking event text is fetched and checked. get_viking_evt_desc sends an OEM request
 * naming only the SEL record id. VikingEventText::from_le_bytes accepts an answer when the
 * manufacturer bytes match and the length byte equals the number of text bytes after a four-byte
 * header, and it replaces bytes that are not UTF-8. Mismatched answers print kMismatch to stderr,
 * while short or failed answers stay silent. ipmi_get_event_desc uses this text as the whole
 * description of OEM event types when the device information names manufacturer 9237.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "commands/sel/describe.hpp"
#include "commands/sel/event_text.hpp"
#include "commands/sel/vendor_events.hpp"
#include "support/scripted.hpp"
#include "support/sel_events.hpp"
#include "text.hpp"

namespace vantorctl::commands::sel::describe {
namespace {

using testing::Bytes;
using testing::sel_event;
using Text = std::optional<std::string>;

constexpr std::string_view kMismatch = "Viking OEM response has unexpected length\n";

// Completion code 0, manufacturer 9237, then the given length byte and text.
Bytes answer(std::uint8_t length, const Bytes& text) {
  // 0x15, 0x24, 0x00 is the manufacturer number in little-endian order: 0x002415 = 9237.
  Bytes a = {0x00, 0x15, 0x24, 0x00, length};
  a.insert(a.end(), text.begin(), text.end());
  return a;
}

class VikingTest : public testing::ScriptedTest {};

TEST_F(VikingTest, RequestNamesTheRecord) {
  // Each id is sent low byte first, after the manufacturer bytes and 0x01. For example, 0x0102 is
  // sent as 0x02, 0x01, which the last check reads back from the first request.
  for (const std::uint16_t id : {0x0102, 0x0001, 0xFFFE}) {
    script_
        ->expect(0x2E, 0x01,
                 {0x15, 0x24, 0x00, 0x01, static_cast<std::uint8_t>(id & 0xFF), static_cast<std::uint8_t>(id >> 8)})
        .ok({0x15, 0x24, 0x00, 0x02, 'O', 'K'});
    // Whatever the event, only the record id is sent.
    EXPECT_EQ(get_viking_evt_desc(intf_, sel_event({.sensor_type = 0x01, .e1 = 0xFF, .record_id = id})), "OK");
  }
  EXPECT_EQ(script_->pending(), 0u);
  EXPECT_EQ(script_->sent().at(0).data, (Bytes{0x15, 0x24, 0x00, 0x01, 0x02, 0x01}));
}

TEST_F(VikingTest, Answers) {
  struct Case {
    std::string what;
    std::optional<Bytes> answer;  // absent: no answer
    Text text;
    std::string_view err;
  };
  // A 255-byte text exactly fills the largest length byte. oversize adds text bytes until the
  // answer holds 300 data bytes, so its length byte and size disagree.
  Bytes long_text(255, 'x');
  Bytes long_answer = answer(255, long_text);
  Bytes oversize = answer(255, Bytes(296, 'x'));  // 300 data bytes
  // Answers of four data bytes or fewer, and any nonzero completion code even with data, give
  // nothing silently. Five or more bytes with a length or manufacturer mismatch print kMismatch.
  // Each byte that is not UTF-8 becomes U+FFFD, so 0xFF and a lone 0xC3 each become EF BF BD,
  // while NUL bytes are kept.
  const std::vector<Case> cases = {
      {"no answer", std::nullopt, std::nullopt, ""},
      {"completion code", Bytes{0xC1}, std::nullopt, ""},
      {"completion code with data", Bytes{0xCC, 0x15, 0x24, 0x00, 0x01, 'A'}, std::nullopt, ""},
      {"no data", Bytes{0x00}, std::nullopt, ""},
      {"header only, length 0", answer(0, {}), std::nullopt, ""},
      {"header only, length 1", answer(1, {}), std::nullopt, ""},
      {"three bytes", Bytes{0x00, 0x15, 0x24, 0x00}, std::nullopt, ""},
      {"one character", answer(1, {'A'}), "A", ""},
      {"length 3, 8 bytes", answer(3, {'a', 'b', 'c', 'd'}), std::nullopt, kMismatch},
      {"length 2, 5 bytes", answer(2, {'a'}), std::nullopt, kMismatch},
      {"length 0, 5 bytes", answer(0, {'a'}), std::nullopt, kMismatch},
      {"another manufacturer", Bytes{0x00, 0x16, 0x24, 0x00, 0x01, 'A'}, std::nullopt, kMismatch},
      {"manufacturer's third byte", Bytes{0x00, 0x15, 0x24, 0x01, 0x01, 'A'}, std::nullopt, kMismatch},
      {"longest text", long_answer, std::string(255, 'x'), ""},
      {"300 bytes", oversize, std::nullopt, kMismatch},
      {"not UTF-8", answer(4, {'a', 0xFF, 0xC3, 'b'}),
       "a\xEF\xBF\xBD\xEF\xBF\xBD"
       "b",
       ""},
      {"UTF-8", answer(6, {0xE6, 0xB8, 0xA9, 0xC3, 0xA9, '!'}), "\xE6\xB8\xA9\xC3\xA9!", ""},
      {"NUL bytes kept", answer(3, {'a', 0x00, 'b'}), std::string("a\0b", 3), ""},
  };
  for (const auto& c : cases) {
    captured_.clear();
    // Every case answers the same request for record 7. Clearing captured_ first lets each case's
    // error output be compared on its own.
    auto e = script_->expect(0x2E, 0x01, {0x15, 0x24, 0x00, 0x01, 0x07, 0x00});
    c.answer ? e.reply(*c.answer) : e.no_reply();
    EXPECT_EQ(get_viking_evt_desc(intf_, sel_event({.record_id = 0x0007})), c.text) << c.what;
    EXPECT_EQ(captured_.err, c.err) << c.what;
    EXPECT_EQ(captured_.out, "") << c.what;
  }
}

// An OEM event type on a Viking controller: the vendor's text is the whole
// description; a sensor-specific event asks Viking nothing.
TEST_F(VikingTest, TextIsTheWholeDescriptionOfOemEvents) {
  script_->expect(0x06, 0x01).ok(testing::device_id_data(9237));
  script_->expect(0x2E, 0x01, {0x15, 0x24, 0x00, 0x01, 0x05, 0x00}).ok({0x15, 0x24, 0x00, 0x03, 'F', 'a', 'n'});
  // Event type 0x72 leads to the Viking request for record 5, and its text replaces the whole
  // description.
  EXPECT_EQ(ipmi_get_event_desc(intf_, sel_event({.sensor_type = 0x04, .event_type = 0x72, .record_id = 5})), "Fan");

  script_->expect(0x06, 0x01).ok(testing::device_id_data(9237));
  // A sensor-specific event takes its text from the standard table instead. No 0x2E request is
  // queued, and the 0x2C request gets a failing completion code.
  script_->expect(0x2C, 0x00, {0x03}).reply({0xC1});
  EXPECT_EQ(ipmi_get_event_desc(intf_, sel_event({.sensor_type = 0x05, .e1 = 0x80, .record_id = 5})),
            "General Chassis intrusion");
}

// Every answer length from 0 to 300 bytes with every length byte, and every
// pair of text bytes: a text in UTF-8 or nothing.
TEST_F(VikingTest, EveryAnswerShapeGivesUtf8OrNothing) {
  std::uint64_t texts = 0;
  std::uint64_t bad = 0;
  // Filling with 0xC3 makes every text byte a lead byte with no continuation, so any text that is
  // kept must have been repaired to pass the UTF-8 check.
  Bytes data(300, 0xC3);
  data[0] = 0x15;
  data[1] = 0x24;
  data[2] = 0x00;
  // Every prefix length from 0 to 300 is tried with each length byte n. Only len equal to 4 + n
  // with n at least 1 gives a text, which makes 255 texts; n = 0 with four bytes gives nothing.
  for (std::size_t len = 0; len <= data.size(); ++len) {
    for (int n = 0; n < 256; ++n) {
      data[3] = static_cast<std::uint8_t>(n);
      const auto a = VikingEventText::from_le_bytes(std::span(data).first(len));
      if (!a) continue;
      ++texts;
      EXPECT_EQ(len, 4u + n);
      if (!is_valid_utf8(a->text)) ++bad;
    }
  }
  EXPECT_EQ(texts, 255u);
  // All 65536 pairs of text bytes must parse and come out as UTF-8.
  Bytes pair = {0x15, 0x24, 0x00, 0x02, 0x00, 0x00};
  for (int b1 = 0; b1 < 256; ++b1) {
    for (int b2 = 0; b2 < 256; ++b2) {
      pair[4] = static_cast<std::uint8_t>(b1);
      pair[5] = static_cast<std::uint8_t>(b2);
      const auto a = VikingEventText::from_le_bytes(pair);
      ASSERT_TRUE(a.has_value());
      if (!is_valid_utf8(a->text)) ++bad;
    }
  }
  EXPECT_EQ(bad, 0u);
}

}  // namespace
}  // namespace vantorctl::commands::sel::describe
