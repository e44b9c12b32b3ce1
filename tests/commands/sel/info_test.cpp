/*
 * Tests how Get SEL Info answers are parsed and formatted, and tests the sel info command. The
 * command sends Get SEL Info (netfn 0x0A, command 0x40) and, when the operation-support byte
 * allows it, Get SEL Allocation Info (0x41). The helpers build raw answers from chosen numbers, so
 * each derived line can be traced. Command tests queue replies on a scripted controller and
 * compare the captured output, including what was already printed before a failure.
 */
#include "commands/sel/info.hpp"

#include <gtest/gtest.h>

#include "support/scripted.hpp"

namespace vantorctl::commands::sel {
namespace {

using testing::Bytes;

// Get SEL Info data.
Bytes sel_info(std::uint8_t version, std::uint16_t entries, std::uint16_t free, std::uint32_t add, std::uint32_t erase,
               std::uint8_t ops) {
  // The 14 data bytes that follow the completion code: version, 16-bit entries and free space,
  // 32-bit add and erase times, all least significant byte first, then the operation-support byte.
  return {version,
          static_cast<std::uint8_t>(entries),
          static_cast<std::uint8_t>(entries >> 8),
          static_cast<std::uint8_t>(free),
          static_cast<std::uint8_t>(free >> 8),
          static_cast<std::uint8_t>(add),
          static_cast<std::uint8_t>(add >> 8),
          static_cast<std::uint8_t>(add >> 16),
          static_cast<std::uint8_t>(add >> 24),
          static_cast<std::uint8_t>(erase),
          static_cast<std::uint8_t>(erase >> 8),
          static_cast<std::uint8_t>(erase >> 16),
          static_cast<std::uint8_t>(erase >> 24),
          ops};
}

SelBasicInfo basic(std::uint8_t version, std::uint16_t entries, std::uint16_t free, std::uint8_t ops) {
  // Add time 0 and erase time 0xFFFFFFFF both print Not Available, as the Block test shows, so
  // only the counts and flags vary. The dereference relies on the 14-byte input parsing.
  return *SelBasicInfo::from_le_bytes(sel_info(version, entries, free, 0, 0xFFFFFFFF, ops));
}

TEST(SelBasicInfo, Block) {
  // Version 0x51 reads low nibble then high nibble, as 1.5. 12 entries of 16 bytes next to 16192
  // free bytes give 192 / 16384, about 1.17%, shown as 1%. Ops 0x03 lists Reserve and Get Alloc
  // Info.
  EXPECT_EQ(basic(0x51, 12, 16192, 0x03).format(),
            "SEL Information\n"
            "Version          : 1.5 (v1.5, v2 compliant)\n"
            "Entries          : 12\n"
            "Free Space       : 16192 bytes \n"
            "Percent Used     : 1%\n"
            "Last Add Time    : Not Available\n"
            "Last Del Time    : Not Available\n"
            "Overflow         : false\n"
            "Supported Cmds   : 'Reserve' 'Get Alloc Info' ");
}

TEST(SelBasicInfo, Lines) {
  struct Case {
    SelBasicInfo info;
    std::string line;
  };
  // Each case only needs its line to appear in the output. Used space counts 16 bytes per entry: 3
  // entries and 16 free give 48 / 64 = 75%, and 0xFFFF entries with 0xFFFE free give 1048560 /
  // 1114094, shown as 94%. Free space 0xFFFF reads as "or more" and makes the percentage unknown.
  const std::vector<Case> cases = {
      {basic(0x02, 0, 0, 0), "Version          : 2.0 (v1.5, v2 compliant)\n"},
      {basic(0x01, 0, 0, 0), "Version          : 1.0 (Unknown)\n"},
      {basic(0x51, 0, 0xFFFF, 0), "Free Space       : 65535 bytes or more\n"},
      {basic(0x51, 0, 0xFFFF, 0), "Percent Used     : unknown\n"},
      {basic(0x51, 0, 0, 0), "Percent Used     : 0%\n"},
      {basic(0x51, 100, 0, 0), "Percent Used     : 100%\n"},
      {basic(0x51, 1, 1584, 0), "Percent Used     : 1%\n"},
      {basic(0x51, 3, 16, 0), "Percent Used     : 75%\n"},
      {basic(0x51, 0xFFFF, 0xFFFE, 0), "Percent Used     : 94%\n"},
      {basic(0x51, 0, 0, 0x80), "Overflow         : true\n"},
      {basic(0x51, 0, 0, 0x80), "Supported Cmds   : None "},
      {basic(0x51, 0, 0, 0x70), "Supported Cmds   : None "},
      {basic(0x51, 0, 0, 0x0F), "Supported Cmds   : 'Delete' 'Partial Add' 'Reserve' 'Get Alloc Info' "},
      {basic(0x51, 0, 0, 0x0A), "Supported Cmds   : 'Delete' 'Reserve' "},
      {*SelBasicInfo::from_le_bytes(sel_info(0x51, 0, 0, 1700000000, 300, 0)),
       "Last Add Time    : 11/14/2023 22:13:20\nLast Del Time    : S+ 00:05:00\n"},
  };
  // Ops bits 3 down to 0 list Delete, Partial Add, Reserve and Get Alloc Info, so 0x0A gives
  // Delete and Reserve. Bit 7 is the overflow flag, and bits 4 to 6 list nothing. An erase time of
  // 300 prints as S+ 00:05:00.
  for (const auto& c : cases) {
    EXPECT_NE(c.info.format().find(c.line), std::string::npos) << c.line << "\nin\n" << c.info.format();
  }
}

class SelInfoTest : public testing::ScriptedTest {};

// The basic block printed for the answer used below. The failing allocation cases expect it too,
// because it is printed before the second request.
constexpr std::string_view kBasicBlock =
    "SEL Information\n"
    "Version          : 1.5 (v1.5, v2 compliant)\n"
    "Entries          : 12\n"
    "Free Space       : 16192 bytes \n"
    "Percent Used     : 1%\n"
    "Last Add Time    : 11/14/2023 22:13:20\n"
    "Last Del Time    : Not Available\n"
    "Overflow         : false\n"
    "Supported Cmds   : 'Reserve' 'Get Alloc Info' \n";

TEST_F(SelInfoTest, BasicAndAllocationBlocks) {
  script_->expect(0x0A, 0x40).ok(sel_info(0x51, 12, 16192, 1700000000, 0, 0x03));
  // The 16-bit counts come least significant byte first: 0x0400 = 1024 units, 0x0010 = 16 bytes
  // each, 0x03F4 = 1012 free, 0x03F0 = 1008 largest block. The last byte, 1, is printed as Max
  // Record Size.
  script_->expect(0x0A, 0x41).ok({0x00, 0x04, 0x10, 0x00, 0xF4, 0x03, 0xF0, 0x03, 0x01});
  ASSERT_TRUE(ipmi_sel_get_info(intf_));
  EXPECT_EQ(captured_.out, std::string(kBasicBlock) +
                               "# of Alloc Units : 1024\n"
                               "Alloc Unit Size  : 16\n"
                               "# Free Units     : 1012\n"
                               "Largest Free Blk : 1008\n"
                               "Max Record Size  : 1\n");
}

TEST_F(SelInfoTest, ShortAllocationAnswerReadsZeros) {
  script_->expect(0x0A, 0x40).ok(sel_info(0x51, 12, 16192, 1700000000, 0, 0x03));
  // Only the unit count arrives. Every missing field prints as 0 instead of failing the command.
  script_->expect(0x0A, 0x41).ok({0x00, 0x04});
  ASSERT_TRUE(ipmi_sel_get_info(intf_));
  EXPECT_TRUE(
      captured_.out.ends_with("# of Alloc Units : 1024\n"
                              "Alloc Unit Size  : 0\n"
                              "# Free Units     : 0\n"
                              "Largest Free Blk : 0\n"
                              "Max Record Size  : 0\n"));
}

TEST_F(SelInfoTest, NoAllocationRequestWithoutSupport) {
  // Ops 0x80 clears the Get Alloc Info bit, so no allocation request is queued and the output ends
  // with the basic block.
  script_->expect(0x0A, 0x40).ok(sel_info(0x51, 0, 0xFFFF, 0, 0, 0x80));
  ASSERT_TRUE(ipmi_sel_get_info(intf_));
  EXPECT_TRUE(captured_.out.ends_with("Overflow         : true\nSupported Cmds   : None \n"));
}

TEST_F(SelInfoTest, Failures) {
  struct Case {
    std::optional<Bytes> info;
    // An absent alloc means the allocation request is never queued. An alloc holding an empty
    // optional means the request is queued but gets no reply.
    std::optional<std::optional<Bytes>> alloc;
    std::string error;
    std::string out;
  };
  const Bytes data = sel_info(0x51, 12, 16192, 1700000000, 0, 0x03);
  // good puts the success completion code before the 14 data bytes. thirteen and fifteen drop or
  // add one byte, and both are rejected by length.
  Bytes good = {0x00};
  good.insert(good.end(), data.begin(), data.end());
  const Bytes thirteen(good.begin(), good.end() - 1);
  Bytes fifteen = good;
  fifteen.push_back(0);
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, "Command failed: no response", ""},
      {Bytes{0xC1}, std::nullopt, "Get SEL Info failed: Completion code error: 0xc1", ""},
      {thirteen, std::nullopt, "Invalid data length: 13", ""},
      {fifteen, std::nullopt, "Invalid data length: 15", ""},
      {good, std::optional<Bytes>{}, "Get SEL Allocation Info command failed", std::string(kBasicBlock)},
      {good, Bytes{0xD5}, "Get SEL Allocation Info command failed:Completion code error: 0xd5",
       std::string(kBasicBlock)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    auto info = script_->expect(0x0A, 0x40);
    if (c.info) {
      info.reply(*c.info);
    } else {
      info.no_reply();
    }
    if (c.alloc) {
      auto alloc = script_->expect(0x0A, 0x41);
      if (*c.alloc) {
        alloc.reply(**c.alloc);
      } else {
        alloc.no_reply();
      }
    }
    // Cleared per case, so out holds only this case's printing.
    captured_.clear();
    const auto r = ipmi_sel_get_info(intf_);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), c.error);
    EXPECT_EQ(captured_.out, c.out);
  }
}

}  // namespace
}  // namespace vantorctl::commands::sel
