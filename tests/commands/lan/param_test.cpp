// The value parsers and encoders of the LAN parameters, and the two
// parameter primitives.
#include "commands/lan/param.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/fake_lan.hpp"

namespace vantorctl::commands::lan {
namespace {

using testing::Bytes;

TEST(LanValues, Ipv4Addresses) {
  using A = std::array<std::uint8_t, 4>;
  // A valid address gives its four octets in typed order.
  EXPECT_EQ(parse_ipv4_address("10.0.0.5"), (A{10, 0, 0, 5}));
  EXPECT_EQ(parse_ipv4_address("255.255.255.0"), (A{255, 255, 255, 0}));
  EXPECT_EQ(parse_ipv4_address("0.0.0.0"), (A{0, 0, 0, 0}));
  EXPECT_EQ(parse_ipv4_address("192.168.100.199"), (A{192, 168, 100, 199}));
  // Leading zeros, signs, whitespace, a trailing newline, hex, extra or missing octets and values
  // above 255 each give std::nullopt.
  for (const char* bad :
       {"10.0.0.256", "10.0.0", "255.255.255.00", "10.0.0.5.", ".10.0.0.5", "10..0.5", "10.0.0.5.1", "010.0.0.5",
        "+10.0.0.5", " 10.0.0.5", "10.0.0.5 ", "10.0.0.-1", "10.0.0.1000", "a.b.c.d", "", "1.2.3.0x4", "1.2.3.4\n"}) {
    EXPECT_EQ(parse_ipv4_address(bad), std::nullopt) << bad;
  }
}

TEST(LanValues, MacAddresses) {
  using M = std::array<std::uint8_t, 6>;
  // Each field is read as hex with any number of leading zeros and an optional leading +, so
  // "000AB" is 0xAB and "+fF" is 0xFF.
  EXPECT_EQ(parse_mac_address("00:11:22:33:44:55"), (M{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}));
  EXPECT_EQ(parse_mac_address("0:1:2:3:4:5"), (M{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(parse_mac_address("000AB:1:2:3:4:+fF"), (M{0xAB, 1, 2, 3, 4, 0xFF}));
  EXPECT_EQ(parse_mac_address("00000000000000000000001:1:2:3:4:5"), (M{1, 1, 2, 3, 4, 5}));
  // A field count other than six, or a different separator, gives the "format" message carrying
  // the input.
  for (const std::string bad : {"00:11:22:33:44", "00:11:22:33:44:55:", "", "00-11-22-33-44-55"}) {
    EXPECT_EQ(parse_mac_address(bad), std::unexpected("Invalid MAC address format: " + bad)) << bad;
  }
  // Six fields with a bad one give the other message: a non-hex digit, an empty field, a value
  // over 0xFF, a sign with no digits, a minus, an 0x prefix or a leading space.
  for (const std::string bad : {"00:11:22:33:44:5G", "00:11:22:33:44:", "100:1:2:3:4:5", "+:1:2:3:4:5", "-1:1:2:3:4:5",
                                "0x1:1:2:3:4:5", " 1:1:2:3:4:5"}) {
    EXPECT_EQ(parse_mac_address(bad), std::unexpected("Invalid MAC address: " + bad)) << bad;
  }
}

TEST(LanValues, VlanIds) {
  using R = std::expected<std::optional<std::uint16_t>, std::string>;
  // Ids from 1 to 4094 are taken, with an optional leading +, and lower-case "off" means no VLAN.
  EXPECT_EQ(parse_vlan_id("100"), R(100));
  EXPECT_EQ(parse_vlan_id("1"), R(1));
  EXPECT_EQ(parse_vlan_id("4094"), R(4094));
  EXPECT_EQ(parse_vlan_id("+7"), R(7));
  EXPECT_EQ(parse_vlan_id("off"), R(std::nullopt));
  // Numbers that fit in 16 bits but lie outside 1 to 4094 get the range message.
  for (const char* out : {"0", "4095", "65535", "+0"}) {
    EXPECT_EQ(parse_vlan_id(out), R(std::unexpected("VLAN ID must be between 1 and 4094"))) << out;
  }
  // Anything else, including numbers above 65535 and other spellings of off, gets the "Invalid
  // VLAN ID" message with the input.
  for (const std::string bad : {"70000", "65536", "Off", "OFF", "", "+", "0x10", "1 ", "-1", "++1"}) {
    EXPECT_EQ(parse_vlan_id(bad), R(std::unexpected("Invalid VLAN ID: " + bad))) << bad;
  }
  // A string that is not valid UTF-8 is refused.
  EXPECT_FALSE(parse_vlan_id("\xc3\x28"));

  using B = std::array<std::uint8_t, 2>;
  // The low eight bits of the id come first, then the top four bits with bit 7 set. For example
  // 4094 is 0x0FFE, giving 0xFE and then 0x0F|0x80 = 0x8F. No id gives two zero bytes.
  EXPECT_EQ(vlan_id_bytes(100), (B{0x64, 0x80}));
  EXPECT_EQ(vlan_id_bytes(4094), (B{0xFE, 0x8F}));
  EXPECT_EQ(vlan_id_bytes(256), (B{0x00, 0x81}));
  EXPECT_EQ(vlan_id_bytes(std::nullopt), (B{0x00, 0x00}));
}

TEST(LanValues, CipherSuitePrivileges) {
  using C = std::array<std::uint8_t, 9>;
  // A leading zero byte comes first, then two letters per byte, the first in the low nibble. From
  // the second case X=0, c=1, u=2, o=3, a=4 and O=5, so "Xa" packs to 0x40.
  EXPECT_EQ(cipher_privs_bytes("XaaaaaaaaaaaaaaX"), (C{0x00, 0x40, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x04}));
  EXPECT_EQ(cipher_privs_bytes("XcuoaOXXXXXXXXXX"), (C{0x00, 0x10, 0x32, 0x54, 0x00, 0x00, 0x00, 0x00, 0x00}));
  EXPECT_EQ(cipher_privs_bytes("OOOOOOOOOOOOOOOO"), (C{0x00, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}));
  // Exactly 16 letters are needed, and letters outside that set, in either case, are refused.
  for (const char* bad : {"", "XaaaaaaaaaaaaaX", "XaaaaaaaaaaaaaaXa", "XaaaaaaaaaaaaaaA", "xaaaaaaaaaaaaaaX"}) {
    const auto r = cipher_privs_bytes(bad);
    ASSERT_FALSE(r) << bad;
    // The message begins with the prefix, the input and " ("; what follows is not checked.
    EXPECT_EQ(r.error().rfind("Invalid cipher suite privileges: " + std::string(bad) + " (", 0), 0u) << r.error();
  }
  // The letters lan print shows are the ones lan set takes.
  for (std::uint8_t level = 0; level < 16; ++level) {
    // Each level maps to a letter that packs back to the same level for 0 to 5, and to 0 for 6 to
    // 15.
    const char letter = cipher_priv_letter(level);
    const auto bytes = cipher_privs_bytes(std::string(16, letter));
    ASSERT_TRUE(bytes) << int{level};
    EXPECT_EQ((*bytes)[1] & 0x0F, level <= 5 ? level : 0) << int{level};
  }
}

TEST(LanValues, BadPasswordThresholdAndArpInterval) {
  using T = std::array<std::uint8_t, 6>;
  // Fields one and two are single bytes, and fields three and five go out as 16-bit values, low
  // byte first; the fourth field does not appear in the six bytes.
  EXPECT_EQ(bad_pass_thresh_bytes({1, 3, 6, 9, 18}), (T{0x01, 0x03, 0x06, 0x00, 0x12, 0x00}));
  EXPECT_EQ(bad_pass_thresh_bytes({0xFF, 0, 0x1234, 0xFF, 0xABCD}), (T{0xFF, 0x00, 0x34, 0x12, 0xCD, 0xAB}));

  // The byte counts half seconds, so the seconds are doubled: 2 gives 4 and 127 gives 254.
  EXPECT_EQ(arp_interval_byte(0), 0);
  EXPECT_EQ(arp_interval_byte(2), 4);
  EXPECT_EQ(arp_interval_byte(127), 254);
  // Half seconds: 128 s is the longest (0xFF, not 256 wrapped to 0); longer
  // intervals have no byte.
  EXPECT_EQ(arp_interval_byte(128), 0xFF);
  EXPECT_EQ(arp_interval_byte(129), std::nullopt);
  EXPECT_EQ(arp_interval_byte(255), std::nullopt);
}

// The fake LAN store is shared with the interface, so tests set its answers and read back the
// requests it logged.
class LanParamTest : public ::testing::Test {
 protected:
  std::shared_ptr<testing::FakeLan> lan_ = std::make_shared<testing::FakeLan>();
  testing::FakeLanIntf intf_{lan_};
};

TEST_F(LanParamTest, GetDropsTheRevisionAndReportsFailures) {
  // The request data is channel, parameter and two zero bytes; the reply's revision byte is
  // dropped from the result.
  lan_->store(7, 3, {10, 0, 0, 5});
  EXPECT_EQ(get_lan_param(intf_, 7, 3), (Bytes{10, 0, 0, 5}));
  ASSERT_EQ(lan_->sent().size(), 1u);
  EXPECT_EQ(lan_->sent()[0].cmd, 0x02);
  EXPECT_EQ(lan_->sent()[0].data, (Bytes{7, 3, 0, 0}));

  // A reply holding only a success code and revision, or only a success code, gives empty data
  // rather than an error.
  lan_->answer_get(4, Bytes{0x00, 0x11});
  EXPECT_EQ(get_lan_param(intf_, 1, 4), Bytes{});
  lan_->answer_get(4, Bytes{0x00});
  EXPECT_EQ(get_lan_param(intf_, 1, 4), Bytes{});
  // No reply and a failure code give different messages; the code is shown in lower-case hex.
  lan_->answer_get(4, std::nullopt);
  EXPECT_EQ(get_lan_param(intf_, 1, 4), std::unexpected(std::string("Unable to get LAN parameter")));
  lan_->answer_get(4, Bytes{0xC1});
  EXPECT_EQ(get_lan_param(intf_, 1, 4),
            std::unexpected(std::string("Get LAN parameter failed: Completion code error: 0xc1")));
  // The channel byte goes out as given, bit 7 included.
  lan_->store(0x81, 5, {1});
  EXPECT_EQ(get_lan_param(intf_, 0x81, 5), Bytes{1});
}

TEST_F(LanParamTest, SetSendsChannelParameterAndData) {
  // The request data is the channel, the parameter, then the data unchanged.
  EXPECT_TRUE(set_lan_param(intf_, 2, 3, {10, 0, 0, 5}));
  EXPECT_EQ(lan_->sets(), (std::vector<Bytes>{{2, 3, 10, 0, 0, 5}}));
  // No reply gives the "Unable" error; a failure code gives its hex in the message, and bytes
  // after the code are left out of it.
  lan_->answer_set(2, std::nullopt);
  EXPECT_EQ(set_lan_param(intf_, 2, 0, {1}), std::unexpected(std::string("Unable to set LAN parameter")));
  lan_->answer_set(3, Bytes{0xCC, 0x01});
  EXPECT_EQ(set_lan_param(intf_, 2, 0, {1}),
            std::unexpected(std::string("Set LAN parameter failed: Completion code error: 0xcc")));
}

}  // namespace
}  // namespace vantorctl::commands::lan
