// A scripted IPMI interface: each expected request (network function,
// command, data) gets a canned answer or no answer; every request is recorded
// with the addressing context at the time it was sent.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ipmi/intf.hpp"

namespace vantorctl::testing {

using Bytes = std::vector<std::uint8_t>;

// An answer as received, completion code first; absent: no answer.
using Answer = std::optional<Bytes>;

// Completion code 0 followed by the data.
Bytes with_ok(const Bytes& data);

struct SentRequest {
  std::uint8_t netfn;
  std::uint8_t lun;
  std::uint8_t cmd;
  Bytes data;
  ipmi::IpmiContext context;
};

class Script {
 public:
  struct Expectation {
    std::uint8_t netfn;
    std::uint8_t cmd;
    Bytes data;
    // Completion code first; absent: no answer at all.
    std::optional<Bytes> answer;
  };

  class Builder {
   public:
    explicit Builder(Expectation& e) : e_(e) {}
    // The answer as received: completion code first.
    void reply(Bytes answer) { e_.answer = std::move(answer); }
    // Completion code 0 followed by the data.
    void ok(const Bytes& data = {}) {
      Bytes answer{0x00};
      answer.insert(answer.end(), data.begin(), data.end());
      e_.answer = std::move(answer);
    }
    void no_reply() { e_.answer.reset(); }

   private:
    Expectation& e_;
  };

  Builder expect(std::uint8_t netfn, std::uint8_t cmd, Bytes data = {}) {
    expected_.push_back(Expectation{netfn, cmd, std::move(data), Bytes{0x00}});
    return Builder(expected_.back());
  }

  std::optional<ipmi::IpmiResponse> answer(const ipmi::IpmiRequest& req, const ipmi::IpmiContext& ctx);

  const std::vector<SentRequest>& sent() const { return sent_; }
  std::size_t pending() const { return expected_.size(); }
  // Calls of the interface's other operations, in order ("setup", "open",
  // "set_my_addr 0x82", ...).
  std::vector<std::string> calls;
  std::optional<IpmiError> open_error;
  std::optional<IpmiError> set_my_addr_error;

 private:
  std::deque<Expectation> expected_;
  std::vector<SentRequest> sent_;
};

class ScriptedIntf final : public ipmi::IpmiIntf {
 public:
  explicit ScriptedIntf(std::shared_ptr<Script> script, ipmi::IpmiContext context = {})
      : script_(std::move(script)), context_(context) {}

  ipmi::IpmiContext& context() override { return context_; }
  std::expected<void, IpmiError> setup() override;
  std::expected<void, IpmiError> open() override;
  void close() override { script_->calls.push_back("close"); }
  std::optional<ipmi::IpmiResponse> sendrecv(const ipmi::IpmiRequest& req) override {
    return script_->answer(req, context_);
  }
  std::optional<ipmi::IpmiResponse> send_sol(std::span<const std::uint8_t>) override { return std::nullopt; }
  std::optional<ipmi::IpmiResponse> recv_sol() override { return std::nullopt; }
  std::expected<void, IpmiError> keepalive() override { return {}; }
  std::expected<void, IpmiError> set_my_addr(std::uint8_t addr) override;

 private:
  std::shared_ptr<Script> script_;
  ipmi::IpmiContext context_;
};

// Text of bytes for failure messages.
std::string hex(const Bytes& bytes);

}  // namespace vantorctl::testing
