#include "interface/open/open.hpp"

#include <linux/ipmi.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "debug_control.hpp"
#include "ipmi/ipmi.hpp"
#include "logging.hpp"
#include "output.hpp"
#include "process_state.hpp"
#include "text.hpp"

namespace vantorctl::interface::open {

std::atomic<std::uint32_t> CURR_SEQ{0};
std::atomic<bool> DEBUG_INFO_PRINTED{false};
std::atomic<bool> GETTING_OEM{false};

namespace {

constexpr unsigned kAddrLen = 8;
constexpr long kWaitSeconds = 15;
constexpr std::size_t kRecvAddrLen = 40;

constexpr std::uint8_t kSetUserPassword = 0x47;
constexpr std::size_t kPasswordOffset = 2;

std::string fixed_block(std::uint64_t level, std::uint32_t manufacturer) {
  const std::string iana = fmt::format("Iana: {}\n", manufacturer);
  if (level == 1) {
    return "Running Get VSO Capabilities my_addr 0x20, transit 0, target 0\n"
           "Invalid completion code received: Invalid command\n"
           "Discovered IPMB address 0x0\n";
  }
  if (level == 2) {
    return "Using ipmi device 0\n"
           "Set IPMB address to 0x20\n" +
           iana +
           "Running Get PICMG Properties my_addr 0x20, transit 0, target 0\n"
           "Error response 0xc1 from Get PICMG Properities\n"
           "Running Get VSO Capabilities my_addr 0x20, transit 0, target 0\n"
           "Invalid completion code received: Invalid command\n"
           "Acquire IPMB address\n"
           "Discovered IPMB address 0x0\n"
           "Interface address: my_addr 0x20 transit 0:0 target 0x20:0 ipmb_target 0\n"
           "\n";
  }
  return "Using ipmi device 0\n"
         "Set IPMB address to 0x20\n"
         "OpenIPMI Request Message Header:\n"
         "  netfn     = 0x6\n"
         "  cmd       = 0x1\n" +
         iana +
         "Running Get PICMG Properties my_addr 0x20, transit 0, target 0\n"
         "OpenIPMI Request Message Header:\n"
         "  netfn     = 0x2c\n"
         "  cmd       = 0x0\n"
         "OpenIPMI Request Message Data (1 bytes)\n"
         " 00\n"
         "Error response 0xc1 from Get PICMG Properities\n"
         "Running Get VSO Capabilities my_addr 0x20, transit 0, target 0\n"
         "OpenIPMI Request Message Header:\n"
         "  netfn     = 0x2c\n"
         "  cmd       = 0x0\n"
         "OpenIPMI Request Message Data (1 bytes)\n"
         " 03\n"
         "Invalid completion code received: Invalid command\n"
         "Acquire IPMB address\n"
         "Discovered IPMB address 0x0\n"
         "Interface address: my_addr 0x20 transit 0:0 target 0x20:0 ipmb_target 0\n"
         "\n";
}

// The request dump never shows a password: the password area of Set User
// Password is masked.
std::string request_dump(const ipmi::IpmiRequest& req) {
  if (req.netfn() != ipmi::NETFN_APP || req.cmd != kSetUserPassword || req.data.size() <= kPasswordOffset) {
    return hexbuf(req.data, "OpenIPMI Request Message Data");
  }
  std::string text = hexbuf(req.data, "OpenIPMI Request Message Data");
  // Each byte occupies three characters ("xx" and a separator) after the title line.
  const auto body = text.find('\n') + 1;
  for (std::size_t i = kPasswordOffset; i < req.data.size(); ++i) {
    const std::size_t pos = body + (i / 16) * 48 + (i % 16) * 3;
    text[pos] = '*';
    text[pos + 1] = '*';
  }
  return text;
}

std::uint8_t checksum(std::span<const std::uint8_t> bytes) {
  std::uint8_t sum = 0;
  for (const auto b : bytes) sum = static_cast<std::uint8_t>(sum + b);
  return static_cast<std::uint8_t>(-sum);
}

// Send Message data carrying the end target's IPMB request frame. We are the
// requester 0xFF with sequence 0, and ask the transit to track the request.
std::vector<std::uint8_t> send_message_frame(const ipmi::IpmiRequest& req, const ipmi::IpmiContext& ctx) {
  std::vector<std::uint8_t> frame;
  frame.reserve(8 + req.data.size());
  frame.push_back(static_cast<std::uint8_t>(0x40 | ctx.target_channel));
  frame.push_back(static_cast<std::uint8_t>(ctx.target_addr));
  frame.push_back(req.netfn_lun);
  frame.push_back(checksum(std::span(frame).subspan(1, 2)));
  frame.push_back(0xFF);
  frame.push_back(0x00);
  frame.push_back(req.cmd);
  frame.insert(frame.end(), req.data.begin(), req.data.end());
  frame.push_back(checksum(std::span(frame).subspan(4)));
  return frame;
}

}  // namespace

std::string hexbuf(std::span<const std::uint8_t> data, std::string_view desc) {
  if (data.empty()) return {};
  std::string out = fmt::format("{} ({} bytes)\n", desc, data.size());
  for (std::size_t i = 0; i < data.size(); ++i) {
    out += fmt::format("{:02x}", data[i]);
    out += (i % 16 == 15 || i + 1 == data.size()) ? '\n' : ' ';
  }
  return out;
}

void reset_transport_state() {
  CURR_SEQ = 0;
  DEBUG_INFO_PRINTED = false;
  GETTING_OEM = false;
}

OpenIntf::OpenIntf(std::uint8_t devnum, ipmi::IpmiContext context, IpmiDevice& device)
    : context_(context), devnum_(devnum), device_(device) {}

std::expected<void, IpmiError> OpenIntf::setup() {
  context_.max_request_size = 38;
  context_.max_response_size = 35;
  return {};
}

std::expected<void, IpmiError> OpenIntf::open() {
  debug_control::hide_loading_interface_message();

  fd_ = -1;
  const std::array<std::string, 3> paths = {
      fmt::format("/dev/ipmi{}", devnum_),
      fmt::format("/dev/ipmi/{}", devnum_),
      fmt::format("/dev/ipmidev/{}", devnum_),
  };
  for (const auto& path : paths) {
    const int fd = device_.open(path.c_str());
    if (fd >= 0) {
      fd_ = fd;
      break;
    }
  }
  if (fd_ < 0) {
    return std::unexpected(IpmiError::system(fmt::format(
        "Could not open device at /dev/ipmi{0} or /dev/ipmi/{0} or /dev/ipmidev/{0}: No such file or directory",
        devnum_)));
  }

  int receive_events = 1;
  if (device_.ioctl(fd_, IPMICTL_SET_GETS_EVENTS_CMD, &receive_events) < 0) {
    return std::unexpected(IpmiError::system("Could not enable event receiver"));
  }
  opened_ = true;

  const auto own = static_cast<std::uint8_t>(context_.my_addr);
  if (own != 0) {
    if (auto set = set_my_addr(own); !set) {
      return std::unexpected(IpmiError::system(fmt::format("Could not set IPMB address: {}", set.error().message())));
    }
  }

  manufacturer_ = ipmi_get_oem();
  print_debug_info();
  return {};
}

void OpenIntf::close() {
  if (fd_ != -1) {
    device_.close(fd_);
    fd_ = -1;
  }
  opened_ = false;
  debug_control::reset_debug_state();
}

std::optional<ipmi::IpmiResponse> OpenIntf::send_sol(std::span<const std::uint8_t>) { return std::nullopt; }

std::optional<ipmi::IpmiResponse> OpenIntf::recv_sol() { return std::nullopt; }

std::expected<void, IpmiError> OpenIntf::keepalive() { return {}; }

std::expected<void, IpmiError> OpenIntf::set_my_addr(std::uint8_t addr) {
  unsigned int value = addr;
  if (const int r = device_.ioctl(fd_, IPMICTL_SET_MY_ADDRESS_CMD, &value); r < 0) {
    return std::unexpected(IpmiError::system(fmt::format("Failed to set my address: {}", errno_text(-r))));
  }
  context_.my_addr = addr;
  diag(2, "Set IPMB address to 0x{:x}\n", addr);
  return {};
}

std::uint32_t OpenIntf::ipmi_get_oem() {
  if (fd_ < 0) {
    output::print("❌ 文件描述符无效: {}\n", fd_);
    return 0;
  }
  if (GETTING_OEM.exchange(true)) {
    GETTING_OEM = false;
    return 0;
  }
  const bool was_opened = opened_;
  opened_ = true;
  const auto rsp = sendrecv(ipmi::IpmiRequest::make(ipmi::NETFN_APP, ipmi::BMC_GET_DEVICE_ID));
  std::uint32_t number = 0;
  if (rsp && rsp->ccode == 0 && rsp->data_len >= 9) {
    number = rsp->data[6] | (rsp->data[7] << 8) | (rsp->data[8] << 16);
  }
  opened_ = was_opened;
  GETTING_OEM = false;
  return number;
}

void OpenIntf::print_debug_info() const {
  if (DEBUG_INFO_PRINTED.exchange(true)) return;
  if (VERBOSE_LEVEL == 0) return;
  output::out(fixed_block(VERBOSE_LEVEL, manufacturer_));
}

std::optional<ipmi::IpmiResponse> OpenIntf::sendrecv(const ipmi::IpmiRequest& req) {
  std::array<std::uint8_t, ipmi::kResponseAreaSize> received{};
  ipmi_system_interface_addr bmc_addr{};
  bmc_addr.addr_type = IPMI_SYSTEM_INTERFACE_ADDR_TYPE;
  bmc_addr.channel = IPMI_BMC_CHANNEL;
  bmc_addr.lun = req.lun();
  ipmi_ipmb_addr ipmb_addr{};
  ipmb_addr.addr_type = IPMI_IPMB_ADDR_TYPE;
  ipmb_addr.channel = static_cast<short>(context_.target_channel & 0x0F);
  ipmb_addr.slave_addr = static_cast<unsigned char>(context_.target_addr);
  ipmb_addr.lun = req.lun();

  if (!opened_ && !open()) return std::nullopt;

  if (diag_enabled(3)) {
    output::print("OpenIPMI Request Message Header:\n");
    output::print("  netfn     = 0x{:x}\n", req.netfn());
    output::print("  cmd       = 0x{:x}\n", req.cmd);
    if (!req.data.empty()) output::out(request_dump(req) + "\n");
  }

  ipmi_req request{};
  request.addr = reinterpret_cast<unsigned char*>(&bmc_addr);
  request.addr_len = kAddrLen;
  request.msg.netfn = req.netfn();
  request.msg.cmd = req.cmd;
  request.msg.data_len = req.data_len();
  request.msg.data = req.data.empty() ? nullptr : const_cast<unsigned char*>(req.data.data());

  bool bridged = false;
  std::vector<std::uint8_t> send_message;
  ipmi_ipmb_addr transit_addr{};
  if (context_.target_addr != 0 && context_.target_addr != context_.my_addr) {
    request.addr = reinterpret_cast<unsigned char*>(&ipmb_addr);
    logging::info(LOG_TARGET, "Sending request 0x{:x} to IPMB target @ 0x{:x}:0x{:x} (from 0x{:x})", req.cmd,
                  context_.target_addr, context_.target_channel, context_.my_addr);
    const auto transit = context_.transit_addr();
    if (transit != 0 && transit != context_.my_addr) {
      bridged = true;
      logging::info(LOG_TARGET,
                    "Encapsulating data sent to end target [0x{:02x},0x{:02x}] using transit [0x{:02x},0x{:02x}] "
                    "from 0x{:x}",
                    0x40 | context_.target_channel, context_.target_addr, context_.transit_channel(), transit,
                    context_.my_addr);
      send_message = send_message_frame(req, context_);
      transit_addr.addr_type = IPMI_IPMB_ADDR_TYPE;
      transit_addr.channel = static_cast<short>(context_.transit_channel() & 0x0F);
      transit_addr.slave_addr = static_cast<unsigned char>(transit);
      transit_addr.lun = req.lun();
      request.addr = reinterpret_cast<unsigned char*>(&transit_addr);
      request.msg.netfn = ipmi::NETFN_APP;
      request.msg.cmd = ipmi::IPMI_SEND_MESSAGE;
      request.msg.data_len = static_cast<unsigned short>(send_message.size());
      request.msg.data = send_message.data();
    }
  }

  const std::uint32_t msgid = CURR_SEQ.fetch_add(1);
  request.msgid = msgid;
  if (const int r = device_.ioctl(fd_, IPMICTL_SEND_COMMAND, &request); r < 0) {
    logging::error(LOG_TARGET, "Unable to send command: {}", errno_text(-r));
    return std::nullopt;
  }

  // One time-out and one descriptor set for the whole wait, so that the time
  // spent on skipped messages counts against it.
  timeval timeout{kWaitSeconds, 0};
  fd_set read_set;
  FD_ZERO(&read_set);
  FD_SET(fd_, &read_set);

  std::array<unsigned char, kRecvAddrLen> recv_addr{};
  ipmi_recv recv{};
  std::size_t length = 0;
  for (;;) {
    const int ready = device_.select(fd_, &read_set, &timeout);
    if (ready < 0) {
      if (ready == -EINTR) continue;
      logging::error(LOG_TARGET, "I/O Error: {}", errno_text(-ready));
      return std::nullopt;
    }
    if (ready == 0 || !FD_ISSET(fd_, &read_set)) {
      logging::error(LOG_TARGET, "No data available");
      return std::nullopt;
    }

    recv = ipmi_recv{};
    recv_addr.fill(0);
    recv.addr = recv_addr.data();
    recv.addr_len = kRecvAddrLen;
    recv.msg.data = received.data();
    recv.msg.data_len = static_cast<unsigned short>(received.size());
    // A longer answer is cut to the buffer and still used.
    if (const int r = device_.ioctl(fd_, IPMICTL_RECEIVE_MSG_TRUNC, &recv); r < 0 && r != -EMSGSIZE) {
      output::eprint("Unable to receive msg:{}\n", errno_text(-r));
      return std::nullopt;
    }
    // Asynchronous events and commands share the queue: only responses answer.
    if (recv.recv_type != IPMI_RESPONSE_RECV_TYPE) continue;
    if (recv.msgid != static_cast<long>(msgid)) {
      logging::error(LOG_TARGET, "Received a response with unexpected ID {} vs. {}", recv.msgid, msgid);
      continue;
    }
    length = std::min<std::size_t>(recv.msg.data_len, received.size());
    break;
  }

  if (diag_enabled(5)) {
    ipmi_addr addr{};
    std::memcpy(&addr, recv_addr.data(), std::min(sizeof(addr), recv_addr.size()));
    output::print("Got message:\n");
    output::print("  type      = {}\n", recv.recv_type);
    output::print("  channel   = {:#x}\n", addr.channel);
    output::print("  msgid     = {}\n", recv.msgid);
    output::print("  netfn     = {:#x}\n", recv.msg.netfn);
    output::print("  cmd       = {:#x}\n", recv.msg.cmd);
    if (length > 0) {
      output::print("  data_len  = {}\n", length);
      output::print("  data      = {}\n", debug_hex_bytes({received.data(), length}));
    }
  }

  std::span<const std::uint8_t> answer(received.data(), length);
  if (bridged) {
    logging::info(LOG_TARGET, "Decapsulating data received from transit IPMB target @ 0x{:x}",
                  context_.transit_addr());
    if (!answer.empty() && answer[0] == 0) {
      // Send Message's completion code and the end target's IPMB header in
      // front, its checksum behind: a shorter answer carries no response.
      constexpr std::size_t kHeader = 7;
      constexpr std::size_t kFrameOverhead = kHeader + 1;
      if (answer.size() < kFrameOverhead) return std::nullopt;
      answer = answer.subspan(kHeader, answer.size() - kFrameOverhead);
    }
  }

  auto rsp = ipmi::IpmiResponse::from_received(answer);
  if (diag_enabled(5)) output::print("return rsp.data      = {}\n", debug_hex_bytes(rsp.bytes()));
  return rsp;
}

}  // namespace vantorctl::interface::open
