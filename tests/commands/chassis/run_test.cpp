// The chassis group run from the command line through start-up.
#include "support/run.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "commands/chassis/bootparam.hpp"
#include "main.hpp"
#include "support/command_line.hpp"
#include "support/fake_intf.hpp"

namespace vantorctl {
namespace {

using testing::Bytes;

// The list line each unknown-word case expects on stdout right after its "Invalid chassis command"
// line.
const std::string kLongList =
    "Chassis Commands:  status, power, identify, policy, restart_cause, poh, bootdev, bootparam, selftest\n";

class ChassisRunTest : public testing::CommandLineTest {
 protected:
  void SetUp() override {
    CommandLineTest::SetUp();
    // Each interface the run opens answers from the shared script_, so the expectations queued
    // before run() are the replies it gets; opened_ records that start-up got far enough to open
    // one.
    platform_.make_intf = [this](std::uint8_t, const ipmi::IpmiContext& start) {
      opened_ = true;
      return std::make_unique<testing::ScriptedIntf>(script_, start);
    };
  }
  void TearDown() override {
    // A request still queued here means the run ended before sending something the test expected.
    EXPECT_EQ(script_->pending(), 0u) << "requests expected but not sent";
    CommandLineTest::TearDown();
  }
  // Start-up's Get Device ID and the two discoveries, neither of which applies.
  void expect_start_up() {
    script_->expect(0x06, 0x01).ok({0x20, 0x01, 0x02, 0x05, 0x02, 0xBF, 0x57, 0x01, 0x00, 0x00, 0x08});
    script_->expect(0x2C, 0x00, {0x00}).reply({0xC1});
    script_->expect(0x2C, 0x00, {0x03}).reply({0xC1});
  }

  std::shared_ptr<testing::Script> script_ = std::make_shared<testing::Script>();
  bool opened_ = false;
};

TEST_F(ChassisRunTest, UnknownWordsAtAnyDepthGetTheGroupMessage) {
  // The message names the deepest word recognized: "chassis power foo" names power, and "chassis
  // policy" with nothing after it names policy. These cases end with status 0 and write only to
  // stdout.
  for (const auto& [words, named] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"chassis", "foo"}, "foo"},
           {{"chassis", "power", "foo"}, "power"},
           {{"chassis", "policy"}, "policy"},
       }) {
    captured_.clear();
    EXPECT_EQ(run(words), 0);
    EXPECT_EQ(captured_.out, fmt::format("Invalid chassis command: {}\n{}", named, kLongList));
    EXPECT_EQ(captured_.err, "");
  }
  // None of these lines reaches start-up, so no interface is opened.
  EXPECT_FALSE(opened_);
}

TEST_F(ChassisRunTest, UsageErrorsEndWithStatusTwo) {
  // Each of these is refused by the parser with status 2, a message on stderr and nothing on
  // stdout, before any interface is opened; words.back() labels a failing case.
  for (const auto& words : std::vector<std::vector<std::string>>{{"chassis", "power"},
                                                                 {"chassis", "identify", "0x10"},
                                                                 {"chassis", "bootdev", "PXE"},
                                                                 {"chassis", "bootdev", "pxe", "--clear-cmos", "yes"},
                                                                 {"chassis", "status", "-v"}}) {
    captured_.clear();
    EXPECT_EQ(run(words), 2) << words.back();
    EXPECT_EQ(captured_.out, "") << words.back();
    EXPECT_NE(captured_.err, "") << words.back();
  }
  EXPECT_FALSE(opened_);
}

TEST_F(ChassisRunTest, CommandsRunAfterStartUp) {
  expect_start_up();
  // The acpi word is expected to go out as data byte 0x05, which both the verbose lines and the
  // result line call Soft.
  script_->expect(0x00, 0x02, {0x05}).ok();
  EXPECT_EQ(run({"-v", "chassis", "power", "acpi"}), 0);
  EXPECT_EQ(captured_.out,
            "DEBUG: Sending chassis power control command with value: 0x05\n"
            "DEBUG: Operation: Soft\n"
            "Chassis Power Control: Soft\n");

  captured_.clear();
  expect_start_up();
  // A 0xC1 reply to the status read is printed as its decimal value, 193, on stderr, and the run
  // still ends with status 0.
  script_->expect(0x00, 0x01).reply({0xC1});
  EXPECT_EQ(run({"chassis", "status"}), 0);
  EXPECT_EQ(captured_.out, "");
  EXPECT_EQ(captured_.err, "[ERROR] Error: Error: 193\n");

  captured_.clear();
  expect_start_up();
  // Writes to parameter 0 come first and last around the others. The last one is still expected
  // after the parameter 5 write fails with 0xC1; the failure is reported on stderr while the
  // status stays 0.
  script_->expect(0x00, 0x08, {0x00, 0x01}).ok();
  script_->expect(0x00, 0x08, {0x04, 0x01, 0x01}).ok();
  script_->expect(0x00, 0x08, {0x05, 0x80, 0x88, 0x00, 0x00, 0x00}).reply({0xC1});
  script_->expect(0x00, 0x08, {0x00, 0x00}).ok();
  // The spelling boot-dev is taken here, since the run reaches the boot parameter writes and ends
  // with status 0.
  EXPECT_EQ(run({"chassis", "boot-dev", "disk", "--clear-cmos", "true"}), 0);
  EXPECT_EQ(captured_.out, "");
  EXPECT_EQ(captured_.err, "Set Chassis Boot Parameter 5 failed: Invalid command\n");
}

}  // namespace
}  // namespace vantorctl
