/*
 * Defines the chassis subcommand tree for the command-line parser, turns the parsed matches into a
 * ChassisCommand variant, and runs it against a BMC interface. define_subcommands and from_matches
 * must use the same subcommand and argument names, because from_matches finds each one by string.
 * ipmi_chassis_main visits the variant with a Dispatch object that owns the interface and moves it
 * into the handler for the chosen alternative. Identify and restart cause run here. Status, power
 * and bootdev are passed to their own modules.
 */
#include "commands/chassis/chassis.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "commands/chassis/bootdev.hpp"
#include "commands/chassis/power.hpp"
#include "commands/chassis/status.hpp"
#include "ipmi/bytes.hpp"
#include "ipmi/code_table.hpp"
#include "ipmi/ipmi.hpp"
#include "output.hpp"

namespace vantorctl::commands::chassis {

namespace {

// One row for each word of `chassis power`: the action, an optional hidden alias (empty when none)
// and the Chassis Control byte sent for it.
struct PowerWord {
  PowerAction::Value action;
  std::string_view word;
  std::string_view alias;
  std::uint8_t control_value;
};

// control_value indexes this array by PowerAction::Value, so the rows must stay in enum order. The
// Status row's 0 is never sent, because Dispatch queries power state for Status instead.
constexpr std::array<PowerWord, 7> kPowerWords = {{
    {PowerAction::Status, "status", "", 0},
    {PowerAction::On, "on", "up", 1},
    {PowerAction::Off, "off", "down", 0},
    {PowerAction::Cycle, "cycle", "", 2},
    {PowerAction::Reset, "reset", "", 3},
    {PowerAction::Diag, "diag", "", 4},
    {PowerAction::Soft, "soft", "acpi", 5},
}};
static_assert(ipmi::rows_in_code_order(kPowerWords, &PowerWord::action));

// Restart causes 12 to 15 are reserved and have no row.
constexpr std::array<ipmi::CodeText, 12> kRestartCauses = {{
    {0, "unknown"},
    {1, "chassis power control command"},
    {2, "reset via pushbutton"},
    {3, "power-up via pushbutton"},
    {4, "watchdog expired"},
    {5, "OEM"},
    {6, "power-up due to always-restore power policy"},
    {7, "power-up due to restore-previous power policy"},
    {8, "reset via PEF"},
    {9, "power-cycle via PEF"},
    {10, "soft reset"},
    {11, "power-up via RTC wakeup"},
}};
static_assert(ipmi::rows_in_code_order(kRestartCauses, &ipmi::CodeText::code));

// The cause is used as an index, which holds because rows 0 to 11 carry codes 0 to 11. Any cause
// of 12 or more, such as 13, gives "Unknown".
std::string_view restart_cause_text(std::uint8_t cause) {
  return cause < kRestartCauses.size() ? kRestartCauses[cause].text : "Unknown";
}

// The parser accepts only these words and can show each one with its help text.
cli::Arg boot_device_arg() {
  std::vector<cli::Word> words;
  words.reserve(BOOT_DEVICES.size());
  for (const auto& row : BOOT_DEVICES) words.push_back({std::string(row.word), std::string(row.help)});
  return cli::Arg::positional("device").value_name("DEVICE").type(cli::words(std::move(words)));
}

// Returns nullopt when no device was typed, and Dispatch then prints the usage text instead of
// sending anything.
std::optional<BootDevice> boot_device_of(const cli::Matches& m) {
  const auto word = m.get_text("device");
  if (!word) return std::nullopt;
  const auto it =
      std::find_if(BOOT_DEVICES.begin(), BOOT_DEVICES.end(), [&](const auto& r) { return r.word == *word; });
  if (it == BOOT_DEVICES.end()) return std::nullopt;
  return it->device;
}

}  // namespace

std::uint8_t PowerAction::control_value() const { return kPowerWords[value].control_value; }

// Each row becomes a subcommand named by its word. Rows such as "on" also get their alias ("up")
// as a hidden alias.
cli::Command PowerAction::define_subcommands(cli::Command cmd) {
  for (const auto& w : kPowerWords) {
    cli::Command sub{std::string(w.word)};
    if (!w.alias.empty()) sub.hidden_alias(std::string(w.alias));
    cmd.subcommand(std::move(sub));
  }
  return cmd;
}

// The subcommand name is matched against each row's word; a name found in no row gives
// invalid_subcommand.
std::expected<PowerAction, cli::ParseError> PowerAction::from_matches(const cli::Matches& m) {
  const std::string* name = m.subcommand_name();
  if (name == nullptr) return std::unexpected(cli::ParseError::missing_subcommand());
  const auto it = std::find_if(kPowerWords.begin(), kPowerWords.end(), [&](const auto& w) { return w.word == *name; });
  if (it == kPowerWords.end()) return std::unexpected(cli::ParseError::invalid_subcommand(*name));
  return PowerAction{it->action};
}

// restart_cause and bootdev also answer to hidden hyphenated aliases. The power group shows help
// when no power word follows it. bootdev's clear-cmos option is parsed as a boolean.
cli::Command ChassisCommand::define_subcommands(cli::Command cmd) {
  cmd.subcommand(cli::Command("status"))
      .subcommand(PowerAction::define_subcommands(cli::Command("power")).subcommand_required_else_help())
      .subcommand(cli::Command("identify").arg(cli::Arg::positional("seconds").value_name("SECONDS").type(cli::u32())))
      .subcommand(cli::Command("restart_cause").hidden_alias("restart-cause"))
      .subcommand(
          cli::Command("bootdev")
              .about(format_bootdev_about())
              .hidden_alias("boot-dev")
              .arg(boot_device_arg())
              .arg(cli::Arg::option("clear_cmos", 0, "clear-cmos").value_name("CLEAR_CMOS").type(cli::boolean())));
  return cmd;
}

std::expected<ChassisCommand, cli::ParseError> ChassisCommand::from_matches(const cli::Matches& m) {
  const std::string* name = m.subcommand_name();
  if (name == nullptr) return std::unexpected(cli::ParseError::missing_subcommand());
  // Dereferenced only after a subcommand name was found, so the matches of that subcommand exist.
  const cli::Matches& sub = *m.subcommand_matches();
  if (*name == "status") return ChassisCommand{Status{}};
  if (*name == "power") {
    auto action = PowerAction::from_matches(sub);
    if (!action) return std::unexpected(action.error());
    return ChassisCommand{Power{*action}};
  }
  if (*name == "identify") return ChassisCommand{Identify{sub.get_u32("seconds")}};
  if (*name == "restart_cause") return ChassisCommand{RestartCause{}};
  // Both fields stay optional here. A missing device prints usage, and a missing clear_cmos is
  // treated as false when dispatched.
  if (*name == "bootdev") return ChassisCommand{BootDev{boot_device_of(sub), sub.get_bool("clear_cmos")}};
  return std::unexpected(cli::ParseError::invalid_subcommand(*name));
}

std::expected<void, std::string> ipmi_chassis_identify(std::unique_ptr<ipmi::IpmiIntf> intf,
                                                       std::optional<std::uint32_t> interval) {
  // The interval is sent as one byte, so any value above 255 is rejected before a request is made;
  // for example, 300 fails here.
  if (interval && *interval > 0xFF) {
    return std::unexpected(std::string("Identify interval must be between 0-255 seconds"));
  }
  const std::array<std::uint8_t, 1> data{static_cast<std::uint8_t>(interval.value_or(0))};
  const auto req =
      ipmi::IpmiRequest::make(ipmi::NETFN_CHASSIS, IPMI_CHASSIS_IDENTIFY,
                              interval ? std::span<const std::uint8_t>(data) : std::span<const std::uint8_t>());
  const auto rsp = ipmi::request(*intf, req);
  if (!rsp) {
    if (rsp.error().no_response()) return std::unexpected(std::string("Unable to set Chassis Identify"));
    return std::unexpected(fmt::format("Set Chassis Identify failed: {}", completion_code_number(*rsp.error().ccode)));
  }
  if (!interval) {
    output::out("Chassis identify interval: default (15 seconds)\n");
  } else if (*interval == 0) {
    output::out("Chassis identify interval: off\n");
  } else {
    output::print("Chassis identify interval: {} seconds\n", *interval);
  }
  return {};
}

std::expected<void, std::string> ipmi_chassis_restart_cause(std::unique_ptr<ipmi::IpmiIntf> intf) {
  const auto rsp = ipmi::request(*intf, ipmi::IpmiRequest::make(ipmi::NETFN_CHASSIS, IPMI_GET_SYSTEM_RESTART_CAUSE));
  if (!rsp) {
    if (rsp.error().no_response()) return std::unexpected(std::string("Unable to get Chassis Restart Cause"));
    return std::unexpected(
        fmt::format("Get Chassis Restart Cause failed: {}", completion_code_number(*rsp.error().ccode)));
  }
  // The cause is in the low four bits of byte 0, so an empty answer is rejected first. For
  // example, 0x24 gives cause 4, "watchdog expired".
  if (rsp->bytes().empty()) return std::unexpected(std::string("Invalid response data length"));
  output::print("System restart cause: {}\n", restart_cause_text(ipmi::ByteReader(rsp->bytes()).u8(0) & 0x0F));
  return {};
}

std::expected<void, std::string> ipmi_chassis_main(ChassisCommand cmd, std::unique_ptr<ipmi::IpmiIntf> intf) {
  // Holds the interface so that the one handler std::visit calls can move it into its command.
  struct Dispatch {
    std::unique_ptr<ipmi::IpmiIntf> intf;

    std::expected<void, std::string> operator()(const ChassisCommand::Status&) {
      return status::ipmi_chassis_status(std::move(intf));
    }
    std::expected<void, std::string> operator()(const ChassisCommand::Power& p) {
      // The Status word reads the power state and prints on or off. The other words send Chassis
      // Control with their row's value.
      if (p.action.value != PowerAction::Status) {
        return power::ipmi_chassis_power_control(std::move(intf), p.action.control_value());
      }
      const auto on = power::ipmi_chassis_power_status(std::move(intf));
      if (!on) return std::unexpected(on.error());
      output::print("Chassis Power is {}\n", *on ? "on" : "off");
      return {};
    }
    std::expected<void, std::string> operator()(const ChassisCommand::Identify& i) {
      return ipmi_chassis_identify(std::move(intf), i.seconds);
    }
    std::expected<void, std::string> operator()(const ChassisCommand::RestartCause&) {
      return ipmi_chassis_restart_cause(std::move(intf));
    }
    std::expected<void, std::string> operator()(const ChassisCommand::BootDev& b) {
      if (!b.device) {
        output::out(format_bootdev_usage());
        return {};
      }
      return ipmi_chassis_set_bootdev(std::move(intf), *b.device, b.clear_cmos.value_or(false));
    }
  };
  return std::visit(Dispatch{std::move(intf)}, cmd.action);
}

}  // namespace vantorctl::commands::chassis
