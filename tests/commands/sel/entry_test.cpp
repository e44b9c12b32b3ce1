/*
 * Tests how format_sel_entry renders one SEL record as a list or elist line, how
 * get_sensor_name_fast names known pairs of sensor type and number, and how from_le_bytes reads
 * the 18-byte record. system_event packs an Event into a system event body, little-endian
 * timestamp first, and with_body places raw text into a body of any record type. The fixture
 * formats with an empty sensor map and fails any test that sends a request, so every line here
 * comes from the record and built-in tables alone.
 */
#include "commands/sel/entry.hpp"

#include <gtest/gtest.h>

#include "support/scripted.hpp"

namespace vantorctl::commands::sel {
namespace {

using testing::Bytes;

// The defaults give the reference line: stamp 1700000000 prints 11/14/2023 22:13:20, sensor type
// 0x01 prints Temperature, and event type 0x01 with data 0x09 prints "Upper Critical going high".
// Cases override one field at a time.
struct Event {
  std::uint32_t ts = 1700000000;
  std::uint8_t sensor_type = 0x01;
  std::uint8_t sensor_num = 0x30;
  std::uint8_t event_type = 0x01;
  std::array<std::uint8_t, 3> data = {0x09, 0xFF, 0xFF};
};

// The 13-byte body holds the timestamp low byte first (300 becomes 0x2C 0x01 0x00 0x00), three
// fixed bytes, then sensor type, number, event type and the three event data. Next id 0xFFFF and
// record type 0x02 are fixed.
SelEntry system_event(std::uint16_t id, const Event& e) {
  return SelEntry{0xFFFF,
                  id,
                  0x02,
                  {static_cast<std::uint8_t>(e.ts), static_cast<std::uint8_t>(e.ts >> 8),
                   static_cast<std::uint8_t>(e.ts >> 16), static_cast<std::uint8_t>(e.ts >> 24), 0x20, 0x00, 0x04,
                   e.sensor_type, e.sensor_num, e.event_type, e.data[0], e.data[1], e.data[2]}};
}

// The body starts zeroed, so text shorter than 13 bytes leaves NUL bytes after it. Record id 0x1a
// shows as "  1a".
SelEntry with_body(std::uint8_t type, std::string_view text) {
  SelEntry e{0xFFFF, 0x1a, type, {}};
  std::copy(text.begin(), text.end(), e.body.begin());
  return e;
}

class SelEntryTest : public testing::ScriptedTest {
 protected:
  // The line with a controller that is asked nothing: the events here are
  // described from the tables alone.
  std::string format(const SelEntry& entry, bool extended = false) {
    return format_sel_entry(intf_, entry, extended, SensorMap{});
  }
  // Checked after every test in this fixture: formatting must not send anything to the controller.
  void TearDown() override {
    EXPECT_TRUE(script_->sent().empty());
    ScriptedTest::TearDown();
  }
};

TEST_F(SelEntryTest, SystemEventLines) {
  // Ids print as lowercase hex, right-aligned in four columns. Stamps below 0x20000000 print as
  // Pre-Init with the seconds in ten zero-padded digits, so 0x1FFFFFFF prints as 0536870911.
  // 0xFFFFFFFF prints Unspecified in both columns, and bit 7 of the event type turns Asserted into
  // Deasserted.
  struct Case {
    std::uint16_t id;
    Event event;
    bool extended;
    std::string line;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {0x1a, {}, false, "  1a | 11/14/2023 | 22:13:20 | Temperature #0x30 | Upper Critical going high | Asserted\n"},
      {0x0005, {}, false, "   5 | 11/14/2023 | 22:13:20 | Temperature #0x30 | Upper Critical going high | Asserted\n"},
      {0x1234, {}, false, "1234 | 11/14/2023 | 22:13:20 | Temperature #0x30 | Upper Critical going high | Asserted\n"},
      {0xBEEF, {}, false, "beef | 11/14/2023 | 22:13:20 | Temperature #0x30 | Upper Critical going high | Asserted\n"},
      // Seconds since the controller started, the unspecified time, the
      // first absolute time.
      {1, {.ts = 0}, false, "   1 |  Pre-Init  |0000000000| Temperature #0x30 | Upper Critical going high | Asserted\n"},
      {1, {.ts = 300}, false, "   1 |  Pre-Init  |0000000300| Temperature #0x30 | Upper Critical going high | Asserted\n"},
      {1, {.ts = 0x1FFFFFFF}, false,
       "   1 |  Pre-Init  |0536870911| Temperature #0x30 | Upper Critical going high | Asserted\n"},
      {1, {.ts = 0x20000000}, false,
       "   1 | 01/05/1987 | 18:48:32 | Temperature #0x30 | Upper Critical going high | Asserted\n"},
      {1, {.ts = 0xFFFFFFFF}, false,
       "   1 | Unspecified | Unspecified | Temperature #0x30 | Upper Critical going high | Asserted\n"},
      // Sensor number 0 names no sensor; a known pair is named under elist.
      {1, {.sensor_num = 0}, false, "   1 | 11/14/2023 | 22:13:20 | Temperature | Upper Critical going high | Asserted\n"},
      {1, {.sensor_num = 0x05}, false,
       "   1 | 11/14/2023 | 22:13:20 | Temperature #0x05 | Upper Critical going high | Asserted\n"},
      {1, {.sensor_num = 0x01}, false,
       "   1 | 11/14/2023 | 22:13:20 | Temperature #0x01 | Upper Critical going high | Asserted\n"},
      {1, {.sensor_num = 0x01}, true,
       "   1 | 11/14/2023 | 22:13:20 | Temperature Inlet Temp | Upper Critical going high | Asserted\n"},
      // Direction, unknown events, and the final blank of "going low ".
      {1, {.event_type = 0x81}, false,
       "   1 | 11/14/2023 | 22:13:20 | Temperature #0x30 | Upper Critical going high | Deasserted\n"},
      {1, {.event_type = 0x00}, false, "   1 | 11/14/2023 | 22:13:20 | Temperature #0x30 | Unknown event | Asserted\n"},
      {1, {.event_type = 0x80}, false, "   1 | 11/14/2023 | 22:13:20 | Temperature #0x30 | Unknown event | Deasserted\n"},
      {1, {.data = {0x08, 0xFF, 0xFF}}, false,
       "   1 | 11/14/2023 | 22:13:20 | Temperature #0x30 | Upper Critical going low  | Asserted\n"},
  };
  // clang-format on
  for (const auto& c : cases) {
    // extended selects the elist form, which is the only one that looks up fixed sensor names.
    EXPECT_EQ(format(system_event(c.id, c.event), c.extended), c.line);
  }
}

TEST_F(SelEntryTest, ReadingSuffixUnderElist) {
  // Under elist, data 1 of 0x57 adds a reading from data 2 and a threshold from data 3: 0xC8 is
  // 200 and 0xB4 is 180. Going high (0x57) gives ">", and going low (0x56) gives "<". Data 1 of
  // 0x07 or 0x17 adds no suffix.
  struct Case {
    Event event;
    std::string tail;
  };
  // Every expected line starts with this id, date and time; only the sensor part and what follows
  // vary.
  const std::string head = "   1 | 11/14/2023 | 22:13:20 | ";
  // Sensor 0x60 has no fixed name in any of these types.
  // clang-format off
  const std::vector<Case> cases = {
      {{.sensor_type = 0x02, .sensor_num = 0x60, .data = {0x57, 0xC8, 0xB4}},
       "Voltage #0x60 | Upper Non-critical going high | Asserted | Reading 200.00 > Threshold 180.00 Volts\n"},
      {{.sensor_type = 0x02, .sensor_num = 0x60, .data = {0x56, 0xC8, 0xB4}},
       "Voltage #0x60 | Upper Non-critical going low  | Asserted | Reading 200.00 < Threshold 180.00 Volts\n"},
      {{.sensor_type = 0x04, .sensor_num = 0x60, .data = {0x52, 0x08, 0x0A}},
       "Fan #0x60 | Lower Critical going low  | Asserted | Reading 8 < Threshold 10 RPM\n"},
      {{.sensor_type = 0x01, .sensor_num = 0x60, .data = {0x59, 0x5B, 0x5A}},
       "Temperature #0x60 | Upper Critical going high | Asserted | Reading 91 > Threshold 90 degrees C\n"},
      // Event data that do not carry the reading and the threshold.
      {{.sensor_type = 0x02, .sensor_num = 0x60, .data = {0x07, 0xC8, 0xB4}}, "Voltage #0x60 | Upper Non-critical going high | Asserted\n"},
      {{.sensor_type = 0x02, .sensor_num = 0x60, .data = {0x17, 0xC8, 0xB4}}, "Voltage #0x60 | Upper Non-critical going high | Asserted\n"},
      // Other sensor types and event types have no reading suffix.
      {{.sensor_type = 0x03, .sensor_num = 0x60, .data = {0x57, 0xC8, 0xB4}}, "Current #0x60 | Upper Non-critical going high | Asserted\n"},
      {{.sensor_type = 0x02, .sensor_num = 0x60, .event_type = 0x07, .data = {0x51, 0xC8, 0xB4}},
       "Voltage #0x60 | Transition to Non-critical from OK | Asserted\n"},
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(format(system_event(1, c.event), true), head + c.tail);
  }
  // Never under list.
  EXPECT_EQ(format(system_event(1, {.sensor_type = 0x02, .sensor_num = 0x60, .data = {0x57, 0xC8, 0xB4}}), false),
            head + "Voltage #0x60 | Upper Non-critical going high | Asserted\n");
}

TEST_F(SelEntryTest, OemRecordsShowTheirType) {
  // These record types print only the id and the type in uppercase hex, and their body is not
  // shown.
  EXPECT_EQ(format(with_body(0xE0, "")), "  1a | OEM record E0\n");
  EXPECT_EQ(format(with_body(0xE5, "")), "  1a | OEM record E5\n");
  EXPECT_EQ(format(with_body(0xFF, "")), "  1a | OEM record FF\n");
  // Timestamped OEM records alike.
  EXPECT_EQ(format(with_body(0xC0, "")), "  1a | OEM record C0\n");
  EXPECT_EQ(format(with_body(0xDF, "")), "  1a | OEM record DF\n");
}

TEST_F(SelEntryTest, KernelPanicText) {
  using namespace std::string_literals;
  struct Case {
    std::string body;
    std::string text;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"Oops"s + std::string(9, '\0'), "Oops"},
      {std::string(13, '\0'), "Unknown"},
      {std::string(13, ' '), "Unknown"},
      {"  panic: x \t "s, "panic: x"},
      // Bytes 0-12 as text and after the first two bytes; cutting the euro
      // sign gives two replacement characters, longer in bytes, which win.
      {"x\xE2\x82\xAC" "abcdefghi", "\xEF\xBF\xBD\xEF\xBF\xBD" "abcdefghi"},
      // Nothing readable in ASCII.
      {std::string(13, '\xFF'), "Unknown"},
  };
  // clang-format on
  for (const auto& c : cases) {
    // Record type 0xF0 prints the body as kernel panic text, trimmed of surrounding blanks and
    // NULs, and prints "Unknown" when nothing readable remains.
    EXPECT_EQ(format(with_body(0xF0, c.body)), "  1a | Linux kernel panic: " + c.text + "\n")
        << ::testing::PrintToString(c.body);
  }
}

TEST(SelFastNames, KnownPairsOnly) {
  // Names depend on the whole pair: number 0x01 is named under type 0x01 but not under type 0x02,
  // and number 0x02 under type 0x01 has no name.
  EXPECT_EQ(get_sensor_name_fast(0x01, 0x01), "Inlet Temp");
  EXPECT_EQ(get_sensor_name_fast(0x02, 0x3B), "VDDP CPU0");
  EXPECT_EQ(get_sensor_name_fast(0x04, 0xAD), "PSU1_FanSpeed");
  EXPECT_EQ(get_sensor_name_fast(0x22, 0x51), "ACPI State");
  EXPECT_EQ(get_sensor_name_fast(0x02, 0x01), std::nullopt);
  EXPECT_EQ(get_sensor_name_fast(0x01, 0x02), std::nullopt);
}

TEST(SelEntryLayout, ExactlyEighteenBytes) {
  // Two bytes of next id, two of record id, one of type and 13 of body make 18. The ids are
  // little-endian, so 0x03 0x00 reads as 3.
  Bytes b = {0x03, 0x00, 0x02, 0x00, 0xE0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  const auto e = SelEntry::from_le_bytes(b);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->next_id, 3);
  EXPECT_EQ(e->record_id, 2);
  EXPECT_EQ(e->record_type, 0xE0);
  EXPECT_EQ(e->body[0], 1);
  EXPECT_EQ(e->body[12], 13);
  b.push_back(0);
  // One byte over or under is rejected, with the actual length in the message.
  EXPECT_EQ(SelEntry::from_le_bytes(b).error(), "Invalid data length: 19");
  b.resize(17);
  EXPECT_EQ(SelEntry::from_le_bytes(b).error(), "Invalid data length: 17");
}

}  // namespace
}  // namespace vantorctl::commands::sel
