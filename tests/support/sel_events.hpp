// System event records for the vendor decoder tests, and the walk over every
// event data value.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "commands/sel/record.hpp"
#include "support/fake_intf.hpp"
#include "text.hpp"

namespace vantorctl::testing {

struct EventFields {
  std::uint8_t sensor_type = 0;
  std::uint8_t sensor_num = 0;
  std::uint8_t e1 = 0;
  std::uint8_t e2 = 0;
  std::uint8_t e3 = 0;
  std::uint8_t event_type = 0x6F;
  std::uint16_t record_id = 0x0001;
};

inline commands::sel::SelEventRecord sel_event(const EventFields& f) {
  commands::sel::SelEventRecord rec;
  rec.record_id = f.record_id;
  rec.record_type = 0x02;
  rec.gen_id = 0x0020;
  rec.evm_rev = 0x04;
  rec.sensor_type = f.sensor_type;
  rec.sensor_num = f.sensor_num;
  rec.event_type = f.event_type;
  rec.event_data = {f.e1, f.e2, f.e3};
  return rec;
}

// Get Device ID answer data for a controller of the given manufacturer that
// reports the given IPMI version byte.
inline Bytes device_id_data(std::uint32_t manufacturer, std::uint8_t ipmi_version = 0x02) {
  return {0x20, 0x01, 0x01, 0x00, ipmi_version, 0xBF,
          static_cast<std::uint8_t>(manufacturer & 0xFF), static_cast<std::uint8_t>((manufacturer >> 8) & 0xFF),
          static_cast<std::uint8_t>(manufacturer >> 16), 0x00, 0x00};
}

// What a sweep over event data found wrong: how many texts were not UTF-8,
// and the first event data that gave one.
struct SweepResult {
  std::uint64_t bad = 0;
  std::uint64_t texts = 0;
  std::string first_bad;
};

// Which of event data 1 to 3 a decoder reads; the others keep the record's
// value.
using ReadFields = std::array<bool, 3>;
inline constexpr ReadFields ALL_EVENT_DATA = {true, true, true};

// Decodes `rec` with every combination of the event data bytes it reads and
// checks that each text is valid UTF-8 (an ASCII text is). `decode` gives an
// optional text for a record.
template <class Decode>
SweepResult sweep_event_data(commands::sel::SelEventRecord rec, Decode&& decode, ReadFields read = ALL_EVENT_DATA) {
  SweepResult r;
  const auto last = [&](int i) { return read[i] ? 256 : rec.event_data[i] + 1; };
  for (int e1 = read[0] ? 0 : rec.event_data[0]; e1 < last(0); ++e1) {
    for (int e2 = read[1] ? 0 : rec.event_data[1]; e2 < last(1); ++e2) {
      for (int e3 = read[2] ? 0 : rec.event_data[2]; e3 < last(2); ++e3) {
        rec.event_data = {static_cast<std::uint8_t>(e1), static_cast<std::uint8_t>(e2), static_cast<std::uint8_t>(e3)};
        const std::optional<std::string> text = decode(rec);
        if (!text) continue;
        ++r.texts;
        const bool ascii = std::ranges::none_of(*text, [](char c) { return (c & 0x80) != 0; });
        if (ascii || is_valid_utf8(*text)) continue;
        if (r.bad++ == 0) r.first_bad = std::to_string(e1) + "/" + std::to_string(e2) + "/" + std::to_string(e3);
      }
    }
  }
  return r;
}

}  // namespace vantorctl::testing
