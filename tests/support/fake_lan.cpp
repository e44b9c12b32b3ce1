/*
 * Stands in for a controller's LAN configuration store. Each request is recorded in sent_ and then
 * answered: Get Device ID gets fixed data, Transport commands go to transport(), and anything else
 * gets 0xC1. Gets are answered from params, keyed by channel and parameter, unless answer_get
 * overrides them. Sets are counted and stored unless answer_set overrides them. An absent Answer
 * means no response at all, and sent(), gets() and sets() read the record afterwards.
 */
#include "support/fake_lan.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>

namespace vantorctl::testing {

namespace {

constexpr std::uint8_t kNetfnApp = 0x06;
constexpr std::uint8_t kNetfnTransport = 0x0C;
constexpr std::uint8_t kSetLanConfig = 0x01;
constexpr std::uint8_t kGetLanConfig = 0x02;
constexpr std::uint8_t kGetStats = 0x04;
// A controller at 0x20 with no device SDRs and no PICMG or VITA support.
const Bytes kDeviceId = {0x20, 0x01, 0x02, 0x15, 0x02, 0xBF, 0x57, 0x01, 0x00, 0x11, 0x08};

}  // namespace

// Recording comes before answering, so requests that get no response, or that are malformed, still
// show up in sent().
std::optional<ipmi::IpmiResponse> FakeLan::answer(const ipmi::IpmiRequest& req, const ipmi::IpmiContext& ctx) {
  const Bytes data(req.data.begin(), req.data.end());
  sent_.push_back(SentRequest{req.netfn(), req.lun(), req.cmd, data, ctx});
  Answer answer = Bytes{0xC1};
  if (req.netfn() == kNetfnApp && req.cmd == 0x01) {
    answer = Bytes{0x00};
    answer->insert(answer->end(), kDeviceId.begin(), kDeviceId.end());
  } else if (req.netfn() == kNetfnTransport) {
    answer = transport(req.cmd, data);
  }
  // An absent Answer becomes no response, as if the reply were lost.
  if (!answer) return std::nullopt;
  return ipmi::IpmiResponse::from_received(*answer);
}

FakeLan::Answer FakeLan::transport(std::uint8_t cmd, const Bytes& data) {
  if (cmd == kGetLanConfig) {
    // ADD_FAILURE marks the test failed but lets the run go on, so the program still sees the
    // completion code 0xC7.
    if (data.size() != 4) {
      ADD_FAILURE() << "Get LAN Configuration Parameters with " << data.size() << " bytes";
      return Bytes{0xC7};
    }
    // The override is keyed by parameter number only, so it applies on every channel and to every
    // Get of that parameter, and it wins over the store.
    if (const auto it = get_answers_.find(data[1]); it != get_answers_.end()) return it->second;
    const auto it = params.find({data[0], data[1]});
    if (it == params.end()) return Bytes{0x80};
    // For example, a stored {0x01} is answered as {0x00, 0x11, 0x01}: completion code, kRevision,
    // then the stored bytes.
    Bytes answer{0x00, kRevision};
    answer.insert(answer.end(), it->second.begin(), it->second.end());
    return answer;
  }
  if (cmd == kSetLanConfig) {
    // The count goes up before the size check, so a malformed Set still uses up a number.
    // answer_set(2, ...) then hits the Set that follows it.
    ++set_count_;
    if (data.size() < 2) {
      ADD_FAILURE() << "Set LAN Configuration Parameters with " << data.size() << " bytes";
      return Bytes{0xC7};
    }
    // An overridden Set is not stored, so later Gets still see the earlier value.
    if (const auto it = set_answers_.find(set_count_); it != set_answers_.end()) return it->second;
    // The bytes after the channel and parameter become the value, and a repeated Set replaces it.
    params[{data[0], data[1]}] = Bytes(data.begin() + 2, data.end());
    return Bytes{0x00};
  }
  if (cmd == kGetStats) return stats;
  return Bytes{0xC1};
}

// Keeping only the Transport netfn drops start-up's App requests.
std::vector<SentRequest> FakeLan::sent() const {
  std::vector<SentRequest> out;
  std::copy_if(sent_.begin(), sent_.end(), std::back_inserter(out),
               [](const SentRequest& r) { return r.netfn == kNetfnTransport; });
  return out;
}

std::vector<std::uint8_t> FakeLan::gets() const {
  std::vector<std::uint8_t> out;
  for (const auto& r : sent()) {
    // Any Get with at least two data bytes counts, including those answered 0xC7 for a wrong size.
    if (r.cmd == kGetLanConfig && r.data.size() >= 2) out.push_back(r.data[1]);
  }
  return out;
}

std::vector<Bytes> FakeLan::sets() const {
  std::vector<Bytes> out;
  for (const auto& r : sent()) {
    // Malformed and overridden Sets are listed too, with their whole data.
    if (r.cmd == kSetLanConfig) out.push_back(r.data);
  }
  return out;
}

// Each store replaces that channel's earlier value for the parameter. params is a map, so the
// order of these calls does not change the result.
void store_example_configuration(FakeLan& lan, std::uint8_t ch) {
  lan.store(ch, 0, {0x00});
  lan.store(ch, 1, {0x15});
  lan.store(ch, 2, {0x01, 0x04, 0x04, 0x14, 0x00});
  lan.store(ch, 4, {0x01});
  lan.store(ch, 3, {192, 0, 2, 10});
  lan.store(ch, 6, {255, 255, 255, 0});
  lan.store(ch, 5, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
  lan.store(ch, 16, {'p', 'u', 'b', 'l', 'i', 'c', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  lan.store(ch, 7, {0x40, 0x40, 0x10});
  lan.store(ch, 10, {0x02});
  lan.store(ch, 11, {0x04});
  lan.store(ch, 12, {192, 0, 2, 1});
  lan.store(ch, 13, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55});
  lan.store(ch, 14, {192, 0, 2, 254});
  lan.store(ch, 15, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF});
  lan.store(ch, 20, {0x64, 0x80});
  lan.store(ch, 21, {0x0D});
  lan.store(ch, 22, {0x03});
  lan.store(ch, 23, {0x00, 0x01, 0x02, 0x03, 0x11});
  lan.store(ch, 24, {0x00, 0x40, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x04});
  lan.store(ch, 26, {0x01, 0x03, 0x06, 0x00, 0x12, 0x00});
}

}  // namespace vantorctl::testing
