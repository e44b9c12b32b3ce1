/*
 * Runs the whole program once from a word list and checks what it printed. run swaps the
 * process-wide hooks (backoff, output sink, password prompt, exit hook) for test doubles. It gives
 * run_main a platform whose interfaces are FuzzIntf objects answering from the input, then clears
 * the hooks and hands the recorded writes to check_output. A run that never ends is caught by
 * FuzzIntf counting requests, so it aborts instead of hanging.
 */
#include "harness.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "answers.hpp"
#include "commands/user/change.hpp"
#include "commands/user/prompt.hpp"
#include "logging.hpp"
#include "main.hpp"
#include "output.hpp"
#include "process_state.hpp"
#include "support/fake_backoff.hpp"
#include "support/run.hpp"
#include "text.hpp"

namespace vantorctl::fuzz {
namespace {

// Aborting rather than throwing makes the fuzzer keep the input as a crash, with this message just
// before it on standard error.
[[noreturn]] void fail(std::string_view what) {
  std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

// Every write in order, with the stream it went to.
class RecordingSink final : public output::Sink {
 public:
  // Only standard output goes into out, for the UTF-8 check; writes keeps both streams so their
  // order can be checked.
  void write_stdout(std::string_view text) override {
    out += text;
    writes.push_back({false, std::string(text)});
  }
  void write_stderr(std::string_view text) override { writes.push_back({true, std::string(text)}); }

  struct Write {
    bool to_stderr;
    std::string text;
  };
  std::string out;
  std::vector<Write> writes;
  // Writes made before the run was ended through the exit hook.
  std::optional<std::size_t> writes_at_exit;
};

// No terminal: every password read fails as at end of input.
class NoTerminal final : public commands::user::PasswordPrompt {
 public:
  std::expected<SecretString, std::string> read_password(std::string_view) override {
    return std::unexpected(std::string("end of input"));
  }
};

class FuzzIntf final : public ipmi::IpmiIntf {
 public:
  FuzzIntf(std::span<const std::uint8_t> answers, const ipmi::IpmiContext& start, bool openable)
      : answers_(answers), context_(start), openable_(openable) {}

  ipmi::IpmiContext& context() override { return context_; }
  std::expected<void, IpmiError> setup() override {
    // The kernel device's limits, as the transport sets them.
    context_.max_request_size = 38;
    context_.max_response_size = 35;
    return {};
  }
  std::expected<void, IpmiError> open() override {
    // The failure text has the wording the real interface uses for device 0 when no path opens.
    if (!openable_)
      return std::unexpected(IpmiError::system(
          "Could not open device at /dev/ipmi0 or /dev/ipmi/0 or /dev/ipmidev/0: No such file or directory"));
    return {};
  }
  void close() override {}
  std::optional<ipmi::IpmiResponse> sendrecv(const ipmi::IpmiRequest&) override {
    // requests_ counts every request against kMaxRequests. silent_ grows only once the answers are
    // used up, because of the short-circuit &&. So a run retrying a silent controller stops after
    // kMaxSilentRequests more requests, well before the overall limit.
    if (++requests_ > kMaxRequests) fail("more requests than any input can answer: the run does not end");
    if (answers_.exhausted() && ++silent_ > kMaxSilentRequests) {
      fail("the run goes on asking a controller that has stopped answering");
    }
    return answers_.next();
  }
  std::optional<ipmi::IpmiResponse> send_sol(std::span<const std::uint8_t>) override { return std::nullopt; }
  std::optional<ipmi::IpmiResponse> recv_sol() override { return std::nullopt; }
  std::expected<void, IpmiError> keepalive() override { return {}; }
  std::expected<void, IpmiError> set_my_addr(std::uint8_t addr) override {
    context_.my_addr = addr;
    return {};
  }

 private:
  AnswerStream answers_;
  ipmi::IpmiContext context_;
  bool openable_;
  std::size_t requests_ = 0;
  std::size_t silent_ = 0;
};

// Words of the command line come back in messages as they were typed, so
// output is held to be text only where the words were.
void check_output(const RecordingSink& sink, bool words_are_text) {
  if (words_are_text && !is_valid_utf8(sink.out)) fail("standard output is not valid UTF-8");
  // writes_at_exit is fixed at the first exit call; any write after it is reported, quoting the
  // first such write.
  if (sink.writes_at_exit && *sink.writes_at_exit != sink.writes.size()) {
    fail(fmt::format("output after the run was ended: {:?}", sink.writes[*sink.writes_at_exit].text));
  }
  // Start-up reports a command's failure as its last word.
  for (std::size_t i = 0; i < sink.writes.size(); ++i) {
    const auto& w = sink.writes[i];
    if (w.to_stderr && w.text.starts_with("[ERROR] Error: ") && i + 1 != sink.writes.size()) {
      fail(fmt::format("output after the command failed: {:?}", sink.writes[i + 1].text));
    }
  }
}

void run(const std::vector<std::string>& words, std::span<const std::uint8_t> answers, bool openable) {
  // The previous run's backoff is freed only when this one replaces it, so the pointer given to
  // reset_process_state stays valid after run returns.
  static testing::RecordingBackoff* backoff = nullptr;
  delete backoff;
  backoff = new testing::RecordingBackoff;
  reset_process_state(backoff);
  ::unsetenv(logging::kFilterVar);
  ::setenv(logging::kStyleVar, "never", 1);

  RecordingSink sink;
  output::set_sink(&sink);
  NoTerminal no_terminal;
  commands::user::set_password_prompt(&no_terminal);
  // The hook only records the write count at its first call; it does not end the process, so later
  // output still reaches the sink and check_output.
  commands::user::set_exit_hook([&](int) {
    if (!sink.writes_at_exit) sink.writes_at_exit = sink.writes.size();
  });
  // Each FuzzIntf builds its own AnswerStream from the whole answers span.
  Platform platform{[&](std::uint8_t, const ipmi::IpmiContext& start) -> std::unique_ptr<ipmi::IpmiIntf> {
    return std::make_unique<FuzzIntf>(answers, start, openable);
  }};
  std::vector<std::string> argv_words = words;
  argv_words.insert(argv_words.begin(), "vantorctl");
  testing::Argv argv(std::move(argv_words));
  run_main(argv.argc(), argv.argv(), platform);
  output::set_sink(nullptr);
  commands::user::set_password_prompt(nullptr);
  commands::user::set_exit_hook({});
  // Output must be UTF-8 only when every word was, since words are echoed in messages; an empty
  // word list counts as text.
  check_output(sink, std::ranges::all_of(words, [](const std::string& w) { return is_valid_utf8(w); }));
}

}  // namespace

void run_command(std::span<const std::uint8_t> input, const CommandLines& lines) {
  if (input.empty() || lines.empty()) return;
  run(lines[input[0] % lines.size()], input.subspan(1), true);
}

void run_without_device(const std::vector<std::string>& words) { run(words, {}, false); }

}  // namespace vantorctl::fuzz
