/*
 * Tests the mc command's info and reset paths against a scripted interface. Each check queues the
 * expected request by netfn 0x06 and command, with an ok reply, no reply or a raw completion code.
 * It then runs ipmi_mc_main through run and compares the captured stdout or the returned error
 * text. device_id builds Get Device ID replies, so the cases vary only the manufacturer, product
 * and length bytes.
 */
#include "commands/mc/mc.hpp"

#include <gtest/gtest.h>

#include "support/capture.hpp"
#include "support/fake_intf.hpp"
#include "support/scripted.hpp"

namespace vantorctl::commands::mc {
namespace {

using testing::Bytes;
using testing::Script;

// Device ID data with the given manufacturer and product bytes.
Bytes device_id(Bytes manufacturer, Bytes product, std::size_t length = 15) {
  // Six fixed leading bytes come first. Traced through the first test, 0x20 prints as Device ID
  // 32, 0x05 as firmware minor 05 and 0x51 as IPMI 1.5, and the 0x80 bits of the two 0x81 bytes
  // show as "Provides Device SDRs: yes" and "Device Available: no".
  Bytes b = {0x20, 0x81, 0x81, 0x05, 0x51, 0x00};
  b.insert(b.end(), manufacturer.begin(), manufacturer.end());
  b.insert(b.end(), product.begin(), product.end());
  b.insert(b.end(), {0xAA, 0xBB, 0xCC, 0xDD, 0xEE});
  // The parts total 16 bytes, so the default length of 15 drops 0xEE and leaves four auxiliary
  // bytes; a shorter length cuts into the fields before them.
  b.resize(length);
  return b;
}

class McTest : public testing::ScriptedTest {
 protected:
  // Each run gets a fresh interface from new_intf, and a failure comes back as the error string
  // rather than as output.
  std::expected<void, std::string> run(McCommand cmd) { return ipmi_mc_main(std::move(cmd), new_intf()); }
};

TEST_F(McTest, InfoBlockWithNamesAndFlags) {
  // Manufacturer 0x98 0x3A 0x00 is read low byte first as 0x003A98, which is 15000, and product
  // 0x70 0x17 as 0x1770, which is 6000. The manufacturer name is Unknown, yet the product name
  // CP6000 is still found.
  script_->expect(0x06, 0x01).ok(device_id({0x98, 0x3A, 0x00}, {0x70, 0x17}));
  ASSERT_TRUE(run(McCommand{McCommand::Info{}}));
  EXPECT_EQ(captured_.out,
            "Device ID                 : 32\n"
            "Device Revision           : 1\n"
            "Firmware Revision         : 1.05\n"
            "IPMI Version              : 1.5\n"
            "Manufacturer ID           : 15000\n"
            "Manufacturer Name         : Unknown\n"
            "Product ID                : 6000 (0x1770)\n"
            "Product Name              : CP6000\n"
            "Device Available          : no\n"
            "Provides Device SDRs      : yes\n"
            "Additional Device Support :\n"
            "Aux Firmware Rev Info     : \n"
            "    0xaa\n"
            "    0xbb\n"
            "    0xcc\n"
            "    0xdd\n");
}

TEST_F(McTest, ManufacturerAndProductNames) {
  struct Case {
    Bytes manufacturer;
    Bytes product;
    std::string manufacturer_line;
    std::string product_line;
  };
  // Product names depend on the manufacturer: 0x1004 is Unknown under the same manufacturer that
  // names 0x1001. The third manufacturer byte counts too, since 0x01 there turns the known
  // 0x000157 into Unknown.
  const std::vector<Case> cases = {
      {{0x57, 0x01, 0x00},
       {0x00, 0x08},
       "Manufacturer Name         : Intel Corporation\n",
       "Product ID                : 2048 (0x0800)\nProduct Name              : ZT5504\n"},
      {{0x47, 0x16, 0x00},
       {0x04, 0x10},
       "Manufacturer Name         : SUPERMICRO\n",
       "Product ID                : 4100 (0x1004)\nProduct Name              : Unknown\n"},
      {{0x47, 0x16, 0x00},
       {0x01, 0x10},
       "Manufacturer Name         : SUPERMICRO\n",
       "Product ID                : 4097 (0x1001)\nProduct Name              : X9SRi-F\n"},
      {{0x0F, 0x00, 0x00},
       {0x00, 0x01},
       "Manufacturer Name         : Dell Inc\n",
       "Product ID                : 256 (0x0100)\nProduct Name              : Unknown\n"},
      {{0x57, 0x01, 0x01},
       {0x00, 0x01},
       "Manufacturer Name         : Unknown\n",
       "Product ID                : 256 (0x0100)\nProduct Name              : Unknown\n"},
  };
  for (const auto& c : cases) {
    captured_.clear();
    script_->expect(0x06, 0x01).ok(device_id(c.manufacturer, c.product));
    ASSERT_TRUE(run(McCommand{McCommand::Info{}}));
    EXPECT_NE(captured_.out.find(c.manufacturer_line), std::string::npos) << captured_.out;
    EXPECT_NE(captured_.out.find(c.product_line), std::string::npos) << captured_.out;
  }
}

TEST_F(McTest, SupportBitsInOrder) {
  Bytes b = device_id({0x57, 0x01, 0x00}, {0x00, 0x08});
  // 0x41 sets bits 0 and 6 of the support byte, listed as Sensor Device then Bridge. 0x02 in the
  // version byte prints 2.0, its low nibble being the major number, just as 0x51 gives 1.5.
  b[5] = 0x41;
  b[4] = 0x02;
  script_->expect(0x06, 0x01).ok(b);
  ASSERT_TRUE(run(McCommand{McCommand::Info{}}));
  EXPECT_NE(captured_.out.find("IPMI Version              : 2.0\n"), std::string::npos);
  EXPECT_NE(captured_.out.find("Additional Device Support :\n    Sensor Device\n    Bridge\nAux"), std::string::npos)
      << captured_.out;
}

TEST_F(McTest, AnswerLengths) {
  // Without the auxiliary revision bytes the block ends after the support bits.
  script_->expect(0x06, 0x01).ok(device_id({0x57, 0x01, 0x00}, {0x00, 0x08}, 11));
  ASSERT_TRUE(run(McCommand{McCommand::Info{}}));
  EXPECT_TRUE(captured_.out.ends_with("Additional Device Support :\n")) << captured_.out;

  captured_.clear();
  // Length 10 cuts the product ID short, so the reply is refused and nothing is printed.
  script_->expect(0x06, 0x01).ok(device_id({0x57, 0x01, 0x00}, {0x00, 0x08}, 10));
  EXPECT_EQ(run(McCommand{McCommand::Info{}}).error(), "Invalid device ID response length");
  EXPECT_EQ(captured_.out, "");

  // no_reply and a lone 0xC1 each yield their own Get Device ID error.
  script_->expect(0x06, 0x01).no_reply();
  EXPECT_EQ(run(McCommand{McCommand::Info{}}).error(), "Get Device ID command failed: no response");
  script_->expect(0x06, 0x01).reply({0xC1});
  EXPECT_EQ(run(McCommand{McCommand::Info{}}).error(), "Get Device ID command failed: completion code 0xc1");
}

TEST_F(McTest, Reset) {
  // Warm reset is command 0x03 and needs a successful reply.
  script_->expect(0x06, 0x03).ok();
  ASSERT_TRUE(run(McCommand{McCommand::Reset{"warm"}}));
  EXPECT_EQ(captured_.out, "Sent warm reset command to MC\n");

  script_->expect(0x06, 0x03).no_reply();
  EXPECT_EQ(run(McCommand{McCommand::Reset{"warm"}}).error(), "MC reset command failed: no response");
  script_->expect(0x06, 0x03).reply({0xD5});
  EXPECT_EQ(run(McCommand{McCommand::Reset{"warm"}}).error(), "MC reset command failed: completion code 0xd5");

  captured_.clear();
  // Cold reset, command 0x02, counts as sent even with no reply, but a failing completion code is
  // still an error.
  script_->expect(0x06, 0x02).no_reply();
  ASSERT_TRUE(run(McCommand{McCommand::Reset{"cold"}}));
  EXPECT_EQ(captured_.out, "Sent cold reset command to MC\n");
  script_->expect(0x06, 0x02).reply({0xC0});
  EXPECT_EQ(run(McCommand{McCommand::Reset{"cold"}}).error(), "MC reset command failed: completion code 0xc0");

  captured_.clear();
  // The type is compared case-sensitively, so "Warm" fails with no request queued and nothing
  // printed.
  EXPECT_EQ(run(McCommand{McCommand::Reset{"Warm"}}).error(), "Reset type must be 'warm' or 'cold'");
  EXPECT_EQ(captured_.out, "");
}

}  // namespace
}  // namespace vantorctl::commands::mc
