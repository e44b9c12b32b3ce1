// lan stats and lan alert, and the group's start-up message, run from the
// command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/lan_run.hpp"

namespace vantorctl {
namespace {

using testing::Bytes;

// Adds nothing to LanRunTest; lan_->stats is the reply the fake gives to the stats request, and
// nullopt means no reply.
class LanStatsTest : public testing::LanRunTest {};

TEST_F(LanStatsTest, CountersAreBigEndian) {
  // Completion code, nine counters, and one byte more that is not read.
  lan_->stats = Bytes{0x00, 0x01, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0xFF, 0xFF,
                      0xFF, 0xFF, 0x00, 0x12, 0x34, 0x00, 0x0A, 0x80, 0x00, 0x99};
  EXPECT_EQ(run({"lan", "stats", "get"}), 0);
  // Each counter is two bytes, high byte first: 0x01 0x02 gives 258, 0xFF 0x00 gives 65280 and
  // 0x80 0x00 gives 32768; the trailing 0x99 changes no line.
  EXPECT_EQ(captured_.out,
            "IP Rx Packet              : 258\n"
            "IP Rx Header Errors       : 0\n"
            "IP Rx Address Errors      : 1\n"
            "IP Rx Fragmented          : 255\n"
            "IP Tx Packet              : 65535\n"
            "UDP Rx Packet             : 65280\n"
            "RMCP Rx Valid             : 4660\n"
            "UDP Proxy Packet Received : 10\n"
            "UDP Proxy Packet Dropped  : 32768\n");
  EXPECT_EQ(captured_.err, "");
  ASSERT_EQ(lan_->sent().size(), 1u);
  // The request is command 0x04 with data channel 1 and 0; in the cases below the second byte is 0
  // for get and 1 for clear.
  EXPECT_EQ(lan_->sent()[0].cmd, 0x04);
  EXPECT_EQ(lan_->sent()[0].data, (Bytes{0x01, 0x00}));
}

TEST_F(LanStatsTest, GetAndClearFailures) {
  struct Case {
    std::vector<std::string> words;
    testing::FakeLan::Answer answer;
    Bytes request;
    std::string out;
    std::string err;
  };
  // A get needs the completion code and eighteen counter bytes, so a reply of 18 bytes in all is
  // one short and refused, like a lone 0x00. Clear accepts a bare success code and ignores extra
  // bytes, and its failures reuse the Get LAN Stats messages.
  const std::vector<Case> cases = {
      {{"get", "3"},
       Bytes{0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17},
       {3, 0},
       "",
       "[ERROR] Error: Interface error: Invalid stats response length\n"},
      {{"get"}, Bytes{0x00}, {1, 0}, "", "[ERROR] Error: Interface error: Invalid stats response length\n"},
      {{"get"}, std::nullopt, {1, 0}, "", "[ERROR] Error: Interface error: Get LAN Stats command failed\n"},
      {{"get"},
       Bytes{0xC1},
       {1, 0},
       "",
       "[ERROR] Error: Interface error: Get LAN Stats command failed: completion code 0xc1\n"},
      {{"clear", "2"}, Bytes{0x00}, {2, 1}, "LAN statistics cleared for channel 2\n", ""},
      {{"clear"}, Bytes{0x00, 0xFF}, {1, 1}, "LAN statistics cleared for channel 1\n", ""},
      {{"clear"},
       Bytes{0xC1},
       {1, 1},
       "",
       "[ERROR] Error: Interface error: Get LAN Stats command failed: completion code 0xc1\n"},
      {{"clear", "255"}, std::nullopt, {255, 1}, "", "[ERROR] Error: Interface error: Get LAN Stats command failed\n"},
  };
  for (const auto& c : cases) {
    lan_ = std::make_shared<testing::FakeLan>();
    lan_->stats = c.answer;
    captured_.clear();
    std::vector<std::string> words{"lan", "stats"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    // Every case, failing or not, ends with status 0; the outcome shows only on stdout and stderr.
    EXPECT_EQ(run(words), 0);
    ASSERT_EQ(lan_->sent().size(), 1u);
    EXPECT_EQ(lan_->sent()[0].data, c.request);
    EXPECT_EQ(captured_.out, c.out);
    EXPECT_EQ(captured_.err, c.err);
  }
}

TEST_F(LanStatsTest, AlertsSendNothing) {
  // Both alert forms only log that hardware access is needed, naming the channel and destination
  // given.
  EXPECT_EQ(run({"lan", "alert", "print", "1", "3"}), 0);
  EXPECT_EQ(captured_.out, "");
  EXPECT_EQ(captured_.err,
            "[ERROR] Error: Interface error: Alert configuration display for channel 1 destination 3 requires "
            "hardware access\n");

  captured_.clear();
  EXPECT_EQ(run({"lan", "alert", "set", "2", "15", "ipaddr", "10.0.0.1"}), 0);
  EXPECT_EQ(captured_.out, "");
  EXPECT_EQ(captured_.err,
            "[ERROR] Error: Interface error: Alert configuration for channel 2 destination 15 requires hardware "
            "access\n");
  // Neither alert run sends a request.
  EXPECT_EQ(lan_->sent().size(), 0u);
}

TEST_F(LanStatsTest, UnknownWordsAnywhereGetTheGroupMessage) {
  for (const auto& words : std::vector<std::vector<std::string>>{
           {"lan", "foo"},
           {"lan", "set", "2", "ipaddr", "192.0.2.10"},
           {"lan", "set", "vlan", "tag", "5"},
           {"lan", "stats", "reset"},
           {"lan", "alert", "show", "1", "1"},
       }) {
    captured_.clear();
    EXPECT_EQ(run(words), 0) << words.back();
    // The message names words[1], the subcommand, not the word that was not recognised: for "lan
    // set 2 ipaddr ..." it prints "set".
    EXPECT_EQ(captured_.out, "Invalid LAN command: " + words[1] + "\n");
    EXPECT_EQ(captured_.err, "");
  }
  // None of these lines opens the interface.
  EXPECT_FALSE(opened_);

  captured_.clear();
  // A bare "stats" is a usage error with status 2, and the usage text goes to stderr.
  EXPECT_EQ(run({"lan", "stats"}), 2);
  EXPECT_EQ(captured_.out, "");
  EXPECT_NE(captured_.err.find("stats get [<channel number>]"), std::string::npos) << captured_.err;
}

}  // namespace
}  // namespace vantorctl
