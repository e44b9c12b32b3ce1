// Help and usage texts generated from the command definitions.
#pragma once

#include <string>
#include <vector>

#include "cli/command.hpp"

namespace vantorctl::cli {

// How an argument is named in help and error texts: "<NAME>" or "[NAME]"
// for a positional value, "--long <NAME>" for an option.
std::string arg_display(const Arg& a);

// "Usage: ..." with a line end; path is the words from the root to cmd.
std::string usage_line(const Command& cmd, const std::vector<std::string>& path);

}  // namespace vantorctl::cli
