// Tables of texts keyed by a protocol code or an enum value.
//
// A table that is indexed by the code keeps the code in each row and is
// checked at compile time to hold code first + i in row i, so a row added,
// dropped or moved cannot silently shift the texts of the codes after it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace vantorctl::ipmi {

// One text of a table keyed by a one-byte code.
struct CodeText {
  std::uint8_t code;
  std::string_view text;
};

// The text of `code` in a table that is searched, not indexed; nothing when
// the table has no row for it.
template <typename Rows>
constexpr std::optional<std::string_view> code_text(const Rows& rows, std::uint8_t code) {
  const auto hit = std::ranges::find(rows, code, &CodeText::code);
  if (hit == std::ranges::end(rows)) return std::nullopt;
  return hit->text;
}

// True when row i of `rows` has the key `first + i`, `key` reading the key
// (a code or an enum value) from a row.
template <typename Rows, typename Key>
constexpr bool rows_in_code_order(const Rows& rows, Key key, std::size_t first = 0) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (static_cast<std::size_t>(std::invoke(key, rows[i])) != first + i) return false;
  }
  return true;
}

// One table made of several at compile time, rows in the order given: a
// table written in parts (some of them generated) reads as one.
template <typename Row, std::size_t... N>
constexpr std::array<Row, (N + ...)> join(const std::array<Row, N>&... parts) {
  std::array<Row, (N + ...)> rows{};
  auto at = rows.begin();
  ((at = std::copy(parts.begin(), parts.end(), at)), ...);
  return rows;
}

}  // namespace vantorctl::ipmi
