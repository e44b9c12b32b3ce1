#include "commands/user/prompt.hpp"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <vector>

#include "error.hpp"

namespace vantorctl::commands::user {

namespace {

// The terminal settings to put back when a signal ends or stops the run
// while echo is off, and to take again when it is continued; read by the
// signal handlers only.
volatile std::sig_atomic_t g_tty_fd = -1;
struct termios g_saved_termios {};
struct termios g_quiet_termios {};

// The signals that end the run (each restores the terminal, then is raised
// again with the disposition it had), and Ctrl-Z, which stops it.
constexpr std::array<int, 5> kSignals = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP};
std::array<struct sigaction, kSignals.size()> g_old_actions{};

struct sigaction& old_action(int sig) {
  std::size_t i = 0;
  while (i + 1 < kSignals.size() && kSignals[i] != sig) ++i;
  return g_old_actions[i];
}

void set_terminal(const struct termios& settings) {
  if (g_tty_fd >= 0) ::tcsetattr(g_tty_fd, TCSANOW, &settings);
}

extern "C" void restore_terminal_and_reraise(int sig) {
  set_terminal(g_saved_termios);
  ::sigaction(sig, &old_action(sig), nullptr);
  ::raise(sig);
}

// Ctrl-Z: the terminal as it was while the process is stopped, echo off
// again once it is continued at the prompt.
extern "C" void restore_terminal_and_stop(int sig) {
  const int saved_errno = errno;
  set_terminal(g_saved_termios);
  struct sigaction ours {};
  ::sigaction(sig, &old_action(sig), &ours);
  sigset_t stop;
  ::sigemptyset(&stop);
  ::sigaddset(&stop, sig);
  // The signal is blocked while its handler runs; the stop is taken now.
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::raise(sig);
  ::sigaction(sig, &ours, nullptr);
  set_terminal(g_quiet_termios);
  errno = saved_errno;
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
    g_quiet_termios = saved;
    g_quiet_termios.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // The line end is still echoed, so the cursor leaves the prompt line.
    g_quiet_termios.c_lflag |= ECHONL;
    g_tty_fd = fd;
    for (std::size_t i = 0; i < kSignals.size(); ++i) install(i);
    ::tcsetattr(fd, TCSANOW, &g_quiet_termios);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;
  ~EchoOff() {
    ::tcsetattr(fd_, TCSANOW, &g_saved_termios);
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
      if (installed_[i]) ::sigaction(kSignals[i], &g_old_actions[i], nullptr);
    }
    g_tty_fd = -1;
  }

 private:
  void install(std::size_t i) {
    const int sig = kSignals[i];
    struct sigaction act {};
    act.sa_handler = sig == SIGTSTP ? restore_terminal_and_stop : restore_terminal_and_reraise;
    ::sigemptyset(&act.sa_mask);
    ::sigaction(sig, nullptr, &g_old_actions[i]);
    // A signal the process ignores stays ignored.
    if (g_old_actions[i].sa_handler == SIG_IGN) return;
    ::sigaction(sig, &act, nullptr);
    installed_[i] = true;
  }

  int fd_;
  std::array<bool, kSignals.size()> installed_{};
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
