/*
 * Tests the command-line parser at two levels. The program's real tree goes through
 * Cli::parse_args to check global options, secret values, help and version, and some command
 * groups. A small sample tree goes through parse to check the parsing rules on their own. A
 * failure comes back as a ParseError, whose kind, exit code, rendered text and output stream the
 * tests check. A success is read through GlobalArgs, the typed command variant or the Matches
 * chain, and argv_of puts the program name in front as both parsers expect.
 */
#include "cli.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/command.hpp"

namespace vantorctl::cli {
namespace {

std::vector<std::string> argv_of(const std::vector<std::string>& words) {
  std::vector<std::string> args{"vantorctl"};
  args.insert(args.end(), words.begin(), words.end());
  return args;
}

// The parse of the program's own command line.
std::expected<Cli, ParseError> parse_cli(const std::vector<std::string>& words) {
  return Cli::parse_args(argv_of(words));
}

// These are the defaults a bare group command leaves in place. Index 1 of the command variant is
// the mc group, as std::get<1> on "mc reset cold" below also shows.
TEST(GlobalOptions, ValuesAndDefaults) {
  const auto cli = parse_cli({"mc", "info"});
  ASSERT_TRUE(cli) << cli.error().rendered();
  const GlobalArgs& g = cli->global;
  EXPECT_EQ(g.verbose, 0);
  EXPECT_EQ(g.port, 623);
  EXPECT_EQ(g.timeout, 2u);
  EXPECT_EQ(g.retries, 4u);
  EXPECT_EQ(g.devnum, 0);
  EXPECT_EQ(g.interface, InterfaceType::Open);
  EXPECT_EQ(g.privilege, PrivilegeLevel::Administrator);
  EXPECT_FALSE(g.password.has_value());
  EXPECT_FALSE(g.help.has_value());
  EXPECT_FALSE(g.cipher_suite.has_value());
  EXPECT_EQ(cli->command.index(), 1u);

  // Every short option is given here in its spaced form. -p 65535 and -N 4294967295 are the
  // largest values their types hold, and RefusedValues shows that one more is refused.
  const auto set = parse_cli({"-vvv", "-c", "-d", "3",   "-t",    "130", "-b",         "7",   "-T",  "32",
                              "-B",   "1",  "-m", "114", "-L",    "oem", "-A",         "md5", "-e",  "x",
                              "-C",   "17", "-4", "-p",  "65535", "-N",  "4294967295", "mc",  "info"});
  ASSERT_TRUE(set) << set.error().rendered();
  EXPECT_EQ(set->global.verbose, 3);
  EXPECT_TRUE(set->global.csv_output);
  EXPECT_EQ(set->global.devnum, 3);
  EXPECT_EQ(set->global.target_addr, 130);
  EXPECT_EQ(set->global.target_channel, 7);
  EXPECT_EQ(set->global.transit_addr, 32);
  EXPECT_EQ(set->global.transit_channel, 1);
  EXPECT_EQ(set->global.arg_addr, 114);
  EXPECT_EQ(set->global.privilege, PrivilegeLevel::Oem);
  EXPECT_EQ(set->global.authtype, AuthType::Md5);
  EXPECT_EQ(set->global.sol_escape, "x");
  EXPECT_EQ(set->global.cipher_suite, 17);
  EXPECT_TRUE(set->global.ipv4);
  EXPECT_EQ(set->global.port, 65535);
  EXPECT_EQ(set->global.timeout, 4294967295u);

  // Repeated -v adds up like the bundled -vvv, and a long option takes its value after '='.
  const auto spaced = parse_cli({"-v", "-v", "-v", "--target-addr=130", "mc", "info"});
  ASSERT_TRUE(spaced);
  EXPECT_EQ(spaced->global.verbose, 3);
  EXPECT_EQ(spaced->global.target_addr, 130);
}

// Each refusal is a usage error with status 2, printed to standard error. The cases cover -t only
// in decimal and within a byte, and -d without a sign. Also refused are -p and -N one past their
// range, -4 together with -6, interfaces other than open, and upper-case privilege words. So are
// -e not of exactly one character, options given twice, unknown options, global options after the
// group word, and an option missing its value.
TEST(GlobalOptions, RefusedValues) {
  // clang-format off
  const std::vector<std::vector<const char*>> refused = {
      {"-t", "0x82", "mc", "info"}, {"-t", "256", "mc", "info"},      {"-d", "-1", "mc", "info"},
      {"-d", "+1", "mc", "info"},   {"-p", "65536", "mc", "info"},    {"-4", "-6", "mc", "info"},
      {"-I", "lan", "mc", "info"},  {"-L", "ADMINISTRATOR", "mc", "info"}, {"-e", "xy", "mc", "info"},
      {"-e", "", "mc", "info"},     {"-d", "1", "-d", "2", "mc", "info"}, {"-c", "-c", "mc", "info"},
      {"--bogus", "mc", "info"},    {"mc", "info", "-v"},            {"mc", "-v", "info"},
      {"mc", "info", "-h"},         {"-d"},                         {"-N", "4294967296", "mc", "info"},
  };
  // clang-format on
  for (const auto& words : refused) {
    std::vector<std::string> args{"vantorctl"};
    args.insert(args.end(), words.begin(), words.end());
    const auto cli = Cli::parse_args(args);
    ASSERT_FALSE(cli) << args[1];
    EXPECT_EQ(cli.error().kind(), ErrorKind::Usage) << args[1] << ": " << cli.error().rendered();
    EXPECT_EQ(cli.error().exit_code(), 2);
    EXPECT_FALSE(cli.error().to_stdout());
  }
  // The message for a refused interface mentions open, the default interface.
  const auto words = parse_cli({"-I", "lan", "mc", "info"});
  EXPECT_NE(words.error().rendered().find("open"), std::string::npos);
}

// Positions are argument index, offset and length into args, so the caller can overwrite each
// value in place: "-Ppass2" gives offset 2 and "--kg-key=k3y" offset 9. They are collected even
// when the parse fails, and the error text never carries the value.
TEST(GlobalOptions, SecretsAreHeldAndTheirPositionsReported) {
  std::vector<SecretPosition> secrets;
  const auto args = argv_of({"-P", "hunter2", "--kg-key=k3y", "-Ppass2", "mc", "info"});
  // Given twice, -P is refused; the positions of all secret values are still reported.
  const auto refused = Cli::parse_args(args, &secrets);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().rendered().find("hunter2"), std::string::npos);
  ASSERT_EQ(secrets.size(), 3u);
  EXPECT_EQ(args[secrets[0].arg_index].substr(secrets[0].offset, secrets[0].length), "hunter2");
  EXPECT_EQ(args[secrets[1].arg_index].substr(secrets[1].offset, secrets[1].length), "k3y");
  EXPECT_EQ(args[secrets[2].arg_index].substr(secrets[2].offset, secrets[2].length), "pass2");

  // A successful parse keeps the -P and -k values as secrets read through expose(), while -y is
  // compared as plain text.
  const auto cli = Cli::parse_args(argv_of({"-k", "key", "-P", "pw", "-y", "00ff", "mc", "info"}), &secrets);
  ASSERT_TRUE(cli) << cli.error().rendered();
  ASSERT_TRUE(cli->global.password.has_value());
  EXPECT_EQ(cli->global.password->expose(), "pw");
  EXPECT_EQ(cli->global.kg_key->expose(), "key");
  EXPECT_EQ(cli->global.hex_key, "00ff");
}

// A refused word that stands where a secret value goes is never shown: the
// message names the value instead.
TEST(GlobalOptions, RefusedSecretWordsAreNeverShown) {
  const std::string user_password = "a value of '[PASSWORD]' that begins with '-' must follow '--'";
  // Where the refused word stands in a password slot, the message names the slot's placeholder as
  // the group spells it: [PASSWORD] for user and <PASSWORD> for lan. A global secret option after
  // the group word is shown cut before its value, as '-P', '-vk' or '--password'.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"user", "set", "password", "2", "-Zq7secret", "16"}, user_password},
      {{"user", "set", "password", "2", "-x", "-Zq7secret", "16"}, user_password},
      {{"user", "test", "2", "16", "-9secret"}, user_password},
      {{"lan", "set", "password", "-xsecret"}, "a value of '<PASSWORD>' that begins with '-' must follow '--'"},
      {{"lan", "set", "-c", "1", "password", "-c1secret"},
       "a value of '<PASSWORD>' that begins with '-' must follow '--'"},
      // The global secret options belong before the group word.
      {{"mc", "info", "-Psecret"}, "unexpected argument '-P' found"},
      {{"sel", "list", "-vk=secret"}, "unexpected argument '-vk' found"},
      {{"chassis", "--password=secret"}, "unexpected argument '--password' found"},
      {{"user", "set", "password", "2", "--kg-key=secret"}, "unexpected argument '--kg-key' found"},
      // Words elsewhere are shown as they were typed.
      {{"user", "set", "password", "2", "pw", "-x"}, "unexpected argument '-x' found"},
      {{"user", "set", "password", "-9", "pw"}, "unexpected argument '-9' found"},
      {{"mc", "info", "-P"}, "unexpected argument '-P' found"},
  };
  for (const auto& [words, message] : cases) {
    const auto cli = parse_cli(words);
    ASSERT_FALSE(cli) << message;
    EXPECT_EQ(cli.error().kind(), ErrorKind::Usage) << message;
    EXPECT_EQ(cli.error().exit_code(), 2);
    // The message sits on the first line after "error: ", followed by a blank line.
    EXPECT_TRUE(cli.error().rendered().starts_with("error: " + message + "\n\n")) << cli.error().rendered();
    EXPECT_EQ(cli.error().rendered().find("secret"), std::string::npos) << cli.error().rendered();
  }
  // After "--" the same words are the password.
  const auto cli = parse_cli({"user", "set", "password", "2", "--", "-Zq7secret", "16"});
  EXPECT_TRUE(cli) << cli.error().rendered();
}

// With no words at all the parse fails as MissingSubcommandHelp with status 2 and the root's
// usage. -V and -h or --help also come back as errors, but with status 0, and the version text
// goes to standard output.
TEST(RootCommand, HelpVersionAndNoArguments) {
  const auto none = Cli::parse_args({"vantorctl"});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().kind(), ErrorKind::MissingSubcommandHelp);
  EXPECT_EQ(none.error().exit_code(), 2);
  EXPECT_NE(none.error().rendered().find("Usage: vantorctl [OPTIONS] <COMMAND>"), std::string::npos);

  const auto version = parse_cli({"-V"});
  ASSERT_FALSE(version);
  EXPECT_EQ(version.error().kind(), ErrorKind::DisplayVersion);
  EXPECT_EQ(version.error().rendered(), "vantorctl 1.0.0\n");
  EXPECT_EQ(version.error().exit_code(), 0);
  EXPECT_TRUE(version.error().to_stdout());

  for (const auto* flag : {"-h", "--help"}) {
    const auto help = parse_cli({flag});
    ASSERT_FALSE(help);
    EXPECT_EQ(help.error().kind(), ErrorKind::DisplayHelp);
    EXPECT_EQ(help.error().exit_code(), 0);
    const auto& text = help.error().rendered();
    EXPECT_TRUE(text.starts_with("IPMI management utility\n"));
    // The main help lists each group with its description, as well as the help lines of the global
    // options.
    for (const auto* word : {"chassis  原始IPMI命令 机箱控制", "mc       BMC管理控制器命令", "sensor   传感器管理",
                             "sdr      SDR repository管理", "user     User management", "lan      网络配置",
                             "sol      远程串口控制台", "sel      硬件事件日志", "Verbose (can use multiple times)",
                             "Read password from IPMI_PASSWORD environment variable"}) {
      EXPECT_NE(text.find(word), std::string::npos) << word;
    }
  }

  // The help word takes a path: "help lan" renders that group's help, starting with its
  // description, and "help mc reset" goes two levels down.
  const auto help_lan = parse_cli({"help", "lan"});
  ASSERT_FALSE(help_lan);
  EXPECT_EQ(help_lan.error().kind(), ErrorKind::DisplayHelp);
  EXPECT_EQ(help_lan.error().exit_code(), 0);
  EXPECT_TRUE(help_lan.error().rendered().starts_with("网络配置\n\nUsage: vantorctl lan <COMMAND>\n"));

  const auto help_mc = parse_cli({"help", "mc", "reset"});
  ASSERT_FALSE(help_mc);
  EXPECT_EQ(help_mc.error().kind(), ErrorKind::DisplayHelp);
  EXPECT_NE(help_mc.error().rendered().find("Usage: vantorctl mc reset [RESET_TYPE]"), std::string::npos);
}

// sensor alone is accepted with an empty action, which std::get<2> reads as the sensor group's
// optional. An unknown word under sensor is UnrecognizedSubcommand, carrying that word.
TEST(Groups, SensorSolAndMc) {
  const auto sensor = parse_cli({"sensor"});
  ASSERT_TRUE(sensor);
  EXPECT_FALSE(std::get<2>(sensor->command).has_value());
  const auto list = parse_cli({"sensor", "list"});
  ASSERT_TRUE(list);
  EXPECT_TRUE(std::get<2>(list->command).has_value());
  const auto show = parse_cli({"sensor", "show"});
  ASSERT_FALSE(show);
  EXPECT_EQ(show.error().kind(), ErrorKind::UnrecognizedSubcommand);
  EXPECT_EQ(show.error().text(), "show");

  const auto activate = parse_cli({"sol", "activate", "--instance", "2"});
  ASSERT_TRUE(activate) << activate.error().rendered();
  const auto& sol = std::get<SolCommand>(activate->command);
  EXPECT_EQ(std::get<SolCommand::Activate>(sol.action).instance, 2);
  // A SOL parameter is a fixed word and its value stays text. A missing value is a usage error,
  // and an unknown parameter word makes the message list the accepted ones.
  const auto set = parse_cli({"sol", "set", "baud-rate", "115200"});
  ASSERT_TRUE(set);
  const auto& s = std::get<SolCommand::Set>(std::get<SolCommand>(set->command).action);
  EXPECT_EQ(s.param, SolParameter::BaudRate);
  EXPECT_EQ(s.value, "115200");
  const auto missing = parse_cli({"sol", "set", "enabled"});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().exit_code(), 2);
  const auto speed = parse_cli({"sol", "set", "speed", "1"});
  ASSERT_FALSE(speed);
  for (const auto* word : {"enabled", "privilege-level", "baud-rate"}) {
    EXPECT_NE(speed.error().rendered().find(word), std::string::npos) << word;
  }

  // mc needs a subcommand, and reset needs its reset_type, which is kept as the text given.
  const auto mc = parse_cli({"mc"});
  ASSERT_FALSE(mc);
  EXPECT_EQ(mc.error().kind(), ErrorKind::MissingSubcommandHelp);
  EXPECT_EQ(mc.error().exit_code(), 2);
  const auto reset = parse_cli({"mc", "reset"});
  ASSERT_FALSE(reset);
  EXPECT_EQ(reset.error().text(), "The following required argument was not provided: reset_type");
  EXPECT_EQ(reset.error().exit_code(), 2);
  const auto cold = parse_cli({"mc", "reset", "cold"});
  ASSERT_TRUE(cold);
  EXPECT_EQ(std::get<commands::mc::McCommand::Reset>(std::get<1>(cold->command).action).reset_type, "cold");
}

// A small tree with the shapes the command groups use, to exercise the
// parsing rules themselves.
Command sample_tree() {
  // Starting from the global argument definitions puts the real global options on the sample root
  // as well.
  Command root = GlobalArgs::define_arguments(Command("vantorctl"));
  Command grp("grp");
  grp.subcommand_required_else_help();
  Command power("power");
  // The hidden alias "up" selects "on" but stays out of the help.
  power.subcommand_required_else_help().subcommand(Command("status")).subcommand(Command("on").hidden_alias("up"));
  grp.subcommand(std::move(power))
      .subcommand(Command("identify").arg(Arg::positional("seconds").value_name("SECONDS").type(u32())))
      .subcommand(Command("restart_cause").hidden_alias("restart-cause"))
      .subcommand(Command("bootdev")
                      .arg(Arg::positional("device").value_name("DEVICE").type(
                          words({{"none", "Do not change"}, {"pxe", "Force PXE boot"}})))
                      .arg(Arg::option("clear_cmos", 0, "clear-cmos").value_name("CLEAR_CMOS").type(boolean())))
      .subcommand(Command("list").arg(Arg::positional("args").value_name("ARGS").action(Action::Append)))
      .subcommand(Command("priv").arg(Arg::positional("level").value_name("LEVEL").type(
          validated([](std::string_view t) -> std::optional<std::string> {
            // The validator returns nullopt to accept a value, or a message that the parse error
            // then carries, as the "priv 6" case checks.
            if (t == "4") return std::nullopt;
            return "Invalid privilege level: " + std::string(t);
          }))));
  Command set("set");
  // set has an option of its own, so "grp set -c 2" reaches the case of options without a
  // subcommand. That case fails as MissingSubcommand rather than showing help.
  set.subcommand_required_else_help()
      .arg(Arg::option("channel", 'c', "channel").value_name("CHANNEL").type(u8()).default_value("1"))
      .subcommand(Command("ipaddr").arg(Arg::positional("address").value_name("ADDRESS").required()));
  grp.subcommand(std::move(set));
  root.subcommand(std::move(grp));
  root.subcommand_required_else_help().version("1.0.0");
  return root;
}

// parse_sample fills exactly one of the two.
struct Parsed {
  std::optional<ParseOutput> out;
  std::optional<ParseError> error;
};

Parsed parse_sample(const std::vector<std::string>& words) {
  auto r = parse(sample_tree(), argv_of(words));
  if (r) return Parsed{std::move(*r), std::nullopt};
  return Parsed{std::nullopt, r.error()};
}

// The matches of the innermost chosen command, with the words on the way.
const Matches* leaf(const Matches& m, std::vector<std::string>& path) {
  const Matches* cur = &m;
  // Follows the chosen subcommand at each level down to a command with none. It records the names
  // on the way, which are the canonical ones even when an alias was typed.
  while (cur->subcommand_name() != nullptr) {
    path.push_back(*cur->subcommand_name());
    cur = cur->subcommand_matches();
  }
  return cur;
}

// In "grp set 2 ipaddr x" the 2 is reported, because set takes no positional. In "grp set -c 2
// bogus" the 2 is the value of -c, so bogus is reported.
TEST(ParseRules, UnrecognizedSubcommandsAtAnyDepth) {
  struct Case {
    std::vector<std::string> words;
    std::string word;
  };
  const std::vector<Case> cases = {
      {{"grp", "foo"}, "foo"},
      {{"grp", "power", "foo"}, "foo"},
      {{"grp", "set", "2", "ipaddr", "x"}, "2"},
      {{"grp", "set", "-c", "2", "bogus"}, "bogus"},
  };
  for (const auto& c : cases) {
    const auto p = parse_sample(c.words);
    ASSERT_TRUE(p.error) << c.word;
    EXPECT_EQ(p.error->kind(), ErrorKind::UnrecognizedSubcommand) << c.word;
    EXPECT_EQ(p.error->text(), c.word);
    EXPECT_EQ(p.error->exit_code(), 2);
  }
  // A word where no subcommand belongs is an unexpected argument.
  const auto extra = parse_sample({"grp", "power", "on", "now"});
  ASSERT_TRUE(extra.error);
  EXPECT_EQ(extra.error->kind(), ErrorKind::Usage);
}

// A command that requires a subcommand and is given no words prints its help to standard error;
// the usage line names the typed path.
TEST(ParseRules, CommandGivenNothingShowsItsHelp) {
  for (const auto& words : {std::vector<const char*>{"grp"}, std::vector<const char*>{"grp", "power"},
                            std::vector<const char*>{"grp", "set"}}) {
    std::vector<std::string> args{"vantorctl"};
    args.insert(args.end(), words.begin(), words.end());
    const auto r = parse(sample_tree(), args);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), ErrorKind::MissingSubcommandHelp) << args.back();
    EXPECT_FALSE(r.error().to_stdout());
    EXPECT_NE(r.error().rendered().find("Usage: vantorctl " + args[1]), std::string::npos);
  }
  // Given something but no subcommand: a plain usage error.
  const auto p = parse_sample({"grp", "set", "-c", "2"});
  ASSERT_TRUE(p.error);
  EXPECT_EQ(p.error->kind(), ErrorKind::MissingSubcommand);
  EXPECT_EQ(p.error->exit_code(), 2);
}

// Aliases resolve to the canonical path, and the group's help shows only the canonical word.
TEST(ParseRules, HiddenAliasesGiveTheCanonicalWord) {
  for (const auto& [words, expected] : std::vector<std::pair<std::vector<const char*>, std::vector<std::string>>>{
           {{"grp", "power", "up"}, {"grp", "power", "on"}},
           {{"grp", "restart-cause"}, {"grp", "restart_cause"}},
       }) {
    std::vector<std::string> args{"vantorctl"};
    args.insert(args.end(), words.begin(), words.end());
    auto r = parse(sample_tree(), args);
    ASSERT_TRUE(r) << r.error().rendered();
    std::vector<std::string> path;
    leaf(r->matches, path);
    EXPECT_EQ(path, expected);
  }
  const auto help = parse_sample({"help", "grp"});
  ASSERT_TRUE(help.error);
  EXPECT_EQ(help.error->kind(), ErrorKind::DisplayHelp);
  EXPECT_EQ(help.error->rendered().find("restart-cause"), std::string::npos);
  EXPECT_NE(help.error->rendered().find("restart_cause"), std::string::npos);
}

// After "--" a word beginning with '-' is a value; without it "-5", "-4" and "-x" are refused even
// though list appends every value. "power" under list is a value, since list has no subcommands.
// "--" is refused where a subcommand word is expected.
TEST(ParseRules, ValuesAfterEndOfOptionsAndNumberLikeOptions) {
  auto words_of = [](const std::vector<std::string>& w) {
    auto p = parse_sample(w);
    EXPECT_TRUE(p.out) << (p.error ? p.error->rendered() : "");
    std::vector<std::string> path;
    return p.out ? leaf(p.out->matches, path)->get_texts("args") : std::vector<std::string>{};
  };
  EXPECT_EQ(words_of({"grp", "list"}), std::vector<std::string>{});
  EXPECT_EQ(words_of({"grp", "list", "last", "5"}), (std::vector<std::string>{"last", "5"}));
  EXPECT_EQ(words_of({"grp", "list", "--", "-5"}), std::vector<std::string>{"-5"});
  EXPECT_EQ(words_of({"grp", "list", "last", "--", "-5"}), (std::vector<std::string>{"last", "-5"}));
  EXPECT_EQ(words_of({"grp", "list", "power"}), std::vector<std::string>{"power"});

  for (const auto& w : {std::vector<const char*>{"grp", "list", "-5"}, std::vector<const char*>{"grp", "list", "-4"},
                        std::vector<const char*>{"grp", "list", "-x"}, std::vector<const char*>{"grp", "--", "list"},
                        std::vector<const char*>{"--", "grp"}}) {
    std::vector<std::string> args{"vantorctl"};
    args.insert(args.end(), w.begin(), w.end());
    const auto r = parse(sample_tree(), args);
    ASSERT_FALSE(r) << args.back();
    EXPECT_EQ(r.error().kind(), ErrorKind::Usage) << args.back();
  }
}

// u32 takes decimal only, and a word list is matched with case. A boolean accepts true but refuses
// yes or a missing value. An option of set may not follow its subcommand, and a required
// positional must be present.
TEST(ParseRules, TypedPositionalsAndOptions) {
  auto leaf_of = [](const std::vector<std::string>& w, Parsed& keep) {
    keep = parse_sample(w);
    std::vector<std::string> path;
    return keep.out ? leaf(keep.out->matches, path) : nullptr;
  };
  Parsed p;
  const Matches* m = leaf_of({"grp", "identify"}, p);
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->get_u32("seconds").has_value());
  m = leaf_of({"grp", "identify", "300"}, p);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->get_u32("seconds"), 300u);
  m = leaf_of({"grp", "bootdev", "pxe", "--clear-cmos", "true"}, p);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->get_text("device"), "pxe");
  EXPECT_EQ(m->get_bool("clear_cmos"), true);
  m = leaf_of({"grp", "priv", "4"}, p);
  ASSERT_NE(m, nullptr);

  // The default of an option that is not given.
  auto set = parse_sample({"grp", "set", "ipaddr", "192.0.2.10"});
  ASSERT_TRUE(set.out);
  // channel is read from set's matches, two levels below the root, and comes out as 1 from the
  // default text when it is not given.
  EXPECT_EQ(set.out->matches.subcommand_matches()->subcommand_matches()->get_u8("channel"), 1);
  set = parse_sample({"grp", "set", "--channel", "2", "ipaddr", "192.0.2.10"});
  ASSERT_TRUE(set.out);
  EXPECT_EQ(set.out->matches.subcommand_matches()->subcommand_matches()->get_u8("channel"), 2);

  for (const auto& w :
       {std::vector<const char*>{"grp", "identify", "0x10"}, std::vector<const char*>{"grp", "identify", "abc"},
        std::vector<const char*>{"grp", "bootdev", "PXE"},
        std::vector<const char*>{"grp", "bootdev", "pxe", "--clear-cmos", "yes"},
        std::vector<const char*>{"grp", "bootdev", "pxe", "--clear-cmos"},
        std::vector<const char*>{"grp", "set", "ipaddr", "x", "-c", "2"},
        std::vector<const char*>{"grp", "set", "ipaddr"}}) {
    std::vector<std::string> args{"vantorctl"};
    args.insert(args.end(), w.begin(), w.end());
    const auto r = parse(sample_tree(), args);
    ASSERT_FALSE(r) << args.back();
    EXPECT_EQ(r.error().exit_code(), 2) << args.back();
  }
  const auto priv = parse_sample({"grp", "priv", "6"});
  ASSERT_TRUE(priv.error);
  EXPECT_NE(priv.error->rendered().find("Invalid privilege level: 6"), std::string::npos);
}

// help also works as a subcommand of a group. The help of a word-list positional lists each word
// with its description, and help for an unknown name fails with status 2.
TEST(ParseRules, HelpSubcommandAtEveryLevel) {
  const auto p = parse_sample({"grp", "help", "bootdev"});
  ASSERT_TRUE(p.error);
  EXPECT_EQ(p.error->kind(), ErrorKind::DisplayHelp);
  const auto& text = p.error->rendered();
  EXPECT_NE(text.find("Usage: vantorctl grp bootdev [OPTIONS] [DEVICE]"), std::string::npos) << text;
  EXPECT_NE(text.find("- pxe:  Force PXE boot"), std::string::npos) << text;
  const auto bad = parse_sample({"help", "grp", "nothing"});
  ASSERT_TRUE(bad.error);
  EXPECT_EQ(bad.error->exit_code(), 2);
}

}  // namespace
}  // namespace vantorctl::cli
