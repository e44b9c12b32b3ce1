// A thin layer over the kernel IPMI character device, so that the transport
// can be driven by a fake device in tests.
#pragma once

#include <sys/select.h>

namespace vantorctl::interface::open {

class IpmiDevice {
 public:
  virtual ~IpmiDevice() = default;
  // Each gives the system call's result, or the negated error number.
  virtual int open(const char* path) = 0;  // read-write
  virtual int ioctl(int fd, unsigned long request, void* arg) = 0;
  // select() on one descriptor for reading; the time-out is updated with the
  // time that remains, as Linux does.
  virtual int select(int fd, fd_set* readfds, timeval* timeout) = 0;
  virtual int close(int fd) = 0;
};

// The real device, through the system calls.
IpmiDevice& linux_device();

}  // namespace vantorctl::interface::open
