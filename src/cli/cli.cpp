/*
 * Builds the vantorctl command tree and converts a parse result into a typed Cli value.
 * define_command registers the global options on the root and attaches eight command groups, each
 * filled by its own define_subcommands function. parse_args parses the process arguments against
 * that tree and hands the root Matches to Cli::from_matches, which fills GlobalArgs, then
 * dispatches on the chosen group's name to that group's from_matches. Word-list values are stored
 * as text and become enums by their position in the lists declared here.
 */
#include "cli.hpp"

#include <array>
#include <utility>

namespace vantorctl::cli {

namespace {

// Word lists for the enum-typed options; each keeps the order of its enum's enumerators, so
// "operator" at index 2 becomes PrivilegeLevel::Operator. The empty texts are the words' help
// texts.
const std::vector<Word> kInterfaceWords = {{"open", ""}};
const std::vector<Word> kPrivilegeWords = {
    {"callback", ""}, {"user", ""}, {"operator", ""}, {"administrator", ""}, {"oem", ""}};
const std::vector<Word> kAuthWords = {{"none", ""}, {"md2", ""}, {"md5", ""}, {"oem", ""}, {"password", ""}};
const std::vector<Word> kSolParameterWords = {{"enabled", ""}, {"privilege-level", ""}, {"baud-rate", ""}};

// The index of a word in its list; the parser has checked the word.
template <class E>
E word_value(const std::vector<Word>& list, const std::string& word) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].word == word) return static_cast<E>(i);
  }
  // Reached only for a word absent from the list, which then maps to the first enumerator.
  return static_cast<E>(0);
}

// An option with a value name for the help; its value type stays text unless type() replaces it.
Arg opt(std::string id, char s, std::string l, std::string value_name) {
  Arg a = Arg::option(std::move(id), s, std::move(l));
  a.value_name(std::move(value_name));
  return a;
}

Arg flag(std::string id, char s, std::string l, std::string value_name) {
  Arg a = opt(std::move(id), s, std::move(l), std::move(value_name));
  a.action(Action::Flag);
  return a;
}

// One row of the group table in define_command: the group word, its about text, whether it demands
// a subcommand, and the function that adds its subtree.
struct Group {
  const char* word;
  const char* about;
  bool required;
  Command (*define)(Command);
};

}  // namespace

Command GlobalArgs::define_arguments(Command cmd) {
  // Options with an empty long name have only their short form, such as -v and -d. Defaults are
  // given as text, which lets from_matches require those values; password and kg_key are marked
  // secret and are read back with take_secret.
  cmd.arg(flag("help", 'h', "help", "HELP"))
      .arg(flag("version", 'V', "version", "VERSION"))
      .arg(opt("verbose", 'v', "", "VERBOSE").action(Action::Count).help("Verbose (can use multiple times)"))
      .arg(flag("csv_output", 'c', "csv-output", "CSV_OUTPUT"))
      .arg(opt("interface", 'I', "interface", "INTERFACE").type(words(kInterfaceWords)).default_value("open"))
      .arg(opt("devnum", 'd', "", "DEVNUM").type(u8()).default_value("0"))
      .arg(opt("devfile", 'D', "devfile", "DEVFILE").type(path()))
      .arg(opt("hostname", 'H', "hostname", "HOSTNAME"))
      .arg(opt("port", 'p', "port", "PORT").type(u16()).default_value("623"))
      .arg(flag("ipv4", '4', "", "IPV4").conflicts_with("ipv6").help("Use only IPv4"))
      .arg(flag("ipv6", '6', "", "IPV6").conflicts_with("ipv4").help("Use only IPv6"))
      .arg(opt("username", 'U', "username", "USERNAME"))
      .arg(opt("password", 'P', "password", "PASSWORD").secret())
      .arg(opt("password_file", 'f', "password-file", "PASSWORD_FILE").type(path()))
      .arg(flag("password_prompt", 'a', "password-prompt", "PASSWORD_PROMPT"))
      .arg(flag("password_env", 'E', "", "PASSWORD_ENV").help("Read password from IPMI_PASSWORD environment variable"))
      .arg(opt("privilege", 'L', "privilege", "PRIVILEGE").type(words(kPrivilegeWords)).default_value("administrator"))
      .arg(opt("comm_size", 'z', "", "COMM_SIZE").type(u32()).help("Change Size of Communication Channel (OEM)"))
      .arg(opt("oemtype", 'o', "", "OEMTYPE").help("Setup for OEM (use 'list' to see available OEM types)"))
      .arg(opt("authtype", 'A', "authtype", "AUTHTYPE").type(words(kAuthWords)))
      .arg(opt("sdr_cache", 'S', "sdr-cache", "SDR_CACHE").type(path()))
      .arg(opt("sel_oem", 'O', "sel-oem", "SEL_OEM").type(path()))
      .arg(opt("timeout", 'N', "timeout", "TIMEOUT").type(u32()).default_value("2"))
      .arg(opt("retries", 'R', "retries", "RETRIES").type(u32()).default_value("4"))
      .arg(opt("target_channel", 'b', "target-channel", "TARGET_CHANNEL").type(u8()).default_value("0"))
      .arg(opt("target_addr", 't', "target-addr", "TARGET_ADDR").type(u8()).default_value("0"))
      .arg(opt("transit_addr", 'T', "transit-addr", "TRANSIT_ADDR").type(u8()).default_value("0"))
      .arg(opt("transit_channel", 'B', "transit-channel", "TRANSIT_CHANNEL").type(u8()).default_value("0"))
      .arg(opt("target_lun", 'l', "target-lun", "TARGET_LUN").type(u8()).default_value("0"))
      .arg(opt("arg_addr", 'm', "arg-addr", "ARG_ADDR").type(u8()).default_value("0"))
      .arg(opt("kg_key", 'k', "kg-key", "KG_KEY").secret())
      .arg(flag("kg_env", 'K', "kg-env", "KG_ENV"))
      .arg(opt("hex_key", 'y', "hex-key", "HEX_KEY"))
      .arg(flag("key_prompt", 'Y', "key-prompt", "KEY_PROMPT"))
      .arg(opt("cipher_suite", 'C', "cipher-suite", "CIPHER_SUITE").type(u8()))
      .arg(opt("sol_escape", 'e', "sol-escape", "SOL_ESCAPE").type(one_char()));
  return cmd;
}

// Values that must exist are looked up first and any failure returns early; the remaining members
// are copied without checks.
std::expected<GlobalArgs, ParseError> GlobalArgs::from_matches(const Matches& m) {
  GlobalArgs g;
  // Options with a default always have a value after a parse.
  const auto interface = m.require_text("interface");
  const auto devnum = m.require_u8("devnum");
  const auto port = m.require_u16("port");
  const auto privilege = m.require_text("privilege");
  if (!interface) return std::unexpected(interface.error());
  if (!devnum) return std::unexpected(devnum.error());
  if (!port) return std::unexpected(port.error());
  if (!privilege) return std::unexpected(privilege.error());
  // Matches offers no require_u32, so a missing value for these two defaulted options becomes a
  // missing-argument error here.
  const auto timeout = m.get_u32("timeout");
  const auto retries = m.get_u32("retries");
  if (!timeout) return std::unexpected(ParseError::missing_argument("timeout"));
  if (!retries) return std::unexpected(ParseError::missing_argument("retries"));
  // Pairs each byte option's id with the member it fills, so one loop requires and stores all six;
  // the first absent value ends the parse with its error.
  std::array<std::pair<const char*, std::uint8_t*>, 6> bytes = {{
      {"target_channel", &g.target_channel},
      {"target_addr", &g.target_addr},
      {"transit_addr", &g.transit_addr},
      {"transit_channel", &g.transit_channel},
      {"target_lun", &g.target_lun},
      {"arg_addr", &g.arg_addr},
  }};
  for (auto& [id, field] : bytes) {
    const auto v = m.require_u8(id);
    if (!v) return std::unexpected(v.error());
    *field = *v;
  }

  g.verbose = m.get_count("verbose");
  g.csv_output = m.get_flag("csv_output");
  g.interface = word_value<InterfaceType>(kInterfaceWords, *interface);
  g.devnum = *devnum;
  g.devfile = m.get_text("devfile");
  g.hostname = m.get_text("hostname");
  g.port = *port;
  g.ipv4 = m.get_flag("ipv4");
  g.ipv6 = m.get_flag("ipv6");
  g.username = m.get_text("username");
  // take_secret moves the value out of the matches, so this is the only read that returns it.
  g.password = m.take_secret("password");
  g.password_file = m.get_text("password_file");
  g.password_prompt = m.get_flag("password_prompt");
  g.password_env = m.get_flag("password_env");
  g.privilege = word_value<PrivilegeLevel>(kPrivilegeWords, *privilege);
  g.comm_size = m.get_u32("comm_size");
  g.oemtype = m.get_text("oemtype");
  // authtype has no default and stays absent unless given; a given word converts like privilege.
  if (const auto auth = m.get_text("authtype")) g.authtype = word_value<AuthType>(kAuthWords, *auth);
  g.sdr_cache = m.get_text("sdr_cache");
  g.sel_oem = m.get_text("sel_oem");
  g.timeout = *timeout;
  g.retries = *retries;
  g.kg_key = m.take_secret("kg_key");
  g.kg_env = m.get_flag("kg_env");
  g.hex_key = m.get_text("hex_key");
  g.key_prompt = m.get_flag("key_prompt");
  g.cipher_suite = m.get_u8("cipher_suite");
  g.sol_escape = m.get_text("sol_escape");
  return g;
}

Command SolCommand::define_subcommands(Command cmd) {
  // A factory rather than one Arg, because each subcommand takes its own copy; short name 0 leaves
  // only --instance.
  auto instance = [] { return Arg::option("instance", 0, "instance").value_name("INSTANCE").type(u8()); };
  cmd.subcommand(Command("info"))
      .subcommand(Command("activate").arg(instance()))
      .subcommand(Command("deactivate").arg(instance()))
      .subcommand(Command("set")
                      .arg(Arg::positional("param").value_name("PARAM").type(words(kSolParameterWords)).required())
                      .arg(Arg::positional("value").value_name("VALUE").required()));
  return cmd;
}

std::expected<SolCommand, ParseError> SolCommand::from_matches(const Matches& m) {
  const std::string* name = m.subcommand_name();
  if (name == nullptr) return std::unexpected(ParseError::missing_subcommand());
  // Non-null whenever subcommand_name is, since both read the same stored pair.
  const Matches& sub = *m.subcommand_matches();
  if (*name == "info") return SolCommand{Info{}};
  if (*name == "activate") return SolCommand{Activate{sub.get_u8("instance")}};
  if (*name == "deactivate") return SolCommand{Deactivate{sub.get_u8("instance")}};
  if (*name == "set") {
    const auto param = sub.require_text("param");
    if (!param) return std::unexpected(param.error());
    const auto value = sub.require_text("value");
    if (!value) return std::unexpected(value.error());
    // PARAM was checked against kSolParameterWords, so word_value finds it; VALUE is passed on as
    // text.
    return SolCommand{Set{word_value<SolParameter>(kSolParameterWords, *param), *value}};
  }
  return std::unexpected(ParseError::invalid_subcommand(*name));
}

Command Cli::define_command() {
  // One row per group, in the order of MainCommand's alternatives. Only sensor has required set to
  // false, so a bare sensor word is accepted instead of showing the help.
  static constexpr std::array<Group, 8> groups = {{
      {"chassis", "原始IPMI命令 机箱控制", true, &commands::chassis::ChassisCommand::define_subcommands},
      {"mc", "BMC管理控制器命令", true, &commands::mc::McCommand::define_subcommands},
      {"sensor", "传感器管理", false, &commands::sensor::SensorCommand::define_subcommands},
      {"sdr", "SDR repository管理", true, &commands::sdr::SdrCommand::define_subcommands},
      {"user", "User management", true, &commands::user::UserCommand::define_subcommands},
      {"lan", "网络配置", true, &commands::lan::LanCommand::define_subcommands},
      {"sol", "远程串口控制台", true, &SolCommand::define_subcommands},
      {"sel", "硬件事件日志", true, &commands::sel::SelCommand::define_subcommands},
  }};
  Command root = GlobalArgs::define_arguments(Command("vantorctl"));
  for (const auto& g : groups) {
    // Each group's function receives a fresh command named by the group word and returns it with
    // its subcommands added.
    Command group = g.define(Command(g.word));
    if (g.required) group.subcommand_required_else_help();
    group.about(g.about);
    root.subcommand(std::move(group));
  }
  root.subcommand_required_else_help().version("1.0.0").about("IPMI management utility");
  return root;
}

namespace {

// Turns a group's result into the MainCommand alternative of type T, passing an error through
// unchanged; in_place_type needs T to appear exactly once in the variant.
template <class T, class R>
std::expected<MainCommand, ParseError> wrap(std::expected<R, ParseError> value) {
  if (!value) return std::unexpected(value.error());
  return MainCommand(std::in_place_type<T>, std::move(*value));
}

}  // namespace

std::expected<Cli, ParseError> Cli::from_matches(const Matches& m) {
  // Globals are read first, so their error is returned even when the group's arguments are also
  // wrong.
  auto global = GlobalArgs::from_matches(m);
  if (!global) return std::unexpected(global.error());

  const std::string* name = m.subcommand_name();
  if (name == nullptr) return std::unexpected(ParseError::missing_subcommand());
  const Matches& sub = *m.subcommand_matches();

  // Starts as the unrecognized-name error, so a name matching none of the branches below is
  // returned as that error.
  std::expected<MainCommand, ParseError> command = std::unexpected(ParseError::invalid_subcommand(*name));
  using namespace commands;
  if (*name == "chassis") {
    command = wrap<chassis::ChassisCommand>(chassis::ChassisCommand::from_matches(sub));
  } else if (*name == "mc") {
    command = wrap<mc::McCommand>(mc::McCommand::from_matches(sub));
  } else if (*name == "sensor") {
    // Sensor is the one group whose result may be empty: held is built only when a subcommand word
    // is present and SensorCommand::knows_subcommand accepts it; otherwise it stays empty and no
    // error is raised.
    std::optional<sensor::SensorCommand> held;
    if (const std::string* word = sub.subcommand_name();
        word != nullptr && sensor::SensorCommand::knows_subcommand(*word)) {
      auto built = sensor::SensorCommand::from_matches(sub);
      if (!built) return std::unexpected(built.error());
      held = *built;
    }
    // Index 2 is the position of std::optional<SensorCommand> in MainCommand; wrap does not fit
    // because the alternative is the optional, not SensorCommand.
    command = MainCommand(std::in_place_index<2>, held);
  } else if (*name == "sdr") {
    command = wrap<sdr::SdrCommand>(sdr::SdrCommand::from_matches(sub));
  } else if (*name == "user") {
    command = wrap<user::UserCommand>(user::UserCommand::from_matches(sub));
  } else if (*name == "lan") {
    command = wrap<lan::LanCommand>(lan::LanCommand::from_matches(sub));
  } else if (*name == "sol") {
    command = wrap<SolCommand>(SolCommand::from_matches(sub));
  } else if (*name == "sel") {
    command = wrap<sel::SelCommand>(sel::SelCommand::from_matches(sub));
  }
  if (!command) return std::unexpected(command.error());
  return Cli{std::move(*global), std::move(*command)};
}

std::expected<Cli, ParseError> Cli::parse_args(const std::vector<std::string>& args,
                                               std::vector<SecretPosition>* secrets) {
  // The tree is rebuilt on every call; secrets goes straight to parse, so positions are reported
  // even when the parse fails.
  auto parsed = parse(define_command(), args, secrets);
  if (!parsed) return std::unexpected(parsed.error());
  return from_matches(parsed->matches);
}

}  // namespace vantorctl::cli
