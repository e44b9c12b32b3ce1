/*
 * Turns error values into text. IpmiError builds a display message or a debug form from its kind
 * and payload, and free helpers word IPMI completion codes from a static table and describe errno
 * numbers through glibc. Kind names are looked up by the enum's numeric value. The completion code
 * table becomes a std::map on its first lookup and is shared by every later call.
 */
#include "error.hpp"

#include <fmt/format.h>

#include <array>
#include <cstring>
#include <utility>

#include "text.hpp"

namespace vantorctl {

namespace {

// Indexed by the Kind value, so the order must follow the enum exactly; a reordered enum would
// print the wrong name.
constexpr std::array<std::string_view, 11> kKindNames = {
    "Interface", "CompletionCode", "Timeout", "InvalidData",   "Network", "Authentication",
    "Session",   "NotSupported",   "Generic", "ResponseError", "System",
};

// Code and text pairs copied into the lookup map on first use; codes not listed fall back to each
// caller's own unknown wording.
constexpr std::array<std::pair<std::uint8_t, std::string_view>, 25> kCompletionCodes = {{
    {0x00, "Command completed normally"},
    {0xC0, "Node busy"},
    {0xC1, "Invalid command"},
    {0xC2, "Invalid command on LUN"},
    {0xC3, "Timeout"},
    {0xC4, "Out of space"},
    {0xC5, "Reservation cancelled or invalid"},
    {0xC6, "Request data truncated"},
    {0xC7, "Request data length invalid"},
    {0xC8, "Request data field length limit exceeded"},
    {0xC9, "Parameter out of range"},
    {0xCA, "Cannot return number of requested data bytes"},
    {0xCB, "Requested sensor, data, or record not found"},
    {0xCC, "Invalid data field in request"},
    {0xCD, "Command illegal for specified sensor or record type"},
    {0xCE, "Command response could not be provided"},
    {0xCF, "Cannot execute duplicated request"},
    {0xD0, "SDR Repository in update mode"},
    {0xD1, "Device firmeware in update mode"},
    {0xD2, "BMC initialization in progress"},
    {0xD3, "Destination unavailable"},
    {0xD4, "Insufficient privilege level"},
    {0xD5, "Command not supported in present state"},
    {0xD6, "Cannot execute command, command disabled"},
    {0xFF, "Unspecified error"},
}};

}  // namespace

std::string IpmiError::message() const {
  switch (kind_) {
    case Kind::Interface: return fmt::format("Interface error: {}", text_);
    // The code is shown as two lowercase hex digits, so 0xC1 gives "Completion code error: 0xc1".
    case Kind::CompletionCode: return fmt::format("Completion code error: 0x{:02x}", code_);
    case Kind::Timeout: return "Operation timed out";
    case Kind::InvalidData: return text_;
    case Kind::Network: return fmt::format("Network error: {}", text_);
    case Kind::Authentication: return fmt::format("Authentication error: {}", text_);
    case Kind::Session: return fmt::format("Session error: {}", text_);
    case Kind::NotSupported: return fmt::format("Command not supported: {}", text_);
    case Kind::Generic: return fmt::format("Generic error: {}", text_);
    case Kind::ResponseError: return "Response error: No response received";
    case Kind::System: return text_;
  }
  // Reached only if kind_ holds a value outside the enumerators.
  return {};
}

std::string IpmiError::debug() const {
  const auto name = kKindNames[static_cast<std::size_t>(kind_)];
  switch (kind_) {
    // code_ is a uint8_t, which fmt prints as a decimal number, so code 0xC1 gives
    // "CompletionCode(193)".
    case Kind::CompletionCode: return fmt::format("{}({})", name, code_);
    case Kind::Timeout:
    case Kind::ResponseError: return std::string(name);
    // Every text-carrying kind shows its text after passing it through debug_string.
    default: return fmt::format("{}({})", name, debug_string(text_));
  }
}

std::string Error::TextError::debug() const { return debug_string(text); }

std::string errno_text(int errnum) {
  const char* name = ::strerrorname_np(errnum);
  const char* desc = ::strerrordesc_np(errnum);
  // These glibc calls return null for a number they do not know, which gives for example "Unknown
  // error 9999".
  if (name == nullptr || desc == nullptr) return fmt::format("Unknown error {}", errnum);
  return fmt::format("{}: {}", name, desc);
}

const CodeTextMap& COMPLETION_CODE_VALS() {
  // Function-local static, so it is built once on the first call and its initialisation is
  // thread-safe by the language rules.
  static const CodeTextMap map(kCompletionCodes.begin(), kCompletionCodes.end());
  return map;
}

std::string_view val2str(std::uint8_t code, const CodeTextMap& map) {
  const auto it = map.find(code);
  return it != map.end() ? it->second : std::string_view("Unknown value");
}

std::string completion_code_error(std::uint8_t code) { return IpmiError::completion_code(code).message(); }

std::string_view completion_code_name(std::uint8_t code) { return val2str(code, COMPLETION_CODE_VALS()); }

std::string completion_code_text(std::uint8_t code) {
  const auto& map = COMPLETION_CODE_VALS();
  // A known code gives its text, so 0xC1 gives "Invalid command", while 0x42 gives "Unknown
  // (0x42)".
  if (const auto it = map.find(code); it != map.end()) return std::string(it->second);
  return fmt::format("Unknown (0x{:02x})", code);
}

std::string completion_code_number(std::uint8_t code) { return fmt::format("completion code 0x{:02x}", code); }

}  // namespace vantorctl
