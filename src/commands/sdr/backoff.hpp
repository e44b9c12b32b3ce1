// The pause before renewing a cancelled SDR reservation: a random whole
// number of seconds from 0 to 3, so that controllers and tools competing for
// the repository do not keep cancelling each other in step. Its clock also
// paces the polls of a repository erasure.
#pragma once

#include "process_state.hpp"

namespace vantorctl::commands::sdr {

class Backoff {
 public:
  virtual ~Backoff() = default;
  // A whole number of seconds from 0 to 3, each equally likely.
  virtual unsigned draw_seconds() = 0;
  virtual void sleep_seconds(unsigned seconds) = 0;
};

// The process's random source and clock.
Backoff& system_backoff();

Backoff& backoff();

// Waits a random 0 to 3 seconds.
void reservation_backoff();

}  // namespace vantorctl::commands::sdr
