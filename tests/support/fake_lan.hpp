// A fake controller with a store of LAN configuration parameters: Get LAN
// Configuration Parameters answers the revision and the stored bytes, Set
// LAN Configuration Parameters stores what it is given, and Get IP/UDP/RMCP
// Statistics gives a canned answer. Single requests can be answered with a
// completion code or not at all. Start-up's Get Device ID is answered and
// its discoveries refused, so that whole command lines can run against it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ipmi/intf.hpp"
#include "support/controller_intf.hpp"
#include "support/fake_intf.hpp"

namespace vantorctl::testing {

class FakeLan {
 public:
  using Answer = testing::Answer;

  // The parameter revision byte of every Get answer.
  static constexpr std::uint8_t kRevision = 0x11;

  // Parameter data (without the revision), by channel and parameter number.
  // A parameter the store lacks is answered with 0x80 (not supported).
  std::map<std::pair<std::uint8_t, std::uint8_t>, Bytes> params;
  // Get IP/UDP/RMCP Statistics.
  Answer stats = Bytes{0xC1};

  void store(std::uint8_t channel, std::uint8_t param, Bytes data) { params[{channel, param}] = std::move(data); }
  // The Get of one parameter is answered so, instead of from the store.
  void answer_get(std::uint8_t param, Answer answer) { get_answers_[param] = std::move(answer); }
  // The n-th Set (counted from 1) is answered so and not stored.
  void answer_set(std::size_t n, Answer answer) { set_answers_[n] = std::move(answer); }

  std::optional<ipmi::IpmiResponse> answer(const ipmi::IpmiRequest& req, const ipmi::IpmiContext& ctx);

  // The Transport requests in order (start-up's requests left out).
  std::vector<SentRequest> sent() const;
  // The parameter numbers of the Get requests, in order.
  std::vector<std::uint8_t> gets() const;
  // The Set requests' data (channel, parameter, value), in order.
  std::vector<Bytes> sets() const;

 private:
  Answer transport(std::uint8_t cmd, const Bytes& data);

  std::map<std::uint8_t, Answer> get_answers_;
  std::map<std::size_t, Answer> set_answers_;
  std::size_t set_count_ = 0;
  std::vector<SentRequest> sent_;
};

using FakeLanIntf = ControllerIntf<FakeLan>;

// A LAN channel with every parameter lan print reads: a static address,
// VLAN 100, cipher suites and a bad-password policy.
void store_example_configuration(FakeLan& lan, std::uint8_t channel);

}  // namespace vantorctl::testing
