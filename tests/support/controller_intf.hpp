// The interface of a fake controller: every request goes to the
// controller's answer function with the addressing context at the time it
// is sent; set-up gives the request and response sizes of the kernel
// device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "ipmi/intf.hpp"
#include "support/fake_intf.hpp"

namespace vantorctl::testing {

template <class Controller>
class ControllerIntf final : public ipmi::IpmiIntf {
 public:
  explicit ControllerIntf(std::shared_ptr<Controller> controller, ipmi::IpmiContext context = set_up_context())
      : controller_(std::move(controller)), context_(context) {}

  // The context after the interface's set-up: the response size of the
  // kernel device.
  static ipmi::IpmiContext set_up_context() {
    ipmi::IpmiContext ctx;
    ctx.max_request_size = 38;
    ctx.max_response_size = 35;
    return ctx;
  }

  ipmi::IpmiContext& context() override { return context_; }
  std::expected<void, IpmiError> setup() override {
    const ipmi::IpmiContext set_up = set_up_context();
    context_.max_request_size = set_up.max_request_size;
    context_.max_response_size = set_up.max_response_size;
    return {};
  }
  std::expected<void, IpmiError> open() override { return {}; }
  void close() override {}
  std::optional<ipmi::IpmiResponse> sendrecv(const ipmi::IpmiRequest& req) override {
    return controller_->answer(req, context_);
  }
  std::optional<ipmi::IpmiResponse> send_sol(std::span<const std::uint8_t>) override { return std::nullopt; }
  std::optional<ipmi::IpmiResponse> recv_sol() override { return std::nullopt; }
  std::expected<void, IpmiError> keepalive() override { return {}; }
  std::expected<void, IpmiError> set_my_addr(std::uint8_t addr) override {
    context_.my_addr = addr;
    return {};
  }

 private:
  std::shared_ptr<Controller> controller_;
  ipmi::IpmiContext context_;
};

// The part of a fake controller that answers single requests, counted over
// all requests, differently from its store.
class RequestOverrides {
 public:
  using Answer = testing::Answer;

  // Answers the n-th request (counted from 1 over all requests) with the
  // given answer instead.
  void answer_request(std::size_t n, Answer answer) { overrides_[n] = std::move(answer); }

 protected:
  // The answer given for the n-th request instead; none when it is answered
  // from the store.
  const Answer* override_for(std::size_t n) const {
    const auto o = overrides_.find(n);
    return o == overrides_.end() ? nullptr : &o->second;
  }

 private:
  std::map<std::size_t, Answer> overrides_;
};

}  // namespace vantorctl::testing
