// The controller's answers as a fuzz input gives them, and the same layout
// written from answers recorded against a fake controller (the seed corpus).
//
// Input: one byte choosing the command line, then one answer per request:
//   [flags] [length] [completion code] [length bytes of data]
// flags bit 0: no answer at all (nothing follows); bit 1: 256 more data
// bytes. An input that runs out answers nothing from there on, and data
// cut short reads as zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "ipmi/intf.hpp"

namespace vantorctl::fuzz {

inline constexpr std::uint8_t kNoAnswer = 0x01;
inline constexpr std::uint8_t kLongAnswer = 0x02;

class AnswerStream {
 public:
  explicit AnswerStream(std::span<const std::uint8_t> input) : input_(input) {}

  // The next byte, 0 once the input has run out.
  std::uint8_t byte();
  // The answer to the next request; absent for "no answer".
  std::optional<ipmi::IpmiResponse> next();
  bool exhausted() const { return pos_ >= input_.size(); }

 private:
  std::span<const std::uint8_t> input_;
  std::size_t pos_ = 0;
};

// Appends one answer in the input layout (absent: no answer).
void encode_answer(std::vector<std::uint8_t>& out, const std::optional<ipmi::IpmiResponse>& rsp);

}  // namespace vantorctl::fuzz
