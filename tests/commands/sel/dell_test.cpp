/*
 * Tests the vendor event decoder. get_dell_evt_desc turns a SEL event's sensor type, number and
 * event data into a text or nothing, and ipmi_get_event_desc joins that text to the generic
 * description. ScriptedTest supplies intf_, a scripted controller whose queued replies the code
 * under test consumes, plus captured log output. Only memory events, sensor types 0x0C and 0x10,
 * ask the controller for its IPMI version through Get Device ID, and that version picks their DIMM
 * and bank layout. dell_event_text takes the version directly and needs no controller, which lets
 * one test sweep every event data combination.
 */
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
using testing::EventFields;
using testing::sel_event;
using Text = std::optional<std::string>;

// Labels a failing case. For example, sensor type 7 prints "type 0x07", because {:#04x} counts the
// 0x prefix within its width of four.
std::string show(const EventFields& f) {
  return fmt::format("type {:#04x} num {:#04x} data {:02x} {:02x} {:02x}", f.sensor_type, f.sensor_num, f.e1, f.e2,
                     f.e3);
}

class DellTest : public testing::ScriptedTest {};

// Events decoded from the record alone.
TEST_F(DellTest, TextsFromTheEventData) {
  struct Case {
    EventFields ev;
    Text text;
  };
  // For processors, e2 0x04 has its lowest set bit at 2, giving CPU 3, and 0xC0 has it at 6,
  // giving CPU 7; e3 is the APIC ID in decimal. For PCI locations, e3 with bit 7 set is a slot, so
  // 0x85 gives Slot 5. Otherwise e3 is the bus and e2 splits into device (upper five bits) and
  // function (lower three), so 0x0A gives device 01 function 2. On sensor 0x29, e2 0xE4 splits
  // into two-bit fields 3, 2, 1, 0: partner link, partner agent, reporting link and reporting
  // agent.
  const std::vector<Case> cases = {
      // Processor: CPU number from the lowest set bit of event data 2.
      {{.sensor_type = 0x07, .e1 = 0x80, .e2 = 0x04, .e3 = 0x10}, "CPU Internal Err | CPU 3 | APIC ID 16 "},
      {{.sensor_type = 0x07, .sensor_num = 0x0A, .e1 = 0x86, .e2 = 0x01}, "CPU Protocol Err | FSB 1 "},
      {{.sensor_type = 0x07, .sensor_num = 0x0B, .e1 = 0x86, .e2 = 0xC0, .e3 = 0xFF},
       "CPU Protocol Err | CPU 7 | APIC ID 255 "},
      {{.sensor_type = 0x07, .sensor_num = 0x0A, .e1 = 0x80, .e2 = 0x80}, "CPU Internal Err | CPU 8 | APIC ID 0 "},
      {{.sensor_type = 0x07, .e1 = 0x83, .e2 = 0x02, .e3 = 0x01}, "CPU 2 | APIC ID 1 "},
      {{.sensor_type = 0x07, .e1 = 0x80, .e2 = 0x00}, "CPU Internal Err | "},
      {{.sensor_type = 0x07, .e1 = 0x83, .e2 = 0x00}, std::nullopt},
      {{.sensor_type = 0x07, .e1 = 0x00, .e2 = 0x04}, std::nullopt},
      {{.sensor_type = 0x07, .e1 = 0xC0, .e2 = 0x04}, std::nullopt},
      {{.sensor_type = 0x07, .e1 = 0x40, .e2 = 0x04}, std::nullopt},
      // POST errors: offset 0x0F with an OEM code in event data 2.
      {{.sensor_type = 0x0F, .e1 = 0x8F, .e2 = 0x8C}, "System management interrupt initialization failed."},
      {{.sensor_type = 0x0F, .e1 = 0xCF, .e2 = 0x80}, "No memory is detected."},
      {{.sensor_type = 0x0F, .e1 = 0xAF, .e2 = 0xFE}, "General failure after video."},
      {{.sensor_type = 0x0F, .e1 = 0x8F, .e2 = 0xC4}, "Incorrect memory configuration."},
      {{.sensor_type = 0x0F, .e1 = 0x8F, .e2 = 0x8E}, std::nullopt},
      {{.sensor_type = 0x0F, .e1 = 0x0F, .e2 = 0x8C}, std::nullopt},
      {{.sensor_type = 0x0F, .e1 = 0x8E, .e2 = 0x8C}, std::nullopt},
      // PCI and critical interrupts: prefix by offset, then the location.
      {{.sensor_type = 0x13, .e1 = 0x03, .e3 = 0x85}, " Slot 5"},
      {{.sensor_type = 0x13, .e1 = 0x00, .e2 = 0x0A, .e3 = 0x03}, "PCIe Error |PCI bus:03 device:01 function:2"},
      {{.sensor_type = 0xC2, .e1 = 0xA1, .e3 = 0x80}, "I/O Error |Slot 0"},
      {{.sensor_type = 0xC3, .e1 = 0x04, .e2 = 0xFF, .e3 = 0x7F}, "PCI PERR |PCI bus:7f device:1f function:7"},
      {{.sensor_type = 0x13, .e1 = 0x05, .e2 = 0x08, .e3 = 0xFF}, "PCI SERR |Slot 127"},
      {{.sensor_type = 0x13, .e1 = 0x02, .e2 = 0x0A, .e3 = 0x85}, "IO channel Check NMI"},
      {{.sensor_type = 0xC2, .e1 = 0x0F, .e2 = 0x00, .e3 = 0x00}, " PCI bus:00 device:00 function:0"},
      // Link events on sensor 0x29.
      {{.sensor_type = 0x13, .sensor_num = 0x29, .e1 = 0xA2, .e2 = 0xE4, .e3 = 0x03},
       "Partner-(LinkId:3,AgentId:2)|ReportingAgent(LinkId:1,AgentId:0)|LinkWidthDegraded|PA_Type:IOH|RA-Type:IOH"},
      {{.sensor_type = 0xC3, .sensor_num = 0x29, .e1 = 0xF2, .e2 = 0x1B, .e3 = 0x04},
       "Partner-(LinkId:0,AgentId:1)|ReportingAgent(LinkId:2,AgentId:3)|PA-Type:CPU|RA-Type:CPU"},
      {{.sensor_type = 0xC2, .sensor_num = 0x29, .e1 = 0xA2, .e2 = 0x00, .e3 = 0x01},
       "Partner-(LinkId:0,AgentId:0)|ReportingAgent(LinkId:0,AgentId:0)|LinkWidthDegraded|PA-Type:CPU|RA-Type:IOH"},
      {{.sensor_type = 0x13, .sensor_num = 0x29, .e1 = 0xA3, .e2 = 0xE4, .e3 = 0x03}, std::nullopt},
      {{.sensor_type = 0x13, .sensor_num = 0x29, .e1 = 0x02, .e2 = 0xE4, .e3 = 0x03}, std::nullopt},
      // TXT errors.
      {{.sensor_type = 0x20, .e1 = 0xA0, .e3 = 0x00}, std::nullopt},
      {{.sensor_type = 0x20, .e1 = 0xA0, .e3 = 0xFF}, "Unrecognized TT Error12"},
      {{.sensor_type = 0x20, .e1 = 0xF0, .e3 = 0x02}, "Processor/FIT TXT"},
      {{.sensor_type = 0x20, .e1 = 0xA0, .e3 = 0x04}, "SINIT ACM TXT Error"},
      {{.sensor_type = 0x20, .e1 = 0xA0, .e3 = 0x05}, std::nullopt},
      {{.sensor_type = 0x20, .e1 = 0xA1, .e3 = 0x01}, std::nullopt},
      // Watchdog.
      {{.sensor_type = 0x23, .e1 = 0x25, .e2 = 0x04}, "Hard Reset|Interrupt type None,SMS/OS Timer used at expiration"},
      {{.sensor_type = 0x23, .e1 = 0x25, .e2 = 0x05}, std::nullopt},
      {{.sensor_type = 0x23, .e1 = 0x05, .e2 = 0x04}, std::nullopt},
      // Version change.
      {{.sensor_type = 0x2B, .e1 = 0xA2, .e2 = 0x02, .e3 = 0x00}, "between BMC/iDRAC Firmware and other hardware"},
      {{.sensor_type = 0x2B, .e1 = 0xF2, .e2 = 0x02, .e3 = 0x01}, "between BMC/iDRAC Firmware and CPU"},
      {{.sensor_type = 0x2B, .e1 = 0xA2, .e2 = 0x02, .e3 = 0x02}, std::nullopt},
      {{.sensor_type = 0x2B, .e1 = 0xA2, .e2 = 0x03, .e3 = 0x00}, std::nullopt},
      {{.sensor_type = 0x2B, .e1 = 0x82, .e2 = 0x02, .e3 = 0x00}, std::nullopt},
      // Virtual MAC and link tuning, sensor 0x25 only.
      {{.sensor_type = 0xC1, .sensor_num = 0x25, .e1 = 0xA1, .e2 = 0x0A, .e3 = 0x83},
       "Failed to program Virtual Mac Address at bus:03 device:01 function:2"},
      {{.sensor_type = 0xC1, .sensor_num = 0x25, .e1 = 0x81, .e2 = 0x0A, .e3 = 0x83},
       "Failed to program Virtual Mac Address"},
      {{.sensor_type = 0xC1, .sensor_num = 0x25, .e1 = 0x21, .e2 = 0x0A, .e3 = 0x83},
       "Failed to program Virtual Mac Address"},
      {{.sensor_type = 0xC1, .sensor_num = 0x25, .e1 = 0x02},
       "Device option ROM failed to support link tuning or flex address"},
      {{.sensor_type = 0xC1, .sensor_num = 0x25, .e1 = 0xA3},
       "Failed to get link tuning or flex address data from BMC/iDRAC"},
      {{.sensor_type = 0xC1, .sensor_num = 0x25, .e1 = 0x04}, std::nullopt},
      {{.sensor_type = 0xC1, .sensor_num = 0x25, .e1 = 0x00}, std::nullopt},
      {{.sensor_type = 0xC1, .sensor_num = 0x24, .e1 = 0x01}, std::nullopt},
      // Types the decoder does not know.
      {{.sensor_type = 0x05, .e1 = 0xA0, .e2 = 0x01, .e3 = 0x01}, std::nullopt},
      {{.sensor_type = 0xC4, .e1 = 0xA0, .e2 = 0x01, .e3 = 0x01}, std::nullopt},
  };
  // Each case is also run with event type 0x70, which must give nothing for every sensor type and
  // data shown.
  for (const auto& c : cases) {
    EXPECT_EQ(get_dell_evt_desc(intf_, sel_event(c.ev)), c.text) << show(c.ev);
    auto other_type = c.ev;
    other_type.event_type = 0x70;
    EXPECT_EQ(get_dell_evt_desc(intf_, sel_event(other_type)), std::nullopt) << show(c.ev);
  }
  // None of these events needs the version, so no request may have been sent.
  EXPECT_TRUE(script_->sent().empty()) << "only memory events ask the controller";
}

// Memory events (sensor types 0x0C and 0x10) with the controller's IPMI
// version from Get Device ID: 1.5 (0x51) letters DIMMs and counts banks.
TEST_F(DellTest, MemoryTextsByIpmiVersion) {
  struct Case {
    EventFields ev;
    std::uint8_t version;
    Text text;
  };
  // Versions 0x51 and 0x02 lay memory out differently: e2 0x15 with e3 0x01 gives "Card BBank
  // 6DIMM B" on 0x51 but "Card BDIMM1" on 0x02. Under 0x02, e3 is a DIMM bit mask. With 0xE0 in e2
  // and 0xFF in e3, the eight bits come three to a bank: A1-A3, B1-B3, C1-C2. Under 0x51, the
  // letter is 'A' plus e3, wrapped to a byte: 0x80 gives 0xC1, written as UTF-8 C3 81, and 0xBF
  // wraps to 0x00.
  const std::vector<Case> cases = {
      {{.sensor_type = 0x0C, .e1 = 0xA1, .e2 = 0x15, .e3 = 0x01}, 0x51, "UnCorrectable ECC | Card BBank 6DIMM B"},
      {{.sensor_type = 0x0C, .e1 = 0xA1, .e2 = 0x15, .e3 = 0x01}, 0x02, "UnCorrectable ECC | Card BDIMM1"},
      {{.sensor_type = 0x10, .e1 = 0xA1, .e2 = 0x15, .e3 = 0x01}, 0x51, "UnCorrectable ECC | Card BBank 6DIMM B"},
      {{.sensor_type = 0x0C, .sensor_num = 0x1C, .e1 = 0x20, .e2 = 0x05, .e3 = 0x02},
       0x02,
       "CRC Error on:South Bound Memory,North Bound memory|Failing_Channel:2DIMM2"},
      {{.sensor_type = 0x0C, .sensor_num = 0x1C, .e1 = 0x20, .e2 = 0x0A, .e3 = 0x00},
       0x02,
       "CRC Error on:South Bound Config,North Bound memory-corr|Failing_Channel:0"},
      {{.sensor_type = 0x0C, .sensor_num = 0x1C, .e1 = 0x80, .e2 = 0x80, .e3 = 0x07},
       0x51,
       "CRC Error on:|Failing_Channel:7Bank 1"},
      {{.sensor_type = 0x0C, .sensor_num = 0x1D, .e1 = 0x80, .e2 = 0x8F}, 0x51, "Correctable ECC | "},
      // Upper bits 8 of event data 2: four DIMMs a bank; 2: numbered through.
      {{.sensor_type = 0x0C, .e1 = 0x22, .e2 = 0x80, .e3 = 0x11}, 0x02, "DIMMA1,DIMMB1"},
      {{.sensor_type = 0x0C, .e1 = 0x22, .e2 = 0x20, .e3 = 0x11}, 0x02, "DIMM1,DIMM5"},
      {{.sensor_type = 0x0C, .e1 = 0x20, .e2 = 0xD0, .e3 = 0x80}, 0x02, "Correctable ECC | DIMMA8"},
      {{.sensor_type = 0x0C, .e1 = 0x20, .e2 = 0xE0, .e3 = 0xFF},
       0x02,
       "Correctable ECC | DIMMA1,DIMMA2,DIMMA3,DIMMB1,DIMMB2,DIMMB3,DIMMC1,DIMMC2"},
      {{.sensor_type = 0x0C, .e1 = 0x20, .e2 = 0xF0, .e3 = 0x81}, 0x02, "Correctable ECC | DIMM1,DIMM8"},
      {{.sensor_type = 0x0C, .e1 = 0xA3, .e2 = 0x70, .e3 = 0x00}, 0x02, "Card H"},
      // The DIMM letter of a 1.5 controller is a character code: above 0x7F
      // it is written in UTF-8.
      {{.sensor_type = 0x0C, .e1 = 0x20, .e3 = 0x00}, 0x51, "Correctable ECC | DIMM A"},
      {{.sensor_type = 0x0C, .e1 = 0x20, .e3 = 0x80}, 0x51, "Correctable ECC | DIMM \xC3\x81"},
      {{.sensor_type = 0x0C, .e1 = 0x20, .e3 = 0x40}, 0x51, "Correctable ECC | DIMM \xC2\x81"},
      {{.sensor_type = 0x0C, .e1 = 0x20, .e3 = 0xBF}, 0x51, std::string("Correctable ECC | DIMM \0", 24)},
      {{.sensor_type = 0x0C, .e1 = 0x22, .e3 = 0x00}, 0x02, std::nullopt},
      {{.sensor_type = 0x0C, .e1 = 0x01, .e2 = 0x15, .e3 = 0x01}, 0x51, std::nullopt},
      {{.sensor_type = 0x0C, .e1 = 0x51, .e2 = 0x15, .e3 = 0x01}, 0x51, std::nullopt},
  };
  // Each case queues one Get Device ID reply and checks that it was used. This includes the cases
  // that give nothing, so the version is asked even when the event data yield no text.
  for (const auto& c : cases) {
    script_->expect(0x06, 0x01).ok(testing::device_id_data(674, c.version));
    EXPECT_EQ(get_dell_evt_desc(intf_, sel_event(c.ev)), c.text) << show(c.ev) << " version " << int(c.version);
    EXPECT_EQ(script_->pending(), 0u) << show(c.ev);
  }
}

TEST_F(DellTest, MemoryEventWithoutDeviceIdGivesNothing) {
  log_level("error");
  const auto ev = sel_event({.sensor_type = 0x0C, .e1 = 0xA1, .e2 = 0x15, .e3 = 0x01});
  // Both a missing reply and completion code 0xC1 end in nothing. Each logs one error line, and
  // standard output stays empty.
  script_->expect(0x06, 0x01).no_reply();
  EXPECT_EQ(get_dell_evt_desc(intf_, ev), std::nullopt);
  script_->expect(0x06, 0x01).reply({0xC1});
  EXPECT_EQ(get_dell_evt_desc(intf_, ev), std::nullopt);
  EXPECT_EQ(captured_.err,
            "[ERROR]  Error getting system info\n"
            "[ERROR]  Error getting system info: Completion code error: 0xc1\n");
  EXPECT_EQ(captured_.out, "");
}

TEST_F(DellTest, ShortDeviceIdReadsVersionZero) {
  const auto ev = sel_event({.sensor_type = 0x0C, .e1 = 0xA1, .e2 = 0x15, .e3 = 0x01});
  // Version byte 0x00 fixes the expected text. The shorter replies below must match it, so a reply
  // too short to hold the version, or an empty one, reads as version zero rather than failing.
  script_->expect(0x06, 0x01).ok(testing::device_id_data(674, 0x00));
  const auto full = get_dell_evt_desc(intf_, ev);
  ASSERT_TRUE(full);
  // Too short to hold the version byte: the zero-filled response area.
  script_->expect(0x06, 0x01).ok({0x20, 0x01, 0x01, 0x00});
  EXPECT_EQ(get_dell_evt_desc(intf_, ev), full);
  script_->expect(0x06, 0x01).ok({});
  EXPECT_EQ(get_dell_evt_desc(intf_, ev), full);
  EXPECT_EQ(script_->pending(), 0u);
}

// The remark beside the table text, as the SEL line shows it.
TEST_F(DellTest, RemarkInTheEventDescription) {
  // Manufacturer, the decoder's Get Device ID, then the VITA discovery.
  script_->expect(0x06, 0x01).ok(testing::device_id_data(674));
  script_->expect(0x06, 0x01).ok(testing::device_id_data(674, 0x51));
  // The 0x2C request is answered with completion code 0xC1, yet the description is still built
  // from the tables and the decoder.
  script_->expect(0x2C, 0x00, {0x03}).reply({0xC1});
  // The generic text comes first, and the decoder's text follows in parentheses.
  EXPECT_EQ(ipmi_get_event_desc(intf_, sel_event({.sensor_type = 0x0C, .e1 = 0xA1, .e2 = 0x15, .e3 = 0x01})),
            "Uncorrectable ECC (UnCorrectable ECC | Card BBank 6DIMM B)");
  EXPECT_EQ(script_->pending(), 0u);

  // No table text for this offset of the OEM sensor type 0xC1: the remark
  // alone, in parentheses.
  script_->expect(0x06, 0x01).ok(testing::device_id_data(674));
  script_->expect(0x2C, 0x00, {0x03}).reply({0xC1});
  EXPECT_EQ(ipmi_get_event_desc(intf_, sel_event({.sensor_type = 0xC1, .sensor_num = 0x25, .e1 = 0x82})),
            "(Device option ROM failed to support link tuning or flex address)");
}

// Every event data combination gives a text in UTF-8 or nothing, spread over
// the branches: each sensor type, the sensor numbers with texts of their own,
// and both IPMI versions for memory events.
TEST_F(DellTest, EveryEventDataGivesUtf8OrNothing) {
  struct Branch {
    std::uint8_t sensor_type;
    std::uint8_t sensor_num;
    std::uint8_t version;
  };
  const std::vector<Branch> branches = {
      {0x07, 0x00, 0x00}, {0x07, 0x0A, 0x00}, {0x0C, 0x00, 0x51}, {0x0C, 0x1C, 0x51}, {0x10, 0x00, 0x02},
      {0x10, 0x1C, 0x02}, {0x0F, 0x00, 0x00}, {0x13, 0x00, 0x00}, {0xC2, 0x29, 0x00}, {0xC3, 0x00, 0x00},
      {0x20, 0x00, 0x00}, {0x23, 0x00, 0x00}, {0x2B, 0x00, 0x00}, {0xC1, 0x25, 0x00}, {0x05, 0x00, 0x00},
  };
  // The callback runs once per branch index and event data triple, decoding with the branch's
  // version and no controller. r.bad counts results that are neither UTF-8 nor nothing, and
  // r.texts counts texts per branch.
  const auto r = testing::sweep_event_data(branches.size(), [&](std::size_t i, std::uint8_t e1, std::uint8_t e2,
                                                                std::uint8_t e3) {
    const Branch& b = branches[i];
    return dell_event_text(
        sel_event({.sensor_type = b.sensor_type, .sensor_num = b.sensor_num, .e1 = e1, .e2 = e2, .e3 = e3}), b.version);
  });
  EXPECT_EQ(r.bad, 0u) << "first at " << r.first_bad;
  // Indexes follow the branches table: 2 is sensor type 0x0C at version 0x51, 7 is sensor type
  // 0x13, and the last is 0x05, which must yield no text at all.
  EXPECT_GT(r.texts[2], 0u) << "1.5 DIMM letters";
  EXPECT_GT(r.texts[7], 0u) << "PCI locations";
  EXPECT_EQ(r.texts.back(), 0u) << "a sensor type without texts";
}

}  // namespace
}  // namespace vantorctl::commands::sel::describe
