/*
 * Finds a sensor name in a raw record body when the normal id decode gives none. It tries, in
 * order, the coded id string, the printable run where the id belongs, and, for full and compact
 * records only, a scan of the body for the longest run that looks like a name. Every candidate is
 * decoded as lossy UTF-8 and trimmed. Each extractor returns an empty string when it finds
 * nothing.
 */
#include "commands/sensor/names.hpp"

#include <algorithm>
#include <array>

#include "commands/sdr/record.hpp"
#include "ipmi/bytes.hpp"
#include "text.hpp"

namespace vantorctl::commands::sensor {

namespace {

// Words that mark a run of printable bytes as a sensor name.
constexpr std::array<std::string_view, 33> kNameKeywords = {
    "Temp",  "Temperature", "Voltage", "Current", "Power", "Fan",      "Speed",   "CPU", "PSU", "Status", "Present",
    "VCore", "VSoc",        "VDDIO",   "AUX",     "Inlet", "Outlet",   "Ambient", "VR",  "MEM", "PCIe",   "GPU",
    "HDD",   "SSD",         "RAID",    "BIOS",    "Boot",  "WatchDog", "SEL",     "_",   "0",   "1",      "2",
};

// The name scan looks behind the fixed fields that hold no text.
constexpr std::size_t kScanStart = 18;
// Bodies shorter than this skip the scan, so a short record gives an empty name.
constexpr std::size_t kScanMinBody = 22;
// Runs of one or two printable bytes are never taken as names.
constexpr std::size_t kScanMinRun = 3;

// The number of printable bytes from at, at most 16 and within the body.
std::size_t printable_run(std::span<const std::uint8_t> body, std::size_t at) {
  const auto rest = ipmi::ByteReader(body).rest(at);
  std::size_t n = 0;
  while (n < sdr::SENSOR_ID_MAX_LEN && n < rest.size() && is_printable_ascii(rest[n])) ++n;
  return n;
}

std::string decode_trimmed(std::span<const std::uint8_t> bytes) {
  // Runs hold only printable bytes and so no NULs; only white space needs trimming.
  return std::string(trim_whitespace(utf8_lossy(bytes)));
}

bool name_like(std::string_view candidate) {
  for (const auto keyword : kNameKeywords) {
    // Keyword matching is a case-sensitive substring test. Because "_" and the digits 0-2 are
    // keywords, a run such as "P1" passes.
    if (candidate.find(keyword) != std::string_view::npos) return true;
  }
  // Any other run passes only if it is all letters, digits, '_', '+' or '-', so an empty candidate
  // also passes this test.
  return std::all_of(candidate.begin(), candidate.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '+' ||
           c == '-';
  });
}

}  // namespace

std::string decode_sensor_id(std::span<const std::uint8_t> bytes) {
  const std::string text = utf8_lossy(bytes);
  // NULs are stripped first, so padding such as "CPU Temp\0\0" gives "CPU Temp".
  return std::string(trim_whitespace(trim_nul(text)));
}

bool is_clean_name(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    // Only bytes 0x20 to 0x7E pass, so any multi-byte UTF-8 character, including a replacement
    // character from a lossy decode, makes the name unclean.
    return u >= 0x20 && u < 0x7F;
  });
}

std::string extract_sensor_name_from_raw_data(std::span<const std::uint8_t> body) {
  if (body.size() <= sdr::EVENTONLY_ID) return {};
  const std::size_t n = ipmi::ByteReader(body).u8(sdr::EVENTONLY_ID_CODE) & 0x1F;
  // A coded length is used only if the body holds all n bytes, even though at most 16 are decoded.
  if (n != 0 && body.size() >= sdr::EVENTONLY_ID + n) {
    auto name = decode_sensor_id(body.subspan(sdr::EVENTONLY_ID, std::min(n, sdr::SENSOR_ID_MAX_LEN)));
    if (is_clean_name(name)) return name;
  }
  const std::size_t run = printable_run(body, sdr::EVENTONLY_ID);
  if (run == 0) return {};
  return decode_trimmed(body.subspan(sdr::EVENTONLY_ID, run));
}

std::string extract_sensor_name_from_full_compact_data(std::span<const std::uint8_t> body, std::uint8_t record_type) {
  std::size_t s = 0;
  if (record_type == sdr::SDR_RECORD_TYPE_FULL_SENSOR) {
    s = sdr::FULL_SENSOR_ID;
  } else if (record_type == sdr::SDR_RECORD_TYPE_COMPACT_SENSOR) {
    s = sdr::COMPACT_SENSOR_ID;
  } else {
    return {};
  }

  if (body.size() > s) {
    const std::size_t n = ipmi::ByteReader(body).u8(s - 1) & 0x1F;
    // Byte s-1 is the id type/length byte, and the coded id must fit wholly inside the body.
    if (n != 0 && s + n <= body.size()) {
      auto name = decode_sensor_id(body.subspan(s, std::min(n, sdr::SENSOR_ID_MAX_LEN)));
      if (is_clean_name(name)) return name;
    }
    const std::size_t run = printable_run(body, s);
    if (run != 0) {
      auto name = decode_trimmed(body.subspan(s, run));
      if (!name.empty()) return name;
    }
  }

  if (body.size() < kScanMinBody) return {};
  std::string best;
  // Every start from byte 18 with at least four bytes left is tried. The longest name-like
  // candidate wins, and on a tie the earlier one is kept.
  for (std::size_t p = kScanStart; p + 4 <= body.size(); ++p) {
    const std::size_t run = printable_run(body, p);
    if (run < kScanMinRun) continue;
    auto candidate = decode_trimmed(body.subspan(p, run));
    if (candidate.empty() || !name_like(candidate)) continue;
    if (candidate.size() > best.size()) best = std::move(candidate);
  }
  return best;
}

}  // namespace vantorctl::commands::sensor
