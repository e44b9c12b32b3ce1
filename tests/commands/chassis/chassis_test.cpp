// Chassis power, status, identify and restart cause against a scripted BMC.
#include "commands/chassis/chassis.hpp"

#include <gtest/gtest.h>

#include "commands/chassis/power.hpp"
#include "support/capture.hpp"
#include "support/fake_intf.hpp"
#include "support/scripted.hpp"

namespace vantorctl::commands::chassis {
namespace {

using testing::Bytes;
using testing::Script;

// Network function of every chassis command expected in this file.
constexpr std::uint8_t kChassis = 0x00;

class ChassisTest : public testing::ScriptedTest {
 protected:
  // Wraps a power action in a full ChassisCommand so the tests can pass just the action.
  std::expected<void, std::string> run(ChassisCommand::Power power) { return run(ChassisCommand{power}); }
  std::expected<void, std::string> run(ChassisCommand cmd) { return ipmi_chassis_main(cmd, new_intf()); }
};

const ChassisCommand::Power kPowerStatus{PowerAction{PowerAction::Status}};

TEST_F(ChassisTest, PowerStatus) {
  // Command 0x01 is Get Chassis Status; bit 0 of the first byte is the power state, so 0x61 reads
  // as on and 0x60 as off, and an empty reply reads as off.
  script_->expect(kChassis, 0x01).ok({0x61, 0x00, 0x00, 0x00});
  ASSERT_TRUE(run(kPowerStatus));
  script_->expect(kChassis, 0x01).ok({0x60});
  ASSERT_TRUE(run(kPowerStatus));
  script_->expect(kChassis, 0x01).ok();
  ASSERT_TRUE(run(kPowerStatus));
  EXPECT_EQ(captured_.out, "Chassis Power is on\nChassis Power is off\nChassis Power is off\n");

  captured_.clear();
  script_->expect(kChassis, 0x01).no_reply();
  EXPECT_EQ(run(kPowerStatus).error(), "Unable to get Chassis Power Status");
  // Code 0xC1 has a name here, while 0x42 prints "Unknown value", unlike the hex form the bootdev
  // messages use.
  script_->expect(kChassis, 0x01).reply({0xC1});
  EXPECT_EQ(run(kPowerStatus).error(), "Get Chassis Power Status failed: Invalid command");
  script_->expect(kChassis, 0x01).reply({0x42});
  EXPECT_EQ(run(kPowerStatus).error(), "Get Chassis Power Status failed: Unknown value");
  // None of the failed status reads prints anything to stdout.
  EXPECT_EQ(captured_.out, "");
}

TEST_F(ChassisTest, PowerControlValuesAndNames) {
  struct Case {
    PowerAction::Value action;
    std::uint8_t value;
    const char* name;
  };
  // Command 0x02 carries one data byte: Off 0 through Soft 5, in the order listed.
  const std::vector<Case> cases = {
      {PowerAction::Off, 0x00, "Down/Off"}, {PowerAction::On, 0x01, "Up/On"},  {PowerAction::Cycle, 0x02, "Cycle"},
      {PowerAction::Reset, 0x03, "Reset"},  {PowerAction::Diag, 0x04, "Diag"}, {PowerAction::Soft, 0x05, "Soft"},
  };
  for (const auto& c : cases) {
    captured_.clear();
    script_->expect(kChassis, 0x02, {c.value}).ok();
    ASSERT_TRUE(run(ChassisCommand::Power{PowerAction{c.action}}));
    EXPECT_EQ(captured_.out, std::string("Chassis Power Control: ") + c.name + "\n");
  }
}

TEST_F(ChassisTest, PowerControlFailures) {
  const ChassisCommand::Power cycle{PowerAction{PowerAction::Cycle}};
  script_->expect(kChassis, 0x02, {0x02}).no_reply();
  EXPECT_EQ(run(cycle).error(), "Unable to set Chassis Power Control to Cycle");
  script_->expect(kChassis, 0x02, {0x02}).reply({0xC1});
  EXPECT_EQ(run(cycle).error(), "Set Chassis Power Control to Cycle failed: Invalid command");
  script_->expect(kChassis, 0x02, {0x02}).reply({0x42});
  EXPECT_EQ(run(cycle).error(), "Set Chassis Power Control to Cycle failed: Unknown value");
  EXPECT_EQ(captured_.out, "");

  // A value beyond the defined actions is never sent.
  EXPECT_EQ(power::ipmi_chassis_power_control(new_intf(), 6).error(), "Invalid chassis power control value: 0x06");
  EXPECT_EQ(script_->sent().size(), 3u);
}

TEST_F(ChassisTest, PowerControlDebugLinesFollowTheCountAlone) {
  // At verbose level 1 the power control path prints two DEBUG lines on stdout before its result.
  VERBOSE_LEVEL = 1;
  debug_control::DISABLE_ORIGINAL_DEBUG = true;
  script_->expect(kChassis, 0x02, {0x01}).ok();
  ASSERT_TRUE(run(ChassisCommand::Power{PowerAction{PowerAction::On}}));
  EXPECT_EQ(captured_.out,
            "DEBUG: Sending chassis power control command with value: 0x01\n"
            "DEBUG: Operation: Up/On\n"
            "Chassis Power Control: Up/On\n");

  captured_.clear();
  // An undefined value still gets both debug lines, with the operation shown as Unknown, and then
  // fails without a scripted write.
  EXPECT_FALSE(power::ipmi_chassis_power_control(new_intf(), 0x10));
  EXPECT_EQ(captured_.out,
            "DEBUG: Sending chassis power control command with value: 0x10\n"
            "DEBUG: Operation: Unknown\n");

  captured_.clear();
  script_->expect(kChassis, 0x01).ok({0x01});
  ASSERT_TRUE(run(kPowerStatus));
  // Power status prints no debug lines at the same verbose level.
  EXPECT_EQ(captured_.out, "Chassis Power is on\n");
}

TEST_F(ChassisTest, StatusBlock) {
  struct Case {
    Bytes data;
    std::string out;
  };
  // Byte 1: bit 0 is power, bits 1 to 4 are the fault flags and bits 5 to 6 are the restore
  // policy, so 0x41 gives always-on, 0x21 previous, 0x7E unknown and 0x00 always-off. In byte 2
  // the lowest set bit names the event, so 0x1F gives ac-failed and 0x06 gives overload. A missing
  // or zero fourth byte prints "none"; 0xA5 prints eight button lines.
  const std::vector<Case> cases = {
      {{0x41, 0x10, 0x00, 0x00},
       "System Power         : on\n"
       "Power Overload       : false\n"
       "Power Interlock      : inactive\n"
       "Main Power Fault     : false\n"
       "Power Control Fault  : false\n"
       "Power Restore Policy : always-on\n"
       "Last Power Event     : command\n"
       "Chassis Intrusion    : inactive\n"
       "Front-Panel Lockout  : inactive\n"
       "Drive Fault          : false\n"
       "Cooling/Fan Fault    : false\n"
       "Front Panel Control  : none\n"},
      {{0x7E, 0x1F, 0x0F, 0xA5},
       "System Power         : off\n"
       "Power Overload       : true\n"
       "Power Interlock      : active\n"
       "Main Power Fault     : true\n"
       "Power Control Fault  : true\n"
       "Power Restore Policy : unknown\n"
       "Last Power Event     : ac-failed\n"
       "Chassis Intrusion    : active\n"
       "Front-Panel Lockout  : active\n"
       "Drive Fault          : true\n"
       "Cooling/Fan Fault    : true\n"
       "Sleep Button Disable : allowed\n"
       "Diag Button Disable  : not allowed\n"
       "Reset Button Disable : allowed\n"
       "Power Button Disable : not allowed\n"
       "Sleep Button Disabled: false\n"
       "Diag Button Disabled : true\n"
       "Reset Button Disabled: false\n"
       "Power Button Disabled: true\n"},
      // Three bytes, as many BMCs answer: no front panel byte.
      {{0x21, 0x06, 0x04},
       "System Power         : on\n"
       "Power Overload       : false\n"
       "Power Interlock      : inactive\n"
       "Main Power Fault     : false\n"
       "Power Control Fault  : false\n"
       "Power Restore Policy : previous\n"
       "Last Power Event     : overload\n"
       "Chassis Intrusion    : inactive\n"
       "Front-Panel Lockout  : inactive\n"
       "Drive Fault          : true\n"
       "Cooling/Fan Fault    : false\n"
       "Front Panel Control  : none\n"},
      // No data at all: every byte reads as 0.
      {{},
       "System Power         : off\n"
       "Power Overload       : false\n"
       "Power Interlock      : inactive\n"
       "Main Power Fault     : false\n"
       "Power Control Fault  : false\n"
       "Power Restore Policy : always-off\n"
       "Last Power Event     : \n"
       "Chassis Intrusion    : inactive\n"
       "Front-Panel Lockout  : inactive\n"
       "Drive Fault          : false\n"
       "Cooling/Fan Fault    : false\n"
       "Front Panel Control  : none\n"},
  };
  for (const auto& c : cases) {
    captured_.clear();
    script_->expect(kChassis, 0x01).ok(c.data);
    ASSERT_TRUE(run(ChassisCommand{ChassisCommand::Status{}}));
    // On a mismatch the reply bytes are printed in hex to show which case failed.
    EXPECT_EQ(captured_.out, c.out) << testing::hex(c.data);
  }
}

TEST_F(ChassisTest, StatusFailures) {
  script_->expect(kChassis, 0x01).no_reply();
  EXPECT_EQ(run(ChassisCommand{ChassisCommand::Status{}}).error(), "Command failed");
  script_->expect(kChassis, 0x01).reply({0xC1});
  // Status reports a completion code in decimal: 0xC1 is 193.
  EXPECT_EQ(run(ChassisCommand{ChassisCommand::Status{}}).error(), "Error: 193");
  EXPECT_EQ(captured_.out, "");
}

TEST_F(ChassisTest, IdentifyIntervals) {
  struct Case {
    std::optional<std::uint32_t> seconds;
    Bytes data;
    const char* out;
  };
  const std::vector<Case> cases = {
      {std::nullopt, {}, "Chassis identify interval: default (15 seconds)\n"},
      {0, {0x00}, "Chassis identify interval: off\n"},
      {1, {0x01}, "Chassis identify interval: 1 seconds\n"},
      {255, {0xFF}, "Chassis identify interval: 255 seconds\n"},
  };
  for (const auto& c : cases) {
    captured_.clear();
    script_->expect(kChassis, 0x04, c.data).ok();
    ASSERT_TRUE(run(ChassisCommand{ChassisCommand::Identify{c.seconds}}));
    EXPECT_EQ(captured_.out, c.out);
  }

  captured_.clear();
  // Values above 255, up to the largest uint32, are refused before anything is sent, so the sent
  // count below still equals the four cases.
  for (const std::uint32_t seconds : {256u, 4294967295u}) {
    EXPECT_EQ(run(ChassisCommand{ChassisCommand::Identify{seconds}}).error(),
              "Identify interval must be between 0-255 seconds");
  }
  EXPECT_EQ(script_->sent().size(), cases.size());

  script_->expect(kChassis, 0x04, {0x05}).no_reply();
  EXPECT_EQ(run(ChassisCommand{ChassisCommand::Identify{5}}).error(), "Unable to set Chassis Identify");
  script_->expect(kChassis, 0x04).reply({0xCC});
  // Identify shows the completion code as lowercase hex.
  EXPECT_EQ(run(ChassisCommand{ChassisCommand::Identify{}}).error(),
            "Set Chassis Identify failed: completion code 0xcc");
  EXPECT_EQ(captured_.out, "");
}

TEST_F(ChassisTest, RestartCause) {
  // Command 0x07; only the low four bits of the first byte pick the cause, so 0x21 reads as cause
  // 1 and 0xFF as 0x0F, which is Unknown. Cause 0 prints a lowercase "unknown".
  const std::vector<std::pair<std::uint8_t, const char*>> cases = {
      {0x00, "unknown"},
      {0x21, "chassis power control command"},
      {0x07, "power-up due to restore-previous power policy"},
      {0x0B, "power-up via RTC wakeup"},
      {0x0C, "Unknown"},
      {0xFF, "Unknown"},
  };
  for (const auto& [cause, text] : cases) {
    captured_.clear();
    script_->expect(kChassis, 0x07).ok({cause, 0x0F});
    ASSERT_TRUE(run(ChassisCommand{ChassisCommand::RestartCause{}}));
    EXPECT_EQ(captured_.out, std::string("System restart cause: ") + text + "\n");
  }

  captured_.clear();
  const ChassisCommand cause{ChassisCommand::RestartCause{}};
  // An empty successful reply is too short to hold a cause and is refused.
  script_->expect(kChassis, 0x07).ok();
  EXPECT_EQ(run(cause).error(), "Invalid response data length");
  script_->expect(kChassis, 0x07).no_reply();
  EXPECT_EQ(run(cause).error(), "Unable to get Chassis Restart Cause");
  script_->expect(kChassis, 0x07).reply({0xC1});
  EXPECT_EQ(run(cause).error(), "Get Chassis Restart Cause failed: completion code 0xc1");
  EXPECT_EQ(captured_.out, "");
}

}  // namespace
}  // namespace vantorctl::commands::chassis
