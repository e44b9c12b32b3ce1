/*
 * Checks ByteReader, a view over a byte buffer that decodes unsigned fields at an offset in
 * little- or big-endian order. Reads that run past the buffer yield zero bytes instead of failing.
 * rest() gives the tail from an offset, and the reader also works in constant expressions.
 */
#include "ipmi/bytes.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace vantorctl::ipmi {
namespace {

constexpr std::array<std::uint8_t, 5> kBytes{0x01, 0x82, 0x43, 0xF4, 0x15};

TEST(ByteReaderTest, ReadsFieldsInByteOrder) {
  const ByteReader r(kBytes);
  EXPECT_EQ(r.u8(0), 0x01);
  EXPECT_EQ(r.u8(4), 0x15);
  // le16 puts the byte at the offset lowest: at 0 the bytes 01 82 give 0x8201, while be16 reads
  // the same pair as 0x0182.
  EXPECT_EQ(r.le16(0), 0x8201);
  EXPECT_EQ(r.be16(0), 0x0182);
  EXPECT_EQ(r.le16(3), 0x15F4);
  // le24 takes three bytes, 82 43 F4 from offset 1, and returns them in a 32-bit value as
  // 0xF44382.
  EXPECT_EQ(r.le24(1), 0xF44382u);
  EXPECT_EQ(r.le32(0), 0xF4438201u);
  EXPECT_EQ(r.le32(1), 0x15F44382u);
}

// A field that runs past the end reads its missing bytes as zero, like the
// zero-filled response area behind a short answer.
TEST(ByteReaderTest, BytesPastTheEndReadAsZero) {
  const ByteReader r(kBytes);
  struct Case {
    std::size_t at;
    std::uint8_t u8;
    std::uint16_t le16;
    std::uint16_t be16;
    std::uint32_t le24;
    std::uint32_t le32;
  };
  // At offset 3 only F4 and 15 remain, so le32 gives 0x000015F4. The SIZE_MAX offset checks that
  // offset plus width does not wrap around to the start of the buffer.
  const std::vector<Case> cases = {
      {3, 0xF4, 0x15F4, 0xF415, 0x0015F4, 0x000015F4},
      {4, 0x15, 0x0015, 0x1500, 0x000015, 0x00000015},
      {5, 0, 0, 0, 0, 0},
      {1000, 0, 0, 0, 0, 0},
      {std::numeric_limits<std::size_t>::max(), 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    EXPECT_EQ(r.u8(c.at), c.u8);
    EXPECT_EQ(r.le16(c.at), c.le16);
    EXPECT_EQ(r.be16(c.at), c.be16);
    EXPECT_EQ(r.le24(c.at), c.le24);
    EXPECT_EQ(r.le32(c.at), c.le32);
  }
}

TEST(ByteReaderTest, EmptyViewReadsZeros) {
  const ByteReader r;
  EXPECT_EQ(r.size(), 0u);
  EXPECT_EQ(r.u8(0), 0);
  EXPECT_EQ(r.le32(0), 0u);
  EXPECT_TRUE(r.rest(0).empty());
}

TEST(ByteReaderTest, RestIsTheTailOrEmpty) {
  const ByteReader r(kBytes);
  ASSERT_EQ(r.rest(0).size(), 5u);
  // The full tail points into the same storage as the buffer.
  EXPECT_EQ(r.rest(0).data(), kBytes.data());
  ASSERT_EQ(r.rest(3).size(), 2u);
  EXPECT_EQ(r.rest(3)[0], 0xF4);
  EXPECT_EQ(r.rest(3)[1], 0x15);
  EXPECT_TRUE(r.rest(5).empty());
  EXPECT_TRUE(r.rest(99).empty());
}

// The reader is usable where layouts are checked at compile time.
static_assert(ByteReader(kBytes).le16(1) == 0x4382);
// Offset 9 lies past the five bytes and still evaluates to zero at compile time.
static_assert(ByteReader(kBytes).u8(9) == 0);

}  // namespace
}  // namespace vantorctl::ipmi
