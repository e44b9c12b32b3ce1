#include "output.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace vantorctl::output {

namespace {

void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Standard output is line buffered: complete lines are written at once and a
// trailing partial line waits for its line end (or the end of the process).
// Standard error is not buffered.
class ProcessSink final : public Sink {
 public:
  ProcessSink() {
    std::atexit([] { static_cast<ProcessSink&>(process_sink()).flush(); });
  }

  void write_stdout(std::string_view text) override {
    const auto last_nl = text.rfind('\n');
    if (last_nl == std::string_view::npos) {
      pending_.append(text);
      return;
    }
    pending_.append(text.substr(0, last_nl + 1));
    write_all(STDOUT_FILENO, pending_);
    pending_.assign(text.substr(last_nl + 1));
  }

  void write_stderr(std::string_view text) override { write_all(STDERR_FILENO, text); }

  void flush() {
    write_all(STDOUT_FILENO, pending_);
    pending_.clear();
  }

 private:
  std::string pending_;
};

Sink* g_sink = nullptr;

}  // namespace

Sink& process_sink() {
  // Never destroyed: the flush at process end runs after static destructors.
  static ProcessSink* const sink = new ProcessSink;
  return *sink;
}

void set_sink(Sink* sink) { g_sink = sink; }

Sink& sink() { return g_sink != nullptr ? *g_sink : process_sink(); }

}  // namespace vantorctl::output
