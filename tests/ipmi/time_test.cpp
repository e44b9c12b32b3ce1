/*
 * Checks timestamp rendering with TZ set to a zone five and a half hours ahead, so any local-time
 * conversion would show. ipmi_timestamp_numeric prints 0xFFFFFFFF as unspecified. Values from
 * 0x20000000 up print as a calendar date and time, and smaller ones as an elapsed S+ span.
 */
#include "ipmi/time.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace vantorctl::ipmi::time {
namespace {

// Every timestamp text is UTC, whatever the local time zone is.
class TimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TZ", "IST-5:30", 1);
    ::tzset();
  }
  void TearDown() override {
    ::unsetenv("TZ");
    ::tzset();
  }
};

TEST_F(TimeTest, NumericTexts) {
  struct Case {
    std::uint32_t secs;
    std::string text;
  };
  // The span uses 365-day years: 31536000 + 86400 + 3661 seconds is 1 year, 1 day and 1:01:01,
  // printed S+ 1/1 01:01:01. Below one day only the clock part appears, so 86399 gives S+
  // 23:59:59.
  const std::vector<Case> cases = {
      {0xFFFFFFFF, "Unspecified"}, {0x20000000, "01/05/1987 18:48:32"}, {0x1FFFFFFF, "S+ 17/8 18:48:31"},
      {86399, "S+ 23:59:59"},      {86400, "S+ 0/1 00:00:00"},          {31536000 + 86400 + 3661, "S+ 1/1 01:01:01"},
      {0, "S+ 00:00:00"},          {1700000000, "11/14/2023 22:13:20"},
  };
  for (const auto& c : cases) EXPECT_EQ(ipmi_timestamp_numeric(c.secs), c.text) << c.secs;
}

TEST_F(TimeTest, PatternsRenderUtc) {
  EXPECT_EQ(format_timestamp(1700000000, true, "%m/%d/%Y"), "11/14/2023");
  EXPECT_EQ(format_timestamp(1700000000, true, "%H:%M:%S"), "22:13:20");
  // format_timestamp has no unspecified case, so 0xFFFFFFFF renders as an ordinary date.
  EXPECT_EQ(format_timestamp(0xFFFFFFFF, true, "%m/%d/%Y %H:%M:%S"), "02/07/2106 06:28:15");
  EXPECT_EQ(format_timestamp(0, true, "%Y-%m-%d"), "1970-01-01");
}

}  // namespace
}  // namespace vantorctl::ipmi::time
