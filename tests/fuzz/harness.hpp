// Runs the whole program from a command line against a controller whose
// every answer comes from the fuzz input, and checks what a sound run shows
// beyond not crashing: it ends, its standard output is text, and nothing is
// printed once a command has failed.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vantorctl::fuzz {

// The command lines of a target (words after the program name); the input's
// first byte picks one.
using CommandLines = std::vector<std::vector<std::string>>;

// Runs the program once; aborts with a message when a check fails.
void run_command(std::span<const std::uint8_t> input, const CommandLines& lines);

// Runs the program with these words and no controller at all: the device
// cannot be opened.
void run_without_device(const std::vector<std::string>& words);

// Requests one run may send before it is taken as never ending.
inline constexpr std::size_t kMaxRequests = 20000;
// Requests a run may send once the controller has stopped answering.
inline constexpr std::size_t kMaxSilentRequests = 2000;

}  // namespace vantorctl::fuzz
