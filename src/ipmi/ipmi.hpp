// Shared IPMI definitions.
#pragma once

#include <cstdint>

namespace vantorctl::ipmi {

// Network functions.
inline constexpr std::uint8_t NETFN_CHASSIS = 0x00;
inline constexpr std::uint8_t NETFN_SE = 0x04;
inline constexpr std::uint8_t NETFN_APP = 0x06;
inline constexpr std::uint8_t NETFN_STORAGE = 0x0A;
inline constexpr std::uint8_t NETFN_TRANSPORT = 0x0C;
inline constexpr std::uint8_t NETFN_PICMG = 0x2C;
inline constexpr std::uint8_t NETFN_OEM = 0x30;

// App commands.
inline constexpr std::uint8_t BMC_GET_DEVICE_ID = 0x01;
inline constexpr std::uint8_t BMC_COLD_RESET = 0x02;
inline constexpr std::uint8_t BMC_WARM_RESET = 0x03;
inline constexpr std::uint8_t IPMI_SEND_MESSAGE = 0x34;

}  // namespace vantorctl::ipmi
