#include "commands/user/user.hpp"

#include "output.hpp"

namespace vantorctl::commands::user {

void show_user_commands_help() { show_user_commands_help_impl(true); }

void show_user_commands_help_impl(bool not_enough_parameters) {
  std::string text;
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

std::expected<void, Error> ipmi_user_main(UserCommand, std::unique_ptr<ipmi::IpmiIntf>) {
  return std::unexpected(Error::msg("not implemented"));
}

}  // namespace vantorctl::commands::user
