// The program's two output streams. Everything the program prints goes
// through here, so that tests can capture it byte for byte.
#pragma once

#include <fmt/format.h>

#include <string>
#include <string_view>

namespace vantorctl::output {

class Sink {
 public:
  virtual ~Sink() = default;
  virtual void write_stdout(std::string_view text) = 0;
  virtual void write_stderr(std::string_view text) = 0;
};

// The process's standard output and standard error.
Sink& process_sink();

// Replaces the sink (nullptr restores the process streams); for tests.
void set_sink(Sink* sink);
Sink& sink();

inline void out(std::string_view text) { sink().write_stdout(text); }
inline void err(std::string_view text) { sink().write_stderr(text); }

template <class... Args>
void print(fmt::format_string<Args...> f, Args&&... args) {
  out(fmt::format(f, std::forward<Args>(args)...));
}

template <class... Args>
void eprint(fmt::format_string<Args...> f, Args&&... args) {
  err(fmt::format(f, std::forward<Args>(args)...));
}

}  // namespace vantorctl::output
