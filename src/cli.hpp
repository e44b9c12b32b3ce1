// The complete command line of the program: the global options, the command
// groups and the sol subcommands.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/command.hpp"
#include "commands/chassis/chassis.hpp"
#include "commands/lan/lan.hpp"
#include "commands/mc/mc.hpp"
#include "commands/sdr/sdr.hpp"
#include "commands/sel/sel.hpp"
#include "commands/sensor/sensor.hpp"
#include "commands/user/user.hpp"
#include "secret.hpp"

namespace vantorctl::cli {

// Each enum's enumerator order matches its word list in cli.cpp, since word_value converts a word
// to the enumerator at its index; reordering either side changes what a word means.
enum class InterfaceType : std::uint8_t { Open };
enum class PrivilegeLevel : std::uint8_t { Callback, User, Operator, Administrator, Oem };
enum class AuthType : std::uint8_t { None, Md2, Md5, Oem, Password };
enum class SolParameter : std::uint8_t { Enabled, PrivilegeLevel, BaudRate };

// Filled by from_matches from the root Matches; the member initializers repeat the default texts
// that define_arguments registers, e.g. port 623, timeout 2, retries 4.
struct GlobalArgs {
  std::optional<bool> help;
  std::optional<bool> version;
  // The number of -v occurrences, capped at 255.
  std::uint8_t verbose = 0;
  bool csv_output = false;
  InterfaceType interface = InterfaceType::Open;
  std::uint8_t devnum = 0;
  std::optional<std::string> devfile;
  std::optional<std::string> hostname;
  std::uint16_t port = 623;
  bool ipv4 = false;
  bool ipv6 = false;
  std::optional<std::string> username;
  // Moved out of the matches with take_secret, so the matches no longer hold it afterwards.
  std::optional<SecretString> password;
  std::optional<std::string> password_file;
  bool password_prompt = false;
  bool password_env = false;
  PrivilegeLevel privilege = PrivilegeLevel::Administrator;
  // Absent when -z is not given.
  std::optional<std::uint32_t> comm_size;
  std::optional<std::string> oemtype;
  std::optional<AuthType> authtype;
  std::optional<std::string> sdr_cache;
  std::optional<std::string> sel_oem;
  std::uint32_t timeout = 2;
  std::uint32_t retries = 4;
  std::uint8_t target_channel = 0;
  std::uint8_t target_addr = 0;
  std::uint8_t transit_addr = 0;
  std::uint8_t transit_channel = 0;
  std::uint8_t target_lun = 0;
  std::uint8_t arg_addr = 0;
  std::optional<SecretString> kg_key;
  bool kg_env = false;
  std::optional<std::string> hex_key;
  bool key_prompt = false;
  std::optional<std::uint8_t> cipher_suite;
  // One character, as UTF-8.
  std::optional<std::string> sol_escape;

  static Command define_arguments(Command cmd);
  static std::expected<GlobalArgs, ParseError> from_matches(const Matches& m);
};

// Holds the parsed sol subcommand; from_matches picks the alternative by the subcommand name.
struct SolCommand {
  struct Info {};
  struct Activate {
    // Absent when --instance is not given.
    std::optional<std::uint8_t> instance;
  };
  struct Deactivate {
    std::optional<std::uint8_t> instance;
  };
  struct Set {
    // The word given for PARAM, converted by its index in kSolParameterWords.
    SolParameter param;
    // The value text as given; nothing is checked beyond its presence.
    std::string value;
  };
  std::variant<Info, Activate, Deactivate, Set> action;

  static Command define_subcommands(Command cmd);
  static std::expected<SolCommand, ParseError> from_matches(const Matches& m);
};

// One alternative per command group, in the order of the help text.
using MainCommand =
    std::variant<commands::chassis::ChassisCommand, commands::mc::McCommand,
                 std::optional<commands::sensor::SensorCommand>, commands::sdr::SdrCommand, commands::user::UserCommand,
                 commands::lan::LanCommand, SolCommand, commands::sel::SelCommand>;

struct Cli {
  GlobalArgs global;
  // Alternative 2 is an empty optional when sensor is given without a subcommand that
  // SensorCommand::knows_subcommand accepts.
  MainCommand command;

  static Command define_command();
  // Reads the global options first, then the group chosen at the root; the first error found is
  // returned.
  static std::expected<Cli, ParseError> from_matches(const Matches& m);
  // Parses the process arguments (program path first). The positions of
  // secret values are reported, also for a failed parse, so that the caller
  // can wipe its own copy.
  static std::expected<Cli, ParseError> parse_args(const std::vector<std::string>& args,
                                                   std::vector<SecretPosition>* secrets = nullptr);
};

}  // namespace vantorctl::cli
