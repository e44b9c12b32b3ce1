/*
 * Holds the fixed table of fuzz targets, each a name and the command lines it runs, shared by the
 * fuzz targets and the seed writer. A seed's first byte picks a line by remainder of the line
 * count, so reordering or adding lines in a target makes existing seeds run other lines.
 */
#include "targets.hpp"

#include <algorithm>
#include <cstdlib>

namespace vantorctl::fuzz {

const std::vector<Target>& command_targets() {
  // Built on first call and returned by reference, so every caller sees one vector for the whole
  // process.
  static const std::vector<Target> targets = {
      {"mc", {{"mc", "info"}, {"mc", "reset", "warm"}, {"mc", "reset", "cold"}, {"-vvv", "mc", "info"}}},
      {"sensor",
       {{"sensor", "list"}, {"-c", "sensor", "list"}, {"-v", "sensor", "list"}, {"-vv", "sensor", "list"}, {"sensor"}}},
      // An empty repository leads `sdr list` into the rebuild.
      {"sdr",
       {{"sdr", "list"},
        {"sdr", "elist"},
        {"-c", "sdr", "list"},
        {"sdr", "info"},
        {"-vv", "sdr", "info"},
        {"-vvvvv", "sdr", "list"}}},
      {"sel",
       {{"sel", "info"},
        {"sel", "list"},
        {"sel", "elist"},
        {"sel", "list", "last", "3"},
        {"sel", "list", "first", "2"}}},
      {"chassis",
       {{"chassis", "status"},
        {"chassis", "power", "status"},
        {"-v", "chassis", "power", "on"},
        {"chassis", "identify", "10"},
        {"chassis", "restart_cause"},
        {"chassis", "bootdev", "pxe"},
        {"chassis", "bootdev", "disk", "--clear-cmos", "true"}}},
      {"lan",
       {{"lan", "print"},
        {"lan", "print", "2"},
        {"lan", "stats", "get"},
        {"lan", "stats", "clear"},
        {"lan", "set", "-c", "1", "ipaddr", "192.0.2.20"},
        {"lan", "set", "arp", "generate", "on"},
        {"lan", "set", "bad_pass_thresh", "1", "3", "60", "3", "180"}}},
      {"user",
       {{"user", "summary"},
        {"user", "list"},
        {"-c", "user", "list"},
        {"-vv", "user", "list", "2"},
        {"user", "test", "2", "16", "secret"},
        {"user", "test", "2", "20", "secret"},
        {"user", "set", "password", "2", "secret"},
        {"user", "set", "name", "3", "operator"},
        {"user", "disable", "2"},
        {"user", "enable", "2"},
        {"user", "priv", "3", "4", "1"}}},
  };
  return targets;
}

const CommandLines& lines_of(std::string_view target) {
  const auto& targets = command_targets();
  const auto it = std::ranges::find(targets, target, &Target::name);
  // Lookup goes through the Target::name projection; an unknown name aborts instead of returning.
  if (it == targets.end()) std::abort();
  return it->lines;
}

}  // namespace vantorctl::fuzz
