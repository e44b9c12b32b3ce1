// The start-up diagnostics switch and the process-wide verbosity level.
#pragma once

#include <fmt/format.h>

#include <cstdint>

#include "output.hpp"
#include "process_state.hpp"

namespace vantorctl {

namespace debug_control {

bool should_skip_debug();
// Marks the interface loading message as hidden and raises the switch.
void hide_loading_interface_message();
void reset_debug_state();

}  // namespace debug_control

// A diagnostic of level n prints when the verbosity is at least n and the
// start-up switch is off.
inline bool diag_enabled(std::uint64_t level) { return VERBOSE_LEVEL >= level && !debug_control::should_skip_debug(); }

template <class... Args>
void diag(std::uint64_t level, fmt::format_string<Args...> f, Args&&... args) {
  if (diag_enabled(level)) output::out(fmt::format(f, std::forward<Args>(args)...));
}

}  // namespace vantorctl
