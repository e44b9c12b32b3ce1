// src/ipmi/: the interface, its context, discovery, timestamps, byte reader.
//
// The transport interface every command talks through, with its request and
// response records.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <utility>

#include "error.hpp"
#include "ipmi/context.hpp"

namespace vantorctl::ipmi {

struct IpmiRequest {
  // Network function in the upper six bits, LUN in the lower two.
  std::uint8_t netfn_lun = 0;
  std::uint8_t cmd = 0;
  // The caller's request bytes; empty when there are none.
  std::span<const std::uint8_t> data;

  static IpmiRequest make(std::uint8_t netfn, std::uint8_t cmd, std::span<const std::uint8_t> data = {},
                          std::uint8_t lun = 0) {
    return IpmiRequest{static_cast<std::uint8_t>((netfn << 2) | (lun & 0x03)), cmd, data};
  }

  std::uint8_t netfn() const { return netfn_lun >> 2; }
  std::uint8_t lun() const { return netfn_lun & 0x03; }
  std::uint16_t data_len() const { return static_cast<std::uint16_t>(data.size()); }
};

inline constexpr std::size_t kResponseAreaSize = 1024;

struct IpmiResponse {
  std::uint8_t ccode = 0;
  // With a zero completion code: the bytes after it, zero-filled behind.
  // Otherwise the received bytes as they came, completion code first.
  std::array<std::uint8_t, kResponseAreaSize> data{};
  // Received bytes less the completion-code byte.
  std::int32_t data_len = 0;

  // Builds the response from the bytes received (completion code first):
  // with a zero completion code the bytes after it, otherwise the bytes as
  // they came. Bytes beyond the received ones are zero.
  static IpmiResponse from_received(std::span<const std::uint8_t> received);

  // The data bytes counted by data_len.
  std::span<const std::uint8_t> bytes() const {
    const auto n = data_len < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(data_len), data.size());
    return {data.data(), n};
  }
};

class IpmiIntf {
 public:
  virtual ~IpmiIntf() = default;

  virtual IpmiContext& context() = 0;
  virtual std::expected<void, IpmiError> setup() = 0;
  virtual std::expected<void, IpmiError> open() = 0;
  virtual void close() = 0;
  // One exchange with the controller; absent when no answer came.
  virtual std::optional<IpmiResponse> sendrecv(const IpmiRequest& req) = 0;
  virtual std::optional<IpmiResponse> send_sol(std::span<const std::uint8_t> payload) = 0;
  virtual std::optional<IpmiResponse> recv_sol() = 0;
  virtual std::expected<void, IpmiError> keepalive() = 0;
  virtual std::expected<void, IpmiError> set_my_addr(std::uint8_t addr) = 0;
  virtual void set_max_request_size(std::uint16_t) {}
  virtual void set_max_response_size(std::uint16_t) {}
};

// Runs f on the interface's context and gives what f gives.
template <class F>
decltype(auto) with_context(IpmiIntf& intf, F&& f) {
  return std::forward<F>(f)(intf.context());
}

// Why an exchange gave no usable answer: no answer at all, or a non-zero
// completion code.
struct RequestFailure {
  std::optional<std::uint8_t> ccode;
  bool no_response() const { return !ccode.has_value(); }
};

// Sends a request and separates the two failures every command tells apart.
inline std::expected<IpmiResponse, RequestFailure> request(IpmiIntf& intf, const IpmiRequest& req) {
  auto rsp = intf.sendrecv(req);
  if (!rsp) return std::unexpected(RequestFailure{});
  if (rsp->ccode != 0) return std::unexpected(RequestFailure{rsp->ccode});
  return *rsp;
}

}  // namespace vantorctl::ipmi
