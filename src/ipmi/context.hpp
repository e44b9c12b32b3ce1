// The addressing, size and output-mode state held inside an interface.
#pragma once

#include <cstdint>
#include <optional>

namespace vantorctl::ipmi {

struct Transit {
  std::uint32_t addr = 0;
  std::uint8_t channel = 0;
};

struct IpmiContext {
  // Controller through which a double-bridged request travels.
  std::optional<Transit> transit;
  // Our own IPMB address.
  std::uint32_t my_addr = 0x20;
  // Requests go to the system interface while this is 0 or equals my_addr.
  std::uint32_t target_addr = 0;
  std::uint8_t target_channel = 0x0F;
  // The controller's own IPMB address as discovered at start-up.
  std::uint8_t target_ipmb_addr = 0x20;
  std::uint16_t max_request_size = 25;
  // Bounds the size of the SDR partial reads.
  std::uint16_t max_response_size = 25;
  bool csv_output = false;
  bool extended = false;
  std::uint8_t verbose = 0;

  std::uint32_t transit_addr() const { return transit ? transit->addr : 0; }
  std::uint8_t transit_channel() const { return transit ? transit->channel : 0; }

  // Whether the sensor owned by (addr, channel) is reached through bridging.
  bool bridge_to_sensor(std::uint8_t addr, std::uint8_t channel) const;
};

}  // namespace vantorctl::ipmi
