// A fake kernel IPMI device: it records what the transport asks of the
// driver and plays back a scripted receive queue and scripted waits.
#pragma once

#include <linux/ipmi.h>

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "interface/open/device.hpp"
#include "support/fake_intf.hpp"

namespace vantorctl::testing {

// One message in the driver's receive queue.
struct KernelMessage {
  int recv_type = IPMI_RESPONSE_RECV_TYPE;
  // Absent: the id of the last request sent.
  std::optional<long> msgid;
  short channel = IPMI_BMC_CHANNEL;
  std::uint8_t netfn = 0x07;
  std::uint8_t cmd = 0x01;
  // Completion code first.
  Bytes data;
};

// One IPMICTL_SEND_COMMAND as the driver saw it.
struct SentCommand {
  int addr_type;
  short channel;
  std::uint8_t slave_addr;  // IPMB records only
  std::uint8_t lun;
  unsigned addr_len;
  long msgid;
  std::uint8_t netfn;
  std::uint8_t cmd;
  Bytes data;
};

struct SelectStep {
  enum Kind { Readable, Timeout, Interrupted, Error, NotReadable } kind;
  // Time that passes before an interruption, in microseconds.
  long elapsed_usec = 0;
  int error = 0;
};

class FakeIpmiDevice final : public interface::open::IpmiDevice {
 public:
  int open(const char* path) override;
  int ioctl(int fd, unsigned long request, void* arg) override;
  int select(int fd, fd_set* readfds, timeval* timeout) override;
  int close(int fd) override;

  // Path to descriptor (or negated error number); unlisted paths fail with
  // ENOENT.
  std::map<std::string, int> open_results;
  std::vector<std::string> opened_paths;

  int gets_events_result = 0;
  std::vector<int> gets_events_args;
  int set_address_result = 0;
  std::vector<unsigned> addresses;

  int send_result = 0;
  std::vector<SentCommand> sent;
  // The messages that arrive after each send, in the order of the sends.
  std::deque<std::vector<KernelMessage>> replies;
  // The receive queue; may hold messages before anything is sent.
  std::deque<KernelMessage> queue;
  // Errors of the next receives (0: no error).
  std::deque<int> receive_errors;
  // At the first receive after each send, the data of the request as the
  // caller's buffer holds it then: what the caller keeps of it once sent.
  std::vector<Bytes> send_data_at_receive;

  // Outcomes of the next waits; once exhausted, a wait finds the descriptor
  // readable when the queue holds a message and times out otherwise.
  std::deque<SelectStep> select_steps;
  std::vector<timeval> select_timeouts;

  std::vector<int> closed;

 private:
  int send_command(const ipmi_req* req);
  int receive(ipmi_recv* recv);

  long last_msgid_ = -1;
  const unsigned char* last_send_data_ = nullptr;
  std::size_t last_send_len_ = 0;
};

// A completion-code-first answer to the last request, as the kernel hands it up.
KernelMessage response(Bytes data);

}  // namespace vantorctl::testing
