// Asking for a password on the controlling terminal.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "process_state.hpp"
#include "secret.hpp"

namespace vantorctl::commands::user {

class PasswordPrompt {
 public:
  virtual ~PasswordPrompt() = default;
  // Shows the prompt and reads one line without echoing it; the line comes
  // back without its line end. A failed read (end of input included) gives
  // the reason.
  virtual std::expected<SecretString, std::string> read_password(std::string_view prompt) = 0;
};

// The prompt on /dev/tty, with echo off while the line is typed.
PasswordPrompt& terminal_prompt();

// The prompt in use.
PasswordPrompt& password_prompt();

}  // namespace vantorctl::commands::user
