/*
 * Backs the scripted interface. Script::answer checks each request against the next expectation in
 * turn, and ScriptedIntf logs its other calls into the shared Script and fails them when told to.
 */
#include "support/fake_intf.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

namespace vantorctl::testing {

Bytes with_ok(const Bytes& data) {
  // For example, {0x12} becomes {0x00, 0x12}.
  Bytes answer(data.size() + 1, 0x00);
  std::copy(data.begin(), data.end(), answer.begin() + 1);
  return answer;
}

// Gives, for example, [01 ab].
std::string hex(const Bytes& bytes) { return fmt::format("[{:02x}]", fmt::join(bytes, " ")); }

std::optional<ipmi::IpmiResponse> Script::answer(const ipmi::IpmiRequest& req, const ipmi::IpmiContext& ctx) {
  Bytes data(req.data.begin(), req.data.end());
  sent_.push_back(SentRequest{req.netfn(), req.lun(), req.cmd, data, ctx});
  if (expected_.empty()) {
    ADD_FAILURE() << fmt::format("unexpected request netfn 0x{:02x} cmd 0x{:02x} data {}", req.netfn(), req.cmd,
                                 hex(data));
    return std::nullopt;
  }
  const Expectation& e = expected_.front();
  std::optional<ipmi::IpmiResponse> rsp;
  // A mismatch fails the test and gives no answer, but it still uses up the expectation, so the
  // requests after it stay lined up.
  if (e.netfn != req.netfn() || e.cmd != req.cmd || e.data != data) {
    ADD_FAILURE() << fmt::format(
        "request netfn 0x{:02x} cmd 0x{:02x} data {}, expected netfn 0x{:02x} cmd 0x{:02x} data {}", req.netfn(),
        req.cmd, hex(data), e.netfn, e.cmd, hex(e.data));
  } else if (e.answer) {
    rsp = ipmi::IpmiResponse::from_received(*e.answer);
  }
  expected_.pop_front();
  return rsp;
}

std::expected<void, IpmiError> ScriptedIntf::setup() {
  script_->calls.push_back("setup");
  // Same sizes as ControllerIntf::set_up_context.
  context_.max_request_size = 38;
  context_.max_response_size = 35;
  return {};
}

std::expected<void, IpmiError> ScriptedIntf::open() {
  script_->calls.push_back("open");
  if (script_->open_error) return std::unexpected(*script_->open_error);
  return {};
}

std::expected<void, IpmiError> ScriptedIntf::set_my_addr(std::uint8_t addr) {
  script_->calls.push_back(fmt::format("set_my_addr 0x{:02x}", addr));
  // On failure, my_addr in the context keeps its old value.
  if (script_->set_my_addr_error) return std::unexpected(*script_->set_my_addr_error);
  context_.my_addr = addr;
  return {};
}

}  // namespace vantorctl::testing
