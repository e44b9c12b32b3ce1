// Runs the whole program in-process from a command line, with the
// interface the test's platform makes; log lines without colour.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "logging.hpp"
#include "main.hpp"
#include "support/capture.hpp"
#include "support/run.hpp"

namespace vantorctl::testing {

class CommandLineTest : public ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    ::unsetenv(logging::kFilterVar);
    ::setenv(logging::kStyleVar, "never", 1);
  }
  void TearDown() override {
    ::unsetenv(logging::kFilterVar);
    ::unsetenv(logging::kStyleVar);
    ProcessTest::TearDown();
  }

  // Runs the program with these words after its name; the arguments stay
  // readable in argv_ afterwards, as the program left them.
  int run(std::vector<std::string> words) {
    words.insert(words.begin(), "vantorctl");
    argv_ = std::make_unique<Argv>(std::move(words));
    return run_main(argv_->argc(), argv_->argv(), platform_);
  }

  Platform platform_;
  std::unique_ptr<Argv> argv_;
};

}  // namespace vantorctl::testing
