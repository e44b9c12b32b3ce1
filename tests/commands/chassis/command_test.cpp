// The chassis command tree, parsed through the program's whole command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli.hpp"
#include "commands/chassis/chassis.hpp"

namespace vantorctl::commands::chassis {
namespace {

// Prepends the program name and the chassis group, so each test lists only the words after
// "chassis".
std::expected<cli::Cli, cli::ParseError> parse(std::vector<std::string> words) {
  words.insert(words.begin(), {"vantorctl", "chassis"});
  return cli::Cli::parse_args(words);
}

// The parsed chassis value of a command line that must parse.
ChassisCommand chassis_of(const std::vector<std::string>& words) {
  auto cli = parse(words);
  // On a parse failure the rendered parser error is reported, and a default command is returned so
  // the caller's checks run on it instead of crashing.
  EXPECT_TRUE(cli) << words[0] << ": " << cli.error().rendered();
  if (!cli) return {};
  return std::get<ChassisCommand>(cli->command);
}

TEST(ChassisCommandLine, PowerWordsAndTheirAliases) {
  // up, down and acpi are aliases that must map to the same actions as on, off and soft.
  const std::vector<std::pair<std::vector<std::string>, PowerAction::Value>> cases = {
      {{"power", "status"}, PowerAction::Status}, {{"power", "on"}, PowerAction::On},
      {{"power", "up"}, PowerAction::On},         {{"power", "off"}, PowerAction::Off},
      {{"power", "down"}, PowerAction::Off},      {{"power", "cycle"}, PowerAction::Cycle},
      {{"power", "reset"}, PowerAction::Reset},   {{"power", "diag"}, PowerAction::Diag},
      {{"power", "soft"}, PowerAction::Soft},     {{"power", "acpi"}, PowerAction::Soft},
  };
  for (const auto& [words, action] : cases) {
    const auto cmd = chassis_of(words);
    const auto* power = std::get_if<ChassisCommand::Power>(&cmd.action);
    ASSERT_NE(power, nullptr) << words[1];
    EXPECT_EQ(power->action.value, action) << words[1];
  }
}

TEST(ChassisCommandLine, OtherSubcommandsAndTheirValues) {
  // restart_cause and restart-cause must parse to the same command.
  EXPECT_TRUE(std::holds_alternative<ChassisCommand::Status>(chassis_of({"status"}).action));
  EXPECT_TRUE(std::holds_alternative<ChassisCommand::RestartCause>(chassis_of({"restart_cause"}).action));
  EXPECT_TRUE(std::holds_alternative<ChassisCommand::RestartCause>(chassis_of({"restart-cause"}).action));

  const auto identify = [](const std::vector<std::string>& w) {
    return std::get<ChassisCommand::Identify>(chassis_of(w).action).seconds;
  };
  EXPECT_EQ(identify({"identify"}), std::nullopt);
  EXPECT_EQ(identify({"identify", "300"}), 300u);
  // The parser accepts any uint32 for identify; the 0 to 255 range is checked only when the
  // command runs.
  EXPECT_EQ(identify({"identify", "4294967295"}), 4294967295u);

  struct BootCase {
    std::vector<std::string> words;
    std::optional<BootDevice> device;
    std::optional<bool> clear_cmos;
  };
  // The device is optional, and --clear-cmos takes true or false on either side of it.
  const std::vector<BootCase> boot = {
      {{"bootdev"}, std::nullopt, std::nullopt},
      {{"bootdev", "--clear-cmos", "true"}, std::nullopt, true},
      {{"bootdev", "pxe"}, BootDevice::Pxe, std::nullopt},
      {{"boot-dev", "pxe"}, BootDevice::Pxe, std::nullopt},
      {{"bootdev", "floppy", "--clear-cmos", "false"}, BootDevice::Floppy, false},
      {{"bootdev", "--clear-cmos", "true", "disk"}, BootDevice::Disk, true},
      {{"bootdev", "none"}, BootDevice::None, std::nullopt},
  };
  for (const auto& c : boot) {
    const auto cmd = chassis_of(c.words);
    const auto* b = std::get_if<ChassisCommand::BootDev>(&cmd.action);
    ASSERT_NE(b, nullptr) << c.words.back();
    EXPECT_EQ(b->device, c.device) << c.words.back();
    EXPECT_EQ(b->clear_cmos, c.clear_cmos) << c.words.back();
  }
}

TEST(ChassisCommandLine, RefusedWords) {
  struct Case {
    std::vector<std::string> words;
    cli::ErrorKind kind;
  };
  // Words are case sensitive and identify takes decimal only. A value one past the uint32 maximum
  // is refused, and so are extra words. A wrong power word counts as an unrecognized subcommand,
  // while a wrong bootdev device counts as a usage error.
  const std::vector<Case> cases = {
      {{"power"}, cli::ErrorKind::MissingSubcommandHelp},
      {{"power", "foo"}, cli::ErrorKind::UnrecognizedSubcommand},
      {{"foo"}, cli::ErrorKind::UnrecognizedSubcommand},
      {{"power", "on", "now"}, cli::ErrorKind::Usage},
      {{"power", "On"}, cli::ErrorKind::UnrecognizedSubcommand},
      {{"identify", "0x10"}, cli::ErrorKind::Usage},
      {{"identify", "abc"}, cli::ErrorKind::Usage},
      {{"identify", "4294967296"}, cli::ErrorKind::Usage},
      {{"identify", "1", "2"}, cli::ErrorKind::Usage},
      {{"bootdev", "PXE"}, cli::ErrorKind::Usage},
      {{"bootdev", "pxe", "--clear-cmos", "yes"}, cli::ErrorKind::Usage},
      {{"bootdev", "pxe", "--clear-cmos"}, cli::ErrorKind::Usage},
      {{"bootdev", "pxe", "disk"}, cli::ErrorKind::Usage},
      {{"status", "now"}, cli::ErrorKind::Usage},
      {{"status", "-h"}, cli::ErrorKind::Usage},
  };
  for (const auto& c : cases) {
    const auto cli = parse(c.words);
    ASSERT_FALSE(cli) << c.words.back();
    EXPECT_EQ(cli.error().kind(), c.kind) << c.words.back() << "\n" << cli.error().rendered();
    // Every refusal must exit with code 2.
    EXPECT_EQ(cli.error().exit_code(), 2) << c.words.back();
  }
  // The parser names the devices in their order when it refuses one.
  const auto bad = parse({"bootdev", "usb"});
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().rendered().find("[possible values: none, pxe, disk, safe, diag, cdrom, bios, floppy]"),
            std::string::npos)
      << bad.error().rendered();
}

TEST(ChassisCommandLine, HelpTextsShowNoAliasAndTheBootdevAbout) {
  // Help requests come back as parse errors that carry the rendered help text.
  const auto group = cli::Cli::parse_args({"vantorctl", "help", "chassis"});
  ASSERT_FALSE(group);
  const std::string& text = group.error().rendered();
  for (const char* word : {"status", "power", "identify", "restart_cause", "bootdev"}) {
    EXPECT_NE(text.find(word), std::string::npos) << word;
  }
  // The aliases must not be listed in the group help.
  EXPECT_EQ(text.find("restart-cause"), std::string::npos);
  EXPECT_EQ(text.find("boot-dev"), std::string::npos);

  const auto power = cli::Cli::parse_args({"vantorctl", "help", "chassis", "power"});
  ASSERT_FALSE(power);
  for (const char* alias : {"up", "down", "acpi"}) {
    // Checks for each alias followed by a newline, so an alias may still appear inside a longer
    // line.
    EXPECT_EQ(power.error().rendered().find(std::string(alias) + "\n"), std::string::npos) << alias;
  }

  const auto bootdev = cli::Cli::parse_args({"vantorctl", "help", "chassis", "bootdev"});
  ASSERT_FALSE(bootdev);
  EXPECT_EQ(bootdev.error().kind(), cli::ErrorKind::DisplayHelp);
  EXPECT_TRUE(
      bootdev.error().rendered().starts_with("Set boot device for next boot\n\nSupported devices:\n"
                                             "  none   : Do not change boot device order\n"
                                             "  pxe    : Force PXE boot\n"
                                             "  disk   : Force boot from default Hard-drive\n"
                                             "  safe   : Force boot from default Hard-drive, request Safe Mode\n"
                                             "  diag   : Force boot from Diagnostic Partition\n"
                                             "  cdrom  : Force boot from CD/DVD\n"
                                             "  bios   : Force boot into BIOS Setup\n"
                                             "  floppy : Force boot from Floppy/primary removable media\n"
                                             "\nExample: vantorctl chassis bootdev pxe\n"))
      << bootdev.error().rendered();
  // Apart from the about text, the help also lists each device in its possible-values form, as
  // floppy shows.
  EXPECT_NE(bootdev.error().rendered().find("- floppy: Force boot from Floppy/primary removable media"),
            std::string::npos)
      << bootdev.error().rendered();
}

}  // namespace
}  // namespace vantorctl::commands::chassis
