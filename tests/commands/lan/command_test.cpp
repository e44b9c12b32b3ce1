// The lan command line: what each command line parses to, and what the
// parser refuses.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "cli.hpp"
#include "commands/lan/lan.hpp"

namespace vantorctl::commands::lan {
namespace {

using Words = std::vector<std::string>;

// parse_args takes the program name as its first word, so one is put in front; words is a copy, so
// the caller's vector is left as it was.
std::expected<cli::Cli, cli::ParseError> parse(Words words) {
  words.insert(words.begin(), "vantorctl");
  return cli::Cli::parse_args(words);
}

// On a refused line this records a test failure with the rendered error and returns a default
// LanCommand, so the test goes on; std::get throws std::bad_variant_access if the line parsed to a
// command other than lan.
LanCommand lan_of(const Words& words) {
  auto cli = parse(words);
  if (!cli) {
    ADD_FAILURE() << words.back() << ": " << cli.error().rendered();
    return {};
  }
  return std::get<LanCommand>(std::move(cli->command));
}

// The `lan set` value of a command line; its channel in `channel`.
LanSetParam set_of(const Words& words, std::uint8_t* channel = nullptr) {
  auto lan = lan_of(words);
  auto* set = std::get_if<LanCommand::Set>(&lan.value);
  // A lan line that is not a set is also a failure, and an empty LanSetParam is returned.
  if (set == nullptr) {
    ADD_FAILURE() << "not a lan set: " << words.back();
    return {};
  }
  // The channel is written out only when the caller passes somewhere to put it.
  if (channel != nullptr) *channel = set->channel;
  return std::move(set->param);
}

// print and the stats commands keep an untyped channel as std::nullopt instead of filling in a
// number, unlike lan set below; 255, the largest uint8_t, is taken.
TEST(LanCommandLine, PrintAndStatsChannelsStayAbsentWhenNotTyped) {
  EXPECT_EQ(std::get<LanCommand::Print>(lan_of({"lan", "print"}).value).channel, std::nullopt);
  EXPECT_EQ(std::get<LanCommand::Print>(lan_of({"lan", "print", "2"}).value).channel, 2);
  EXPECT_EQ(std::get<LanCommand::Print>(lan_of({"lan", "print", "255"}).value).channel, 255);

  const auto get = std::get<LanCommand::Stats>(lan_of({"lan", "stats", "get"}).value).command;
  EXPECT_EQ(std::get<StatsCommand::Get>(get.value).channel, std::nullopt);
  const auto clear = std::get<LanCommand::Stats>(lan_of({"lan", "stats", "clear", "2"}).value).command;
  EXPECT_EQ(std::get<StatsCommand::Clear>(clear.value).channel, 2);
}

TEST(LanCommandLine, SetChannelOptionStandsBetweenSetAndTheParameter) {
  // The channel option goes right after set and defaults to 1; the short form, the long form with
  // a separate value and the long form with = all fill the same field.
  const std::vector<std::pair<Words, std::uint8_t>> cases = {
      {{"lan", "set", "ipaddr", "192.0.2.10"}, 1},
      {{"lan", "set", "-c", "2", "ipaddr", "192.0.2.10"}, 2},
      {{"lan", "set", "--channel", "2", "ipaddr", "192.0.2.10"}, 2},
      {{"lan", "set", "--channel=14", "ipaddr", "192.0.2.10"}, 14},
  };
  for (const auto& [words, want] : cases) {
    std::uint8_t channel = 0;
    const auto param = set_of(words, &channel);
    // words[2] is the word after set, which tells the cases apart in a failure message.
    EXPECT_EQ(channel, want) << words[2];
    ASSERT_TRUE(std::holds_alternative<LanSetParam::IpAddr>(param.value)) << words[2];
    EXPECT_EQ(std::get<LanSetParam::IpAddr>(param.value).address, "192.0.2.10");
  }
}

TEST(LanCommandLine, ParameterValues) {
  // The ipsrc values are matched in lower case; "DHCP" is refused in the cases further down.
  EXPECT_EQ(std::get<LanSetParam::IpSrc>(set_of({"lan", "set", "ipsrc", "dhcp"}).value).source, IpAddressSource::Dhcp);
  EXPECT_EQ(std::get<LanSetParam::IpSrc>(set_of({"lan", "set", "ipsrc", "bios"}).value).source, IpAddressSource::Bios);
  // netmask and macaddr keep their text as typed, so "x" and "m" pass the parser.
  EXPECT_EQ(std::get<LanSetParam::NetMask>(set_of({"lan", "set", "netmask", "x"}).value).mask, "x");
  EXPECT_EQ(std::get<LanSetParam::MacAddr>(set_of({"lan", "set", "macaddr", "m"}).value).address, "m");
  EXPECT_EQ(std::get<LanSetParam::Snmp>(set_of({"lan", "set", "snmp", "public"}).value).community, "public");
  // user takes no value; a word after it is refused below.
  EXPECT_TRUE(std::holds_alternative<LanSetParam::User>(set_of({"lan", "set", "user"}).value));
  EXPECT_EQ(std::get<LanSetParam::Access>(set_of({"lan", "set", "access", "off"}).value).state, OnOffState::Off);
  EXPECT_EQ(std::get<LanSetParam::Alert>(set_of({"lan", "set", "alert", "enable"}).value).state, AlertState::Enable);
  EXPECT_EQ(std::get<LanSetParam::Alert>(set_of({"lan", "set", "alert", "disable"}).value).state, AlertState::Disable);
  // auth takes a level and a types word, both kept as text; a missing TYPES is refused below.
  const auto auth = std::get<LanSetParam::Auth>(set_of({"lan", "set", "auth", "admin", "md5"}).value);
  EXPECT_EQ(auth.level, "admin");
  EXPECT_EQ(auth.types, "md5");
  EXPECT_EQ(
      std::get<LanSetParam::CipherPrivs>(set_of({"lan", "set", "cipher_privs", "XaaaaaaaaaaaaaaX"}).value).privileges,
      "XaaaaaaaaaaaaaaX");
  // The five numbers land in BadPassThreshConfig in the order typed.
  EXPECT_EQ(
      std::get<LanSetParam::BadPassThresh>(set_of({"lan", "set", "bad_pass_thresh", "3", "1", "60", "5", "300"}).value)
          .config,
      (BadPassThreshConfig{3, 1, 60, 5, 300}));
  // 255 and 65535 are taken in these places; 256 in the first place and 70000 in the third are
  // refused below.
  EXPECT_EQ(std::get<LanSetParam::BadPassThresh>(
                set_of({"lan", "set", "bad_pass_thresh", "255", "255", "65535", "255", "65535"}).value)
                .config,
            (BadPassThreshConfig{255, 255, 65535, 255, 65535}));
  const auto password = set_of({"lan", "set", "password", "s3cret"});
  // The password is held in a wrapper and read back through expose().
  EXPECT_EQ(std::get<LanSetParam::Password>(password.value).password.expose(), "s3cret");
}

TEST(LanCommandLine, NestedParameters) {
  // defgw and bakgw each take a nested ipaddr or macaddr word whose address is kept as text.
  const auto gw = std::get<LanSetParam::DefGw>(set_of({"lan", "set", "defgw", "ipaddr", "10.0.0.1"}).value).gateway;
  EXPECT_EQ(std::get<GatewayParam::IpAddr>(gw.value).address, "10.0.0.1");
  const auto bak = std::get<LanSetParam::BakGw>(set_of({"lan", "set", "bakgw", "macaddr", "00:11"}).value).gateway;
  EXPECT_EQ(std::get<GatewayParam::MacAddr>(bak.value).address, "00:11");

  const auto arp = [](const Words& w) { return std::get<LanSetParam::Arp>(set_of(w).value).arp; };
  // The interval takes any byte value, 255 included; 256 is refused below.
  EXPECT_EQ(std::get<ArpParam::Interval>(arp({"lan", "set", "arp", "interval", "255"}).value).seconds, 255);
  EXPECT_EQ(std::get<ArpParam::Generate>(arp({"lan", "set", "arp", "generate", "on"}).value).state, OnOffState::On);
  EXPECT_EQ(std::get<ArpParam::Respond>(arp({"lan", "set", "arp", "respond", "off"}).value).state, OnOffState::Off);

  const auto vlan = [](const Words& w) { return std::get<LanSetParam::Vlan>(set_of(w).value).vlan; };
  EXPECT_EQ(std::get<VlanParam::Id>(vlan({"lan", "set", "vlan", "id", "100"}).value).id, 100);
  // A leading + is taken, and both "off" and a missing value give std::nullopt.
  EXPECT_EQ(std::get<VlanParam::Id>(vlan({"lan", "set", "vlan", "id", "+4094"}).value).id, 4094);
  EXPECT_EQ(std::get<VlanParam::Id>(vlan({"lan", "set", "vlan", "id", "off"}).value).id, std::nullopt);
  EXPECT_EQ(std::get<VlanParam::Id>(vlan({"lan", "set", "vlan", "id"}).value).id, std::nullopt);
  // The priority takes any byte value at parse time; 256 is refused below.
  EXPECT_EQ(std::get<VlanParam::Priority>(vlan({"lan", "set", "vlan", "priority", "9"}).value).priority, 9);

  // The four alert set words fill channel, destination, command and parameter in that order.
  const auto alert = std::get<LanCommand::Alert>(lan_of({"lan", "alert", "set", "1", "2", "x", "y"}).value).command;
  const auto& set = std::get<AlertCommand::Set>(alert.value);
  EXPECT_EQ(set.channel, 1);
  EXPECT_EQ(set.destination, 2);
  EXPECT_EQ(set.command, "x");
  EXPECT_EQ(set.parameter, "y");
  const auto print = std::get<LanCommand::Alert>(lan_of({"lan", "alert", "print", "1", "3"}).value).command;
  // alert print reads the channel and then the destination, both required.
  EXPECT_EQ(std::get<AlertCommand::Print>(print.value).destination, 3);
}

// Refused command lines: the parser's usage error (status 2), the group's
// help for a command given nothing (status 2 as well, through the same
// road), or a word start-up answers itself.
TEST(LanCommandLine, RefusedCommandLines) {
  // Each case holds the refused line, the error kind expected and a piece of text the rendered
  // message must contain.
  struct Case {
    Words words;
    cli::ErrorKind kind;
    std::string in_message;
  };
  // -c after the parameter is refused because the option belongs to set itself. A bare "set" shows
  // the group's help, while "set -c 2" is a plain missing-subcommand error. A channel typed
  // positionally after set is taken as an unknown subcommand name. "Off" and "70000" get the
  // "Invalid VLAN ID" message, while 0 and 4095 get the range message.
  const std::vector<Case> cases = {
      {{"lan", "print", "256"}, cli::ErrorKind::Usage, "256"},
      {{"lan", "print", "x"}, cli::ErrorKind::Usage, "invalid digit"},
      {{"lan", "print", "1", "2"}, cli::ErrorKind::Usage, "unexpected argument '2'"},
      {{"lan", "set", "ipaddr", "192.0.2.10", "-c", "2"}, cli::ErrorKind::Usage, "-c"},
      {{"lan", "set", "-c", "256", "ipaddr", "192.0.2.10"}, cli::ErrorKind::Usage, "256"},
      {{"lan", "set", "ipsrc", "DHCP"}, cli::ErrorKind::Usage, "none, static, dhcp, bios"},
      {{"lan", "set", "access", "enable"}, cli::ErrorKind::Usage, "on, off"},
      {{"lan", "set", "alert", "ON"}, cli::ErrorKind::Usage, "on, off, enable, disable"},
      {{"lan", "set", "auth", "admin"}, cli::ErrorKind::MissingRequiredArgument, "TYPES"},
      {{"lan", "set", "user", "x"}, cli::ErrorKind::Usage, "unexpected argument 'x'"},
      {{"lan", "set", "vlan", "priority"}, cli::ErrorKind::MissingRequiredArgument, "PRIORITY"},
      {{"lan", "set", "vlan", "priority", "256"}, cli::ErrorKind::Usage, "256"},
      {{"lan", "set", "vlan", "id", "0"}, cli::ErrorKind::Usage, "VLAN ID must be between 1 and 4094"},
      {{"lan", "set", "vlan", "id", "4095"}, cli::ErrorKind::Usage, "VLAN ID must be between 1 and 4094"},
      {{"lan", "set", "vlan", "id", "70000"}, cli::ErrorKind::Usage, "Invalid VLAN ID: 70000"},
      {{"lan", "set", "vlan", "id", "Off"}, cli::ErrorKind::Usage, "Invalid VLAN ID: Off"},
      {{"lan", "set", "vlan", "id", "\xff"}, cli::ErrorKind::Usage, "invalid UTF-8"},
      {{"lan", "set", "arp", "interval", "256"}, cli::ErrorKind::Usage, "256"},
      {{"lan", "set", "bad_pass_thresh", "256", "1", "60", "5", "300"}, cli::ErrorKind::Usage, "256"},
      {{"lan", "set", "bad_pass_thresh", "3", "1", "70000", "5", "300"}, cli::ErrorKind::Usage, "70000"},
      {{"lan", "set", "bad_pass_thresh", "3", "1", "60", "5"},
       cli::ErrorKind::MissingRequiredArgument,
       "LOCKOUT_INTERVAL"},
      {{"lan", "alert", "print", "1"}, cli::ErrorKind::MissingRequiredArgument, "DESTINATION"},
      {{"lan", "stats", "get", "256"}, cli::ErrorKind::Usage, "256"},
      {{"lan", "set"}, cli::ErrorKind::MissingSubcommandHelp, "set <channel number> <command> <parameter>"},
      {{"lan", "alert"}, cli::ErrorKind::MissingSubcommandHelp, "alert print <channel number> <alert destination>"},
      {{"lan", "stats"}, cli::ErrorKind::MissingSubcommandHelp, "stats get [<channel number>]"},
      {{"lan", "set", "vlan"}, cli::ErrorKind::MissingSubcommandHelp, "Usage"},
      {{"lan", "set", "defgw"}, cli::ErrorKind::MissingSubcommandHelp, "Usage"},
      {{"lan", "set", "-c", "2"}, cli::ErrorKind::MissingSubcommand, "requires a subcommand"},
      {{"lan", "foo"}, cli::ErrorKind::UnrecognizedSubcommand, "foo"},
      {{"lan", "set", "2", "ipaddr", "192.0.2.10"}, cli::ErrorKind::UnrecognizedSubcommand, "2"},
      {{"lan", "set", "arp", "grat"}, cli::ErrorKind::UnrecognizedSubcommand, "grat"},
      {{"lan", "stats", "reset"}, cli::ErrorKind::UnrecognizedSubcommand, "reset"},
  };
  // Each line must be refused with the expected kind and text; words.back() and the rendered error
  // label a failing case.
  for (const auto& c : cases) {
    const auto cli = parse(c.words);
    ASSERT_FALSE(cli) << c.words.back();
    EXPECT_EQ(cli.error().kind(), c.kind) << c.words.back() << ": " << cli.error().rendered();
    EXPECT_NE(cli.error().rendered().find(c.in_message), std::string::npos)
        << c.words.back() << ": " << cli.error().rendered();
  }
}

TEST(LanCommandLine, HelpTexts) {
  // Help comes back as a parse error whose rendered text is the help page, so a successful parse
  // here is a failure.
  const auto lan = parse({"lan", "help"});
  ASSERT_FALSE(lan);
  const std::string& text = lan.error().rendered();
  for (const char* about : {"print [<channel number>]", "set <channel number> <command> <parameter>",
                            "alert print <channel number> <alert destination>", "stats get [<channel number>]"}) {
    EXPECT_NE(text.find(about), std::string::npos) << about << "\n" << text;
  }
  // print is listed before set.
  EXPECT_LT(text.find("print [<channel"), text.find("set <channel"));

  const auto set = parse({"lan", "help", "set"});
  ASSERT_FALSE(set);
  // The set help lists each parameter with its word in parentheses, and shows the channel option
  // with its default of 1.
  for (const char* about :
       {"Set IP address source (ipsrc)", "Set RMCP+ cipher suite privilege levels (cipher_privs)",
        "Set bad password threshold (bad_pass_thresh)", "-c, --channel <CHANNEL>", "Channel number [default: 1]"}) {
    EXPECT_NE(set.error().rendered().find(about), std::string::npos) << about << "\n" << set.error().rendered();
  }

  // Help reaches down to a single set parameter.
  const auto thresh = parse({"lan", "help", "set", "bad_pass_thresh"});
  ASSERT_FALSE(thresh);
  EXPECT_NE(thresh.error().rendered().find("Lock out the user for this many seconds"), std::string::npos)
      << thresh.error().rendered();

  const auto print = parse({"lan", "help", "print"});
  ASSERT_FALSE(print);
  // print describes its channel as optional and auto-detected, which matches the std::nullopt kept
  // when it is not typed.
  EXPECT_NE(print.error().rendered().find("[CHANNEL]  Channel number (optional, default: auto-detect)"),
            std::string::npos)
      << print.error().rendered();
}

}  // namespace
}  // namespace vantorctl::commands::lan
