// The lan subcommand tree and the command values built from a parse.
#include <algorithm>
#include <cctype>
#include <functional>
#include <utility>
#include <vector>

#include "commands/lan/lan.hpp"
#include "commands/lan/param.hpp"

namespace vantorctl::commands::lan {

namespace {

using cli::Arg;
using cli::Command;
using cli::Matches;
using cli::ParseError;

// Shared by print and the stats subcommands, whose channel argument may be omitted.
constexpr std::string_view kOptionalChannelHelp = "Channel number (optional, default: auto-detect)";

// The words of a list as a value type, without help texts; `word` reads the
// word of a row.
template <class Rows, class Word = std::identity>
cli::ValueType word_type(const Rows& rows, Word word = {}) {
  // The projection lets plain word arrays (identity) and rows with a word member use the same
  // code.
  std::vector<cli::Word> words;
  words.reserve(rows.size());
  for (const auto& row : rows) words.push_back({std::string(std::invoke(word, row)), ""});
  return cli::words(std::move(words));
}

// The position of a typed word in its list, which is the value it names; the
// parser accepted only listed words.
template <class E, class Rows, class Word = std::identity>
std::expected<E, ParseError> word_of(const Matches& m, std::string_view id, const Rows& rows, Word word = {}) {
  const auto text = m.require_text(id);
  if (!text) return std::unexpected(text.error());
  // The cast makes the value the word's position in the list. Enum values must therefore follow
  // list order; for example, the third word gives E value 2.
  const auto it = std::ranges::find(rows, std::string_view(*text), word);
  // Reached only when the typed text is not in the list. The error is reported as a missing
  // argument.
  if (it == rows.end()) return std::unexpected(ParseError::missing_argument(id));
  return static_cast<E>(it - rows.begin());
}

// The value name is the id in upper case; for example, "lockout_threshold" shows as
// LOCKOUT_THRESHOLD. Every argument built here is required.
Arg text_arg(std::string id) {
  std::string name = id;
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return Arg::positional(std::move(id)).value_name(std::move(name)).required();
}

Arg channel_arg(std::string_view help, bool required) {
  Arg a = Arg::positional("channel").value_name("CHANNEL").type(cli::u8()).help(std::string(help));
  // Left optional where the help says the channel is auto-detected.
  if (required) a.required();
  return a;
}

Arg destination_arg() {
  return Arg::positional("destination").value_name("DESTINATION").type(cli::u8()).help("Alert destination").required();
}

// Always uses the id "state", which is the id state_of reads.
Arg state_arg(cli::ValueType type) { return text_arg("state").type(std::move(type)); }

// The chosen subcommand's name and parse result.
struct Chosen {
  // References into the parse result, valid only while the Matches passed to chosen lives.
  const std::string& name;
  const Matches& sub;
};

std::expected<Chosen, ParseError> chosen(const Matches& m) {
  const std::string* name = m.subcommand_name();
  if (name == nullptr) return std::unexpected(ParseError::missing_subcommand());
  return Chosen{*name, *m.subcommand_matches()};
}

// Passes an error on unchanged, or builds T from the value. Nested calls build layered variants;
// for example, wrap<LanSetParam>(wrap<IpAddr>(text)) gives LanSetParam{IpAddr{text}}.
template <class T, class V>
std::expected<T, ParseError> wrap(std::expected<V, ParseError> value) {
  if (!value) return std::unexpected(value.error());
  return T{std::move(*value)};
}

template <class T, class E, std::size_t N>
std::expected<T, ParseError> state_of(const Matches& m, const std::array<std::string_view, N>& list) {
  return wrap<T>(word_of<E>(m, "state", list));
}

}  // namespace

Command GatewayParam::define_subcommands(Command cmd) {
  // Both gateway forms take an argument with the same id, so from_matches reads it once, before
  // telling them apart.
  return cmd.subcommand(Command("ipaddr").arg(text_arg("address")))
      .subcommand(Command("macaddr").arg(text_arg("address")));
}

std::expected<GatewayParam, ParseError> GatewayParam::from_matches(const Matches& m) {
  const auto c = chosen(m);
  if (!c) return std::unexpected(c.error());
  const auto address = c->sub.require_text("address");
  if (!address) return std::unexpected(address.error());
  if (c->name == "ipaddr") return GatewayParam{IpAddr{*address}};
  if (c->name == "macaddr") return GatewayParam{MacAddr{*address}};
  return std::unexpected(ParseError::invalid_subcommand(c->name));
}

Command ArpParam::define_subcommands(Command cmd) {
  return cmd.subcommand(Command("interval").arg(text_arg("seconds").type(cli::u8())))
      .subcommand(Command("generate").arg(state_arg(word_type(ON_OFF_WORDS))))
      .subcommand(Command("respond").arg(state_arg(word_type(ON_OFF_WORDS))));
}

std::expected<ArpParam, ParseError> ArpParam::from_matches(const Matches& m) {
  const auto c = chosen(m);
  if (!c) return std::unexpected(c.error());
  if (c->name == "interval") return wrap<ArpParam>(wrap<Interval>(c->sub.require_u8("seconds")));
  if (c->name == "generate") return wrap<ArpParam>(state_of<Generate, OnOffState>(c->sub, ON_OFF_WORDS));
  if (c->name == "respond") return wrap<ArpParam>(state_of<Respond, OnOffState>(c->sub, ON_OFF_WORDS));
  return std::unexpected(ParseError::invalid_subcommand(c->name));
}

Command VlanParam::define_subcommands(Command cmd) {
  // The id is checked by parse_vlan_id while parsing, and it is not required.
  return cmd.subcommand(Command("id").arg(Arg::positional("id").value_name("ID").type(cli::checked_by(&parse_vlan_id))))
      .subcommand(Command("priority").arg(text_arg("priority").type(cli::u8())));
}

std::expected<VlanParam, ParseError> VlanParam::from_matches(const Matches& m) {
  const auto c = chosen(m);
  if (!c) return std::unexpected(c.error());
  if (c->name == "id") {
    const auto text = c->sub.get_text("id");
    // An omitted id gives an empty Id.
    if (!text) return VlanParam{Id{}};
    const auto id = parse_vlan_id(*text);
    // parse_vlan_id runs again to get the value. A rejection is reported as a missing id.
    if (!id) return std::unexpected(ParseError::missing_argument("id"));
    return VlanParam{Id{*id}};
  }
  if (c->name == "priority") return wrap<VlanParam>(wrap<Priority>(c->sub.require_u8("priority")));
  return std::unexpected(ParseError::invalid_subcommand(c->name));
}

Command BadPassThreshConfig::define_arguments(Command cmd) {
  struct Value {
    const char* id;
    bool wide;
    const char* help;
  };
  // Order here is the positional order of the arguments. The two interval values take 16 bits and
  // the three thresholds 8 bits.
  static constexpr std::array<Value, 5> kValues = {{
      {"generate_event", false,
       "Generate a Session Audit sensor event when the number of failed consecutive authentication attempts reaches "
       "this threshold"},
      {"reset_threshold", false, "Attempt to reset the bad password counter when this threshold is reached"},
      {"reset_interval", true, "Reset the bad password counter after this many seconds"},
      {"lockout_threshold", false, "Lock out the user when this threshold is reached"},
      {"lockout_interval", true, "Lock out the user for this many seconds"},
  }};
  for (const auto& v : kValues) cmd.arg(text_arg(v.id).type(v.wide ? cli::u16() : cli::u8()).help(v.help));
  return cmd;
}

std::expected<BadPassThreshConfig, ParseError> BadPassThreshConfig::from_matches(const Matches& m) {
  BadPassThreshConfig c;
  // Fields are filled by argument id, so this order need not match the positional order above. The
  // first argument that is missing ends the parse with its error.
  for (auto [id, field] :
       {std::pair{"generate_event", &c.generate_event}, std::pair{"reset_threshold", &c.reset_threshold},
        std::pair{"lockout_threshold", &c.lockout_threshold}}) {
    const auto v = m.require_u8(id);
    if (!v) return std::unexpected(v.error());
    *field = *v;
  }
  for (auto [id, field] :
       {std::pair{"reset_interval", &c.reset_interval}, std::pair{"lockout_interval", &c.lockout_interval}}) {
    const auto v = m.require_u16(id);
    if (!v) return std::unexpected(v.error());
    *field = *v;
  }
  return c;
}

// defgw and bakgw share the gateway tree, and like arp and vlan they show help when no further
// word is given.
Command LanSetParam::define_subcommands(Command cmd) {
  return cmd
      .subcommand(Command("ipsrc")
                      .about("Set IP address source (ipsrc)")
                      .arg(text_arg("source").type(word_type(IP_ADDRESS_SOURCES, &IpAddressSourceRow::word))))
      .subcommand(Command("ipaddr").about("Set IP address (ipaddr)").arg(text_arg("address")))
      .subcommand(Command("netmask").about("Set subnet mask (netmask)").arg(text_arg("mask")))
      .subcommand(Command("macaddr").about("Set MAC address (macaddr)").arg(text_arg("address")))
      .subcommand(GatewayParam::define_subcommands(Command("defgw").about("Set default gateway (defgw)"))
                      .subcommand_required_else_help())
      .subcommand(GatewayParam::define_subcommands(Command("bakgw").about("Set backup gateway (bakgw)"))
                      .subcommand_required_else_help())
      .subcommand(Command("snmp").about("Set SNMP community string (snmp)").arg(text_arg("community")))
      .subcommand(Command("user").about("Set user access (user)"))
      .subcommand(Command("access").about("Set channel access (access)").arg(state_arg(word_type(ON_OFF_WORDS))))
      .subcommand(
          ArpParam::define_subcommands(Command("arp").about("Set ARP control (arp)")).subcommand_required_else_help())
      .subcommand(
          Command("auth").about("Set authentication types (auth)").arg(text_arg("level")).arg(text_arg("types")))
      .subcommand(Command("password").about("Set session password (password)").arg(text_arg("password").secret()))
      .subcommand(VlanParam::define_subcommands(Command("vlan").about("Set VLAN configuration (vlan)"))
                      .subcommand_required_else_help())
      .subcommand(Command("alert").about("Set PEF alerting (alert)").arg(state_arg(word_type(ALERT_STATE_WORDS))))
      .subcommand(Command("cipher_privs")
                      .about("Set RMCP+ cipher suite privilege levels (cipher_privs)")
                      .arg(text_arg("privileges")))
      .subcommand(BadPassThreshConfig::define_arguments(
          Command("bad_pass_thresh").about("Set bad password threshold (bad_pass_thresh)")));
}

std::expected<LanSetParam, ParseError> LanSetParam::from_matches(const Matches& m) {
  const auto c = chosen(m);
  if (!c) return std::unexpected(c.error());
  const std::string& name = c->name;
  const Matches& sub = c->sub;
  const auto text = [&](std::string_view id) { return sub.require_text(id); };
  // The matched row's position becomes the IpAddressSource value.
  if (name == "ipsrc") {
    // The rows are in the order of their values.
    return wrap<LanSetParam>(
        wrap<IpSrc>(word_of<IpAddressSource>(sub, "source", IP_ADDRESS_SOURCES, &IpAddressSourceRow::word)));
  }
  if (name == "ipaddr") return wrap<LanSetParam>(wrap<IpAddr>(text("address")));
  if (name == "netmask") return wrap<LanSetParam>(wrap<NetMask>(text("mask")));
  if (name == "macaddr") return wrap<LanSetParam>(wrap<MacAddr>(text("address")));
  if (name == "defgw") return wrap<LanSetParam>(wrap<DefGw>(GatewayParam::from_matches(sub)));
  if (name == "bakgw") return wrap<LanSetParam>(wrap<BakGw>(GatewayParam::from_matches(sub)));
  if (name == "snmp") return wrap<LanSetParam>(wrap<Snmp>(text("community")));
  // user takes no arguments.
  if (name == "user") return LanSetParam{User{}};
  if (name == "access") return wrap<LanSetParam>(state_of<Access, OnOffState>(sub, ON_OFF_WORDS));
  if (name == "arp") return wrap<LanSetParam>(wrap<Arp>(ArpParam::from_matches(sub)));
  if (name == "auth") {
    const auto level = text("level");
    if (!level) return std::unexpected(level.error());
    const auto types = text("types");
    if (!types) return std::unexpected(types.error());
    return LanSetParam{Auth{*level, *types}};
  }
  if (name == "password") {
    // A missing password is reported as a missing argument.
    auto password = sub.take_secret("password");
    if (!password) return std::unexpected(ParseError::missing_argument("password"));
    return LanSetParam{Password{std::move(*password)}};
  }
  if (name == "vlan") return wrap<LanSetParam>(wrap<Vlan>(VlanParam::from_matches(sub)));
  if (name == "alert") return wrap<LanSetParam>(state_of<Alert, AlertState>(sub, ALERT_STATE_WORDS));
  if (name == "cipher_privs") return wrap<LanSetParam>(wrap<CipherPrivs>(text("privileges")));
  if (name == "bad_pass_thresh") return wrap<LanSetParam>(wrap<BadPassThresh>(BadPassThreshConfig::from_matches(sub)));
  return std::unexpected(ParseError::invalid_subcommand(name));
}

Command AlertCommand::define_subcommands(Command cmd) {
  return cmd
      .subcommand(Command("print")
                      .about("print <channel number> <alert destination>")
                      .arg(channel_arg("Channel number", true))
                      .arg(destination_arg()))
      .subcommand(Command("set")
                      .about("set <channel number> <alert destination> <command> <parameter>")
                      .arg(channel_arg("Channel number", true))
                      .arg(destination_arg())
                      .arg(text_arg("command").help("Command"))
                      .arg(text_arg("parameter").help("Parameter")));
}

std::expected<AlertCommand, ParseError> AlertCommand::from_matches(const Matches& m) {
  const auto c = chosen(m);
  if (!c) return std::unexpected(c.error());
  // Unknown names are rejected first, so channel and destination, which both subcommands share,
  // are read only for print and set.
  if (c->name != "print" && c->name != "set") return std::unexpected(ParseError::invalid_subcommand(c->name));
  const auto channel = c->sub.require_u8("channel");
  if (!channel) return std::unexpected(channel.error());
  const auto destination = c->sub.require_u8("destination");
  if (!destination) return std::unexpected(destination.error());
  // print needs only channel and destination, so it returns before command and parameter are read.
  if (c->name == "print") return AlertCommand{Print{*channel, *destination}};
  const auto command = c->sub.require_text("command");
  if (!command) return std::unexpected(command.error());
  const auto parameter = c->sub.require_text("parameter");
  if (!parameter) return std::unexpected(parameter.error());
  return AlertCommand{Set{*channel, *destination, *command, *parameter}};
}

Command StatsCommand::define_subcommands(Command cmd) {
  return cmd.subcommand(Command("get").about("get [<channel number>]").arg(channel_arg(kOptionalChannelHelp, false)))
      .subcommand(Command("clear").about("clear [<channel number>]").arg(channel_arg(kOptionalChannelHelp, false)));
}

std::expected<StatsCommand, ParseError> StatsCommand::from_matches(const Matches& m) {
  const auto c = chosen(m);
  if (!c) return std::unexpected(c.error());
  // The channel is nullopt when omitted.
  if (c->name == "get") return StatsCommand{Get{c->sub.get_u8("channel")}};
  if (c->name == "clear") return StatsCommand{Clear{c->sub.get_u8("channel")}};
  return std::unexpected(ParseError::invalid_subcommand(c->name));
}

Command LanCommand::define_subcommands(Command cmd) {
  return cmd
      .subcommand(Command("print").about("print [<channel number>]").arg(channel_arg(kOptionalChannelHelp, false)))
      .subcommand(LanSetParam::define_subcommands(Command("set")
                                                      .about("set <channel number> <command> <parameter>")
                                                      .arg(Arg::option("channel", 'c', "channel")
                                                               .value_name("CHANNEL")
                                                               .type(cli::u8())
                                                               .help("Channel number")
                                                               .default_value("1")))
                      .subcommand_required_else_help())
      .subcommand(
          AlertCommand::define_subcommands(Command("alert").about("alert print <channel number> <alert destination>"))
              .subcommand_required_else_help())
      .subcommand(StatsCommand::define_subcommands(Command("stats").about("stats get [<channel number>]"))
                      .subcommand_required_else_help());
}

std::expected<LanCommand, ParseError> LanCommand::from_matches(const Matches& m) {
  const auto c = chosen(m);
  if (!c) return std::unexpected(c.error());
  if (c->name == "print") return LanCommand{Print{c->sub.get_u8("channel")}};
  if (c->name == "set") {
    // Because of the default, this finds a value even when no channel was typed.
    const auto channel = c->sub.require_u8("channel");
    if (!channel) return std::unexpected(channel.error());
    // The parameter words are subcommands of set, so they are parsed from set's own matches.
    auto param = LanSetParam::from_matches(c->sub);
    if (!param) return std::unexpected(param.error());
    return LanCommand{Set{*channel, std::move(*param)}};
  }
  if (c->name == "alert") return wrap<LanCommand>(wrap<Alert>(AlertCommand::from_matches(c->sub)));
  if (c->name == "stats") return wrap<LanCommand>(wrap<Stats>(StatsCommand::from_matches(c->sub)));
  return std::unexpected(ParseError::invalid_subcommand(c->name));
}

}  // namespace vantorctl::commands::lan
