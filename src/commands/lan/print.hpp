// `lan print`: the LAN channel's configuration as labelled lines.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "ipmi/intf.hpp"

namespace vantorctl::commands::lan {

class LanConfig {
 public:
  // Reads the channel's parameters one after another and gives the whole
  // text; a parameter that cannot be read is left out or shown by its
  // fixed value.
  static std::string format_config(ipmi::IpmiIntf& intf, std::uint8_t channel);
};

// The authentication types of one byte, each word followed by a blank.
std::string format_auth_types(std::uint8_t types);

}  // namespace vantorctl::commands::lan
