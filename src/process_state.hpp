// Every value this program keeps for the whole run, declared in one list.
// Each one stays defined beside the code that uses it; this header is where a
// reader finds them all, and where tests put them back to how a fresh process
// starts.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vantorctl {

// The `-v` count, set once right after the command line is parsed.
extern std::uint64_t VERBOSE_LEVEL;

namespace debug_control {
// Raised while the program starts up, so that the diagnostics of the
// start-up road stay silent.
extern bool DISABLE_ORIGINAL_DEBUG;
}  // namespace debug_control

namespace interface::open {
// Message id of the next request to the kernel driver; the answer carries
// it back.
extern std::atomic<std::uint32_t> CURR_SEQ;
// The fixed block of diagnostics at open is printed once per process; its
// texts do not depend on the actual exchange.
extern std::atomic<bool> DEBUG_INFO_PRINTED;
// Re-entry guard of the manufacturer query.
extern std::atomic<bool> GETTING_OEM;
}  // namespace interface::open

namespace commands::sdr {
// Number of record bytes asked for in one partial read; 0 until the first
// body read of the process computes it from the bridging situation. Lowered
// when the controller answers that it cannot return so many bytes.
extern std::uint8_t SDR_MAX_READ_LEN_STATIC;

class Backoff;
// The pause before renewing a cancelled reservation: the process's random
// source and clock unless replaced (nullptr restores them); tests replace it
// so that they never sleep.
void set_backoff(Backoff* backoff);
}  // namespace commands::sdr

namespace commands::sel {
// The board number of the controller, asked once per process by the first
// listing; 0xFFFFFF until then.
inline constexpr std::uint32_t OEM_CACHE_UNSET = 0xFFFFFF;
extern thread_local std::uint32_t OEM_CACHE;
// The whole response area of the first successful Get Device ID, once asked.
extern thread_local std::optional<std::vector<std::uint8_t>> DEVICE_INFO_CACHE;
}  // namespace commands::sel

namespace commands::bootparam {
// Raised once a BMC has refused the set-in-progress write, so that the
// writes of this process go without it.
extern bool USE_PROGRESS;
}  // namespace commands::bootparam

namespace commands::user {
// Ends the whole run with a status, after standard output is flushed. Tests
// install a hook that records the status and returns; the caller then
// returns success at once. An empty hook restores the process exit.
using ExitHook = std::function<void(int status)>;
void set_exit_hook(ExitHook hook);

class PasswordPrompt;
// The password prompt in use; tests replace it (nullptr restores the
// terminal).
void set_password_prompt(PasswordPrompt* prompt);
}  // namespace commands::user

// Puts every value above back to how a fresh process starts: verbosity 0,
// diagnostics switch off, no logger, fresh transport counters and once-flags,
// SDR read size, SEL caches, boot-option progress flag, the process exit and
// the terminal prompt. The SDR reservation back-off is the given one
// (nullptr: the real one).
void reset_process_state(commands::sdr::Backoff* backoff);

}  // namespace vantorctl
