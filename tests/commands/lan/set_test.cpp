// lan set: the Set In Progress bracket around each parameter, the bytes
// written and the lines printed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/lan_run.hpp"

namespace vantorctl {
namespace {

using testing::Bytes;

// Each recorded Set is channel, parameter number, then data, as the channel test below shows.
// Parameter 0 with data 1 opens the Set In Progress bracket on channel 1, and kClose, with data 0,
// ends it.
const Bytes kOpen = {1, 0, 0x01};
const Bytes kClose = {1, 0, 0x00};

// Builds the exact stderr line that a failed lan set logs, so the cases below list only the
// message text.
std::string error_line(const std::string& text) { return "[ERROR] Error: Interface error: " + text + "\n"; }

// Adds nothing to LanRunTest; the tests use its run, lan_, captured_, argv_ and opened_ members
// directly.
class LanSetTest : public testing::LanRunTest {};

// Each parameter: the writes between the bracket and the line printed.
TEST_F(LanSetTest, ParametersWriteTheirBytesInsideTheBracket) {
  // words follow "lan set", writes lists only the requests expected between kOpen and kClose, and
  // out is the whole stdout; an empty writes list means only the bracket is sent.
  struct Case {
    std::vector<std::string> words;
    std::vector<Bytes> writes;
    std::string out;
  };
  // Worked numbers from these cases: VLAN ID 4094 is 0xFFE, sent low byte first as 0xFE and then
  // 0x0F with 0x80 added, while "off" or a missing ID sends two zero bytes. The ARP interval is
  // counted in half-seconds, so 5 becomes 10, and 128 would be 256, which is written as 0xFF. An
  // SNMP string is padded with zeros to 18 bytes. cipher_privs packs two letters per byte, low
  // nibble first, after a zero byte, with X as 0 and a as 4, and prints nothing.
  const std::vector<Case> cases = {
      {{"ipsrc", "static"}, {{1, 4, 0x01}}, "Setting LAN IP Address Source to Static\n"},
      {{"ipsrc", "none"}, {{1, 4, 0x00}}, "Setting LAN IP Address Source to None\n"},
      {{"ipsrc", "dhcp"}, {{1, 4, 0x02}}, "Setting LAN IP Address Source to Dhcp\n"},
      {{"ipsrc", "bios"}, {{1, 4, 0x03}}, "Setting LAN IP Address Source to Bios\n"},
      {{"ipaddr", "10.0.0.5"}, {{1, 3, 10, 0, 0, 5}}, "Setting LAN IP Address to 10.0.0.5\n"},
      {{"netmask", "255.255.252.0"}, {{1, 6, 255, 255, 252, 0}}, "Setting LAN Subnet Mask to 255.255.252.0\n"},
      {{"macaddr", "00:11:22:33:44:55"},
       {{1, 5, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55}},
       "Setting LAN MAC Address to 00:11:22:33:44:55\n"},
      {{"defgw", "ipaddr", "192.0.2.1"}, {{1, 12, 192, 0, 2, 1}}, "Setting LAN Default Gateway IP to 192.0.2.1\n"},
      {{"defgw", "macaddr", "a:b:c:d:e:f"},
       {{1, 13, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F}},
       "Setting LAN Default Gateway MAC to a:b:c:d:e:f\n"},
      {{"bakgw", "ipaddr", "192.0.2.2"}, {{1, 14, 192, 0, 2, 2}}, "Setting LAN Backup Gateway IP to 192.0.2.2\n"},
      {{"bakgw", "macaddr", "FF:0:0:0:0:1"},
       {{1, 15, 0xFF, 0, 0, 0, 0, 1}},
       "Setting LAN Backup Gateway MAC to FF:0:0:0:0:1\n"},
      {{"snmp", "public"},
       {{1, 16, 'p', 'u', 'b', 'l', 'i', 'c', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
       "Setting LAN SNMP Community String to public\n"},
      {{"snmp", "abcdefghijklmnopqr"},
       {{1, 16, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r'}},
       "Setting LAN SNMP Community String to abcdefghijklmnopqr\n"},
      {{"vlan", "id", "100"}, {{1, 20, 0x64, 0x80}}, "Setting LAN VLAN ID to 100\n"},
      {{"vlan", "id", "4094"}, {{1, 20, 0xFE, 0x8F}}, "Setting LAN VLAN ID to 4094\n"},
      {{"vlan", "id", "off"}, {{1, 20, 0x00, 0x00}}, "Disabling LAN VLAN\n"},
      {{"vlan", "id"}, {{1, 20, 0x00, 0x00}}, "Disabling LAN VLAN\n"},
      {{"vlan", "priority", "7"}, {{1, 21, 0x07}}, "Setting LAN VLAN Priority to 7\n"},
      {{"vlan", "priority", "0"}, {{1, 21, 0x00}}, "Setting LAN VLAN Priority to 0\n"},
      {{"arp", "interval", "5"}, {{1, 11, 10}}, "Setting LAN ARP generate interval to 5 seconds\n"},
      // The longest interval the half-second byte holds.
      {{"arp", "interval", "128"}, {{1, 11, 0xFF}}, "Setting LAN ARP generate interval to 128 seconds\n"},
      {{"cipher_privs", "XaaaaaaaaaaaaaaX"}, {{1, 24, 0x00, 0x40, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x04}}, ""},
      {{"bad_pass_thresh", "1", "3", "6", "9", "18"},
       {{1, 26, 0x01, 0x03, 0x06, 0x00, 0x12, 0x00}},
       "Setting LAN Bad Password Threshold configuration\n"},
      {{"user"}, {}, "Setting user access - not implemented yet\n"},
      {{"access", "on"}, {}, "Setting channel access - not implemented yet\n"},
      {{"auth", "admin", "md5"}, {}, "Setting authentication - not implemented yet\n"},
      {{"password", "pw"}, {}, "Setting password - not implemented yet\n"},
      {{"alert", "disable"}, {}, "Setting alert enable - not implemented yet\n"},
  };
  // Each case gets a fresh FakeLan and a cleared capture, so recorded Sets and output never carry
  // over from the case before.
  for (const auto& c : cases) {
    lan_ = std::make_shared<testing::FakeLan>();
    captured_.clear();
    std::vector<std::string> words{"lan", "set"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    // The status is 0 for every listed parameter, including those that only print "not implemented
    // yet"; the first word names the failing case.
    EXPECT_EQ(run(words), 0) << c.words[0];
    std::vector<Bytes> want{kOpen};
    want.insert(want.end(), c.writes.begin(), c.writes.end());
    want.push_back(kClose);
    EXPECT_EQ(lan_->sets(), want) << c.words[0];
    // None of these parameters is read before it is written, unlike in the ARP control test below.
    EXPECT_EQ(lan_->gets(), std::vector<std::uint8_t>{}) << c.words[0];
    EXPECT_EQ(captured_.out, c.out) << c.words[0];
    EXPECT_EQ(captured_.err, "") << c.words[0];
  }
}

// With -c 14, channel 14 replaces 1 as the first byte of both bracket writes as well as the
// parameter write.
TEST_F(LanSetTest, ChannelOptionAddressesEveryWrite) {
  EXPECT_EQ(run({"lan", "set", "-c", "14", "ipaddr", "10.0.0.5"}), 0);
  EXPECT_EQ(lan_->sets(), (std::vector<Bytes>{{14, 0, 1}, {14, 3, 10, 0, 0, 5}, {14, 0, 0}}));
  EXPECT_EQ(captured_.out, "Setting LAN IP Address to 10.0.0.5\n");
}

// Refused values: the bracket is opened and closed, the parameter is not
// written, nothing is printed and the error is logged with status 0.
TEST_F(LanSetTest, RefusedValuesStillCloseTheBracket) {
  // The IP cases refuse an octet over 255, three or five parts, a leading zero and a plain word.
  // The plain macaddr form reports "format" for five groups or a trailing colon, while the gateway
  // forms report a bad hex digit or an empty group with a different message. The SNMP limit counts
  // bytes, not characters.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"ipaddr", "10.0.0.256"}, "Invalid IP address: 10.0.0.256"},
      {{"ipaddr", "10.0.0"}, "Invalid IP address: 10.0.0"},
      {{"netmask", "255.255.255.00"}, "Invalid IP address: 255.255.255.00"},
      {{"defgw", "ipaddr", "gateway"}, "Invalid IP address: gateway"},
      {{"bakgw", "ipaddr", "1.2.3.4.5"}, "Invalid IP address: 1.2.3.4.5"},
      {{"macaddr", "00:11:22:33:44"}, "Invalid MAC address format: 00:11:22:33:44"},
      {{"macaddr", "00:11:22:33:44:55:"}, "Invalid MAC address format: 00:11:22:33:44:55:"},
      {{"defgw", "macaddr", "00:11:22:33:44:5G"}, "Invalid MAC address: 00:11:22:33:44:5G"},
      {{"bakgw", "macaddr", "00:11:22:33:44:"}, "Invalid MAC address: 00:11:22:33:44:"},
      {{"snmp", "abcdefghijklmnopqrs"}, "SNMP community string must be at most 18 bytes"},
      // Eighteen characters, but twenty bytes.
      {{"snmp",
        "\xc3\xa9\xc3\xa9"
        "abcdefghijklmnop"},
       "SNMP community string must be at most 18 bytes"},
      {{"vlan", "priority", "8"}, "VLAN priority must be between 0 and 7"},
      {{"vlan", "priority", "255"}, "VLAN priority must be between 0 and 7"},
      {{"arp", "interval", "129"}, "ARP interval must be between 0 and 128 seconds"},
      {{"arp", "interval", "255"}, "ARP interval must be between 0 and 128 seconds"},
      {{"cipher_privs", "Xaaa"},
       "Invalid cipher suite privileges: Xaaa (one of X, c, u, o, a, O for each of the 16 cipher suites)"},
  };
  for (const auto& [words, error] : cases) {
    lan_ = std::make_shared<testing::FakeLan>();
    captured_.clear();
    std::vector<std::string> args{"lan", "set"};
    args.insert(args.end(), words.begin(), words.end());
    EXPECT_EQ(run(args), 0) << words[0];
    // Even when the value is refused, the bracket is opened and closed, and the refused parameter
    // write is never made.
    EXPECT_EQ(lan_->sets(), (std::vector<Bytes>{kOpen, kClose})) << error;
    EXPECT_EQ(captured_.out, "") << error;
    // A refused value still ends with status 0 from run; only stderr shows the failure.
    EXPECT_EQ(captured_.err, error_line(error));
  }
}

TEST_F(LanSetTest, FailingWritesOfTheBracketAndTheParameter) {
  // refused is the 1-based index of the Set that FakeLan answers with answer. A Bytes answer is a
  // reply whose first byte is a failing completion code, and nullopt means no reply; writes is how
  // many Sets reach the fake.
  struct Case {
    std::size_t refused;  // which Set is refused, counted from 1
    testing::FakeLan::Answer answer;
    std::size_t writes;  // Set requests sent
    std::string out;
    std::string error;
  };
  // With ipaddr the three Sets are open, parameter and close. A refused open stops everything, a
  // refused parameter still sends the close, and a refused close reports its error after the
  // success line was already printed.
  const std::vector<Case> cases = {
      // The opening write: nothing else is sent.
      {1, Bytes{0xD5}, 1, "", "Set LAN parameter failed: Completion code error: 0xd5"},
      {1, std::nullopt, 1, "", "Unable to set LAN parameter"},
      // The parameter: the bracket is still closed.
      {2, Bytes{0xC1}, 3, "", "Set LAN parameter failed: Completion code error: 0xc1"},
      {2, std::nullopt, 3, "", "Unable to set LAN parameter"},
      // The closing write replaces the success, after the line was printed.
      {3, Bytes{0xC1}, 3, "Setting LAN IP Address to 10.0.0.5\n",
       "Set LAN parameter failed: Completion code error: 0xc1"},
      {3, std::nullopt, 3, "Setting LAN IP Address to 10.0.0.5\n", "Unable to set LAN parameter"},
  };
  for (const auto& c : cases) {
    lan_ = std::make_shared<testing::FakeLan>();
    lan_->answer_set(c.refused, c.answer);
    captured_.clear();
    EXPECT_EQ(run({"lan", "set", "ipaddr", "10.0.0.5"}), 0);
    const std::vector<Bytes> all{kOpen, {1, 3, 10, 0, 0, 5}, kClose};
    // Compares against the first writes entries of the full sequence, so a case with writes 1
    // expects only kOpen.
    EXPECT_EQ(lan_->sets(), std::vector<Bytes>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(c.writes)))
        << c.refused;
    EXPECT_EQ(captured_.out, c.out) << c.refused;
    EXPECT_EQ(captured_.err, error_line(c.error)) << c.refused;
  }
}

// The too-long SNMP value is refused, so Set 2 is the close; its completion code error is the only
// one logged, and the length message does not appear.
TEST_F(LanSetTest, ClosingFailureReplacesARefusedValue) {
  lan_->answer_set(2, Bytes{0xC1});
  EXPECT_EQ(run({"lan", "set", "snmp", "abcdefghijklmnopqrstuvwxyz"}), 0);
  EXPECT_EQ(lan_->sets(), (std::vector<Bytes>{kOpen, kClose}));
  EXPECT_EQ(captured_.err, error_line("Set LAN parameter failed: Completion code error: 0xc1"));
}

// ARP generate and respond change one bit of what the BMC holds.
TEST_F(LanSetTest, ArpControlIsReadModifiedAndWritten) {
  // held seeds parameter 10 on channel 1 in the fake's store before the run; written is the data
  // expected after the Get.
  struct Case {
    std::vector<std::string> words;
    std::optional<Bytes> held;  // absent: not in the store
    Bytes written;
    std::string out;
  };
  // Traced from the cases, generate is bit 0x02 and respond is bit 0x01 of the first held byte:
  // 0x01 with generate on gives 0x03, and 0xFF with generate off gives 0xFD. Further bytes such as
  // 0xAA are written back unchanged, and an empty held value starts from 0x00.
  const std::vector<Case> cases = {
      {{"generate", "on"}, Bytes{0x01}, {0x03}, "Setting LAN ARP generate to enabled\n"},
      {{"respond", "off"}, Bytes{0x03}, {0x02}, "Setting LAN ARP respond to disabled\n"},
      {{"respond", "on"}, Bytes{0xF0, 0xAA}, {0xF1, 0xAA}, "Setting LAN ARP respond to enabled\n"},
      {{"generate", "off"}, Bytes{0xFF}, {0xFD}, "Setting LAN ARP generate to disabled\n"},
      {{"generate", "on"}, Bytes{}, {0x02}, "Setting LAN ARP generate to enabled\n"},
  };
  for (const auto& c : cases) {
    lan_ = std::make_shared<testing::FakeLan>();
    if (c.held) lan_->store(1, 10, *c.held);
    captured_.clear();
    std::vector<std::string> args{"lan", "set", "arp"};
    args.insert(args.end(), c.words.begin(), c.words.end());
    EXPECT_EQ(run(args), 0);
    Bytes write{1, 10};
    write.insert(write.end(), c.written.begin(), c.written.end());
    // Exactly one Get, of parameter 10, precedes the write.
    EXPECT_EQ(lan_->gets(), std::vector<std::uint8_t>{10});
    // The Get comes first, yet the write still sits between kOpen and kClose.
    EXPECT_EQ(lan_->sets(), (std::vector<Bytes>{kOpen, write, kClose})) << c.out;
    EXPECT_EQ(captured_.out, c.out);
    EXPECT_EQ(captured_.err, "");
  }
}

// No reply and a 0x80 completion code on the Get of parameter 10 each leave only the bracket
// written and log their own message.
TEST_F(LanSetTest, ArpControlReadFailureWritesNothingButTheBracket) {
  for (const auto& [answer, error] : std::vector<std::pair<testing::FakeLan::Answer, std::string>>{
           {std::nullopt, "Unable to get LAN parameter"},
           {Bytes{0x80}, "Get LAN parameter failed: Completion code error: 0x80"},
       }) {
    lan_ = std::make_shared<testing::FakeLan>();
    lan_->answer_get(10, answer);
    captured_.clear();
    EXPECT_EQ(run({"lan", "set", "arp", "generate", "on"}), 0);
    EXPECT_EQ(lan_->sets(), (std::vector<Bytes>{kOpen, kClose}));
    EXPECT_EQ(captured_.out, "");
    EXPECT_EQ(captured_.err, error_line(error));
  }
}

// The password value is overwritten in argv_ with as many x characters as it had. Here that is
// index 4, since argv_ index 0 comes before the first word; the word "password" itself stays.
TEST_F(LanSetTest, PasswordIsNeitherSentNorShownAndIsWipedFromTheArguments) {
  EXPECT_EQ(run({"lan", "set", "password", "Sup3rSecret"}), 0);
  EXPECT_EQ(lan_->sets(), (std::vector<Bytes>{kOpen, kClose}));
  EXPECT_EQ(captured_.out, "Setting password - not implemented yet\n");
  EXPECT_EQ((*argv_)[4], std::string(11, 'x'));
  EXPECT_EQ((*argv_)[3], "password");

  // Other placements: after the channel option in its three forms, equal
  // to the parameter word, and after the end-of-options marker.
  const std::vector<std::pair<std::vector<std::string>, std::size_t>> placements = {
      {{"lan", "set", "--channel", "2", "password", "password"}, 6},
      {{"lan", "set", "-c2", "password", "c2"}, 5},
      {{"lan", "set", "--channel=2", "password", "--", "-pw"}, 6},
  };
  // at is the argv_ index of the value. The loop checks that only that entry is wiped, even when
  // the value equals the parameter word or looks like an option, and that every other argument is
  // left as given.
  for (const auto& [words, at] : placements) {
    captured_.clear();
    EXPECT_EQ(run(words), 0) << words[at - 1];
    EXPECT_EQ(captured_.out, "Setting password - not implemented yet\n");
    for (std::size_t i = 1; i <= words.size(); ++i) {
      EXPECT_EQ((*argv_)[i], i == at ? std::string(words[i - 1].size(), 'x') : words[i - 1]) << i;
    }
  }
}

// Each line is refused at parsing with status 2 and a message on stderr: a VLAN ID of 0, "Off" in
// capitals, 70000, an option after the parameter, and "DHCP" in capitals.
TEST_F(LanSetTest, RefusedCommandLinesSendNothing) {
  for (const auto& words : std::vector<std::vector<std::string>>{
           {"lan", "set", "vlan", "id", "0"},
           {"lan", "set", "vlan", "id", "Off"},
           {"lan", "set", "vlan", "id", "70000"},
           {"lan", "set", "ipaddr", "10.0.0.5", "-c", "2"},
           {"lan", "set", "ipsrc", "DHCP"},
       }) {
    captured_.clear();
    EXPECT_EQ(run(words), 2) << words.back();
    EXPECT_EQ(captured_.out, "");
    EXPECT_NE(captured_.err, "");
  }
  // The interface is never opened and no request is sent for any of these lines.
  EXPECT_FALSE(opened_);
  EXPECT_EQ(lan_->sent().size(), 0u);
}

}  // namespace
}  // namespace vantorctl
