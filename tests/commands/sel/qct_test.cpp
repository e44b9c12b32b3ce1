#include <fmt/format.h>
#include <gtest/gtest.h>

#include "commands/sel/describe.hpp"
#include "commands/sel/event_text.hpp"
#include "commands/sel/vendor_events.hpp"
#include "support/scripted.hpp"
#include "support/sel_events.hpp"

namespace vantorctl::commands::sel::describe {
namespace {

using testing::Bytes;
using testing::sel_event;
using Text = std::optional<std::string>;

const Bytes kPlatformIdRequest = {0x4C, 0x1C, 0x00, 0x02};

class QctTest : public testing::ScriptedTest {
 protected:
  void device_id() { script_->expect(0x06, 0x01).ok(testing::device_id_data(7244)); }
  testing::Script::Builder platform_id() { return script_->expect(0x36, 0x65, kPlatformIdRequest); }
};

TEST_F(QctTest, DimmOfAMemoryEventByPlatform) {
  struct Case {
    std::uint8_t platform;
    std::uint8_t e3;
    Text text;
  };
  const std::vector<Case> cases = {
      {0x02, 0x4B, "CPU1_B3"}, {0x02, 0x00, "CPU0_A0"},    {0x02, 0xFF, "CPU3_H7"},
      {0x02, 0xB8, "CPU2_H0"}, {0x03, 0x4B, std::nullopt}, {0x1F, 0x4B, std::nullopt},
  };
  std::string platform_lines;
  for (const auto& c : cases) {
    device_id();
    platform_id().ok({c.platform});
    // Event data 1 and 2 do not matter.
    EXPECT_EQ(oem_qct_get_evt_desc(intf_, sel_event({.sensor_type = 0x0C, .e1 = 0xA1, .e2 = 0x37, .e3 = c.e3})), c.text)
        << int(c.platform) << " " << int(c.e3);
    platform_lines += fmt::format("Platform ID: {:02x}\n", c.platform);
  }
  // Every memory event prints its platform on standard error.
  EXPECT_EQ(captured_.err,
            "Platform ID: 02\nPlatform ID: 02\nPlatform ID: 02\nPlatform ID: 02\n"
            "Platform ID: 03\nPlatform ID: 1f\n");
  EXPECT_EQ(captured_.out, "");
}

TEST_F(QctTest, OnlyMemoryEventsAskTheController) {
  for (const auto& f : std::vector<testing::EventFields>{
           {.sensor_type = 0x07, .e3 = 0x4B},
           {.sensor_type = 0x0C, .e3 = 0x4B, .event_type = 0x70},
           {.sensor_type = 0x0C, .e3 = 0x4B, .event_type = 0x01},
       }) {
    EXPECT_EQ(oem_qct_get_evt_desc(intf_, sel_event(f)), std::nullopt) << int(f.sensor_type);
  }
  EXPECT_TRUE(script_->sent().empty());
  // The direction bit is not part of the event type.
  device_id();
  platform_id().ok({0x02});
  EXPECT_EQ(oem_qct_get_evt_desc(intf_, sel_event({.sensor_type = 0x0C, .e3 = 0x4B, .event_type = 0xEF})), "CPU1_B3");
}

TEST_F(QctTest, FailuresGiveNothing) {
  log_level("error");
  const auto ev = sel_event({.sensor_type = 0x0C, .e3 = 0x4B});
  script_->expect(0x06, 0x01).no_reply();
  EXPECT_EQ(oem_qct_get_evt_desc(intf_, ev), std::nullopt);
  script_->expect(0x06, 0x01).reply({0xD5});
  EXPECT_EQ(oem_qct_get_evt_desc(intf_, ev), std::nullopt);
  device_id();
  platform_id().no_reply();
  EXPECT_EQ(oem_qct_get_evt_desc(intf_, ev), std::nullopt);
  device_id();
  platform_id().reply({0xC1});
  EXPECT_EQ(oem_qct_get_evt_desc(intf_, ev), std::nullopt);
  // An answer without the platform byte names no platform.
  device_id();
  platform_id().ok({});
  EXPECT_EQ(oem_qct_get_evt_desc(intf_, ev), std::nullopt);
  EXPECT_EQ(captured_.err,
            "[ERROR] Error getting system info\n"
            "[ERROR] Error getting system info: Completion code error: 0xd5\n"
            "[ERROR] Get Platform ID command failed\n"
            "[ERROR] Get Platform ID command failed: Completion code error: 0xc1\n");
  EXPECT_EQ(captured_.out, "");
}

// A QCT memory event: the manufacturer query, the decoder's two requests,
// then the VITA discovery that picks the tables; the DIMM is a remark beside
// the table text, and a platform without DIMM names leaves the text alone.
TEST_F(QctTest, RemarkBesideTheTableText) {
  struct Case {
    std::uint8_t platform;
    std::uint8_t e1;
    std::string text;
  };
  const std::vector<Case> cases = {
      {0x02, 0x00, "Correctable ECC (CPU1_B3)"},
      {0x02, 0x01, "Uncorrectable ECC (CPU1_B3)"},
      {0x03, 0x00, "Correctable ECC"},
  };
  for (const auto& c : cases) {
    captured_.clear();
    script_->expect(0x06, 0x01).ok(testing::device_id_data(7244));
    device_id();
    platform_id().ok({c.platform});
    script_->expect(0x2C, 0x00, {0x03}).reply({0xC1});
    EXPECT_EQ(ipmi_get_event_desc(intf_, sel_event({.sensor_type = 0x0C, .e1 = c.e1, .e3 = 0x4B})), c.text);
    EXPECT_EQ(script_->pending(), 0u) << c.text;
    EXPECT_EQ(captured_.err, fmt::format("Platform ID: {:02x}\n", c.platform)) << c.text;
    EXPECT_EQ(captured_.out, "") << c.text;
  }
}

// Every event data combination gives a text in UTF-8 or nothing, on the
// platform that names DIMMs and on two that do not.
TEST_F(QctTest, EveryEventDataGivesUtf8OrNothing) {
  const std::vector<std::uint8_t> platforms = {0x02, 0x03, 0x00};
  const auto r = testing::sweep_event_data(
      platforms.size(), [&](std::size_t i, std::uint8_t e1, std::uint8_t e2, std::uint8_t e3) {
        return qct_memory_text(sel_event({.sensor_type = 0x0C, .e1 = e1, .e2 = e2, .e3 = e3}), platforms[i]);
      });
  EXPECT_EQ(r.bad, 0u) << "first at " << r.first_bad;
  EXPECT_GT(r.texts[0], 0u);
  EXPECT_EQ(r.texts[1] + r.texts[2], 0u);
}

}  // namespace
}  // namespace vantorctl::commands::sel::describe
