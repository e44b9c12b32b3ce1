/*
 * Pins how the Supermicro SEL decoder turns event data into text. supermicro_board takes the board
 * number from the low 16 bits of the cached OEM value. supermicro_memory_layout maps that board to
 * a layout number and a CPU mask. get_supermicro_evt_desc combines the two for memory events
 * (sensor type 0x0C) and asks for the controller's device information once, only when a memory
 * event needs it. Each test sets OEM_CACHE itself before decoding, and the count of sent requests
 * shows when the controller was asked.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "commands/sel/describe.hpp"
#include "commands/sel/event_text.hpp"
#include "commands/sel/sel.hpp"
#include "commands/sel/vendor_events.hpp"
#include "support/scripted.hpp"
#include "support/sel_events.hpp"

namespace vantorctl::commands::sel::describe {
namespace {

using testing::EventFields;
using testing::sel_event;
using Text = std::optional<std::string>;

// device_id queues one successful answer carrying manufacturer number 10876; the memory cases
// decode only after such an answer has been given.
class SupermicroTest : public testing::ScriptedTest {
 protected:
  // The controller's Get Device ID, asked once per run by the first memory event.
  void device_id() { script_->expect(0x06, 0x01).ok(testing::device_id_data(10876)); }
};

TEST_F(SupermicroTest, BoardNumberFromTheCache) {
  // An unset cache counts as board 0, so it matches no layout list instead of the 0xFFFF entry.
  EXPECT_EQ(supermicro_board(OEM_CACHE_UNSET), 0);
  EXPECT_EQ(supermicro_board(0), 0);
  EXPECT_EQ(supermicro_board(0xFFFF), 0xFFFF);
  EXPECT_EQ(supermicro_board(0x0726), 0x0726);
  // Bits above the low 16 are dropped: 0x10726 gives 0x0726, and 0xFFFFFE gives 0xFFFE.
  EXPECT_EQ(supermicro_board(0x10726), 0x0726);
  EXPECT_EQ(supermicro_board(0xFFFFFE), 0xFFFE);
}

// A board from each list, the edges of the long lists, and boards in none.
TEST_F(SupermicroTest, LayoutByBoard) {
  // One expected outcome per board: a layout number or none, plus the CPU mask, which is 0 and
  // unchecked where no layout is expected.
  struct Case {
    std::uint16_t board;
    std::optional<int> layout;
    std::uint8_t mask;
  };
  const std::vector<Case> cases = {
      {0x0001, 1, 3},
      {0x0634, 1, 3},
      {0x2111, 1, 3},
      {0xFFFF, 1, 3},
      {0x0625, 2, 3},
      {0x0801, 2, 3},
      {0x0950, 2, 3},
      {0x0635, 3, 3},
      {0x0733, 3, 3},
      {0x0726, 4, 3},
      {0x083A, 4, 3},
      {0x0853, 5, 3},
      {0x0872, 5, 3},
      {0x0923, 5, 7},
      {0x0000, std::nullopt, 0},
      {0x0638, std::nullopt, 0},
      {0x0004, std::nullopt, 0},
      {0xFFFE, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    const auto layout = supermicro_memory_layout(c.board);
    // The ASSERT ends the test before an absent layout is dereferenced; the hex board in each
    // message names the failing case.
    ASSERT_EQ(layout.has_value(), c.layout.has_value()) << fmt::format("{:04X}", c.board);
    if (!layout) continue;
    EXPECT_EQ(layout->number, *c.layout) << fmt::format("{:04X}", c.board);
    EXPECT_EQ(layout->cpu_mask, c.mask) << fmt::format("{:04X}", c.board);
  }
}

TEST_F(SupermicroTest, MemoryTextsByBoard) {
  struct Case {
    std::uint32_t oem_cache;
    std::uint8_t e2;
    std::uint8_t e3;
    Text text;
  };
  // Layout 1 prints e2 as two hex digits and (e3 & mask) + 1 as the CPU, so 0x1A, 0x01 gives
  // DIMM1A(CPU2). The mask caps the CPU: e3 0x07 gives CPU8 on 0x0923 (mask 7) but CPU4 on 0x0853
  // (mask 3, 7 & 3 = 3). Layout 4 names the CPU as P and a memory number instead, with e3 0x1F
  // giving P16.
  const std::vector<Case> cases = {
      {0x0600, 0x1A, 0x01, "@DIMM1A(CPU2)"},
      {0x0001, 0x0F, 0x07, "@DIMM0F(CPU4)"},
      {0xFFFF, 0x1A, 0x01, "@DIMM1A(CPU2)"},
      {0x0625, 0x1A, 0x00, "@DIMMA1(CPU1)"},
      {0x0625, 0x3F, 0x03, "@DIMMO6(CPU4)"},
      {0x0635, 0x21, 0x02, "@DIMMH((CPU3)"},
      {0x0726, 0x5A, 0x03, "@DIMMA1(P4M2)"},
      {0x0726, 0x11, 0x00, "@DIMMA248(P1M1)"},
      {0x083A, 0x4F, 0x1F, "@DIMMD6(P16M1)"},
      {0x083A, 0x50, 0x00, "@DIMMA247(P1M2)"},
      {0x0726, 0xFF, 0x0F, "@DIMMK6(P16M2)"},
      {0x0923, 0x12, 0x07, "@DIMMA)(CPU8)"},
      {0x0853, 0x12, 0x07, "@DIMMA)(CPU4)"},
      {0x10726, 0x5A, 0x03, "@DIMMA1(P4M2)"},  // only the low 16 bits name the board
      {0x0000, 0x1A, 0x01, std::nullopt},
      {OEM_CACHE_UNSET, 0x1A, 0x01, std::nullopt},  // not asked yet: board 0, not 0xFFFF
      {0x0638, 0x1A, 0x01, std::nullopt},
  };
  // Only one device answer is queued for all seventeen cases, so every memory case after the first
  // reuses the cached device information.
  device_id();
  for (const auto& c : cases) {
    // Writing OEM_CACHE directly switches the board for each case without a new device query.
    OEM_CACHE = c.oem_cache;
    EXPECT_EQ(get_supermicro_evt_desc(intf_, sel_event({.sensor_type = 0x0C, .e2 = c.e2, .e3 = c.e3})), c.text)
        << fmt::format("{:06X} {:02x} {:02x}", c.oem_cache, c.e2, c.e3);
  }
  EXPECT_EQ(script_->sent().size(), 1u) << "the device information is asked once";
}

TEST_F(SupermicroTest, BmcResetAndOtherEventsAskNothing) {
  struct Case {
    EventFields ev;
    Text text;
  };
  // Reset texts need e1 0x80 and e3 0xFF, and e2 values 0, 1 and 2 choose unexpected, cold or
  // warm; e2 3 gives nothing. Event type 0x70 turns both a reset and a memory event into nothing,
  // while 0xEF keeps the reset text. Sensor type 0x07 gives nothing.
  const std::vector<Case> cases = {
      {{.sensor_type = 0xD0, .e1 = 0x80, .e2 = 0x00, .e3 = 0xFF}, "BMC unexpected reset"},
      {{.sensor_type = 0xD0, .e1 = 0x80, .e2 = 0x01, .e3 = 0xFF}, "BMC cold reset"},
      {{.sensor_type = 0xD0, .e1 = 0x80, .e2 = 0x02, .e3 = 0xFF}, "BMC warm reset"},
      {{.sensor_type = 0xD0, .e1 = 0x80, .e2 = 0x03, .e3 = 0xFF}, std::nullopt},
      {{.sensor_type = 0xD0, .e1 = 0x80, .e2 = 0x01, .e3 = 0x00}, std::nullopt},
      {{.sensor_type = 0xD0, .e1 = 0x81, .e2 = 0x01, .e3 = 0xFF}, std::nullopt},
      {{.sensor_type = 0xD0, .e1 = 0x80, .e2 = 0x01, .e3 = 0xFF, .event_type = 0x70}, std::nullopt},
      {{.sensor_type = 0xD0, .e1 = 0x80, .e2 = 0x01, .e3 = 0xFF, .event_type = 0xEF}, "BMC cold reset"},
      {{.sensor_type = 0x0C, .e2 = 0x1A, .e3 = 0x01, .event_type = 0x70}, std::nullopt},
      {{.sensor_type = 0x07, .e1 = 0x80, .e2 = 0x01, .e3 = 0xFF}, std::nullopt},
  };
  // The board is one that has a layout, so the memory case with event type 0x70 fails only because
  // of its event type. The empty sent list then shows that neither that case nor the resets asked
  // for device information.
  OEM_CACHE = 0x0600;
  for (const auto& c : cases) {
    EXPECT_EQ(get_supermicro_evt_desc(intf_, sel_event(c.ev)), c.text) << fmt::format(
        "{:02x} {:02x} {:02x} {:02x} {:02x}", c.ev.sensor_type, c.ev.event_type, c.ev.e1, c.ev.e2, c.ev.e3);
  }
  EXPECT_TRUE(script_->sent().empty());
}

TEST_F(SupermicroTest, FailedDeviceIdIsAskedAgain) {
  OEM_CACHE = 0x0600;
  const auto ev = sel_event({.sensor_type = 0x0C, .e2 = 0x1A, .e3 = 0x01});
  // Both no reply and completion code 0xC1 leave the event undecoded and are not cached, so each
  // later call asks again. After the good answer, the fourth call is served from the cache, which
  // makes three requests in all, and no failure prints anything.
  script_->expect(0x06, 0x01).no_reply();
  EXPECT_EQ(get_supermicro_evt_desc(intf_, ev), std::nullopt);
  script_->expect(0x06, 0x01).reply({0xC1});
  EXPECT_EQ(get_supermicro_evt_desc(intf_, ev), std::nullopt);
  device_id();
  EXPECT_EQ(get_supermicro_evt_desc(intf_, ev), "@DIMM1A(CPU2)");
  EXPECT_EQ(get_supermicro_evt_desc(intf_, ev), "@DIMM1A(CPU2)");
  EXPECT_EQ(script_->sent().size(), 3u);
  EXPECT_EQ(captured_.out + captured_.err, "");
}

// Both manufacturer numbers reach the decoder; the reset text stands alone,
// the DIMM is a remark beside the table text.
TEST_F(SupermicroTest, RemarkInTheEventDescription) {
  // One run per manufacturer number. reset_sel_caches clears the cached device information so that
  // each run asks again.
  for (const std::uint32_t oem : {10876u, 47488u}) {
    reset_sel_caches();
    OEM_CACHE = 0x0600;
    script_->expect(0x06, 0x01).ok(testing::device_id_data(oem));
    // The scripted 0x2C request gets a failing completion code, and the reset text still comes
    // back alone.
    script_->expect(0x2C, 0x00, {0x03}).reply({0xC1});
    EXPECT_EQ(ipmi_get_event_desc(intf_, sel_event({.sensor_type = 0xD0, .e1 = 0x80, .e2 = 0x02, .e3 = 0xFF})),
              "BMC warm reset")
        << oem;
    // The memory event takes two device answers: one queued here with the run's number, and one
    // from device_id for the Supermicro decoder's own first memory query. The reset event above
    // took only one.
    script_->expect(0x06, 0x01).ok(testing::device_id_data(oem));
    device_id();
    script_->expect(0x2C, 0x00, {0x03}).reply({0xC1});
    EXPECT_EQ(ipmi_get_event_desc(intf_, sel_event({.sensor_type = 0x0C, .e1 = 0x00, .e2 = 0x1A, .e3 = 0x01})),
              "Correctable ECC (@DIMM1A(CPU2))")
        << oem;
    // pending() at 0 shows that every queued answer was used.
    EXPECT_EQ(script_->pending(), 0u) << oem;
  }
}

// Every event data combination gives a text in UTF-8 or nothing, spread over
// BMC resets, memory events in each layout and on a board of none, and a
// sensor type without texts.
TEST_F(SupermicroTest, EveryEventDataGivesUtf8OrNothing) {
  struct Branch {
    std::uint8_t sensor_type;
    std::optional<SupermicroLayout> layout;
  };
  const std::vector<Branch> branches = {
      {0xD0, std::nullopt},
      {0x0C, SupermicroLayout{1, 0x03}},
      {0x0C, SupermicroLayout{2, 0x03}},
      {0x0C, SupermicroLayout{3, 0x03}},
      {0x0C, SupermicroLayout{4, 0x03}},
      {0x0C, SupermicroLayout{5, 0x03}},
      {0x0C, SupermicroLayout{5, 0x07}},
      {0x0C, std::nullopt},
      {0x07, SupermicroLayout{1, 0x03}},
  };
  // r gathers, for each branch, a count of texts in texts and a count of results that are not
  // UTF-8 in bad, with first_bad locating the first such result.
  const auto r =
      testing::sweep_event_data(branches.size(), [&](std::size_t i, std::uint8_t e1, std::uint8_t e2, std::uint8_t e3) {
        return supermicro_event_text(sel_event({.sensor_type = branches[i].sensor_type, .e1 = e1, .e2 = e2, .e3 = e3}),
                                     branches[i].layout);
      });
  EXPECT_EQ(r.bad, 0u) << "first at " << r.first_bad;
  // Branches 1 to 6 are the six layout cases, and each must produce at least one text; branch 0,
  // the resets, is checked only for UTF-8.
  for (std::size_t i = 1; i < 7; ++i) EXPECT_GT(r.texts[i], 0u) << "layout " << branches[i].layout->number;
  EXPECT_EQ(r.texts[7], 0u) << "board in no list";
  EXPECT_EQ(r.texts[8], 0u) << "a sensor type without texts";
}

}  // namespace
}  // namespace vantorctl::commands::sel::describe
