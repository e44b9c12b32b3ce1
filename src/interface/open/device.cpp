/*
 * Backs the device layer with direct Linux system calls, mapping each failure to the negated errno
 * so callers need not read errno; one function-local instance is shared by all callers.
 */
#include "interface/open/device.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace vantorctl::interface::open {

namespace {

int result(int r) { return r < 0 ? -errno : r; }

class LinuxDevice final : public IpmiDevice {
 public:
  int open(const char* path) override { return result(::open(path, O_RDWR)); }
  int ioctl(int fd, unsigned long request, void* arg) override { return result(::ioctl(fd, request, arg)); }
  int select(int fd, fd_set* readfds, timeval* timeout) override {
    // select takes the highest descriptor plus one; only readability is watched.
    return result(::select(fd + 1, readfds, nullptr, nullptr, timeout));
  }
  int close(int fd) override { return result(::close(fd)); }
};

}  // namespace

IpmiDevice& linux_device() {
  static LinuxDevice device;
  return device;
}

}  // namespace vantorctl::interface::open
