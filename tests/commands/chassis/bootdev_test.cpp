// chassis bootdev: the Set System Boot Options writes and their failures.
#include "commands/chassis/bootdev.hpp"

#include <gtest/gtest.h>

#include "commands/chassis/bootparam.hpp"
#include "support/capture.hpp"
#include "support/fake_intf.hpp"
#include "support/scripted.hpp"

namespace vantorctl::commands::chassis {
namespace {

using testing::Bytes;
using testing::Script;

// Network function and command byte that every scripted write in this file expects; each test only
// varies the data that follows them.
constexpr std::uint8_t kChassis = 0x00;
constexpr std::uint8_t kSetBootOptions = 0x08;

// The first data byte is the boot parameter number, as the failure texts show: 0 for the progress
// writes, 4 for the acknowledge clear and 5 for the boot flags.
const Bytes kSetInProgress = {0x00, 0x01};
const Bytes kClearAck = {0x04, 0x01, 0x01};
// A full run sends five writes in this order: set in progress, clear acknowledge, boot flags,
// commit, set complete.
const Bytes kCommitWrite = {0x00, 0x02};
const Bytes kSetComplete = {0x00, 0x00};

class BootdevTest : public testing::ScriptedTest {
 protected:
  // Builds a BootDev chassis command and runs it through the same entry point as the command line;
  // clear_cmos stays unset unless a test passes it.
  std::expected<void, std::string> run(std::optional<BootDevice> device, std::optional<bool> clear_cmos = {}) {
    return ipmi_chassis_main(ChassisCommand{ChassisCommand::BootDev{device, clear_cmos}}, new_intf());
  }
  // Queues one expected Set Boot Options write; the returned builder picks the scripted answer:
  // ok, a completion code through reply, or no_reply.
  Script::Builder write(const Bytes& data) { return script_->expect(kChassis, kSetBootOptions, data); }
  // Parameter 5 with a fixed second byte; only the device byte varies between cases.
  static Bytes boot_flags(std::uint8_t byte2) { return {0x05, 0x80, byte2, 0x00, 0x00, 0x00}; }
};

TEST_F(BootdevTest, WithoutDeviceTheUsageIsPrintedAndNothingSent) {
  // The usage text must come out the same whether or not clear-cmos is given, and each run still
  // succeeds.
  for (const auto clear : {std::optional<bool>{}, std::optional<bool>{true}}) {
    captured_.clear();
    ASSERT_TRUE(run(std::nullopt, clear));
    EXPECT_EQ(captured_.out,
              "bootdev <device> [clear-cmos=yes|no]\n"
              "bootdev <device> [options=help,...]\n"
              "  none  : Do not change boot device order\n"
              "  pxe   : Force PXE boot\n"
              "  disk  : Force boot from default Hard-drive\n"
              "  safe  : Force boot from default Hard-drive, request Safe Mode\n"
              "  diag  : Force boot from Diagnostic Partition\n"
              "  cdrom : Force boot from CD/DVD\n"
              "  bios  : Force boot into BIOS Setup\n"
              "  floppy: Force boot from Floppy/primary removable media\n");
  }
  // Without a device, neither run sends anything to the BMC.
  EXPECT_TRUE(script_->sent().empty());
}

TEST_F(BootdevTest, EachDeviceWritesItsBootFlagsInsideTheProgressBracket) {
  struct Case {
    BootDevice device;
    std::optional<bool> clear_cmos;
    std::uint8_t flags;
    const char* word;
  };
  // clear_cmos true ORs 0x80 into the device byte, for example disk 0x08 | 0x80 = 0x88 and floppy
  // 0x3C | 0x80 = 0xBC; false gives the same byte as unset, as safe 0x0C shows.
  const std::vector<Case> cases = {
      {BootDevice::Pxe, std::nullopt, 0x04, "pxe"},   {BootDevice::None, std::nullopt, 0x00, "none"},
      {BootDevice::Disk, true, 0x88, "disk"},         {BootDevice::Safe, false, 0x0C, "safe"},
      {BootDevice::Diag, std::nullopt, 0x10, "diag"}, {BootDevice::Cdrom, std::nullopt, 0x14, "cdrom"},
      {BootDevice::Bios, std::nullopt, 0x18, "bios"}, {BootDevice::Floppy, std::nullopt, 0x3C, "floppy"},
      {BootDevice::Floppy, true, 0xBC, "floppy"},
  };
  for (const auto& c : cases) {
    captured_.clear();
    write(kSetInProgress).ok();
    write(kClearAck).ok();
    write(boot_flags(c.flags)).ok();
    write(kCommitWrite).ok();
    write(kSetComplete).ok();
    ASSERT_TRUE(run(c.device, c.clear_cmos));
    EXPECT_EQ(captured_.out, std::string("Set Boot Device to ") + c.word + "\n");
    EXPECT_EQ(captured_.err, "");
  }
}

TEST_F(BootdevTest, RefusedProgressWriteEndsTheOperationAndDropsTheBracketAfterwards) {
  write(kSetInProgress).no_reply();
  // No reply yields the "Error Setting" text, while a completion code yields "failed:" plus its
  // name; both get the "Failed to set progress: " prefix.
  EXPECT_EQ(run(BootDevice::Pxe).error(), "Failed to set progress: Error Setting Chassis Boot Parameter 0");
  // A progress write that gets no reply leaves USE_PROGRESS set.
  EXPECT_TRUE(bootparam::USE_PROGRESS);

  bootparam::USE_PROGRESS = false;
  write(kSetInProgress).reply({0xC1});
  EXPECT_EQ(run(BootDevice::Pxe).error(),
            "Failed to set progress: Set Chassis Boot Parameter 0 failed: Invalid command");
  EXPECT_EQ(captured_.out, "");

  // Once raised, the writes go without the set-in-progress bracket.
  write(kClearAck).ok();
  // This third run queues only the acknowledge and flag writes, so no progress, commit or complete
  // write may be sent.
  write(boot_flags(0x04)).ok();
  ASSERT_TRUE(run(BootDevice::Pxe));
  EXPECT_EQ(captured_.out, "Set Boot Device to pxe\n");
}

TEST_F(BootdevTest, RefusedAckWriteEndsTheOperation) {
  write(kSetInProgress).ok();
  // An undefined completion code is shown as "Unknown" with its hex value; nothing after the
  // failed acknowledge is queued, so no flag, commit or complete write may follow.
  write(kClearAck).reply({0x42});
  EXPECT_EQ(run(BootDevice::Disk).error(), "Failed to clear ACK: Set Chassis Boot Parameter 4 failed: Unknown (0x42)");
  write(kSetInProgress).ok();
  write(kClearAck).no_reply();
  EXPECT_EQ(run(BootDevice::Disk).error(), "Failed to clear ACK: Error Setting Chassis Boot Parameter 4");
  EXPECT_EQ(captured_.out, "");
  // After these two runs the progress flag reads as cleared.
  EXPECT_FALSE(bootparam::USE_PROGRESS);
}

TEST_F(BootdevTest, RefusedBootFlagsAreReportedOnStandardErrorOnly) {
  write(kSetInProgress).ok();
  write(kClearAck).ok();
  // A refused flag write does not fail the command: the result is still success, the message goes
  // to stderr and the success line is left out.
  write(boot_flags(0x14)).reply({0xCC});
  // No commit write is queued here, so after a refused flag write the run goes straight to set
  // complete.
  write(kSetComplete).ok();
  ASSERT_TRUE(run(BootDevice::Cdrom));
  EXPECT_EQ(captured_.out, "");
  EXPECT_EQ(captured_.err, "Set Chassis Boot Parameter 5 failed: Invalid data field in request\n");

  captured_.clear();
  write(kSetInProgress).ok();
  write(kClearAck).ok();
  write(boot_flags(0x14)).no_reply();
  // Set complete also gets no reply, yet only the flag error reaches stderr.
  write(kSetComplete).no_reply();
  ASSERT_TRUE(run(BootDevice::Cdrom));
  EXPECT_EQ(captured_.err, "Error Setting Chassis Boot Parameter 5\n");
}

TEST_F(BootdevTest, RefusedCommitAndCompleteWritesAreOnlyLogged) {
  // Commit and complete failures show up only as debug records, so the filter must include debug
  // for them to appear.
  log_level("debug");
  write(kSetInProgress).ok();
  write(kClearAck).ok();
  write(boot_flags(0x04)).ok();
  // A commit write refused with a code and a set complete with no reply each give one debug line;
  // the success line is still printed.
  write(kCommitWrite).reply({0xC1});
  write(kSetComplete).no_reply();
  ASSERT_TRUE(run(BootDevice::Pxe));
  EXPECT_EQ(captured_.out, "Set Boot Device to pxe\n");
  EXPECT_EQ(captured_.err,
            "[DEBUG] Commit write failed, but continuing anyway\n"
            "[DEBUG] Failed to set progress to complete, but continuing anyway\n");

  // At the default filter the records are not shown.
  captured_.clear();
  log_level("error,warn");
  write(kSetInProgress).ok();
  write(kClearAck).ok();
  write(boot_flags(0x04)).ok();
  write(kCommitWrite).no_reply();
  write(kSetComplete).ok();
  ASSERT_TRUE(run(BootDevice::Pxe));
  EXPECT_EQ(captured_.err, "");
}

}  // namespace
}  // namespace vantorctl::commands::chassis
