/*
 * Checks the decimal text helpers: fixed-decimal output rounded from the stored binary value, the
 * shortest form written without an exponent, and detection and printing of integral values. NaN of
 * either sign prints as "NaN", and infinities print as "inf" or "-inf".
 */
#include "commands/sdr/decimal.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace vantorctl::commands::sdr {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(DecimalText, FixedDecimals) {
  EXPECT_EQ(format_fixed(25.0, 3), "25.000");
  EXPECT_EQ(format_fixed(3.2974, 3), "3.297");
  // The digit after the third decimal decides the rounding: 3.2974 rounds down and 3.2975000001
  // rounds up.
  EXPECT_EQ(format_fixed(3.2975000001, 3), "3.298");
  EXPECT_EQ(format_fixed(-0.25, 2), "-0.25");
  EXPECT_EQ(format_fixed(12.345, 2), "12.35");  // 12.345 is stored as 12.3450000000000006...
  EXPECT_EQ(format_fixed(kNaN, 3), "NaN");
  EXPECT_EQ(format_fixed(-kNaN, 3), "NaN");
  EXPECT_EQ(format_fixed(kInf, 3), "inf");
  EXPECT_EQ(format_fixed(-kInf, 2), "-inf");
}

TEST(DecimalText, ShortestPlainForm) {
  EXPECT_EQ(format_shortest(25.0), "25");
  EXPECT_EQ(format_shortest(12.5), "12.5");
  EXPECT_EQ(format_shortest(0.1), "0.1");
  EXPECT_EQ(format_shortest(3.297), "3.297");
  // The plain form never switches to an exponent. 1e20 prints all 21 digits and 1e-7 prints seven
  // decimals.
  EXPECT_EQ(format_shortest(1e20), "100000000000000000000");
  EXPECT_EQ(format_shortest(1e-7), "0.0000001");
  EXPECT_EQ(format_shortest(-2.5), "-2.5");
  EXPECT_EQ(format_shortest(kNaN), "NaN");
  EXPECT_EQ(format_shortest(-kInf), "-inf");
  const std::string largest = format_shortest(std::numeric_limits<double>::max());
  // The largest double prints as all of its 309 integer digits.
  EXPECT_EQ(largest.size(), 309u);
  EXPECT_TRUE(largest.starts_with("17976931348623157"));
}

TEST(DecimalText, IntegralValues) {
  EXPECT_TRUE(is_integral(12.0));
  EXPECT_TRUE(is_integral(-3.0));
  // 1e300 counts as integral because a double that large has no fractional bits. Infinity and NaN
  // do not count.
  EXPECT_TRUE(is_integral(1e300));
  EXPECT_FALSE(is_integral(12.25));
  EXPECT_FALSE(is_integral(kInf));
  EXPECT_FALSE(is_integral(kNaN));
  EXPECT_EQ(format_integral(12.0), "12");
  // Negative zero prints without its sign.
  EXPECT_EQ(format_integral(-0.0), "0");
  // A value outside the 32-bit integer range still prints exactly.
  EXPECT_EQ(format_integral(-2147483649.0), "-2147483649");
  EXPECT_EQ(format_integral(1e20), "100000000000000000000");
}

}  // namespace
}  // namespace vantorctl::commands::sdr
