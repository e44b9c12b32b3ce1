// The real password prompt, driven through a pseudo-terminal that is the
// controlling terminal of a child process.
#include "commands/user/prompt.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "commands/user/change.hpp"
#include "support/capture.hpp"
#include "support/fake_intf.hpp"
#include "support/fake_users.hpp"

namespace vantorctl::commands::user {
namespace {

using testing::Bytes;

constexpr int kWaitMs = 10000;

void write_all(int fd, const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// A child process on a new pseudo-terminal; what it reports comes back
// through a pipe.
class TerminalChild {
 public:
  explicit TerminalChild(const std::function<std::string()>& body) {
    int slave = -1;
    if (::openpty(&master_, &slave, nullptr, nullptr, nullptr) != 0) return;
    int report[2];
    if (::pipe(report) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(master_);
      ::close(report[0]);
      // Ctrl-\ would leave a core file behind.
      const rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      ::setsid();
      ::ioctl(slave, TIOCSCTTY, 0);
      ::close(slave);
      write_all(report[1], body());
      ::_exit(0);
    }
    ::close(report[1]);
    report_ = report[0];
    // Kept open here too, so the terminal's settings stay readable after the
    // child is gone.
    slave_ = slave;
  }
  ~TerminalChild() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    for (int fd : {master_, slave_, report_}) {
      if (fd >= 0) ::close(fd);
    }
  }

  bool started() const { return pid_ > 0; }

  // Reads what the terminal shows until it has shown the text n times in all.
  bool wait_for(const std::string& text, std::size_t n) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (count(text) < n) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buf[256];
      const ssize_t got = ::read(master_, buf, sizeof buf);
      if (got <= 0) return false;
      shown.append(buf, static_cast<std::size_t>(got));
    }
    return true;
  }

  void type(const std::string& text) { write_all(master_, text); }

  // The child's report, once it has ended; the rest of what the terminal
  // showed is collected as well.
  std::string report() {
    std::string out;
    char buf[256];
    for (;;) {
      pollfd p{report_, POLLIN, 0};
      if (::poll(&p, 1, kWaitMs) <= 0) break;
      const ssize_t got = ::read(report_, buf, sizeof buf);
      if (got <= 0) break;
      out.append(buf, static_cast<std::size_t>(got));
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    drain();
    return out;
  }

  // Ends the child with a signal and waits for it.
  int signal_and_wait(int sig) {
    ::kill(pid_, sig);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
  }

  bool echo_on() const {
    struct termios t {};
    ::tcgetattr(slave_, &t);
    return (t.c_lflag & ECHO) != 0;
  }

  std::string shown;

 private:
  std::size_t count(const std::string& text) const {
    std::size_t n = 0;
    for (auto at = shown.find(text); at != std::string::npos; at = shown.find(text, at + 1)) ++n;
    return n;
  }
  void drain() {
    char buf[256];
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) return;
      const ssize_t got = ::read(master_, buf, sizeof buf);
      if (got <= 0) return;
      shown.append(buf, static_cast<std::size_t>(got));
    }
  }

  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;
  int report_ = -1;
};

class TerminalPromptTest : public testing::ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    set_password_prompt(nullptr);
    bmc_->users[3] = testing::FakeUserBmc::named("operator");
  }

  // What a child saw: its output, its error stream and the Set User Password
  // requests it sent, in hexadecimal.
  std::string outcome(const std::expected<void, Error>& r) {
    std::string sent;
    for (const auto& req : bmc_->sent()) sent += testing::hex(req.data);
    return "out=" + captured_.out + "err=" + captured_.err + "result=" + (r ? "ok" : r.error().message()) +
           "\nsent=" + sent + "\necho=" + (echo_on_now() ? "on" : "off") + "\n";
  }
  static bool echo_on_now() {
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY);
    struct termios t {};
    ::tcgetattr(fd, &t);
    ::close(fd);
    return (t.c_lflag & ECHO) != 0;
  }

  std::shared_ptr<testing::FakeUserBmc> bmc_ = std::make_shared<testing::FakeUserBmc>();
  testing::FakeUserIntf intf_{bmc_};
};

TEST_F(TerminalPromptTest, NothingIsEchoedAndMismatchedPairsAreAskedAgain) {
  TerminalChild child([&] { return outcome(ipmi_set_user_password(intf_, 3, std::nullopt, false)); });
  ASSERT_TRUE(child.started());
  const std::string prompt = "Password for user 3: ";
  ASSERT_TRUE(child.wait_for(prompt, 1));
  child.type("borogove\n");
  ASSERT_TRUE(child.wait_for(prompt, 2));
  child.type("mimsy\n");
  ASSERT_TRUE(child.wait_for(prompt, 3));
  child.type("slithy\n");
  ASSERT_TRUE(child.wait_for(prompt, 4));
  child.type("slithy\n");
  Bytes expected(18, 0x00);
  std::copy_n("\x03\x02slithy", 8, expected.begin());
  EXPECT_EQ(child.report(),
            "out=Set User Password command successful (user 3)\n"
            "err=Passwords do not match, try again.\n"
            "result=ok\nsent=" +
                testing::hex(expected) + "\necho=on\n");
  // Only the prompts and the line ends: the terminal turns "\n" into "\r\n".
  EXPECT_EQ(child.shown, prompt + "\r\n" + prompt + "\r\n" + prompt + "\r\n" + prompt + "\r\n");
}

TEST_F(TerminalPromptTest, EndOfInputIsAFailedRead) {
  TerminalChild child([&] { return outcome(ipmi_user_test_password(intf_, 3, std::nullopt, false)); });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.wait_for("Password for user 3: ", 1));
  child.type("\x04");  // end of file at the start of a line
  EXPECT_EQ(child.report(), "out=err=result=Failed to read password: end of input\nsent=\necho=on\n");
}

TEST_F(TerminalPromptTest, EmptyLinesAreAnEmptyPassword) {
  TerminalChild child([&] { return outcome(ipmi_set_user_password(intf_, 3, std::nullopt, true)); });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.wait_for("Password for user 3: ", 1));
  child.type("\n");
  ASSERT_TRUE(child.wait_for("Password for user 3: ", 2));
  child.type("\n");
  Bytes expected(22, 0x00);
  expected[0] = 0x83;
  expected[1] = 0x02;
  EXPECT_EQ(child.report(), "out=Set User Password command successful (user 3)\nerr=result=ok\nsent=" +
                                testing::hex(expected) + "\necho=on\n");
}

TEST_F(TerminalPromptTest, SignalsWhileWaitingRestoreTheTerminal) {
  for (const int sig : {SIGINT, SIGTERM, SIGQUIT, SIGHUP}) {
    TerminalChild child([&] { return outcome(ipmi_user_test_password(intf_, 3, std::nullopt, false)); });
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.wait_for("Password for user 3: ", 1));
    EXPECT_FALSE(child.echo_on());
    EXPECT_EQ(child.signal_and_wait(sig), sig);
    EXPECT_TRUE(child.echo_on()) << sig;
  }
}

// Runs body in a process group of its own in the foreground of the
// controlling terminal, as a shell runs a job, so that Ctrl-Z stops it. Each
// stop is shown on the terminal with the echo setting at that moment, and
// the job is continued; body's result comes back once the job has ended.
std::string as_foreground_job(const std::function<std::string()>& body) {
  int report[2];
  int go[2];
  if (::pipe(report) != 0 || ::pipe(go) != 0) return "no pipe";
  const pid_t job = ::fork();
  if (job == 0) {
    ::setpgid(0, 0);
    char c = 0;
    // Not before the job owns the terminal.
    if (::read(go[0], &c, 1) == 1) write_all(report[1], body());
    ::_exit(0);
  }
  ::close(report[1]);
  ::setpgid(job, job);
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY);
  ::signal(SIGTTOU, SIG_IGN);
  ::tcsetpgrp(tty, job);
  write_all(go[1], "g");
  for (;;) {
    int status = 0;
    if (::waitpid(job, &status, WUNTRACED) < 0 || !WIFSTOPPED(status)) break;
    struct termios t {};
    ::tcgetattr(tty, &t);
    write_all(tty, (t.c_lflag & ECHO) != 0 ? "[stopped, echo on]" : "[stopped, echo off]");
    ::kill(job, SIGCONT);
  }
  std::string out;
  char buf[256];
  for (ssize_t got; (got = ::read(report[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(got));
  return out;
}

TEST_F(TerminalPromptTest, CtrlZShowsTheTerminalAsItWasAndTheContinuedPromptHidesTheLineAgain) {
  TerminalChild child([&] {
    return as_foreground_job([&] { return outcome(ipmi_set_user_password(intf_, 3, std::nullopt, false)); });
  });
  ASSERT_TRUE(child.started());
  const std::string prompt = "Password for user 3: ";
  ASSERT_TRUE(child.wait_for(prompt, 1));
  EXPECT_FALSE(child.echo_on());
  child.type("\x1a");
  ASSERT_TRUE(child.wait_for("[stopped, echo ", 1)) << child.shown;
  // Continued: echo goes off again before the line is typed.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (child.echo_on() && std::chrono::steady_clock::now() < deadline) ::usleep(10000);
  EXPECT_FALSE(child.echo_on());
  child.type("slithy\n");
  ASSERT_TRUE(child.wait_for(prompt, 2));
  child.type("slithy\n");
  Bytes expected(18, 0x00);
  std::copy_n("\x03\x02slithy", 8, expected.begin());
  EXPECT_EQ(child.report(), "out=Set User Password command successful (user 3)\nerr=result=ok\nsent=" +
                                testing::hex(expected) + "\necho=on\n");
  EXPECT_NE(child.shown.find("[stopped, echo on]"), std::string::npos) << child.shown;
  EXPECT_EQ(child.shown.find("slithy"), std::string::npos) << child.shown;
}

TEST(TerminalPrompt, NoTerminalIsAFailedRead) {
  // A child without a controlling terminal.
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(report[0]);
    ::setsid();
    auto r = terminal_prompt().read_password("Password for user 2: ");
    write_all(report[1], r ? "read" : "failed: " + r.error());
    ::_exit(0);
  }
  ::close(report[1]);
  std::string out;
  char buf[256];
  for (ssize_t got; (got = ::read(report[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(got));
  ::close(report[0]);
  ::waitpid(pid, nullptr, 0);
  EXPECT_TRUE(out.starts_with("failed: ")) << out;
}

}  // namespace
}  // namespace vantorctl::commands::user
