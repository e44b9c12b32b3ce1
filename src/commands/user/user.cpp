/*
 * Defines the `user` command line, turns its parsed matches into UserCommand values and dispatches
 * them. define_subcommands declares each subcommand's arguments and value checks, and from_matches
 * reads them back into the action variants. The privilege level is checked by
 * parse_privilege_level at parse time and parsed again from its text when read. ipmi_user_main
 * visits the chosen action with the interface, calling the list functions or the change functions,
 * and answers an incomplete priv call with the user help.
 */
#include "commands/user/user.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <utility>

#include "commands/user/change.hpp"
#include "commands/user/list.hpp"
#include "output.hpp"

namespace vantorctl::commands::user {

namespace {

// Shared by the priv help text and the error for a level outside kValidPrivileges.
constexpr std::string_view kPrivilegeLevels =
    "Privilege levels:\n"
    "  * 0x1 - Callback\n"
    "  * 0x2 - User\n"
    "  * 0x3 - Operator\n"
    "  * 0x4 - Administrator\n"
    "  * 0x5 - OEM Proprietary\n"
    "  * 0xF - No Access";

// Ends with "Examples:\n" so each caller's example lines follow straight after.
constexpr std::string_view kFormats =
    "Valid values are:\n"
    "  16 - 16-byte password format\n"
    "  20 - 20-byte password format\n"
    "\n"
    "Examples:\n";

// The levels of Set User Access a user may be given.
constexpr std::array<std::uint8_t, 6> kValidPrivileges = {1, 2, 3, 4, 5, 15};

// Only the exact texts "16" and "20" pass, so "016" or " 16" is refused. The message joins the
// refused text, the valid values and the caller's examples.
std::expected<std::string, std::string> parse_password_format(std::string_view text, std::string_view examples) {
  if (text == "16" || text == "20") return std::string(text);
  return std::unexpected(fmt::format("Invalid password format: '{}'. {}{}", text, kFormats, examples));
}

cli::Arg user_id_arg() { return cli::Arg::positional("user_id").value_name("USER_ID").type(cli::u8()); }
cli::Arg channel_arg() { return cli::Arg::positional("channel").value_name("CHANNEL_NUM").type(cli::u8()); }
// The password is declared secret and not required; each subcommand decides whether it must be
// given.
cli::Arg password_arg() { return cli::Arg::positional("password").value_name("PASSWORD").type(cli::text()).secret(); }

}  // namespace

std::expected<std::string, std::string> parse_set_password_format(std::string_view text) {
  return parse_password_format(text,
                               "  vantorctl user set password 2 tulgey 16  # Set password with 16-byte format\n"
                               "  vantorctl user set password 3 tulgey 20  # Set password with 20-byte format");
}

std::expected<std::string, std::string> parse_test_password_format(std::string_view text) {
  return parse_password_format(
      text,
      "  vantorctl user test 2 16         # Test user 2 with 16-byte format\n"
      "  vantorctl user test 3 20 tulgey  # Test user 3 with 20-byte format and custom password");
}

std::expected<std::uint8_t, std::string> parse_privilege_level(std::string_view text) {
  std::uint8_t level = 0;
  // A 0x or 0X prefix selects hex for the rest of the text, so "0xF" gives 15, as does the decimal
  // "15".
  if (text.size() >= 2 && (text.starts_with("0x") || text.starts_with("0X"))) {
    const auto number = cli::parse_u8_radix(text.substr(2), 16);
    if (!number) return std::unexpected(fmt::format("Invalid hexadecimal privilege level: '{}'", text));
    level = *number;
  } else {
    const auto number = cli::parse_u8_radix(text, 10);
    if (!number) return std::unexpected(fmt::format("Invalid decimal privilege level: '{}'", text));
    level = *number;
  }
  // One membership check covers both radices. "6" or "0x10" parse, but they are refused here with
  // the level list and the priv usage line.
  if (std::find(kValidPrivileges.begin(), kValidPrivileges.end(), level) == kValidPrivileges.end()) {
    return std::unexpected(
        fmt::format("Invalid privilege level: {}. Valid values are:\n{}\n\n"
                    "Usage: vantorctl user priv <user id> <privilege level> [<channel number>]",
                    level, kPrivilegeLevels));
  }
  return level;
}

cli::Command UserSetAction::define_subcommands(cli::Command cmd) {
  // Password and format are optional positionals in that order, so a single extra value fills the
  // password and leaves the format empty.
  cmd.subcommand(cli::Command("name")
                     .about("Set username")
                     .arg(user_id_arg().required())
                     .arg(cli::Arg::positional("username").value_name("USERNAME").type(cli::text()).required()))
      .subcommand(cli::Command("password")
                      .about("Set/clear password")
                      .arg(user_id_arg().required())
                      .arg(password_arg())
                      .arg(cli::Arg::positional("format").value_name("FORMAT").type(
                          cli::checked_by(&parse_set_password_format))));
  return cmd;
}

std::expected<UserSetAction, cli::ParseError> UserSetAction::from_matches(const cli::Matches& m) {
  const std::string* name = m.subcommand_name();
  if (name == nullptr) return std::unexpected(cli::ParseError::missing_subcommand());
  const cli::Matches& sub = *m.subcommand_matches();
  // Both set subcommands need a user id, so it is read before the subcommand name is compared.
  const auto user_id = sub.require_u8("user_id");
  if (!user_id) return std::unexpected(user_id.error());
  if (*name == "name") {
    auto username = sub.require_text("username");
    if (!username) return std::unexpected(username.error());
    return UserSetAction{Name{*user_id, std::move(*username)}};
  }
  if (*name == "password") {
    // Password and format stay optional here; their absence is handled when the action runs.
    return UserSetAction{Password{*user_id, sub.take_secret("password"), sub.get_text("format")}};
  }
  return std::unexpected(cli::ParseError::invalid_subcommand(*name));
}

cli::Command UserCommand::define_subcommands(cli::Command cmd) {
  // The priv arguments are not marked required, so an incomplete priv call still parses and is
  // caught by is_incomplete_priv instead of the parser.
  cmd.subcommand(cli::Command("summary").about("Show user summary").arg(channel_arg()))
      .subcommand(cli::Command("list").about("List all users").arg(channel_arg()))
      .subcommand(UserSetAction::define_subcommands(cli::Command("set").about("Set user attributes"))
                      .subcommand_required_else_help())
      .subcommand(cli::Command("disable").about("Disable user").arg(user_id_arg().required()))
      .subcommand(cli::Command("enable").about("Enable user").arg(user_id_arg().required()))
      .subcommand(cli::Command("priv")
                      .about(fmt::format("Set user privilege level\n\n{}", kPrivilegeLevels))
                      .arg(user_id_arg())
                      .arg(cli::Arg::positional("privilege")
                               .value_name("PRIVILEGE_LEVEL")
                               .type(cli::checked_by(&parse_privilege_level)))
                      .arg(channel_arg()))
      .subcommand(cli::Command("test")
                      .about("Test password storage format")
                      .arg(user_id_arg().required())
                      .arg(cli::Arg::positional("format")
                               .value_name("FORMAT")
                               .type(cli::checked_by(&parse_test_password_format))
                               .required())
                      .arg(password_arg()));
  return cmd;
}

std::expected<UserCommand, cli::ParseError> UserCommand::from_matches(const cli::Matches& m) {
  const std::string* name = m.subcommand_name();
  if (name == nullptr) return std::unexpected(cli::ParseError::missing_subcommand());
  const cli::Matches& sub = *m.subcommand_matches();
  // A missing channel stays empty here; the default is applied at dispatch.
  if (*name == "summary") return UserCommand{Summary{sub.get_u8("channel")}};
  if (*name == "list") return UserCommand{List{sub.get_u8("channel")}};
  if (*name == "set") {
    auto action = UserSetAction::from_matches(sub);
    if (!action) return std::unexpected(action.error());
    return UserCommand{Set{UserSetCommand{std::move(*action)}}};
  }
  if (*name == "priv") {
    std::optional<std::uint8_t> privilege;
    // The text has already passed the checker, so a failure here would leave privilege empty
    // rather than end the parse.
    if (const auto text = sub.get_text("privilege")) {
      const auto level = parse_privilege_level(*text);
      if (level) privilege = *level;
    }
    return UserCommand{Priv{sub.get_u8("user_id"), privilege, sub.get_u8("channel")}};
  }
  // The remaining subcommands all require a user id, so it is read once after summary, list, set
  // and priv are handled.
  const auto user_id = sub.require_u8("user_id");
  if (!user_id) return std::unexpected(user_id.error());
  if (*name == "disable") return UserCommand{Disable{*user_id}};
  if (*name == "enable") return UserCommand{Enable{*user_id}};
  if (*name == "test") {
    auto format = sub.require_text("format");
    if (!format) return std::unexpected(format.error());
    return UserCommand{Test{*user_id, std::move(*format), sub.take_secret("password")}};
  }
  return std::unexpected(cli::ParseError::invalid_subcommand(*name));
}

// True only for a Priv action lacking its user id or its level; every other action gives false.
bool UserCommand::is_incomplete_priv() const {
  const auto* priv = std::get_if<Priv>(&action);
  return priv != nullptr && (!priv->user_id || !priv->privilege);
}

void show_user_commands_help() { show_user_commands_help_impl(true); }

void show_user_commands_help_impl(bool not_enough_parameters) {
  std::string text;
  // show_user_commands_help passes true, and the incomplete priv dispatch passes false.
  if (not_enough_parameters) text += "Not enough parameters given.\n";
  text +=
      "User Commands:\n"
      "        summary         [<channel number>]\n"
      "        list            [<channel number>]\n"
      "        set name        <user id> <username>\n"
      "        set password    <user id> [<password> <16|20>]\n"
      "        disable         <user id>\n"
      "        enable          <user id>\n"
      "        priv            <user id> <privilege level> [<channel number>]\n"
      "                        Privilege levels:\n"
      "                        * 0x1 - Callback\n"
      "                        * 0x2 - User\n"
      "                        * 0x3 - Operator\n"
      "                        * 0x4 - Administrator\n"
      "                        * 0x5 - OEM Proprietary\n"
      "                        * 0xF - No Access\n"
      "\n"
      "        test            <user id> <16|20> [<password>]\n"
      "\n";
  output::out(text);
}

// The interface is owned here for the length of the call; Dispatch holds only a reference to it,
// which is valid for the whole visit.
std::expected<void, Error> ipmi_user_main(UserCommand cmd, std::unique_ptr<ipmi::IpmiIntf> intf) {
  struct Dispatch {
    ipmi::IpmiIntf& intf;

    std::expected<void, Error> operator()(const UserCommand::Summary& s) {
      // Without a channel, summary and list use DEFAULT_CHANNEL, 0x0E.
      return ipmi_print_user_summary(intf, s.channel.value_or(DEFAULT_CHANNEL));
    }
    std::expected<void, Error> operator()(const UserCommand::List& l) {
      return ipmi_print_user_list(intf, l.channel.value_or(DEFAULT_CHANNEL));
    }
    std::expected<void, Error> operator()(UserCommand::Set& s) {
      return ipmi_user_set_main(intf, std::move(s.command));
    }
    std::expected<void, Error> operator()(const UserCommand::Disable& d) {
      // Always returns success, because ipmi_user_disable and ipmi_user_enable end the run
      // themselves on failure.
      ipmi_user_disable(intf, d.user_id);
      return {};
    }
    std::expected<void, Error> operator()(const UserCommand::Enable& e) {
      ipmi_user_enable(intf, e.user_id);
      return {};
    }
    std::expected<void, Error> operator()(const UserCommand::Priv& p) {
      // An incomplete priv call prints the help without the not-enough-parameters line and returns
      // success.
      if (!p.user_id || !p.privilege) {
        show_user_commands_help_impl(false);
        return {};
      }
      return ipmi_user_set_privilege(intf, *p.user_id, *p.privilege, p.channel);
    }
    std::expected<void, Error> operator()(UserCommand::Test& t) {
      // Only the text "20" selects the 20-byte format, and any other text means 16 bytes.
      return ipmi_user_test_password(intf, t.user_id, std::move(t.password), t.format == "20");
    }
  };
  // The Set and Test handlers take non-const references so the command and password can be moved
  // out of cmd, which is owned here by value.
  return std::visit(Dispatch{*intf}, cmd.action);
}

}  // namespace vantorctl::commands::user
