#include "commands/user/prompt.hpp"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <vector>

#include "error.hpp"

namespace vantorctl::commands::user {

namespace {

// The terminal settings to put back when a signal ends the run while echo is
// off; read by the signal handler only.
volatile std::sig_atomic_t g_tty_fd = -1;
struct termios g_saved_termios {};
struct sigaction g_old_int {};
struct sigaction g_old_term {};

extern "C" void restore_terminal_and_reraise(int sig) {
  if (g_tty_fd >= 0) ::tcsetattr(g_tty_fd, TCSANOW, &g_saved_termios);
  ::sigaction(sig, sig == SIGINT ? &g_old_int : &g_old_term, nullptr);
  ::raise(sig);
}

// A growing line buffer whose every copy is wiped.
class LineBuffer {
 public:
  LineBuffer() = default;
  LineBuffer(const LineBuffer&) = delete;
  LineBuffer& operator=(const LineBuffer&) = delete;
  ~LineBuffer() { wipe_bytes(buf_.data(), buf_.size()); }

  void push(char c) {
    if (len_ == buf_.size()) {
      std::vector<char> bigger(std::max<std::size_t>(64, buf_.size() * 2));
      std::copy(buf_.begin(), buf_.end(), bigger.begin());
      wipe_bytes(buf_.data(), buf_.size());
      buf_.swap(bigger);
    }
    buf_[len_++] = c;
  }
  std::string_view line() const {
    std::string_view text(buf_.data(), len_);
    if (text.ends_with('\r')) text.remove_suffix(1);
    return text;
  }

 private:
  std::vector<char> buf_;
  std::size_t len_ = 0;
};

// Echo off while the line is typed; the terminal and the signal dispositions
// are put back on every way out.
class EchoOff {
 public:
  EchoOff(int fd, const struct termios& saved) : fd_(fd) {
    g_saved_termios = saved;
    g_tty_fd = fd;
    install(SIGINT, g_old_int);
    install(SIGTERM, g_old_term);
    struct termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // The line end is still echoed, so the cursor leaves the prompt line.
    quiet.c_lflag |= ECHONL;
    ::tcsetattr(fd, TCSANOW, &quiet);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;
  ~EchoOff() {
    ::tcsetattr(fd_, TCSANOW, &g_saved_termios);
    if (installed_int_) ::sigaction(SIGINT, &g_old_int, nullptr);
    if (installed_term_) ::sigaction(SIGTERM, &g_old_term, nullptr);
    g_tty_fd = -1;
  }

 private:
  void install(int sig, struct sigaction& old) {
    struct sigaction act {};
    act.sa_handler = restore_terminal_and_reraise;
    ::sigemptyset(&act.sa_mask);
    ::sigaction(sig, nullptr, &old);
    // A signal the process ignores stays ignored.
    if (old.sa_handler == SIG_IGN) return;
    ::sigaction(sig, &act, nullptr);
    (sig == SIGINT ? installed_int_ : installed_term_) = true;
  }

  int fd_;
  bool installed_int_ = false;
  bool installed_term_ = false;
};

class TerminalPrompt final : public PasswordPrompt {
 public:
  std::expected<SecretString, std::string> read_password(std::string_view prompt) override {
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(errno_text(errno));
    auto result = read_on(fd, prompt);
    ::close(fd);
    return result;
  }

 private:
  static std::expected<SecretString, std::string> read_on(int fd, std::string_view prompt) {
    struct termios saved {};
    if (::tcgetattr(fd, &saved) != 0) return std::unexpected(errno_text(errno));
    EchoOff quiet(fd, saved);
    for (std::string_view rest = prompt; !rest.empty();) {
      const ssize_t n = ::write(fd, rest.data(), rest.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(errno_text(errno));
      }
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
    LineBuffer buffer;
    for (;;) {
      char c = 0;
      const ssize_t n = ::read(fd, &c, 1);
      if (n < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(errno_text(errno));
      }
      // End of input before the line end: nothing was entered on purpose.
      if (n == 0) return std::unexpected(std::string("end of input"));
      if (c == '\n') break;
      buffer.push(c);
      c = 0;
    }
    return SecretString(buffer.line());
  }
};

PasswordPrompt* g_prompt = nullptr;

}  // namespace

PasswordPrompt& terminal_prompt() {
  static TerminalPrompt prompt;
  return prompt;
}

PasswordPrompt& password_prompt() { return g_prompt != nullptr ? *g_prompt : terminal_prompt(); }

void set_password_prompt(PasswordPrompt* prompt) { g_prompt = prompt; }

}  // namespace vantorctl::commands::user
