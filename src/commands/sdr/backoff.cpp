/*
 * Supplies the pause used by the SDR walk. By default it is one process-wide SystemBackoff that
 * draws 0 to 3 seconds from a randomly seeded Mersenne Twister and really sleeps. Once set_backoff
 * installs another Backoff, backoff() returns that one instead.
 */
#include "commands/sdr/backoff.hpp"

#include <chrono>
#include <random>
#include <thread>

namespace vantorctl::commands::sdr {

namespace {

class SystemBackoff final : public Backoff {
 public:
  unsigned draw_seconds() override { return dist_(engine_); }
  void sleep_seconds(unsigned seconds) override { std::this_thread::sleep_for(std::chrono::seconds(seconds)); }

 private:
  std::mt19937 engine_{std::random_device{}()};
  std::uniform_int_distribution<unsigned> dist_{0, 3};
};

Backoff* g_backoff = nullptr;

}  // namespace

Backoff& system_backoff() {
  static SystemBackoff backoff;
  return backoff;
}

// The pointer is not owned, and it must stay alive while it is installed; nullptr brings back the
// system source.
void set_backoff(Backoff* backoff) { g_backoff = backoff; }

Backoff& backoff() { return g_backoff != nullptr ? *g_backoff : system_backoff(); }

void reservation_backoff() {
  auto& b = backoff();
  b.sleep_seconds(b.draw_seconds());
}

}  // namespace vantorctl::commands::sdr
