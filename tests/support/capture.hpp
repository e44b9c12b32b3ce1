// Captures what the program prints and resets the process-wide state, so
// that each test starts from a fresh process.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "debug_control.hpp"
#include "logging.hpp"
#include "output.hpp"
#include "process_state.hpp"
#include "support/fake_backoff.hpp"

namespace vantorctl::testing {

class CapturedOutput final : public output::Sink {
 public:
  void write_stdout(std::string_view text) override { out += text; }
  void write_stderr(std::string_view text) override { err += text; }
  void clear() {
    out.clear();
    err.clear();
  }

  std::string out;
  std::string err;
};

// Base fixture: output captured, verbosity 0, switch off, no logger, fresh
// transport counters, SDR read size, SEL caches and boot-option progress
// flag, and a reservation back-off that never sleeps.
class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    output::set_sink(&captured_);
    reset_process_state(&backoff_);
  }
  void TearDown() override {
    output::set_sink(nullptr);
    reset_process_state(nullptr);
  }

  // Installs a logger that shows records up to the given level, without colour.
  void log_level(const char* filter) {
    ::setenv(logging::kFilterVar, filter, 1);
    ::setenv(logging::kStyleVar, "never", 1);
    logging::setup_logger(0);
    ::unsetenv(logging::kFilterVar);
    ::unsetenv(logging::kStyleVar);
  }

  CapturedOutput captured_;
  RecordingBackoff backoff_;
};

}  // namespace vantorctl::testing
