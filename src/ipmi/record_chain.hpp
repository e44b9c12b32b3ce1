// The walk over a chain of records linked by next-record ids (SDR
// repository, System Event Log).
#pragma once

#include <cstdint>
#include <set>

namespace vantorctl::ipmi {

// Remembers every record id a walk has fetched, both the id it asked for and
// the id the controller answered with (the first request asks for id 0,
// "the first record"). A next id that names one of them leads back into the
// chain: following it would repeat the same records forever.
class RecordChain {
 public:
  void fetched(std::uint16_t asked, std::uint16_t answered) {
    ids_.insert(asked);
    ids_.insert(answered);
  }
  bool loops_back(std::uint16_t next_id) const { return ids_.contains(next_id); }
  void restart() { ids_.clear(); }

 private:
  std::set<std::uint16_t> ids_;
};

}  // namespace vantorctl::ipmi
