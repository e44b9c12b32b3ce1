/*
 * Checks the manufacturer and board-number queries, each of which yields zero on any failure.
 * ipmi_get_oem sends Get Device ID and returns the 24-bit manufacturer number only when it is a
 * recognised value. ipmi_get_oem_id sends network function 0x30 command 0x21 and reads a 16-bit
 * board number.
 */
#include "ipmi/oem.hpp"

#include <gtest/gtest.h>

#include "support/capture.hpp"
#include "support/fake_intf.hpp"
#include "support/scripted.hpp"

namespace vantorctl::ipmi::oem {
namespace {

using testing::Bytes;

class OemTest : public testing::ScriptedTest {};

// Builds a Get Device ID answer whose bytes 6 to 8 hold the manufacturer number, least significant
// first; all other bytes are fixed.
Bytes device_id(std::uint8_t b6, std::uint8_t b7, std::uint8_t b8) {
  return {0x20, 0x01, 0x02, 0x05, 0x02, 0xBF, b6, b7, b8, 0x00, 0x08};
}

TEST_F(OemTest, ManufacturerNumberOnlyWhenKnown) {
  struct Case {
    Bytes data;
    IPMI_OEM oem;
  };
  // 0x57 0x01 0x00 decodes to 0x000157, which is 343. The unrecognised 0x332211 and the all-ones
  // 0xFFFFFF give 0, while 0xFFFFFE passes through.
  const std::vector<Case> cases = {
      {device_id(0x57, 0x01, 0x00), 343},   {device_id(0x00, 0x00, 0x00), 0},
      {device_id(0x11, 0x22, 0x33), 0},     {device_id(0xA2, 0x02, 0x00), 674},
      {device_id(0x80, 0xB9, 0x00), 47488}, {device_id(0xFE, 0xFF, 0xFF), 0xFFFFFE},
      {device_id(0xFF, 0xFF, 0xFF), 0},     {{0x20, 0x01}, 0},  // a short answer reads zeros
  };
  for (const auto& c : cases) {
    script_->expect(0x06, 0x01).ok(c.data);
    EXPECT_EQ(ipmi_get_oem(intf_), c.oem) << testing::hex(c.data);
  }
  // Every call asks again.
  EXPECT_EQ(script_->sent().size(), cases.size());
}

TEST_F(OemTest, ManufacturerQueryFailures) {
  log_level("error");
  script_->expect(0x06, 0x01).no_reply();
  // Silence returns 0 with nothing printed. An error code both logs at error level and prints the
  // code to standard output.
  EXPECT_EQ(ipmi_get_oem(intf_), 0u);
  script_->expect(0x06, 0x01).reply({0xC1});
  EXPECT_EQ(ipmi_get_oem(intf_), 0u);
  EXPECT_EQ(captured_.err, "[ERROR] Get Device ID command failed\n");
  EXPECT_EQ(captured_.out, "Get Device ID command failed: 0xc1 Completion code error: 0xc1\n");
}

TEST_F(OemTest, BoardNumber) {
  log_level("debug");
  // The board number is little-endian, so 26 07 gives 0x0726. A one-byte answer is too short, and
  // its message reaches standard error without a level tag.
  script_->expect(0x30, 0x21).ok({0x26, 0x07});
  EXPECT_EQ(ipmi_get_oem_id(intf_), 0x0726);
  script_->expect(0x30, 0x21).ok({0x26});
  EXPECT_EQ(ipmi_get_oem_id(intf_), 0);
  script_->expect(0x30, 0x21).no_reply();
  EXPECT_EQ(ipmi_get_oem_id(intf_), 0);
  script_->expect(0x30, 0x21).reply({0xC1});
  EXPECT_EQ(ipmi_get_oem_id(intf_), 0);
  EXPECT_EQ(captured_.err,
            "Get Board ID response too short\n"
            "[ERROR] Get Board ID command failed\n"
            "[DEBUG] Get Board ID command failed: Completion code error: 0xc1\n");
}

}  // namespace
}  // namespace vantorctl::ipmi::oem
