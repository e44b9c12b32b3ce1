// lan print against a store of LAN parameters: a full configuration, each
// fallback, and a controller that answers nothing.
#include "commands/lan/print.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/fake_lan.hpp"
#include "support/lan_run.hpp"

namespace vantorctl::commands::lan {
namespace {

using testing::Bytes;

// Every parameter lan print reads, in its request order.
const std::vector<std::uint8_t> kAllReads = {0,  1,  2,  4,  3,  6,  5,  16, 7,  10, 11,
                                             12, 13, 14, 15, 20, 21, 22, 23, 24, 26};

// What lan print shows when no parameter gives data: the IP header and ARP lines fall back to
// fixed values, and the bad password line says Not Available.
const std::string kNothingReadable =
    "IP Header               : TTL=0x40 Flags=0x40 Precedence=0x00 TOS=0x10\n"
    "BMC ARP Control         : ARP Responses Enabled, Gratuitous ARP Disabled\n"
    "Gratuitous ARP Intrvl   : 0.0 seconds\n"
    "Bad Password Threshold  : Not Available\n";

// The privilege line of the example configuration and the legend printed after it.
const std::string kPrivLines =
    "Cipher Suite Priv Max   : XaaaaaaaaaaaaaaX\n"
    "                        :     X=Cipher Suite Unused\n"
    "                        :     c=CALLBACK\n"
    "                        :     u=USER\n"
    "                        :     o=OPERATOR\n"
    "                        :     a=ADMIN\n"
    "                        :     O=OEM\n";
// Threshold, disable flag and two intervals. The intervals are shown at ten times their stored
// values, so 0xFFFF in the cases below becomes 655350.
const std::string kBadPasswordLines =
    "Bad Password Threshold  : 3\n"
    "Invalid password disable: yes\n"
    "Attempt Count Reset Int.: 60\n"
    "User Lockout Interval   : 180\n";

// The text lan print gives for store_example_configuration; each auth type name is followed by a
// space, so those lines end in one.
const std::string kFull =
    "Set in Progress         : Set Complete\n"
    "Auth Type Support       : NONE MD5 PASSWORD \n"
    "Auth Type Enable        : Callback : NONE \n"
    "                        : User     : MD5 \n"
    "                        : Operator : MD5 \n"
    "                        : Admin    : MD5 PASSWORD \n"
    "                        : OEM      : \n"
    "IP Address Source       : Static Address\n"
    "IP Address              : 192.0.2.10\n"
    "Subnet Mask             : 255.255.255.0\n"
    "MAC Address             : 00:1a:2b:3c:4d:5e\n"
    "SNMP Community String   : public\n"
    "IP Header               : TTL=0x40 Flags=0x40 Precedence=0x00 TOS=0x10\n"
    "BMC ARP Control         : ARP Responses Disabled, Gratuitous ARP Enabled\n"
    "Gratuitous ARP Intrvl   : 2.0 seconds\n"
    "Default Gateway IP      : 192.0.2.1\n"
    "Default Gateway MAC     : 00:11:22:33:44:55\n"
    "Backup Gateway IP       : 192.0.2.254\n"
    "Backup Gateway MAC      : aa:bb:cc:dd:ee:ff\n"
    "802.1q VLAN ID          : 100\n"
    "802.1q VLAN Priority    : 5\n"
    "RMCP+ Cipher Suites     : 1,2,3\n" +
    kPrivLines + kBadPasswordLines;

class LanPrintTest : public ::testing::Test {
 protected:
  // Reads through format_config on the given channel of the fixture's interface.
  std::string print(std::uint8_t channel = 1) { return LanConfig::format_config(intf_, channel); }
  // The text with one parameter answered so.
  std::string print_with(std::uint8_t param, testing::FakeLan::Answer answer) {
    // A new store and interface for each call, so answers and request logs from earlier calls do
    // not carry over.
    lan_ = std::make_shared<testing::FakeLan>();
    intf_ = testing::FakeLanIntf(lan_);
    // The example is stored on channel 1 before the one parameter's answer is replaced.
    testing::store_example_configuration(*lan_, 1);
    lan_->answer_get(param, std::move(answer));
    return print();
  }
  // The text with one parameter holding these bytes.
  std::string print_holding(std::uint8_t param, Bytes data) {
    // A success code and a revision byte go in front, and get_lan_param drops both, so the
    // parameter reads back as exactly data.
    Bytes answer{0x00, 0x11};
    answer.insert(answer.end(), data.begin(), data.end());
    return print_with(param, answer);
  }

  // Replaced together with intf_ whenever a test needs a fresh store.
  std::shared_ptr<testing::FakeLan> lan_ = std::make_shared<testing::FakeLan>();
  testing::FakeLanIntf intf_{lan_};
};

TEST_F(LanPrintTest, FullConfigurationInRequestOrder) {
  // The example is stored on channel 3; every request must carry 3 as its first data byte, with
  // its third and fourth bytes zero.
  testing::store_example_configuration(*lan_, 3);
  EXPECT_EQ(print(3), kFull);
  // Reads go out in the order of the printed lines, which puts 4 before 3 and 16 between 5 and 7.
  EXPECT_EQ(lan_->gets(), kAllReads);
  for (const auto& r : lan_->sent()) {
    EXPECT_EQ(r.data[0], 3);
    EXPECT_EQ(r.data[2], 0);
    EXPECT_EQ(r.data[3], 0);
  }
}

// A controller that answers nothing, refuses everything, or gives only
// revision bytes.
TEST_F(LanPrintTest, NothingReadable) {
  // Answer{} is no reply at all and 0xC1 is a failure code; both must give the same text and the
  // same reads.
  for (const testing::FakeLan::Answer& answer : {testing::FakeLan::Answer{}, testing::FakeLan::Answer{Bytes{0xC1}}}) {
    lan_ = std::make_shared<testing::FakeLan>();
    intf_ = testing::FakeLanIntf(lan_);
    for (const auto p : kAllReads) lan_->answer_get(p, answer);
    EXPECT_EQ(print(), kNothingReadable);
    // Parameter 23 is not read when 22 gave nothing.
    std::vector<std::uint8_t> reads = kAllReads;
    std::erase(reads, 23);
    EXPECT_EQ(lan_->gets(), reads);
  }

  lan_ = std::make_shared<testing::FakeLan>();
  intf_ = testing::FakeLanIntf(lan_);
  // With revision-only answers the SNMP line appears with an empty string, and the privilege line
  // says Not Available instead of being left out.
  for (const auto p : kAllReads) lan_->answer_get(p, Bytes{0x00, 0x11});
  EXPECT_EQ(print(),
            "SNMP Community String   : \n"
            "IP Header               : TTL=0x40 Flags=0x40 Precedence=0x00 TOS=0x10\n"
            "BMC ARP Control         : ARP Responses Enabled, Gratuitous ARP Disabled\n"
            "Gratuitous ARP Intrvl   : 0.0 seconds\n"
            "Cipher Suite Priv Max   : Not Available\n"
            "Bad Password Threshold  : Not Available\n");
}

// The full text with one line replaced (an empty replacement leaves it out).
std::string full_with(const std::string& line, const std::string& replacement) {
  // A missing line fails the test, and the full text is returned unchanged.
  std::string text = kFull;
  const auto at = text.find(line);
  EXPECT_NE(at, std::string::npos) << line;
  if (at == std::string::npos) return text;
  return text.replace(at, line.size(), replacement);
}

// For each line, no reply, a failure code, and data one byte shorter than need gives must each
// leave only that line out; need holds the fewest data bytes each parameter's line uses.
TEST_F(LanPrintTest, ShortOrFailedParametersLeaveTheirLinesOut) {
  // clang-format off
  const std::vector<std::pair<std::uint8_t, std::string>> lines = {
      {0, "Set in Progress         : Set Complete\n"},
      {1, "Auth Type Support       : NONE MD5 PASSWORD \n"},
      {4, "IP Address Source       : Static Address\n"},
      {3, "IP Address              : 192.0.2.10\n"},
      {6, "Subnet Mask             : 255.255.255.0\n"},
      {5, "MAC Address             : 00:1a:2b:3c:4d:5e\n"},
      {12, "Default Gateway IP      : 192.0.2.1\n"},
      {13, "Default Gateway MAC     : 00:11:22:33:44:55\n"},
      {14, "Backup Gateway IP       : 192.0.2.254\n"},
      {15, "Backup Gateway MAC      : aa:bb:cc:dd:ee:ff\n"},
      {20, "802.1q VLAN ID          : 100\n"},
      {21, "802.1q VLAN Priority    : 5\n"},
      {16, "SNMP Community String   : public\n"},
  };
  // clang-format on
  const std::map<std::uint8_t, std::size_t> need = {{0, 1},  {1, 1},  {4, 1},  {3, 4},  {6, 4},  {5, 6}, {12, 4},
                                                    {13, 6}, {14, 4}, {15, 6}, {20, 2}, {21, 1}, {16, 0}};
  for (const auto& [param, line] : lines) {
    EXPECT_EQ(print_with(param, std::nullopt), full_with(line, "")) << int{param};
    EXPECT_EQ(print_with(param, Bytes{0xC1}), full_with(line, "")) << int{param};
    // SNMP needs no bytes, so it has no short case.
    if (need.at(param) > 0) {
      EXPECT_EQ(print_holding(param, Bytes(need.at(param) - 1, 0x01)), full_with(line, "")) << int{param};
    }
  }
  const std::string enables =
      "Auth Type Enable        : Callback : NONE \n"
      "                        : User     : MD5 \n"
      "                        : Operator : MD5 \n"
      "                        : Admin    : MD5 PASSWORD \n"
      "                        : OEM      : \n";
  // Four bytes are too few for the five enable lines, so all five drop together.
  EXPECT_EQ(print_holding(2, {0x01, 0x04, 0x04, 0x14}), full_with(enables, ""));
  EXPECT_EQ(print_with(2, std::nullopt), full_with(enables, ""));
}

// ARP interval bytes are halved with halves rounded up: 1 shows 1.0, 3 shows 2.0 and 255 shows
// 128.0. The VLAN id is shown only when bit 7 of the second byte is set, from the low 12 bits
// ({0xFF, 0xF1} is 0x1FF, 511), and the priority comes from the low three bits. The IP header
// takes TTL from the first byte, flags from the top three bits of the second, and precedence and
// TOS from the third (0xFF gives 0xE0 and 0x1E).
TEST_F(LanPrintTest, ValuesOfSingleParameters) {
  // Each case stores data for one parameter and expects line in the full text to become shown.
  struct Case {
    std::uint8_t param;
    Bytes data;
    std::string line;  // in the full text
    std::string shown;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {0, {0x01}, "Set in Progress         : Set Complete\n", "Set in Progress         : Set In Progress\n"},
      {0, {0xFE}, "Set in Progress         : Set Complete\n", "Set in Progress         : Commit Write\n"},
      {0, {0x03}, "Set in Progress         : Set Complete\n", "Set in Progress         : Reserved\n"},
      {1, {0x08}, "Auth Type Support       : NONE MD5 PASSWORD \n", "Auth Type Support       : \n"},
      {1, {0xFF}, "Auth Type Support       : NONE MD5 PASSWORD \n",
       "Auth Type Support       : NONE MD2 MD5 PASSWORD OEM \n"},
      {4, {0x04}, "IP Address Source       : Static Address\n", "IP Address Source       : Other\n"},
      {4, {0x12}, "IP Address Source       : Static Address\n", "IP Address Source       : DHCP Address\n"},
      {4, {0x00}, "IP Address Source       : Static Address\n", "IP Address Source       : Unspecified\n"},
      {4, {0x03}, "IP Address Source       : Static Address\n", "IP Address Source       : BIOS Assigned Address\n"},
      {4, {0xFF}, "IP Address Source       : Static Address\n", "IP Address Source       : Other\n"},
      {3, {255, 255, 255, 255, 9}, "IP Address              : 192.0.2.10\n", "IP Address              : 255.255.255.255\n"},
      {16, {'a', 0, 'b', 0, 0}, "SNMP Community String   : public\n", std::string("SNMP Community String   : a\0b\n", 30)},
      {16, {'a', 0xFF, ' ', 0x00}, "SNMP Community String   : public\n", "SNMP Community String   : a\xef\xbf\xbd \n"},
      {7, {0x80, 0xFF, 0xFF}, "IP Header               : TTL=0x40 Flags=0x40 Precedence=0x00 TOS=0x10\n",
       "IP Header               : TTL=0x80 Flags=0xe0 Precedence=0xe0 TOS=0x1e\n"},
      {7, {0x80, 0xFF}, "IP Header               : TTL=0x40 Flags=0x40 Precedence=0x00 TOS=0x10\n",
       "IP Header               : TTL=0x40 Flags=0x40 Precedence=0x00 TOS=0x10\n"},
      {10, {0x01}, "BMC ARP Control         : ARP Responses Disabled, Gratuitous ARP Enabled\n",
       "BMC ARP Control         : ARP Responses Enabled, Gratuitous ARP Disabled\n"},
      {10, {0xFC}, "BMC ARP Control         : ARP Responses Disabled, Gratuitous ARP Enabled\n",
       "BMC ARP Control         : ARP Responses Disabled, Gratuitous ARP Disabled\n"},
      {10, {}, "BMC ARP Control         : ARP Responses Disabled, Gratuitous ARP Enabled\n",
       "BMC ARP Control         : ARP Responses Enabled, Gratuitous ARP Disabled\n"},
      {11, {0x00}, "Gratuitous ARP Intrvl   : 2.0 seconds\n", "Gratuitous ARP Intrvl   : 0.0 seconds\n"},
      {11, {0x03}, "Gratuitous ARP Intrvl   : 2.0 seconds\n", "Gratuitous ARP Intrvl   : 2.0 seconds\n"},
      {11, {0x01}, "Gratuitous ARP Intrvl   : 2.0 seconds\n", "Gratuitous ARP Intrvl   : 1.0 seconds\n"},
      {11, {0xFF}, "Gratuitous ARP Intrvl   : 2.0 seconds\n", "Gratuitous ARP Intrvl   : 128.0 seconds\n"},
      {11, {}, "Gratuitous ARP Intrvl   : 2.0 seconds\n", "Gratuitous ARP Intrvl   : 0.0 seconds\n"},
      {20, {0xFE, 0x8F}, "802.1q VLAN ID          : 100\n", "802.1q VLAN ID          : 4094\n"},
      {20, {0xFF, 0xF1}, "802.1q VLAN ID          : 100\n", "802.1q VLAN ID          : 511\n"},
      {20, {0x64, 0x00}, "802.1q VLAN ID          : 100\n", "802.1q VLAN ID          : Disabled\n"},
      {21, {0xFF}, "802.1q VLAN Priority    : 5\n", "802.1q VLAN Priority    : 7\n"},
      {24, {0x00, 0x70, 0x21, 0x43, 0x05, 0x00, 0x00, 0x00, 0xF6, 0x44},
       "Cipher Suite Priv Max   : XaaaaaaaaaaaaaaX\n", "Cipher Suite Priv Max   : XXcuoaOXXXXXXXXX\n"},
      {24, {0x00, 0x40, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44},
       kPrivLines,
       "Cipher Suite Priv Max   : Not Available\n"},
      {26, {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       kBadPasswordLines,
       "Bad Password Threshold  : 255\n"
       "Invalid password disable: no\n"
       "Attempt Count Reset Int.: 655350\n"
       "User Lockout Interval   : 655350\n"},
      {26, {0x01, 0x03, 0x06, 0x00, 0x12},
       kBadPasswordLines,
       "Bad Password Threshold  : Not Available\n"},
  };
  // clang-format on
  for (const auto& c : cases) {
    // Set in Progress uses the low two bits, so 0xFE shows Commit Write. The IP source ignores its
    // high four bits, so 0x12 shows DHCP. Bytes past those a line uses are ignored. SNMP trims
    // trailing NULs, keeps inner ones and replaces invalid UTF-8 with U+FFFD. A two-byte IP header
    // falls back to the defaults. ARP control shows bit 0 as responses and bit 1 as gratuitous,
    // with empty data giving the defaults.
    EXPECT_EQ(print_holding(c.param, c.data), full_with(c.line, c.shown)) << int{c.param} << " " << c.shown;
  }
  // No reply for parameter 24 leaves out the privilege line and its legend. Privilege nibbles
  // above 5 show X, a byte past the nine used is ignored, and eight bytes give Not Available.
  EXPECT_EQ(print_with(24, std::nullopt), full_with(kPrivLines, ""));
  // A failure code for 26 still prints Not Available. That block needs six bytes, and bit 0 of the
  // first byte is the disable flag.
  EXPECT_EQ(print_with(26, Bytes{0xC1}), full_with(kBadPasswordLines, "Bad Password Threshold  : Not Available\n"));
}

TEST_F(LanPrintTest, CipherSuites) {
  const std::string line = "RMCP+ Cipher Suites     : 1,2,3\n";
  struct Case {
    // support answers parameter 22, entries answers 23, and reads_entries says whether 23 must be
    // read at all.
    testing::FakeLan::Answer support;
    testing::FakeLan::Answer entries;
    std::string shown;
    bool reads_entries;
  };
  // Wraps data in a success reply with a revision byte, which the read drops.
  const auto ok = [](Bytes data) {
    data.insert(data.begin(), {0x00, 0x11});
    return testing::FakeLan::Answer(data);
  };
  // seventeen is a leading 0x00 followed by suite ids 1 to 16; eighteen adds a 17th id.
  Bytes seventeen{0x00};
  for (std::uint8_t i = 1; i <= 16; ++i) seventeen.push_back(i);
  Bytes eighteen = seventeen;
  eighteen.push_back(17);
  // Up to 16 ids after the leading byte are listed, and a nonzero first byte from 22 is enough:
  // 0x03 with one id shows just 1. Seventeen ids, a bare leading byte, empty data, no reply or a
  // failure on 23, or a zero byte from 22 show None. When 22 gives no data or no reply, 23 is not
  // read and the line is left out.
  const std::vector<Case> cases = {
      {ok({0x14}), ok(seventeen), "RMCP+ Cipher Suites     : 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\n", true},
      {ok({0x03}), ok({0x00, 0x01}), "RMCP+ Cipher Suites     : 1\n", true},
      {ok({0x00}), ok({0x00, 0x01}), "RMCP+ Cipher Suites     : None\n", true},
      {ok({0x03}), ok({0x00}), "RMCP+ Cipher Suites     : None\n", true},
      {ok({0x03}), ok({}), "RMCP+ Cipher Suites     : None\n", true},
      {ok({0x03}), ok(eighteen), "RMCP+ Cipher Suites     : None\n", true},
      {ok({0x03}), std::nullopt, "RMCP+ Cipher Suites     : None\n", true},
      {ok({0x03}), Bytes{0xC1}, "RMCP+ Cipher Suites     : None\n", true},
      {ok({}), ok({0x00, 0x01}), "", false},
      {std::nullopt, ok({0x00, 0x01}), "", false},
  };
  for (const auto& c : cases) {
    lan_ = std::make_shared<testing::FakeLan>();
    intf_ = testing::FakeLanIntf(lan_);
    testing::store_example_configuration(*lan_, 1);
    lan_->answer_get(22, c.support);
    lan_->answer_get(23, c.entries);
    EXPECT_EQ(print(), full_with(line, c.shown)) << c.shown;
    const auto gets = lan_->gets();
    // Parameter 23 is read once or not at all.
    EXPECT_EQ(std::count(gets.begin(), gets.end(), 23), c.reads_entries ? 1 : 0) << c.shown;
  }
}

// Every parameter answered with the same bytes: far too many, or one.
TEST_F(LanPrintTest, EveryParameterAnsweredAlike) {
  // Each of the 40 0xFF bytes is invalid UTF-8 and shows as U+FFFD, encoded EF BF BD.
  std::string replacement40;
  for (int i = 0; i < 40; ++i) replacement40 += "\xef\xbf\xbd";
  // clang-format off
  const std::vector<std::pair<Bytes, std::string>> cases = {
      {Bytes(40, 0xFF),
       "Set in Progress         : Reserved\n"
       "Auth Type Support       : NONE MD2 MD5 PASSWORD OEM \n"
       "Auth Type Enable        : Callback : NONE MD2 MD5 PASSWORD OEM \n"
       "                        : User     : NONE MD2 MD5 PASSWORD OEM \n"
       "                        : Operator : NONE MD2 MD5 PASSWORD OEM \n"
       "                        : Admin    : NONE MD2 MD5 PASSWORD OEM \n"
       "                        : OEM      : NONE MD2 MD5 PASSWORD OEM \n"
       "IP Address Source       : Other\n"
       "IP Address              : 255.255.255.255\n"
       "Subnet Mask             : 255.255.255.255\n"
       "MAC Address             : ff:ff:ff:ff:ff:ff\n"
       "SNMP Community String   : " + replacement40 + "\n"
       "IP Header               : TTL=0xff Flags=0xe0 Precedence=0xe0 TOS=0x1e\n"
       "BMC ARP Control         : ARP Responses Enabled, Gratuitous ARP Enabled\n"
       "Gratuitous ARP Intrvl   : 128.0 seconds\n"
       "Default Gateway IP      : 255.255.255.255\n"
       "Default Gateway MAC     : ff:ff:ff:ff:ff:ff\n"
       "Backup Gateway IP       : 255.255.255.255\n"
       "Backup Gateway MAC      : ff:ff:ff:ff:ff:ff\n"
       "802.1q VLAN ID          : 4095\n"
       "802.1q VLAN Priority    : 7\n"
       "RMCP+ Cipher Suites     : None\n"
       "Cipher Suite Priv Max   : XXXXXXXXXXXXXXXX\n"
       "                        :     X=Cipher Suite Unused\n"
       "                        :     c=CALLBACK\n"
       "                        :     u=USER\n"
       "                        :     o=OPERATOR\n"
       "                        :     a=ADMIN\n"
       "                        :     O=OEM\n"
       "Bad Password Threshold  : 255\n"
       "Invalid password disable: yes\n"
       "Attempt Count Reset Int.: 655350\n"
       "User Lockout Interval   : 655350\n"},
      {Bytes{0xFF},
       "Set in Progress         : Reserved\n"
       "Auth Type Support       : NONE MD2 MD5 PASSWORD OEM \n"
       "IP Address Source       : Other\n"
       "SNMP Community String   : \xef\xbf\xbd\n"
       "IP Header               : TTL=0x40 Flags=0x40 Precedence=0x00 TOS=0x10\n"
       "BMC ARP Control         : ARP Responses Enabled, Gratuitous ARP Enabled\n"
       "Gratuitous ARP Intrvl   : 128.0 seconds\n"
       "802.1q VLAN Priority    : 7\n"
       "RMCP+ Cipher Suites     : None\n"
       "Cipher Suite Priv Max   : Not Available\n"
       "Bad Password Threshold  : Not Available\n"},
  };
  // clang-format on
  for (const auto& [data, text] : cases) {
    lan_ = std::make_shared<testing::FakeLan>();
    intf_ = testing::FakeLanIntf(lan_);
    // The same bytes are stored for every parameter on channel 1.
    for (const auto p : kAllReads) lan_->store(1, p, data);
    // With 40 bytes of 0xFF every line has its data: the VLAN id shows 4095 because bit 7 is set,
    // 40 bytes are too many for the cipher suite list, and nibbles of 15 show X. With one byte,
    // lines needing more are left out and the IP header falls back to defaults.
    EXPECT_EQ(print(), text) << data.size();
    // The reads are the same in both cases, 23 included, since 22 returns data.
    EXPECT_EQ(lan_->gets(), kAllReads);
  }
}

// Runs the whole command line against the fake LAN store.
class LanPrintRunTest : public testing::LanRunTest {};

TEST_F(LanPrintRunTest, PrintsOnChannelOneUnlessTyped) {
  testing::store_example_configuration(*lan_, 1);
  // With no channel typed, the run reads channel 1, where the example is stored.
  EXPECT_EQ(run({"lan", "print"}), 0);
  EXPECT_EQ(captured_.out, kFull);
  EXPECT_EQ(captured_.err, "");

  captured_.clear();
  // Channel 2 has nothing stored, so the output is the nothing-readable text, while the status
  // stays 0 and stderr stays empty.
  EXPECT_EQ(run({"lan", "print", "2"}), 0);
  EXPECT_EQ(captured_.out,
            "IP Header               : TTL=0x40 Flags=0x40 Precedence=0x00 TOS=0x10\n"
            "BMC ARP Control         : ARP Responses Enabled, Gratuitous ARP Disabled\n"
            "Gratuitous ARP Intrvl   : 0.0 seconds\n"
            "Bad Password Threshold  : Not Available\n");
  EXPECT_EQ(captured_.err, "");
}

}  // namespace
}  // namespace vantorctl::commands::lan
