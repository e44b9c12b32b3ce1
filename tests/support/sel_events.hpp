// System event records for the vendor decoder tests, and the walk over every
// event data value.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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
  return {0x20,
          0x01,
          0x01,
          0x00,
          ipmi_version,
          0xBF,
          static_cast<std::uint8_t>(manufacturer & 0xFF),
          static_cast<std::uint8_t>((manufacturer >> 8) & 0xFF),
          static_cast<std::uint8_t>(manufacturer >> 16),
          0x00,
          0x00};
}

// What a sweep over event data found: texts per branch, how many texts were
// not UTF-8, and the first event data that gave one.
struct SweepResult {
  std::vector<std::uint64_t> texts;
  std::uint64_t bad = 0;
  std::string first_bad;
};

// Whether a text is plain ASCII (and so valid UTF-8); a plain loop, as the
// sweeps below call it millions of times in the unoptimized sanitizer build.
inline bool is_ascii(const std::string& text) {
  const char* p = text.data();
  for (std::size_t i = 0, n = text.size(); i < n; ++i) {
    if ((p[i] & 0x80) != 0) return false;
  }
  return true;
}

// Calls decode(branch, e1, e2, e3) for every combination of the three event
// data bytes and checks that each text it gives is valid UTF-8 (an ASCII text
// is). A decoder has several branches (sensor types, sensor numbers, what the
// controller reported); combination (e1, e2, e3) goes to branch
// (e1 + e2 + e3) mod `branches`, so that every branch meets every value of
// each byte paired with every value of each other byte, and the sweep costs
// 256^3 calls whatever the number of branches. `decode` must be safe to call
// from several threads: event data 1 values are shared out among threads,
// since the sanitizer build runs each call many times slower.
template <class Decode>
SweepResult sweep_event_data(std::size_t branches, const Decode& decode) {
  const int workers = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
  std::vector<SweepResult> results(static_cast<std::size_t>(workers));
  std::vector<std::thread> threads;
  threads.reserve(results.size());
  for (int w = 0; w < workers; ++w) {
    threads.emplace_back([&, w] {
      SweepResult& r = results[static_cast<std::size_t>(w)];
      r.texts.assign(branches, 0);
      for (int e1 = w; e1 < 256; e1 += workers) {
        for (int e2 = 0; e2 < 256; ++e2) {
          for (int e3 = 0; e3 < 256; ++e3) {
            const auto branch = static_cast<std::size_t>(e1 + e2 + e3) % branches;
            const std::optional<std::string> text = decode(
                branch, static_cast<std::uint8_t>(e1), static_cast<std::uint8_t>(e2), static_cast<std::uint8_t>(e3));
            if (!text) continue;
            ++r.texts[branch];
            if (is_ascii(*text) || is_valid_utf8(*text)) continue;
            if (r.bad++ == 0) {
              r.first_bad = std::to_string(branch) + ": " + std::to_string(e1) + "/" + std::to_string(e2) + "/" +
                            std::to_string(e3);
            }
          }
        }
      }
    });
  }
  SweepResult total;
  total.texts.assign(branches, 0);
  for (std::size_t w = 0; w < threads.size(); ++w) {
    threads[w].join();
    for (std::size_t b = 0; b < branches; ++b) total.texts[b] += results[w].texts[b];
    if (results[w].bad != 0 && total.bad == 0) total.first_bad = results[w].first_bad;
    total.bad += results[w].bad;
  }
  return total;
}

}  // namespace vantorctl::testing
