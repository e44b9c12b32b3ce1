// src/interface/open/: the kernel IPMI device transport and its device layer.
//
// The transport over the Linux kernel's IPMI character device.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "interface/open/device.hpp"
#include "ipmi/intf.hpp"

namespace vantorctl::interface::open {

inline constexpr std::string_view LOG_TARGET = "vantorctl::interface::open::open";

class OpenIntf final : public ipmi::IpmiIntf {
 public:
  OpenIntf(std::uint8_t devnum, ipmi::IpmiContext context, IpmiDevice& device = linux_device());

  // The descriptor is deliberately left open: it lives until the process ends.
  ~OpenIntf() override = default;

  ipmi::IpmiContext& context() override { return context_; }
  std::expected<void, IpmiError> setup() override;
  std::expected<void, IpmiError> open() override;
  void close() override;
  std::optional<ipmi::IpmiResponse> sendrecv(const ipmi::IpmiRequest& req) override;
  std::optional<ipmi::IpmiResponse> send_sol(std::span<const std::uint8_t> payload) override;
  std::optional<ipmi::IpmiResponse> recv_sol() override;
  std::expected<void, IpmiError> keepalive() override;
  std::expected<void, IpmiError> set_my_addr(std::uint8_t addr) override;

  int fd() const { return fd_; }
  bool opened() const { return opened_; }
  std::uint32_t manufacturer() const { return manufacturer_; }

 private:
  std::uint32_t ipmi_get_oem();
  void print_debug_info() const;

  std::string name_ = "open";
  std::string desc_ = "Linux OpenIPMI Interface";
  std::optional<std::string> extra_;
  ipmi::IpmiContext context_;
  int fd_ = -1;
  bool opened_ = false;
  std::uint32_t manufacturer_ = 0;
  std::uint8_t devnum_;
  IpmiDevice& device_;
};

// Request bytes as a titled dump, sixteen bytes a line; empty without bytes.
std::string hexbuf(std::span<const std::uint8_t> data, std::string_view desc);

// Restores the process-wide transport state (message ids, once-flags); for tests.
void reset_transport_state();

}  // namespace vantorctl::interface::open
