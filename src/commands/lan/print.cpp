/*
 * Builds the text of `lan print` for one channel. format_config reads each LAN configuration
 * parameter through Reader, which turns a failed or too-short read into an empty optional. It
 * hands the bytes to small formatters that decode single fields, and every labelled line goes into
 * Lines until take returns the whole text. Parameters are read one after another, so output order
 * is call order. A missing parameter is skipped, shown with a fixed default text, or shown as "Not
 * Available", depending on the parameter.
 */
#include "commands/lan/print.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/lan/param.hpp"
#include "ipmi/bytes.hpp"
#include "ipmi/code_table.hpp"
#include "text.hpp"

namespace vantorctl::commands::lan {

namespace {

using Data = std::vector<std::uint8_t>;

// Looked up by direct index with the code value, so row i must carry code i; four rows cover every
// two-bit value.
constexpr std::array<ipmi::CodeText, 4> kSetInProgress = {{
    {0, "Set Complete"},
    {1, "Set In Progress"},
    {2, "Commit Write"},
    {3, "Reserved"},
}};
static_assert(ipmi::rows_in_code_order(kSetInProgress, &ipmi::CodeText::code));

// ip_address_source indexes this table with the low nibble of the byte, so codes 4 to 15 fall
// outside it and print as "Other".
constexpr std::array<ipmi::CodeText, 4> kIpAddressSources = {{
    {0, "Unspecified"},
    {1, "Static Address"},
    {2, "DHCP Address"},
    {3, "BIOS Assigned Address"},
}};
static_assert(ipmi::rows_in_code_order(kIpAddressSources, &ipmi::CodeText::code));

// One mask bit of an authentication-type byte and the word printed when that bit is set.
struct AuthTypeBit {
  std::uint8_t bit;
  std::string_view word;
};

// format_auth_types tests the masks in this row order, so the words come out in it; for example
// 0x15 gives "NONE MD5 PASSWORD ".
constexpr std::array<AuthTypeBit, 5> kAuthTypes = {{
    {0x01, "NONE"},
    {0x02, "MD2"},
    {0x04, "MD5"},
    {0x10, "PASSWORD"},
    {0x20, "OEM"},
}};

// The privilege levels of parameter 2, one byte each, in byte order.
constexpr std::array<std::string_view, 5> kAuthEnableRoles = {
    "Callback : ", "User     : ", "Operator : ", "Admin    : ", "OEM      : "};

// Printed under the letters of Cipher Suite Priv Max with empty labels, so each legend line lines
// up under the value column.
constexpr std::array<std::string_view, 6> kCipherPrivLegend = {
    "    X=Cipher Suite Unused", "    c=CALLBACK", "    u=USER", "    o=OPERATOR", "    a=ADMIN", "    O=OEM",
};

// Texts shown in place of a value when the parameter read fails or returns too few bytes.
constexpr std::string_view kIpHeaderDefault = "TTL=0x40 Flags=0x40 Precedence=0x00 TOS=0x10";
constexpr std::string_view kArpControlDefault = "ARP Responses Enabled, Gratuitous ARP Disabled";
constexpr std::string_view kArpIntervalDefault = "0.0 seconds";
constexpr std::string_view kNotAvailable = "Not Available";

// Parameter 23 holds a reserved byte and at most 16 cipher suite ids.
constexpr std::size_t kMaxCipherSuites = 16;
// The reserved byte plus kMaxCipherSuites ids; a longer answer is ignored entirely and the list
// prints as "None".
constexpr std::size_t kCipherSuiteEntriesMax = 17;
// A reserved byte followed by eight bytes, each holding two 4-bit privilege values, so sixteen
// letters are printed.
constexpr std::size_t kCipherPrivsLength = 9;
// Flags byte, threshold byte, then two 16-bit little-endian intervals at offsets 2 and 4.
constexpr std::size_t kBadPasswordLength = 6;

// Accumulates the labelled output lines of one print run.
class Lines {
 public:
  // The label is left-aligned and padded to 24 columns before ": value"; an empty label yields a
  // continuation line whose value sits under the values above.
  void add(std::string_view label, std::string_view value) {
    fmt::format_to(std::back_inserter(text_), "{:<24}: {}\n", label, value);
  }
  // Moves the text out, so it is meant to be called once, after the last add.
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

// The first byte of a parameter's data; 0 when the BMC sent none.
std::uint8_t head(const Data& d) { return ipmi::ByteReader(d).u8(0); }

// Four bytes as a dotted IPv4 address; callers ask Reader for at least four bytes.
std::string dotted(const Data& data) {
  const ipmi::ByteReader d(data);
  return fmt::format("{}.{}.{}.{}", d.u8(0), d.u8(1), d.u8(2), d.u8(3));
}

// Six bytes as colon-separated, two-digit lowercase hex.
std::string mac(const Data& data) {
  const ipmi::ByteReader d(data);
  return fmt::format("{:02x}:{:02x}:{:02x}:{:02x}:{:02x}:{:02x}", d.u8(0), d.u8(1), d.u8(2), d.u8(3), d.u8(4), d.u8(5));
}

// Returns only the prefix, which the caller completes with "abled" to read "Enabled" or
// "Disabled".
std::string_view enabled(bool on) { return on ? "En" : "Dis"; }

// Binds the interface and channel once, so each read names only the parameter number.
class Reader {
 public:
  Reader(ipmi::IpmiIntf& intf, std::uint8_t channel) : intf_(intf), channel_(channel) {}

  // The parameter's data; absent when the read failed (its text is not shown).
  std::optional<Data> read(std::uint8_t param) {
    // The error of get_lan_param is dropped here; callers see only that no data came back.
    auto data = get_lan_param(intf_, channel_, param);
    if (!data) return std::nullopt;
    return std::move(*data);
  }
  // The parameter's data when the read succeeded with at least `need` bytes.
  std::optional<Data> read(std::uint8_t param, std::size_t need) {
    auto data = read(param);
    if (!data || data->size() < need) return std::nullopt;
    return data;
  }

 private:
  ipmi::IpmiIntf& intf_;
  std::uint8_t channel_;
};

// Writes one line per privilege byte, with only the first carrying the label. The caller asks for
// five bytes, so every rd.u8(i) reads a byte the BMC sent.
void add_auth_enables(Lines& out, const std::optional<Data>& d) {
  if (!d) return;
  const ipmi::ByteReader rd(*d);
  for (std::size_t i = 0; i < kAuthEnableRoles.size(); ++i) {
    out.add(i == 0 ? "Auth Type Enable" : "", fmt::format("{}{}", kAuthEnableRoles[i], format_auth_types(rd.u8(i))));
  }
}

// Only the low nibble selects the source; for example 0x12 gives 2, "DHCP Address".
std::string ip_address_source(std::uint8_t b) {
  const std::uint8_t source = b & 0x0F;
  return std::string(source < kIpAddressSources.size() ? kIpAddressSources[source].text : "Other");
}

// Byte 0 is the TTL in full. The top three bits of byte 1 are the flags, and byte 2 gives
// precedence from its top three bits and TOS from bits 1 to 4. For example byte 2 = 0x10 shows
// Precedence=0x00 TOS=0x10.
std::string ip_header(const std::optional<Data>& d) {
  if (!d) return std::string(kIpHeaderDefault);
  const ipmi::ByteReader h(*d);
  return fmt::format("TTL=0x{:02x} Flags=0x{:02x} Precedence=0x{:02x} TOS=0x{:02x}", h.u8(0), h.u8(1) & 0xE0,
                     h.u8(2) & 0xE0, h.u8(2) & 0x1E);
}

// Each flag is tested on the first byte alone, with the bit masks shared with the set command.
std::string arp_control(const std::optional<Data>& d) {
  if (!d) return std::string(kArpControlDefault);
  const std::uint8_t b = head(*d);
  return fmt::format("ARP Responses {}abled, Gratuitous ARP {}abled", enabled((b & ARP_RESPOND_BIT) != 0),
                     enabled((b & ARP_GENERATE_BIT) != 0));
}

// The count is rounded up to whole seconds; for example 3 half seconds gives (3+1)/2 = 2, shown as
// "2.0 seconds", and 0 gives "0.0 seconds".
std::string arp_interval(const std::optional<Data>& d) {
  if (!d) return std::string(kArpIntervalDefault);
  // The BMC counts half seconds; whole seconds are shown.
  const unsigned seconds = (static_cast<unsigned>(head(*d)) + 1) / 2;
  return fmt::format("{:.1f} seconds", static_cast<double>(seconds));
}

// Bit 7 of byte 1 enables the VLAN. The 12-bit id takes its low byte from byte 0 and its high
// nibble from byte 1; for example 0x64, 0x81 gives 100 + 256 = 356.
std::string vlan_id(const Data& data) {
  const ipmi::ByteReader d(data);
  if ((d.u8(1) & 0x80) == 0) return "Disabled";
  return fmt::format("{}", d.u8(0) + 256 * (d.u8(1) & 0x0F));
}

// The field is padded with NUL bytes, which are stripped from the end so the padding is not
// printed.
std::string snmp_community(const Data& d) {
  std::string text = utf8_lossy(d);
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

// Parameter 22 gives the number of cipher suites, parameter 23 their ids
// after a reserved byte.
void add_cipher_suites(Lines& out, Reader& reader) {
  // At least the count byte is needed; without it the cipher suite line is left out.
  const auto support = reader.read(param::CIPHER_SUITE_SUPPORT, 1);
  if (!support) return;
  // Capped at 16, so a larger count cannot reach past the ids the entries parameter can hold.
  const std::size_t count = std::min<std::size_t>((*support)[0], kMaxCipherSuites);
  const auto entries = reader.read(param::CIPHER_SUITE_ENTRIES);
  std::vector<std::uint8_t> ids;
  // Entries that failed, came back empty or exceed 17 bytes leave the list empty.
  if (entries && !entries->empty() && entries->size() <= kCipherSuiteEntriesMax) {
    // Starts at 1 to skip the reserved byte and stops at the count or the end of the data. For
    // example count 3 with entries {0, 1, 2, 3, 17} yields "1,2,3".
    for (std::size_t i = 1; i <= count && i < entries->size(); ++i) ids.push_back((*entries)[i]);
  }
  out.add("RMCP+ Cipher Suites", ids.empty() ? std::string("None") : fmt::format("{}", fmt::join(ids, ",")));
}

// A failed read prints nothing, but a short answer prints "Not Available" under the label.
void add_cipher_privs(Lines& out, const std::optional<Data>& d) {
  if (!d) return;
  if (d->size() < kCipherPrivsLength) {
    out.add("Cipher Suite Priv Max", kNotAvailable);
    return;
  }
  const ipmi::ByteReader rd(*d);
  std::string letters;
  // For each byte the low nibble is turned into a letter before the high nibble, so 0x43 yields
  // the letter for 3, then the letter for 4.
  for (std::size_t i = 1; i < kCipherPrivsLength; ++i) {
    letters += cipher_priv_letter(rd.u8(i) & 0x0F);
    letters += cipher_priv_letter(rd.u8(i) >> 4);
  }
  out.add("Cipher Suite Priv Max", letters);
  for (const auto legend : kCipherPrivLegend) out.add("", legend);
}

// Unlike the other helpers, a failed read still prints the label, with "Not Available".
void add_bad_password(Lines& out, const std::optional<Data>& d) {
  if (!d) {
    out.add("Bad Password Threshold", kNotAvailable);
    return;
  }
  const ipmi::ByteReader b(*d);
  // The BMC counts both intervals in tens of seconds.
  out.add("Bad Password Threshold", fmt::format("{}", b.u8(1)));
  out.add("Invalid password disable", (b.u8(0) & 0x01) != 0 ? "yes" : "no");
  // The 16-bit little-endian count is widened before scaling; for example bytes 0x03, 0x00 print
  // 30.
  out.add("Attempt Count Reset Int.", fmt::format("{}", std::uint32_t{b.le16(2)} * 10));
  out.add("User Lockout Interval", fmt::format("{}", std::uint32_t{b.le16(4)} * 10));
}

}  // namespace

// Each set bit found in kAuthTypes adds its word and a blank; a zero byte gives an empty string.
std::string format_auth_types(std::uint8_t types) {
  std::string text;
  for (const auto& t : kAuthTypes) {
    if ((types & t.bit) != 0) {
      text += t.word;
      text += ' ';
    }
  }
  return text;
}

// The read order here fixes both the order of requests to the BMC and the order of the printed
// lines.
std::string LanConfig::format_config(ipmi::IpmiIntf& intf, std::uint8_t channel) {
  Reader r(intf, channel);
  Lines out;
  if (const auto d = r.read(param::SET_IN_PROGRESS, 1))
    out.add("Set in Progress", kSetInProgress[head(*d) & 0x03].text);
  if (const auto d = r.read(param::AUTH_TYPE_SUPPORT, 1)) out.add("Auth Type Support", format_auth_types(head(*d)));
  // Asks for one byte per privilege role so add_auth_enables never reads past the data.
  add_auth_enables(out, r.read(param::AUTH_TYPE_ENABLE, kAuthEnableRoles.size()));
  if (const auto d = r.read(param::IP_ADDRESS_SOURCE, 1)) out.add("IP Address Source", ip_address_source(head(*d)));
  if (const auto d = r.read(param::IP_ADDRESS, 4)) out.add("IP Address", dotted(*d));
  if (const auto d = r.read(param::SUBNET_MASK, 4)) out.add("Subnet Mask", dotted(*d));
  if (const auto d = r.read(param::MAC_ADDRESS, 6)) out.add("MAC Address", mac(*d));
  // Read with no minimum length; an empty answer prints an empty community string.
  if (const auto d = r.read(param::COMMUNITY_STRING)) out.add("SNMP Community String", snmp_community(*d));
  // Fewer than three bytes, or a failed read, prints the default header text.
  out.add("IP Header", ip_header(r.read(param::IP_HEADER, 3)));
  out.add("BMC ARP Control", arp_control(r.read(param::ARP_CONTROL, 1)));
  out.add("Gratuitous ARP Intrvl", arp_interval(r.read(param::GRATUITOUS_ARP_INTERVAL, 1)));
  if (const auto d = r.read(param::DEFAULT_GATEWAY_IP, 4)) out.add("Default Gateway IP", dotted(*d));
  if (const auto d = r.read(param::DEFAULT_GATEWAY_MAC, 6)) out.add("Default Gateway MAC", mac(*d));
  if (const auto d = r.read(param::BACKUP_GATEWAY_IP, 4)) out.add("Backup Gateway IP", dotted(*d));
  if (const auto d = r.read(param::BACKUP_GATEWAY_MAC, 6)) out.add("Backup Gateway MAC", mac(*d));
  if (const auto d = r.read(param::VLAN_ID, 2)) out.add("802.1q VLAN ID", vlan_id(*d));
  // Only the low three bits carry the priority.
  if (const auto d = r.read(param::VLAN_PRIORITY, 1))
    out.add("802.1q VLAN Priority", fmt::format("{}", head(*d) & 0x07));
  // Reads the count and id parameters itself, in that order.
  add_cipher_suites(out, r);
  add_cipher_privs(out, r.read(param::CIPHER_SUITE_PRIVS));
  // A short or failed read is shown as "Not Available" by add_bad_password.
  add_bad_password(out, r.read(param::BAD_PASSWORD_THRESHOLD, kBadPasswordLength));
  return out.take();
}

}  // namespace vantorctl::commands::lan
