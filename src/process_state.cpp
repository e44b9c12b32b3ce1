/*
 * Calls each owning module's reset to put the run-wide values back as a fresh process has them, so
 * tests can run one after another in one process.
 */
#include "process_state.hpp"

#include "commands/sdr/iter.hpp"
#include "commands/sel/sel.hpp"
#include "debug_control.hpp"
#include "interface/open/open.hpp"
#include "logging.hpp"

namespace vantorctl {

void reset_process_state(commands::sdr::Backoff* backoff) {
  VERBOSE_LEVEL = 0;
  debug_control::reset_debug_state();
  logging::reset_logger();
  interface::open::reset_transport_state();
  commands::sdr::reset_sdr_max_read_len();
  commands::sdr::set_backoff(backoff);
  commands::sel::reset_sel_caches();
  commands::bootparam::USE_PROGRESS = false;
  commands::user::set_exit_hook({});
  commands::user::set_password_prompt(nullptr);
}

}  // namespace vantorctl
