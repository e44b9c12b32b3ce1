// Dell controllers put the location of a fault (CPU, DIMM, PCI device, link)
// and the POST and TXT error codes into the event data; this spells them out.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bit>
#include <iterator>

#include "commands/sel/describe.hpp"
#include "commands/sel/vendor_events.hpp"
#include "ipmi/bytes.hpp"
#include "ipmi/code_table.hpp"
#include "ipmi/ipmi.hpp"
#include "text.hpp"

namespace vantorctl::commands::sel::describe {

namespace {

constexpr std::uint8_t SENSOR_TYPE_PROCESSOR = 0x07;
constexpr std::uint8_t SENSOR_TYPE_EVENT_LOGGING = 0x10;
constexpr std::uint8_t SENSOR_TYPE_POST = 0x0F;
constexpr std::uint8_t SENSOR_TYPE_CRITICAL_INTERRUPT = 0x13;
constexpr std::uint8_t SENSOR_TYPE_OS_CRITICAL_STOP = 0x20;  // TXT errors
constexpr std::uint8_t SENSOR_TYPE_WATCHDOG2 = 0x23;
constexpr std::uint8_t SENSOR_TYPE_VERSION_CHANGE = 0x2B;
constexpr std::uint8_t SENSOR_TYPE_OEM_C1 = 0xC1;
constexpr std::uint8_t SENSOR_TYPE_OEM_C2 = 0xC2;
constexpr std::uint8_t SENSOR_TYPE_OEM_C3 = 0xC3;

// Sensor numbers with events of their own.
constexpr std::uint8_t SENSOR_NUM_FSB = 0x0A;
constexpr std::uint8_t SENSOR_NUM_MEMORY_CRC = 0x1C;
constexpr std::uint8_t SENSOR_NUM_VIRTUAL_MAC = 0x25;
constexpr std::uint8_t SENSOR_NUM_LINK = 0x29;

// Get Device ID answer byte 4: IPMI version 1.5 controllers number DIMMs by
// letter.
constexpr std::size_t DEVICE_ID_IPMI_VERSION = 4;
constexpr std::uint8_t IPMI_VERSION_1_5 = 0x51;

// Event data 1 bits 7-6 say what event data 2 holds and bits 5-4 what event
// data 3 holds (10: an OEM code). Dell reads bit 7 and bit 5 alone; the mask
// keeps those two bits and the offset.
constexpr std::uint8_t DATA2_OEM = 0x80;
constexpr std::uint8_t DATA3_OEM = 0x20;
constexpr std::uint8_t OEM_CODES_MASK = 0xAF;

using ipmi::CodeText;

// The text of a code in a Dell table, as an owned string.
template <std::size_t N>
std::optional<std::string> find_text(const std::array<CodeText, N>& table, std::uint8_t code) {
  if (const auto text = ipmi::code_text(table, code)) return std::string(*text);
  return std::nullopt;
}

// POST error codes in event data 2.
constexpr std::array<CodeText, 20> kPostErrors = {{
    {0x80, "No memory is detected."},
    {0x81, "Memory is detected but is not configurable."},
    {0x82, "Memory is configured but not usable."},
    {0x83, "System BIOS shadow failed."},
    {0x84, "CMOS failed."},
    {0x85, "DMA controller failed."},
    {0x86, "Interrupt controller failed."},
    {0x87, "Timer refresh failed."},
    {0x88, "Programmable interval timer error."},
    {0x89, "Parity error."},
    {0x8A, "SIO failed."},
    {0x8B, "Keyboard controller failed."},
    {0x8C, "System management interrupt initialization failed."},
    {0x8D, "TXT-SX Error."},
    {0xC0, "Shutdown test failed."},
    {0xC1, "BIOS POST memory test failed."},
    {0xC2, "RAC configuration failed."},
    {0xC3, "CPU configuration failed."},
    {0xC4, "Incorrect memory configuration."},
    {0xFE, "General failure after video."},
}};

// TXT error codes in event data 3.
constexpr std::array<CodeText, 5> kTxtErrors = {{
    {0x01, "BIOS TXT Error"},
    {0x02, "Processor/FIT TXT"},
    {0x03, "BIOS ACM TXT Error"},
    {0x04, "SINIT ACM TXT Error"},
    {0xFF, "Unrecognized TT Error12"},
}};

// Firmware mismatches in event data 3 of a version change event.
constexpr std::array<CodeText, 2> kVersionMismatches = {{
    {0x00, "between BMC/iDRAC Firmware and other hardware"},
    {0x01, "between BMC/iDRAC Firmware and CPU"},
}};

// PCI and critical interrupt events by offset; the location follows.
constexpr std::array<CodeText, 4> kPciErrors = {{
    {0x00, "PCIe Error |"},
    {0x01, "I/O Error |"},
    {0x04, "PCI PERR |"},
    {0x05, "PCI SERR |"},
}};
constexpr std::uint8_t PCI_OFFSET_IO_CHECK = 0x02;
constexpr std::string_view PCI_IO_CHECK_TEXT = "IO channel Check NMI";

// Virtual MAC and link tuning events by offset.
constexpr std::uint8_t VMAC_OFFSET_PROGRAM_FAILED = 0x01;
constexpr std::array<CodeText, 3> kVirtualMacErrors = {{
    {0x01, "Failed to program Virtual Mac Address"},
    {0x02, "Device option ROM failed to support link tuning or flex address"},
    {0x03, "Failed to get link tuning or flex address data from BMC/iDRAC"},
}};

// Memory CRC errors: event data 2 bits 0-3 name the failing directions.
constexpr std::array<CodeText, 4> kCrcDirections = {{
    {0, "South Bound Memory"},
    {1, "South Bound Config"},
    {2, "North Bound memory"},
    {3, "North Bound memory-corr"},
}};
static_assert(ipmi::rows_in_code_order(kCrcDirections, &CodeText::code));

// DIMMs per memory bank, by the upper four bits of event data 2; other values
// number the DIMMs straight through.
struct BankSize {
  std::uint8_t code;
  int dimms;
};
constexpr std::array<BankSize, 7> kDimmsPerBank = {{
    {0x08, 4},
    {0x09, 6},
    {0x0A, 8},
    {0x0B, 9},
    {0x0C, 12},
    {0x0D, 24},
    {0x0E, 3},
}};

std::optional<std::string> non_empty(std::string text) {
  if (text.empty()) return std::nullopt;
  return text;
}

// Appends "PCI bus:" or " at bus:" with the bus, then device and function
// from the devfn byte.
void append_pci_location(std::string& text, std::string_view bus_label, std::uint8_t bus, std::uint8_t devfn) {
  fmt::format_to(std::back_inserter(text), "{}{:02x} device:{:02x} function:{}", bus_label, bus, devfn >> 3,
                 devfn & 0x07);
}

std::optional<std::string> processor_text(const SelEventRecord& rec) {
  const auto [e1, e2, e3] = rec.event_data;
  if ((e1 & 0xC0) != DATA2_OEM) return std::nullopt;
  const std::uint8_t offset = rec.offset();
  std::string text;
  if (offset == 0x00) text = "CPU Internal Err | ";
  if (offset == 0x06) text = "CPU Protocol Err | ";
  if (e2 != 0) {
    const int n = std::countr_zero(e2) + 1;
    if (offset == 0x06 && rec.sensor_num == SENSOR_NUM_FSB) {
      fmt::format_to(std::back_inserter(text), "FSB {} ", n);
    } else {
      fmt::format_to(std::back_inserter(text), "CPU {} | APIC ID {} ", n, e3);
    }
  }
  return non_empty(std::move(text));
}

std::string crc_text(std::uint8_t e2, std::uint8_t e3) {
  std::string text = "CRC Error on:";
  bool first = true;
  for (std::size_t bit = 0; bit < kCrcDirections.size(); ++bit) {
    if ((e2 & (1u << bit)) == 0) continue;
    if (!first) text += ',';
    text += kCrcDirections[bit].text;
    first = false;
  }
  fmt::format_to(std::back_inserter(text), "|Failing_Channel:{}", e3);
  return text;
}

// The DIMMs named by the set bits of event data 3, joined by ",".
std::string dimm_list(std::uint8_t e2, std::uint8_t e3) {
  const auto size = std::ranges::find(kDimmsPerBank, static_cast<std::uint8_t>(e2 >> 4), &BankSize::code);
  std::string text;
  for (int k = 0; k < 8; ++k) {
    if ((e3 & (1u << k)) == 0) continue;
    if (!text.empty()) text += ',';
    text += "DIMM";
    if (size == kDimmsPerBank.end()) {
      fmt::format_to(std::back_inserter(text), "{}", k + 1);
    } else {
      push_char_code(text, static_cast<std::uint8_t>('A' + k / size->dimms));
      fmt::format_to(std::back_inserter(text), "{}", k % size->dimms + 1);
    }
  }
  return text;
}

std::optional<std::string> memory_text(const SelEventRecord& rec, std::uint8_t version) {
  const auto [e1, e2, e3] = rec.event_data;
  if ((e1 & (DATA2_OEM | DATA3_OEM)) == 0) return std::nullopt;
  const std::uint8_t offset = rec.offset();
  std::string text;
  if (offset == 0x01) {
    text = "UnCorrectable ECC | ";
  } else if (offset == 0x00 && rec.sensor_num == SENSOR_NUM_MEMORY_CRC) {
    text = crc_text(e2, e3);
  } else if (offset == 0x00) {
    text = "Correctable ECC | ";
  }
  if ((e1 & DATA2_OEM) != 0) {
    // Event data 2: card in bits 6-4 (bit 7 set: no card), bank in bits 3-0.
    if ((e2 & 0x80) == 0) {
      text += "Card ";
      push_char_code(text, static_cast<std::uint8_t>('A' + (e2 >> 4)));
    }
    if (version == IPMI_VERSION_1_5 && (e2 & 0x0F) != 0x0F)
      fmt::format_to(std::back_inserter(text), "Bank {}", (e2 & 0x0F) + 1);
  }
  if ((e1 & DATA3_OEM) != 0) {
    if (version == IPMI_VERSION_1_5) {
      text += "DIMM ";
      push_char_code(text, static_cast<std::uint8_t>(e3 + 0x41));
    } else {
      text += dimm_list(e2, e3);
    }
  }
  return non_empty(std::move(text));
}

std::optional<std::string> post_text(const SelEventRecord& rec) {
  // Offset 0x0F with an OEM code in event data 2.
  if ((rec.event_data[0] & 0x8F) != 0x8F) return std::nullopt;
  return find_text(kPostErrors, rec.event_data[1]);
}

std::string link_text(std::uint8_t e2, std::uint8_t e3) {
  std::string text = fmt::format("Partner-(LinkId:{},AgentId:{})|", e2 >> 6, (e2 >> 4) & 0x03);
  fmt::format_to(std::back_inserter(text), "ReportingAgent(LinkId:{},AgentId:{})|", (e2 >> 2) & 0x03, e2 & 0x03);
  if (e3 < 4) text += "LinkWidthDegraded|";
  text += (e3 & 0x02) != 0 ? "PA_Type:IOH|" : "PA-Type:CPU|";
  text += (e3 & 0x01) != 0 ? "RA-Type:IOH" : "RA-Type:CPU";
  return text;
}

std::optional<std::string> pci_text(const SelEventRecord& rec) {
  const auto [e1, e2, e3] = rec.event_data;
  if (rec.sensor_num == SENSOR_NUM_LINK) {
    if ((e1 & OEM_CODES_MASK) != 0xA2) return std::nullopt;
    return link_text(e2, e3);
  }
  const std::uint8_t offset = rec.offset();
  if (offset == PCI_OFFSET_IO_CHECK) return std::string(PCI_IO_CHECK_TEXT);
  std::string text = find_text(kPciErrors, offset).value_or(" ");
  // Event data 3 bit 7: a slot number rather than a bus number.
  if ((e3 & 0x80) != 0) {
    fmt::format_to(std::back_inserter(text), "Slot {}", e3 & 0x7F);
  } else {
    append_pci_location(text, "PCI bus:", e3, e2);
  }
  return text;
}

std::optional<std::string> txt_text(const SelEventRecord& rec) {
  if ((rec.event_data[0] & OEM_CODES_MASK) != 0xA0) return std::nullopt;
  return find_text(kTxtErrors, rec.event_data[2]);
}

std::optional<std::string> watchdog_text(const SelEventRecord& rec) {
  if (rec.event_data[0] != 0x25 || rec.event_data[1] != 0x04) return std::nullopt;
  return "Hard Reset|Interrupt type None,SMS/OS Timer used at expiration";
}

std::optional<std::string> version_change_text(const SelEventRecord& rec) {
  if ((rec.event_data[0] & OEM_CODES_MASK) != 0xA2 || rec.event_data[1] != 0x02) return std::nullopt;
  return find_text(kVersionMismatches, rec.event_data[2]);
}

std::optional<std::string> virtual_mac_text(const SelEventRecord& rec) {
  if (rec.sensor_num != SENSOR_NUM_VIRTUAL_MAC) return std::nullopt;
  auto text = find_text(kVirtualMacErrors, rec.offset());
  const auto [e1, e2, e3] = rec.event_data;
  if (text && rec.offset() == VMAC_OFFSET_PROGRAM_FAILED && (e1 & (DATA2_OEM | DATA3_OEM)) == (DATA2_OEM | DATA3_OEM)) {
    append_pci_location(*text, " at bus:", e3 & 0x7F, e2);
  }
  return text;
}

// Whether the event needs the controller's IPMI version (memory events).
bool dell_needs_ipmi_version(const SelEventRecord& rec) {
  return rec.sensor_type == SENSOR_TYPE_MEMORY || rec.sensor_type == SENSOR_TYPE_EVENT_LOGGING;
}

}  // namespace

std::optional<std::string> dell_event_text(const SelEventRecord& rec, std::uint8_t ipmi_version) {
  switch (rec.sensor_type) {
    case SENSOR_TYPE_PROCESSOR: return processor_text(rec);
    case SENSOR_TYPE_MEMORY:
    case SENSOR_TYPE_EVENT_LOGGING: return memory_text(rec, ipmi_version);
    case SENSOR_TYPE_POST: return post_text(rec);
    case SENSOR_TYPE_CRITICAL_INTERRUPT:
    case SENSOR_TYPE_OEM_C2:
    case SENSOR_TYPE_OEM_C3: return pci_text(rec);
    case SENSOR_TYPE_OS_CRITICAL_STOP: return txt_text(rec);
    case SENSOR_TYPE_WATCHDOG2: return watchdog_text(rec);
    case SENSOR_TYPE_VERSION_CHANGE: return version_change_text(rec);
    case SENSOR_TYPE_OEM_C1: return virtual_mac_text(rec);
    default: return std::nullopt;
  }
}

std::optional<std::string> get_dell_evt_desc(ipmi::IpmiIntf& intf, const SelEventRecord& rec) {
  if (rec.event_type_code() != EVENT_TYPE_SENSOR_SPECIFIC) return std::nullopt;
  std::uint8_t version = 0;
  if (dell_needs_ipmi_version(rec)) {
    const auto rsp = request_or_log(intf, ipmi::IpmiRequest::make(ipmi::NETFN_APP, ipmi::BMC_GET_DEVICE_ID),
                                    " Error getting system info");
    if (!rsp) return std::nullopt;
    // A short answer reads as version 0.
    version = ipmi::ByteReader(rsp->bytes()).u8(DEVICE_ID_IPMI_VERSION);
  }
  return dell_event_text(rec, version);
}

}  // namespace vantorctl::commands::sel::describe
