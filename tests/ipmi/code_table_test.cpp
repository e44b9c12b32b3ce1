/*
 * Checks rows_in_code_order. It accepts a table only when each row's key, read through the given
 * member pointer, equals the row's position plus an optional starting code, which defaults to 0.
 */
#include "ipmi/code_table.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace vantorctl::ipmi {
namespace {

enum class Colour : std::uint8_t { Red, Green, Blue };

struct ColourRow {
  Colour colour;
  std::string_view word;
};

TEST(CodeTableTest, RowsMustHoldTheirPositionAsKey) {
  // Swapped rows, a skipped code and a table starting at 1 all fail with the default start.
  // from_one passes only when 1 is given as the start, and in_order then fails.
  constexpr std::array<CodeText, 3> in_order{{{0, "a"}, {1, "b"}, {2, "c"}}};
  constexpr std::array<CodeText, 3> swapped{{{0, "a"}, {2, "c"}, {1, "b"}}};
  constexpr std::array<CodeText, 2> gap{{{0, "a"}, {2, "c"}}};
  constexpr std::array<CodeText, 3> from_one{{{1, "a"}, {2, "b"}, {3, "c"}}};
  static_assert(rows_in_code_order(in_order, &CodeText::code));
  EXPECT_TRUE(rows_in_code_order(in_order, &CodeText::code));
  EXPECT_FALSE(rows_in_code_order(swapped, &CodeText::code));
  EXPECT_FALSE(rows_in_code_order(gap, &CodeText::code));
  EXPECT_FALSE(rows_in_code_order(from_one, &CodeText::code));
  EXPECT_TRUE(rows_in_code_order(from_one, &CodeText::code, 1));
  EXPECT_FALSE(rows_in_code_order(in_order, &CodeText::code, 1));
}

TEST(CodeTableTest, EnumKeyedRows) {
  constexpr std::array<ColourRow, 3> in_order{{{Colour::Red, "red"}, {Colour::Green, "green"}, {Colour::Blue, "blue"}}};
  constexpr std::array<ColourRow, 2> missing_green{{{Colour::Red, "red"}, {Colour::Blue, "blue"}}};
  // Enum keys compare by their underlying value, Red 0, Green 1 and Blue 2. Dropping Green leaves
  // Blue at position 1, so that table fails.
  static_assert(rows_in_code_order(in_order, &ColourRow::colour));
  EXPECT_FALSE(rows_in_code_order(missing_green, &ColourRow::colour));
}

}  // namespace
}  // namespace vantorctl::ipmi
