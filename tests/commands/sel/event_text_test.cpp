/*
 * Tests how SEL event texts and sensor-type names are produced against a scripted controller that
 * checks which requests are sent and in what order. Each case first queues its expected replies
 * with the fixture helpers: Get Device ID first, then the group-extension discoveries. The queue
 * must match the order in which the code asks. all_sent, or an empty sent list, then shows that no
 * queued request was left over and none was made needlessly. The last two tests call the internal
 * helpers directly, with no interface and so no controller traffic.
 */
#include "commands/sel/event_text.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>

#include "commands/sel/event_tables.hpp"
#include "commands/sel/event_text_internal.hpp"
#include "support/scripted.hpp"

namespace vantorctl::commands::sel {
namespace {

using testing::Bytes;
using testing::Script;
using Text = std::optional<std::string>;

// Event type 0x6F marks a sensor-specific event. Its offset is then looked up by sensor type
// rather than by event type.
constexpr std::uint8_t SPECIFIC = 0x6F;

// Builds a type 0x02 system event record with event data 3 fixed at 0xFF, so cases vary only data
// 1 and 2. The sensor number varies only where VendorRemarkChoice needs it.
SelEventRecord event(std::uint8_t sensor_type, std::uint8_t event_type, std::uint8_t e1, std::uint8_t e2 = 0x00,
                     std::uint8_t sensor_num = 0x00) {
  SelEventRecord rec;
  rec.record_type = 0x02;
  rec.sensor_type = sensor_type;
  rec.sensor_num = sensor_num;
  rec.event_type = event_type;
  rec.event_data = {e1, e2, 0xFF};
  return rec;
}

class EventTextTest : public testing::ScriptedTest {
 protected:
  // Get Device ID naming manufacturer m.
  void manufacturer(std::uint32_t m) {
    Bytes id = {0x20, 0x81, 0x01, 0x05, 0x02, 0xBF, 0x00, 0x00, 0x00, 0x00, 0x00};
    // The manufacturer number goes into bytes 6 to 8, least significant first. For example, 15000
    // = 0x003A98 gives id[6] = 0x98, id[7] = 0x3A and id[8] = 0x00.
    id[6] = m & 0xFF;
    id[7] = (m >> 8) & 0xFF;
    id[8] = (m >> 16) & 0xFF;
    // One expectation answers one Get Device ID (netfn 0x06, command 0x01), so every lookup that
    // needs the manufacturer must call this again.
    script_->expect(0x06, 0x01).ok(id);
  }
  void picmg(bool supported) {
    // Group-extension discovery (netfn 0x2C, command 0x00) for group byte 0x00. The 0xC1
    // completion code (invalid command) marks the group as unsupported.
    auto e = script_->expect(0x2C, 0x00, {0x00});
    supported ? e.ok({0x00, 0x12}) : e.reply({0xC1});
  }
  void vita(bool supported) {
    // The same discovery for group byte 0x03. A successful answer echoes that byte first.
    auto e = script_->expect(0x2C, 0x00, {0x03});
    supported ? e.ok({0x03, 0x00, 0x00, 0x00, 0x11}) : e.reply({0xC1});
  }
  // OEM sensor-type rows that no PICMG test takes: each costs both discoveries.
  void rows(int n, bool picmg_support, bool vita_support) {
    // Each iteration queues one discovery pair, so n must equal the number of rows the lookup
    // walks. One pair too many stays pending, and all_sent reports it.
    for (int i = 0; i < n; ++i) {
      picmg(picmg_support);
      vita(vita_support);
    }
  }
  // Checks that every scripted request was sent, case by case.
  void all_sent(const std::string& what) { EXPECT_EQ(script_->pending(), 0u) << what; }
};

// Standard sensor types and the unassigned ones below the OEM range are named from a fixed table,
// so nothing is sent. 0x2D and 0xBF both read as Unknown.
TEST_F(EventTextTest, StandardAndUnassignedSensorTypesAskNothing) {
  const std::vector<std::pair<std::uint8_t, std::string>> cases = {
      {0x00, "reserved"},  {0x01, "Temperature"}, {0x11, "Watchdog1"}, {0x23, "Watchdog2"},
      {0x2C, "FRU State"}, {0x2D, "Unknown"},     {0xBF, "Unknown"},
  };
  for (const auto& [code, name] : cases) EXPECT_EQ(ipmi_get_sensor_type(intf_, code), name) << int(code);
  EXPECT_TRUE(script_->sent().empty());
}

// OEM sensor types: Get Device ID, then for every OEM row before an exact
// manufacturer match the PICMG discovery and, unless a PICMG row is taken,
// the VITA discovery. The rows: 20 Kontron, 5 PICMG (F0-F4), 6 VITA (F0-F5).
TEST_F(EventTextTest, OemSensorTypeNamesAndTheirDiscoveries) {
  // script holds the exact replies one lookup needs. The lambdas capture this so they can call the
  // fixture helpers inside the loop.
  struct Case {
    std::string what;
    std::uint8_t code;
    std::function<void()> script;
    std::string name;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"Kontron's own first row", 0xC0, [&] { manufacturer(15000); }, "Firmware Info"},
      {"not Kontron", 0xC0, [&] { manufacturer(0); rows(31, false, false); }, "Unknown"},
      {"Kontron row after 19 others, whatever the discoveries", 0xF2,
       [&] { manufacturer(15000); rows(19, true, true); }, "RTM Module Hotswap"},
      {"PICMG only: the PICMG row is taken without a VITA discovery", 0xF0,
       [&] { manufacturer(0); rows(20, true, false); picmg(true); rows(4, true, false); rows(6, true, false); },
       "FRU Hot Swap"},
      {"PICMG and VITA: the later VITA row wins", 0xF0,
       [&] { manufacturer(0); rows(20, true, true); picmg(true); rows(4, true, true); rows(6, true, true); },
       "FRU State"},
      {"VITA only", 0xF0, [&] { manufacturer(0); rows(31, false, true); }, "FRU State"},
      {"neither", 0xF0, [&] { manufacturer(0); rows(31, false, false); }, "Unknown"},
      {"VITA's last row", 0xF5, [&] { manufacturer(0); rows(31, false, true); }, "Payload Test Status"},
      {"PICMG has no 0xF5", 0xF5, [&] { manufacturer(0); rows(31, true, false); }, "Unknown"},
      {"manufacturer number of the PICMG rows matches exactly", 0xF1,
       [&] { manufacturer(12634); rows(21, false, false); }, "IPMB Physical Link"},
      {"no Get Device ID answer counts as no manufacturer", 0xC0,
       [&] { script_->expect(0x06, 0x01).no_reply(); rows(31, false, false); }, "Unknown"},
  };
  // clang-format on
  for (const auto& c : cases) {
    // Queues the case before the call. In the PICMG-only case the queue is 20 pairs for the vendor
    // rows, one lone PICMG discovery for the taken F0 row, then 4 and 6 more pairs. The walk goes
    // on past a taken row to the last of the 31 rows, which is why the later VITA row can win.
    c.script();
    EXPECT_EQ(ipmi_get_sensor_type(intf_, c.code), c.name) << c.what;
    // Checked after each case, so a leftover expectation is charged to the case that queued it.
    all_sent(c.what);
  }
}

// Generic event types are decoded from the event type and the low nibble of event data 1 alone, so
// no request is sent. Types 0x00, 0x0D, 0x6E and 0x7F give nothing, as do offsets past a type's
// entries, such as 0x0C under type 0x01. Some expected texts end in a space, and that space is
// part of the output.
TEST_F(EventTextTest, GenericEventsByEventTypeAskNothing) {
  struct Case {
    std::uint8_t event_type;
    std::uint8_t e1;
    Text text;
  };
  const std::vector<Case> cases = {
      {0x01, 0x09, "Upper Critical going high"},
      {0x01, 0x08, "Upper Critical going low "},
      {0x81, 0x00, "Lower Non-critical going low "},  // a deassertion: bit 7 is the direction
      {0x01, 0x0C, std::nullopt},
      {0x01, 0x5A, "Upper Non-recoverable going low "},  // bits 4-7 of event data 1 are not the offset
      {0x03, 0x01, "State Asserted"},
      {0x07, 0x08, "Informational"},
      {0x0A, 0x08, "Install Error"},
      {0x0B, 0x07, "Redundancy Degraded from Non-Redundant"},
      {0x0C, 0x03, "D3 Power State"},
      {0x0C, 0x04, std::nullopt},
      {0x00, 0x00, std::nullopt},
      {0x0D, 0x00, std::nullopt},
      {0x6E, 0x00, std::nullopt},
      {0x7F, 0x00, std::nullopt},
      {0xFF, 0x00, std::nullopt},
  };
  for (const auto& c : cases) {
    // The sensor type is one the sensor-specific tables know, and must not matter.
    EXPECT_EQ(ipmi_get_event_desc(intf_, event(0x05, c.event_type, c.e1)), c.text)
        << int(c.event_type) << "/" << int(c.e1);
  }
  // Checked once after every case, so a request from any case fails the test.
  EXPECT_TRUE(script_->sent().empty());
}

// Sensor-specific events on a controller with no vendor decoder and no VITA
// support: Get Device ID, VITA discovery, then the standard table.
TEST_F(EventTextTest, StandardSensorSpecificEvents) {
  struct Case {
    std::uint8_t sensor_type;
    std::uint8_t e1;
    std::uint8_t e2;
    Text text;
  };
  // When bit 6 or 7 of event data 1 is set, event data 2 picks the entry, as with 0x08/0xA6 and
  // 0x02 or 0x0F/0xC2 and 0x13. When both bits are clear, the generic text for the offset is used.
  // 0x0F/0x02 therefore gives Unknown Progress, while 0x2B/0x07 has no such text and gives
  // nothing.
  const std::vector<Case> cases = {
      {0x05, 0x06, 0x00, "FAN area intrusion"},
      {0x07, 0x0C, 0x00, "Correctable machine check error"},
      {0x08, 0xA6, 0x02, "Config Error: Processor Missing"},
      {0x08, 0x46, 0x04, "Config Error: Voltage Rating Mismatch"},
      {0x08, 0x06, 0x02, "Config Error"},  // event data 2 unspecified
      {0x08, 0x46, 0x05, "Config Error"},
      {0x08, 0x07, 0x01, "Power Supply Inactive"},
      {0x0F, 0x40, 0x0D, "CPU speed mismatch failure"},
      {0x0F, 0x40, 0x0E, "Unknown Error"},
      {0x0F, 0x00, 0x01, "Unknown Error"},
      {0x0F, 0x41, 0x00, "Unspecified"},
      {0x0F, 0x41, 0x19, "Primary CPU initialization"},
      {0x0F, 0x41, 0x1A, "Unknown Hang"},
      {0x0F, 0x01, 0x13, "Unknown Hang"},
      {0x0F, 0xC2, 0x13, "System boot initiated"},
      {0x0F, 0x82, 0x15, "reserved"},
      {0x0F, 0x02, 0x13, "Unknown Progress"},
      {0x0F, 0x0F, 0x00, std::nullopt},
      {0x22, 0x0D, 0x00, std::nullopt},
      {0x22, 0x0E, 0x00, "Unknown"},
      {0x23, 0x08, 0x00, "Timer interrupt"},
      {0x2B, 0x00, 0x00, "Hardware change detected"},
      {0x2B, 0x41, 0x00, "Firmware or software change detected"},
      {0x2B, 0x41, 0x01, "Firmware or software change detected, Mngmt Ctrl Dev Id"},
      {0x2B, 0x41, 0x17, "Firmware or software change detected, board/FRU HW conf change"},
      {0x2B, 0x41, 0x18, std::nullopt},
      {0x2B, 0x01, 0x01, std::nullopt},
      {0x2B, 0x06, 0x09, "Hardware change success"},
      {0x2B, 0xA7, 0x09, "Firmware or software change success, BIOS/EFI change"},
      {0x2B, 0x47, 0x00, "Firmware or software change success"},
      {0x2B, 0x47, 0xFF, std::nullopt},
      {0x2B, 0x07, 0x09, std::nullopt},
      {0x2C, 0x07, 0x00, "Communication lost"},
      {0x2C, 0x08, 0x00, std::nullopt},
      {0xF0, 0x02, 0x00, "Transition to M2"},
      {0xF2, 0x02, 0x00, "Quiesced"},
      {0x01, 0x00, 0x00, std::nullopt},  // no sensor-specific events for temperature
  };
  // Every lookup here costs Get Device ID and one discovery. Manufacturer 0 selects no vendor
  // decoder, and the refused discovery leaves only the standard table.
  for (const auto& c : cases) {
    manufacturer(0);
    vita(false);
    EXPECT_EQ(ipmi_get_event_desc(intf_, event(c.sensor_type, SPECIFIC, c.e1, c.e2)), c.text)
        << fmt::format("{:#04x} {:#04x} {:#04x}", c.sensor_type, c.e1, c.e2);
  }
}

// Which tables are searched: Kontron's alone for its OEM sensor types on its
// controllers (without a VITA discovery), else VITA's before the standard
// one when the controller implements VITA 46.11. The first table holding
// the sensor type is the only one searched.
TEST_F(EventTextTest, TableChoiceForSensorSpecificEvents) {
  struct Case {
    std::string what;
    std::uint32_t oem;
    std::optional<bool> vita;  // absent: VITA discovery not asked
    std::uint8_t sensor_type;
    std::uint8_t e1;
    Text text;
  };
  // The 15000 manufacturer's own types are read from its table alone, so an offset or type that
  // table lacks gives nothing. Its other types (0xF1, 0x0C) fall through to the discovery. With
  // support, 0xF0 offset 2 gives nothing even though the standard table would say Transition to
  // M2, because the first table holding the type is the only one searched.
  const std::vector<Case> cases = {
      {"Kontron", 15000, std::nullopt, 0xC4, 0x08, "Setup Reset (Save CMOS)"},
      {"Kontron, deasserted", 15000, std::nullopt, 0xCF, 0x01, "Deasserted"},
      {"Kontron table lacks the offset", 15000, std::nullopt, 0xC3, 0x01, std::nullopt},
      {"Kontron table lacks the type", 15000, std::nullopt, 0xC0, 0x00, std::nullopt},
      {"Kontron, type beyond its range", 15000, false, 0xF1, 0x01, "IPMB-A enabled, IPMB-B disabled"},
      {"Kontron, standard type", 15000, false, 0x0C, 0x00, "Correctable ECC"},
      {"not Kontron", 0, false, 0xC4, 0x08, std::nullopt},
      {"VITA support, VITA holds type and offset", 0, true, 0xF3, 0x01, "At or below Lower Critical"},
      {"VITA support, VITA holds the type but not the offset", 0, true, 0xF0, 0x02, std::nullopt},
      {"no VITA support", 0, false, 0xF0, 0x02, "Transition to M2"},
      {"VITA support, VITA lacks the type", 0, true, 0xF2, 0x02, "Quiesced"},
      {"VITA support, standard type", 0, true, 0x05, 0x00, "General Chassis intrusion"},
      {"VITA support, Kontron type on another controller", 0, true, 0xC1, 0x01, std::nullopt},
      {"QCT: remark asked (none for a processor event), then VITA", 7244, false, 0x07, 0x00, "IERR"},
      {"Supermicro", 47488, false, 0xD0, 0x00, std::nullopt},
  };
  for (const auto& c : cases) {
    manufacturer(c.oem);
    // Only queued when the case expects the discovery, so all_sent also shows that it is skipped
    // where vita is absent.
    if (c.vita) vita(*c.vita);
    EXPECT_EQ(ipmi_get_event_desc(intf_, event(c.sensor_type, SPECIFIC, c.e1)), c.text) << c.what;
    all_sent(c.what);
  }
}

// OEM event types, and 0xF0, which is 0x70 with the direction bit set, give no text for any of
// these manufacturers. Only Get Device ID is queued, so all_sent shows that no discovery follows
// it.
TEST_F(EventTextTest, OemEventTypesAskOnlyTheManufacturer) {
  for (const std::uint8_t type : {0x70, 0x75, 0x7E, 0xF0}) {
    for (const std::uint32_t oem : {0u, 15000u, 343u}) {
      manufacturer(oem);
      // Sensor type and offset are ones the standard table knows.
      EXPECT_EQ(ipmi_get_event_desc(intf_, event(0x05, type, 0x00)), std::nullopt) << int(type) << " " << oem;
      all_sent(fmt::format("{:#x} {}", type, oem));
    }
  }
}

// wants_vendor_remark decides from the manufacturer and the record alone. For 674 the answer turns
// on event data 1 and, for 0xC1, on the sensor number as well (0x23 yes, 0x24 no). 7244, 10876 and
// 47488 are taken for the data shown, and 9237, 15000 and 0 are not.
TEST_F(EventTextTest, VendorRemarkChoice) {
  struct Case {
    std::uint32_t oem;
    std::uint8_t e1;
    std::uint8_t sensor_num;
    bool wanted;
  };
  const std::vector<Case> cases = {
      {674, 0x80, 0x00, true},   {674, 0xB3, 0x00, true},   {674, 0x20, 0x00, true},   {674, 0x60, 0x00, true},
      {674, 0xC1, 0x23, true},   {674, 0xC1, 0x24, false},  {674, 0xC0, 0x23, false},  {674, 0x00, 0x00, false},
      {674, 0x40, 0x00, false},  {674, 0x10, 0x00, false},  {674, 0xF0, 0x00, false},  {7244, 0x00, 0x00, true},
      {10876, 0x00, 0x00, true}, {47488, 0x01, 0x00, true}, {9237, 0x80, 0x00, false}, {15000, 0x80, 0x00, false},
      {0, 0x80, 0x00, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wants_vendor_remark(c.oem, event(0x0C, SPECIFIC, c.e1, 0x00, c.sensor_num)), c.wanted)
        << c.oem << " " << int(c.e1) << " " << int(c.sensor_num);
  }
}

// describe_sensor_specific takes the tables and an already fetched remark. A remark is appended in
// parentheses to a table text. With no table text, it stands alone in parentheses only for some
// types and offsets, and 0xD0 offset 5 replaces the text with the bare remark.
TEST_F(EventTextTest, VendorRemarkBesideOrInPlaceOfTheTableText) {
  // One-element arrays, so that each converts to the span field of Case.
  const std::array<EventTable, 1> standard = {standard_events()};
  const std::array<EventTable, 1> kontron = {kontron_events()};
  struct Case {
    std::span<const EventTable> tables;
    std::uint8_t sensor_type;
    std::uint8_t e1;
    Text remark;
    Text text;
  };
  const std::vector<Case> cases = {
      {standard, 0x0C, 0x00, "DIMM A1", "Correctable ECC (DIMM A1)"},
      {standard, 0x0C, 0x00, std::nullopt, "Correctable ECC"},
      {kontron, 0xC1, 0x01, "x", "Bridge Reset (x)"},
      {standard, 0xD0, 0x05, "BMC reset", "BMC reset"},
      {standard, 0xC1, 0x01, "x", "(x)"},
      {standard, 0xC1, 0x03, "x", "(x)"},
      {standard, 0xC1, 0x00, "x", std::nullopt},
      {standard, 0xC1, 0x04, "x", std::nullopt},
      {standard, 0xC2, 0x00, "x", "(x)"},
      {standard, 0xC2, 0x01, "x", std::nullopt},
      {standard, 0xC2, 0x02, "x", "(x)"},
      {standard, 0xC3, 0x01, "x", "(x)"},
      {standard, 0xC3, 0x02, "x", std::nullopt},
      {standard, 0x0F, 0x0F, "x", "(x)"},
      {standard, 0x0F, 0x4F, "x", "(x)"},
      {standard, 0x0F, 0x0E, "x", std::nullopt},
      {standard, 0xC1, 0x01, std::nullopt, std::nullopt},
      {standard, 0xD0, 0x00, std::nullopt, std::nullopt},
      {standard, 0xC4, 0x00, "x", std::nullopt},
  };
  for (const auto& c : cases) {
    // value_or("-") only labels a failing case, with "-" for an absent remark.
    EXPECT_EQ(describe_sensor_specific(event(c.sensor_type, SPECIFIC, c.e1), c.tables, c.remark), c.text)
        << fmt::format("{:#04x} {:#04x} {}", c.sensor_type, c.e1, c.remark.value_or("-"));
  }
}

}  // namespace
}  // namespace vantorctl::commands::sel
