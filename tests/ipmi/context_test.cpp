/*
 * Checks how IpmiContext decides whether a sensor's requests must be bridged, its level-3 trace of
 * the target fields, and the zero defaults of the transit accessors.
 */
#include "ipmi/context.hpp"

#include <gtest/gtest.h>

#include "support/capture.hpp"

namespace vantorctl::ipmi {
namespace {

class ContextTest : public testing::ProcessTest {};

TEST_F(ContextTest, BridgeToSensor) {
  struct Case {
    std::uint8_t ipmb;
    std::uint32_t target_addr;
    std::uint8_t target_channel;
    std::uint8_t addr;
    std::uint8_t channel;
    bool bridged;
  };
  // In these cases a sensor is local in two ways: it is on channel 0 and its address equals
  // target_ipmb_addr, or its address and channel equal the low byte of target_addr and
  // target_channel. In the last row, channel 7 bridges although both addresses are 0x20.
  const std::vector<Case> cases = {
      {0x20, 0x82, 0x0F, 0x20, 0, false},  // the controller's own sensor
      {0x00, 0x82, 0x0F, 0x20, 0, true},
      {0x00, 0x20, 0x0F, 0x20, 0, true},  // channel differs from the start value 0x0F
      {0x00, 0x20, 0x00, 0x20, 0, false},
      {0x20, 0x120, 0x00, 0x20, 0, false},
      {0x00, 0x120, 0x00, 0x20, 0, false},  // the low byte of the target address counts
      {0x20, 0x20, 0x00, 0x20, 7, true},
  };
  for (const auto& c : cases) {
    IpmiContext ctx;
    ctx.target_ipmb_addr = c.ipmb;
    ctx.target_addr = c.target_addr;
    ctx.target_channel = c.target_channel;
    EXPECT_EQ(ctx.bridge_to_sensor(c.addr, c.channel), c.bridged)
        << int(c.ipmb) << " " << c.target_addr << " " << int(c.addr) << " " << int(c.channel);
  }
}

TEST_F(ContextTest, BridgeDiagnosticAtLevelThree) {
  IpmiContext ctx;
  ctx.target_addr = 0x82;
  VERBOSE_LEVEL = 3;
  ctx.bridge_to_sensor(0x20, 0);
  EXPECT_EQ(captured_.out, "intf target_ipmb_addr 0x20 intf target_addr0x82 intf target_channel 0xf\n");
  captured_.clear();
  // Setting DISABLE_ORIGINAL_DEBUG suppresses the same trace, so the second call prints nothing.
  debug_control::DISABLE_ORIGINAL_DEBUG = true;
  ctx.bridge_to_sensor(0x20, 0);
  EXPECT_EQ(captured_.out, "");
}

TEST(Context, TransitDefaultsToZero) {
  IpmiContext ctx;
  // With no transit set, both accessors report zero rather than needing the optional to hold a
  // value.
  EXPECT_EQ(ctx.transit_addr(), 0u);
  EXPECT_EQ(ctx.transit_channel(), 0);
  ctx.transit = Transit{0x82, 3};
  EXPECT_EQ(ctx.transit_addr(), 0x82u);
  EXPECT_EQ(ctx.transit_channel(), 3);
}

}  // namespace
}  // namespace vantorctl::ipmi
