// Puts the process-wide state back to how a fresh process starts: verbosity
// 0, diagnostics switch off, no logger, fresh transport counters, SDR read
// size, SEL caches and boot-option progress flag. The SDR reservation
// back-off is the given one (nullptr: the real one).
#pragma once

#include "commands/chassis/bootparam.hpp"
#include "commands/sdr/backoff.hpp"
#include "commands/sdr/iter.hpp"
#include "commands/sel/sel.hpp"
#include "debug_control.hpp"
#include "interface/open/open.hpp"
#include "logging.hpp"

namespace vantorctl::testing {

inline void reset_process_state(commands::sdr::Backoff* backoff) {
  VERBOSE_LEVEL = 0;
  debug_control::DISABLE_ORIGINAL_DEBUG = false;
  logging::reset_logger();
  interface::open::reset_transport_state();
  commands::sdr::reset_sdr_max_read_len();
  commands::sdr::set_backoff(backoff);
  commands::sel::reset_sel_caches();
  commands::bootparam::USE_PROGRESS = false;
}

}  // namespace vantorctl::testing
