// Controller answers and records are outside input: truncated and odd
// bytes of every length go through the walk, the parsers and the printers
// without reading past what was received (the sanitizer build checks that).
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "commands/sdr/iter.hpp"
#include "commands/sdr/reading.hpp"
#include "commands/sensor/sensor.hpp"
#include "commands/sensor/threshold.hpp"
#include "support/capture.hpp"
#include "support/fake_bmc.hpp"
#include "support/sdr_records.hpp"

namespace vantorctl::commands::sensor {
namespace {

using testing::Bytes;
using testing::FakeBmc;
using testing::FakeBmcIntf;

class BadInputTest : public testing::ProcessTest {
 protected:
  Bytes random_bytes(std::size_t max_len) {
    Bytes b(std::uniform_int_distribution<std::size_t>(0, max_len)(rng_));
    for (auto& x : b) x = static_cast<std::uint8_t>(byte_(rng_));
    return b;
  }
  // An answer: nothing, an error code alone or with bytes, or data.
  FakeBmc::Answer random_answer(std::size_t max_len) {
    switch (std::uniform_int_distribution<int>(0, 3)(rng_)) {
      case 0: return std::nullopt;
      case 1: return Bytes{static_cast<std::uint8_t>(0xC0 + byte_(rng_) % 0x20)};
      default: {
        Bytes a = random_bytes(max_len);
        a.insert(a.begin(), std::uniform_int_distribution<int>(0, 4)(rng_) == 0 ? 0xCB : 0x00);
        return a;
      }
    }
  }

  std::mt19937 rng_{20240613};
  std::uniform_int_distribution<int> byte_{0, 255};
};

TEST_F(BadInputTest, PrintersOnOddBodiesAndAnswers) {
  for (int round = 0; round < 3000; ++round) {
    // Every other round with all diagnostics, which format the bytes too.
    VERBOSE_LEVEL = round % 2 == 0 ? 5 : 0;
    auto bmc = std::make_shared<FakeBmc>();
    FakeBmcIntf intf(bmc);
    Bytes body = random_bytes(70);
    // Mostly the sensor numbers the table knows, with plausible owners.
    if (body.size() > 2) {
      body[0] = round % 3 == 0 ? 0x82 : 0x20;
      bmc->sensors[body[2]] = FakeBmc::Sensor{random_answer(8), random_answer(8), random_answer(9)};
    }
    const std::uint8_t type = static_cast<std::uint8_t>(1 + round % 3);
    captured_.clear();
    ipmi_sensor_print_record(intf, body, type);
    // A whole line or nothing (names may hold line feeds of their own), and
    // the target always restored.
    if (VERBOSE_LEVEL == 0) {
      EXPECT_TRUE(captured_.out.empty() || captured_.out.ends_with(" \n") || captured_.out.ends_with("na\n") ||
                  captured_.out.ends_with("na    \n"))
          << testing::hex(body) << captured_.out;
    }
    EXPECT_EQ(intf.context().target_addr, 0u);
    EXPECT_EQ(intf.context().target_channel, 0x0F);
  }
}

TEST_F(BadInputTest, ReadingsStayWithinTheAnswer) {
  for (int round = 0; round < 2000; ++round) {
    auto bmc = std::make_shared<FakeBmc>();
    FakeBmcIntf intf(bmc);
    testing::FullSensorFields fields;
    fields.linearization = static_cast<std::uint8_t>(byte_(rng_));
    fields.units1 = static_cast<std::uint8_t>(byte_(rng_));
    fields.m = byte_(rng_) * 4 - 512;
    fields.b = byte_(rng_) * 4 - 512;
    fields.b_exp = byte_(rng_) % 16 - 8;
    fields.r_exp = byte_(rng_) % 16 - 8;
    fields.id_code = byte_(rng_);
    bmc->sensors[0x01] = FakeBmc::Sensor{random_answer(6), random_answer(8), random_answer(10)};
    const auto r = sdr::ipmi_sdr_read_sensor_value(intf, testing::walk_body(fields.body()), 0x01);
    ASSERT_TRUE(r);
    if (!r->valid) {
      EXPECT_EQ(r->value, 0.0);
    }
    captured_.clear();
    ipmi_sensor_print_fc_threshold(intf, testing::walk_body(fields.body()), 0x01);
    EXPECT_TRUE(captured_.out.ends_with("\n"));
  }
}

TEST_F(BadInputTest, WalkOnOddAnswers) {
  for (int round = 0; round < 500; ++round) {
    auto bmc = std::make_shared<FakeBmc>();
    for (std::uint16_t id = 1; id <= 4; ++id) bmc->add_record(testing::sdr_record(id, 0x01, random_bytes(64)));
    // Random answers to some of the requests after the walk has started.
    for (std::size_t n = 4; n < 30; ++n) {
      if (byte_(rng_) % 3 == 0) bmc->answer_request(n, random_answer(40));
    }
    FakeBmcIntf intf(bmc);
    sdr::reset_sdr_max_read_len();
    auto it = sdr::SdrIterator::create(intf, false);
    if (!it) continue;
    int headers = 0;
    while (const auto h = it->next()) {
      ASSERT_LT(++headers, 40) << "the walk must end";
      if (const auto body = it->ipmi_sdr_get_record(*h)) {
        EXPECT_EQ(body->size(), static_cast<std::size_t>(h->length) + 1);
        EXPECT_EQ(body->back(), 0);
      }
    }
  }
}

}  // namespace
}  // namespace vantorctl::commands::sensor
