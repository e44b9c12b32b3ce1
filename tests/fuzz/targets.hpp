// The command lines each fuzz target runs; the seed corpus is recorded from
// the same lines.
#pragma once

#include <string_view>
#include <vector>

#include "harness.hpp"

namespace vantorctl::fuzz {

struct Target {
  std::string_view name;
  CommandLines lines;
};

// Every target that runs commands against a controller.
const std::vector<Target>& command_targets();
const CommandLines& lines_of(std::string_view target);

}  // namespace vantorctl::fuzz
