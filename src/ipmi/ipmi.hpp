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

// Completion codes that commands act on; their texts are COMPLETION_CODE_VALS
// (error.hpp).
inline constexpr std::uint8_t CC_NODE_BUSY = 0xC0;
inline constexpr std::uint8_t CC_INVALID_COMMAND = 0xC1;
inline constexpr std::uint8_t CC_TIMEOUT = 0xC3;
inline constexpr std::uint8_t CC_RESERVATION_CANCELLED = 0xC5;
inline constexpr std::uint8_t CC_CANNOT_RETURN_REQ_LENGTH = 0xCA;
inline constexpr std::uint8_t CC_INVALID_DATA_FIELD = 0xCC;
// Command-specific codes of Set User Password's test operation.
inline constexpr std::uint8_t CC_PASSWORD_INCORRECT = 0x80;
inline constexpr std::uint8_t CC_WRONG_PASSWORD_SIZE = 0x81;

// Values of the Set In Progress parameter (parameter 0) of the
// configuration parameter groups: LAN configuration, system boot options.
inline constexpr std::uint8_t SET_COMPLETE = 0x00;
inline constexpr std::uint8_t SET_IN_PROGRESS = 0x01;
inline constexpr std::uint8_t COMMIT_WRITE = 0x02;

// App commands.
inline constexpr std::uint8_t BMC_GET_DEVICE_ID = 0x01;
inline constexpr std::uint8_t BMC_COLD_RESET = 0x02;
inline constexpr std::uint8_t BMC_WARM_RESET = 0x03;
inline constexpr std::uint8_t IPMI_SEND_MESSAGE = 0x34;
// Set User Password: the transport masks its password bytes in dumps.
inline constexpr std::uint8_t IPMI_SET_USER_PASSWORD = 0x47;

// OEM requests.
inline constexpr std::uint8_t OEM_GET_BOARD_ID = 0x21;

// A manufacturer number (IANA enterprise number) the program knows.
using IPMI_OEM = std::uint32_t;

inline constexpr IPMI_OEM IPMI_OEM_UNKNOWN = 0xFFFFFF;
inline constexpr IPMI_OEM IPMI_OEM_INTEL = 343;
inline constexpr IPMI_OEM IPMI_OEM_DELL = 674;
inline constexpr IPMI_OEM IPMI_OEM_QUANTA = 7244;
inline constexpr IPMI_OEM IPMI_OEM_VIKING = 9237;
inline constexpr IPMI_OEM IPMI_OEM_SUPERMICRO = 10876;
inline constexpr IPMI_OEM IPMI_OEM_KONTRON = 15000;
inline constexpr IPMI_OEM IPMI_OEM_SUPERMICRO_47488 = 47488;

// The number when it is one of the known manufacturers, IPMI_OEM_UNKNOWN
// otherwise.
IPMI_OEM ipmi_oem_from_u32(std::uint32_t number);

}  // namespace vantorctl::ipmi
