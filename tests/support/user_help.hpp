// The user help text as the user group prints it.
#pragma once

#include <string>

namespace vantorctl::testing {

// The user help, without the not-enough-parameters line.
inline const std::string kUserHelp =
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

}  // namespace vantorctl::testing
