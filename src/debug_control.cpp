/*
 * Holds the process-wide verbosity level and the start-up switch that mutes diag() output; raising
 * the switch also exports HIDE_LOADING_MESSAGE=1.
 */
#include "debug_control.hpp"

#include <cstdlib>

namespace vantorctl {

std::uint64_t VERBOSE_LEVEL = 0;

namespace debug_control {

bool DISABLE_ORIGINAL_DEBUG = false;

bool should_skip_debug() { return DISABLE_ORIGINAL_DEBUG; }

void hide_loading_interface_message() {
  ::setenv("HIDE_LOADING_MESSAGE", "1", 1);
  DISABLE_ORIGINAL_DEBUG = true;
}

void reset_debug_state() { DISABLE_ORIGINAL_DEBUG = false; }

}  // namespace debug_control

}  // namespace vantorctl
