// A reservation back-off that records the pauses it is asked for and never
// sleeps.
#pragma once

#include <vector>

#include "commands/sdr/backoff.hpp"

namespace vantorctl::testing {

class RecordingBackoff final : public commands::sdr::Backoff {
 public:
  // Drawn in turn; 0 once they are used up.
  std::vector<unsigned> draws;
  // The seconds slept, in order.
  std::vector<unsigned> slept;

  unsigned draw_seconds() override {
    if (next_ >= draws.size()) return 0;
    return draws[next_++];
  }
  void sleep_seconds(unsigned seconds) override { slept.push_back(seconds); }

 private:
  std::size_t next_ = 0;
};

}  // namespace vantorctl::testing
