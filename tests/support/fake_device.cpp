/*
 * Implements the fake driver's calls over public script fields. open and close log their
 * arguments, ioctl passes send and truncating receive to send_command and receive, and select
 * plays back scripted waits. Each send moves the next batch of scripted replies into the receive
 * queue, and both receive and select consult that queue. Errors come back as negated error
 * numbers.
 */
#include "support/fake_device.hpp"

#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vantorctl::testing {

KernelMessage response(Bytes data) {
  // The other fields keep their defaults, so the message is a response on the BMC channel that
  // carries the id of the last request sent.
  KernelMessage m;
  m.data = std::move(data);
  return m;
}

int FakeIpmiDevice::open(const char* path) {
  opened_paths.emplace_back(path);
  const auto it = open_results.find(path);
  return it == open_results.end() ? -ENOENT : it->second;
}

int FakeIpmiDevice::close(int fd) {
  closed.push_back(fd);
  return 0;
}

int FakeIpmiDevice::ioctl(int, unsigned long request, void* arg) {
  if (request == IPMICTL_SET_GETS_EVENTS_CMD) {
    gets_events_args.push_back(*static_cast<int*>(arg));
    return gets_events_result;
  }
  if (request == IPMICTL_SET_MY_ADDRESS_CMD) {
    addresses.push_back(*static_cast<unsigned*>(arg));
    return set_address_result;
  }
  if (request == IPMICTL_SEND_COMMAND) return send_command(static_cast<const ipmi_req*>(arg));
  if (request == IPMICTL_RECEIVE_MSG_TRUNC) return receive(static_cast<ipmi_recv*>(arg));
  return -ENOTTY;
}

// Records the request and queues the replies scripted for it.
int FakeIpmiDevice::send_command(const ipmi_req* req) {
  SentCommand cmd{};
  ipmi_addr addr{};
  // No more than addr_len bytes are copied, so a short address leaves the rest of the struct
  // zeroed; slave_addr stays 0 for a system interface address.
  std::memcpy(&addr, req->addr, std::min<std::size_t>(req->addr_len, sizeof(addr)));
  cmd.addr_type = addr.addr_type;
  cmd.channel = addr.channel;
  if (addr.addr_type == IPMI_IPMB_ADDR_TYPE) {
    ipmi_ipmb_addr ipmb{};
    std::memcpy(&ipmb, req->addr, std::min<std::size_t>(req->addr_len, sizeof(ipmb)));
    cmd.slave_addr = ipmb.slave_addr;
    cmd.lun = ipmb.lun;
  } else {
    ipmi_system_interface_addr si{};
    std::memcpy(&si, req->addr, std::min<std::size_t>(req->addr_len, sizeof(si)));
    cmd.lun = si.lun;
  }
  cmd.addr_len = req->addr_len;
  cmd.msgid = req->msgid;
  cmd.netfn = req->msg.netfn;
  cmd.cmd = req->msg.cmd;
  if (req->msg.data != nullptr) cmd.data.assign(req->msg.data, req->msg.data + req->msg.data_len);
  sent.push_back(cmd);
  // A failed send is still recorded, but it neither keeps its buffer nor uses up a reply batch.
  if (send_result != 0) return send_result;
  last_send_data_ = req->msg.data;
  last_send_len_ = req->msg.data != nullptr ? req->msg.data_len : 0;
  last_msgid_ = req->msgid;
  if (!replies.empty()) {
    for (auto m : replies.front()) {
      // Stamping the id now ties the batch to this send, even after later sends change
      // last_msgid_.
      if (!m.msgid) m.msgid = last_msgid_;
      queue.push_back(std::move(m));
    }
    replies.pop_front();
  }
  return 0;
}

// Hands out the next queued message, cut to the caller's room as the
// driver's truncating receive does.
int FakeIpmiDevice::receive(ipmi_recv* recv) {
  // The caller's buffer lives until its exchange is over: it is looked at
  // once, at the first receive after the send.
  if (last_send_data_ != nullptr) {
    send_data_at_receive.emplace_back(last_send_data_, last_send_data_ + last_send_len_);
    last_send_data_ = nullptr;
  }
  if (!receive_errors.empty()) {
    const int e = receive_errors.front();
    receive_errors.pop_front();
    // A 0 entry is used up and lets this receive go on.
    if (e != 0) return e;
  }
  if (queue.empty()) return -EAGAIN;
  KernelMessage m = std::move(queue.front());
  queue.pop_front();
  ipmi_system_interface_addr addr{};
  addr.addr_type = IPMI_SYSTEM_INTERFACE_ADDR_TYPE;
  addr.channel = m.channel;
  std::memcpy(recv->addr, &addr, std::min<std::size_t>(recv->addr_len, sizeof(addr)));
  recv->recv_type = m.recv_type;
  // A message queued before any send gets -1, the starting value of last_msgid_.
  recv->msgid = m.msgid.value_or(last_msgid_);
  recv->msg.netfn = m.netfn;
  recv->msg.cmd = m.cmd;
  const std::size_t room = recv->msg.data_len;
  const std::size_t n = std::min(room, m.data.size());
  std::copy_n(m.data.begin(), n, recv->msg.data);
  recv->msg.data_len = static_cast<unsigned short>(n);
  // A 14-byte message with 10 bytes of room copies 10 bytes, sets data_len to 10 and returns
  // -EMSGSIZE; the message is dropped either way.
  return m.data.size() > room ? -EMSGSIZE : 0;
}

int FakeIpmiDevice::select(int, fd_set* readfds, timeval* timeout) {
  // timeout must not be null, and the value recorded is the one passed in, before any change
  // below.
  select_timeouts.push_back(*timeout);
  SelectStep step{queue.empty() ? SelectStep::Timeout : SelectStep::Readable};
  if (!select_steps.empty()) {
    step = select_steps.front();
    select_steps.pop_front();
  }
  switch (step.kind) {
    case SelectStep::Readable: return 1;
    case SelectStep::Timeout:
      FD_ZERO(readfds);
      *timeout = timeval{0, 0};
      return 0;
    case SelectStep::Interrupted: {
      // For example, a 2 s timeout with 500000 us elapsed leaves {1, 500000}.
      long usec = timeout->tv_sec * 1000000L + timeout->tv_usec - step.elapsed_usec;
      if (usec < 0) usec = 0;
      *timeout = timeval{usec / 1000000L, usec % 1000000L};
      return -EINTR;
    }
    case SelectStep::Error: return -step.error;
    // Reports a ready descriptor together with an empty set.
    case SelectStep::NotReadable: FD_ZERO(readfds); return 1;
  }
  return 0;
}

}  // namespace vantorctl::testing
