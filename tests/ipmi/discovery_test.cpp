/*
 * Drives PICMG and VITA discovery and IPMB address acquisition against a scripted interface. Each
 * expect call queues one request (network function, command, data) and its answer: success with
 * data, an error completion code, or silence. Discovery returns whether the extension reported an
 * accepted version. Acquisition asks Get Device ID, then PICMG, and asks VITA only when PICMG did
 * not answer, falling back to address 0. The tests also pin the exact verbose text and log lines
 * that each failure produces.
 */
#include <gtest/gtest.h>

#include "ipmi/picmg.hpp"
#include "ipmi/vita.hpp"
#include "main.hpp"
#include "support/capture.hpp"
#include "support/fake_intf.hpp"
#include "support/scripted.hpp"

namespace vantorctl::ipmi {
namespace {

using testing::Bytes;
using testing::Script;

class DiscoveryTest : public testing::ScriptedTest {};

TEST_F(DiscoveryTest, PicmgExtensionVersions) {
  struct Case {
    std::uint8_t version;
    bool supported;
  };
  // The second answer byte holds the version with the major number in the low nibble. 0x12 reads
  // as 2.1 and is accepted, while 0x03 and 0x01 are refused.
  for (const auto& c : std::vector<Case>{{0x12, true}, {0x04, true}, {0x15, true}, {0x03, false}, {0x01, false}}) {
    script_->expect(0x2C, 0x00, {0x00}).ok({0x00, c.version});
    EXPECT_EQ(picmg_discover(intf_), c.supported) << int(c.version);
  }
}

TEST_F(DiscoveryTest, PicmgDiagnosticsAndLogs) {
  log_level("info");
  VERBOSE_LEVEL = 3;
  script_->expect(0x2C, 0x00, {0x00}).ok({0x00, 0x12});
  EXPECT_TRUE(picmg_discover(intf_));
  script_->expect(0x2C, 0x00, {0x00}).no_reply();
  EXPECT_FALSE(picmg_discover(intf_));
  script_->expect(0x2C, 0x00, {0x00}).reply({0xC1});
  EXPECT_FALSE(picmg_discover(intf_));
  // A first answer byte other than 0x00 is the wrong group extension. It fails with an info
  // record, and only the Running line reaches standard output.
  script_->expect(0x2C, 0x00, {0x00}).ok({0x05, 0x12});
  EXPECT_FALSE(picmg_discover(intf_));
  script_->expect(0x2C, 0x00, {0x00}).ok({0x00, 0x13});
  EXPECT_FALSE(picmg_discover(intf_));
  // Each attempt prints its Running line at verbose level 3. Only the success and the transport or
  // completion-code failures add more to standard output; the two refusals go to the log instead.
  const std::string running = "Running Get PICMG Properties my_addr 0x20, transit 0, target 0\n";
  EXPECT_EQ(captured_.out, running + "Discovered PICMG Extension Version 2.1\n" + running +
                               "No response from Get PICMG Properties\n" + running +
                               "Error response 0xc1 from Get PICMG Properities\n" + running + running);
  EXPECT_EQ(captured_.err,
            "[INFO ] Invalid Get PICMG Properties group extension 0x5\n"
            "[INFO ] Unknown PICMG Extension Version 3.1\n");
}

TEST_F(DiscoveryTest, VitaRevisionsAndRefusals) {
  VERBOSE_LEVEL = 2;
  intf_.context().target_addr = 0x72;
  // Transit and target appear in decimal in the trace, so 0x82 shows as 130 and 0x72 as 114.
  intf_.context().transit = Transit{0x82, 0};
  // The VSO answer starts with group 0x03. Byte 3 must be standard 0, and byte 4 is the revision
  // with the major number in the low nibble, so 0x11 reads as 1.1.
  script_->expect(0x2C, 0x00, {0x03}).ok({0x03, 0x00, 0x00, 0x00, 0x11});
  EXPECT_TRUE(vita_discover(intf_));
  script_->expect(0x2C, 0x00, {0x03}).ok({0x03, 0x00, 0x00, 0x00, 0x02});
  EXPECT_FALSE(vita_discover(intf_));
  script_->expect(0x2C, 0x00, {0x03}).ok({0x03, 0x00, 0x00, 0x01, 0x11});
  EXPECT_FALSE(vita_discover(intf_));
  script_->expect(0x2C, 0x00, {0x03}).ok({0x04});
  EXPECT_FALSE(vita_discover(intf_));
  script_->expect(0x2C, 0x00, {0x03}).reply({0xC1});
  EXPECT_FALSE(vita_discover(intf_));
  // Completion code 0xC1 is named as an invalid command and 0xCC as an invalid data field. Other
  // codes, such as 0xD5, fall to the generic completion-code text.
  script_->expect(0x2C, 0x00, {0x03}).reply({0xCC});
  EXPECT_FALSE(vita_discover(intf_));
  script_->expect(0x2C, 0x00, {0x03}).reply({0xD5});
  EXPECT_FALSE(vita_discover(intf_));
  script_->expect(0x2C, 0x00, {0x03}).no_reply();
  EXPECT_FALSE(vita_discover(intf_));
  const std::string running = "Running Get VSO Capabilities my_addr 0x20, transit 130, target 114\n";
  EXPECT_EQ(captured_.out, running + "Discovered VITA 46.11 Revision 1.1\n" + running +
                               "Unknown VSO Specification Revision 2.0\n" + running + "Unknown VSO Standard 1\n" +
                               running + "Invalid group extension 0x4\n" + running +
                               "Invalid completion code received: Invalid command\n" + running +
                               "Invalid data field received: Completion code error: 0xcc\n" + running +
                               "Invalid completion code received: Completion code error: 0xd5\n" + running +
                               "No valid response received\n");
}

TEST_F(DiscoveryTest, AcquireThroughPicmgSkipsVita) {
  // Get Device ID goes first, and its silence does not stop acquisition. The PICMG address comes
  // from byte 2 of the answer to command 0x01, and no VITA request is scripted after it.
  script_->expect(0x06, 0x01).no_reply();
  script_->expect(0x2C, 0x00, {0x00}).ok({0x00, 0x04});
  script_->expect(0x2C, 0x01, {0x00}).ok({0x00, 0x00, 0x82});
  EXPECT_EQ(ipmi_acquire_ipmb_address(intf_), 0x82);
}

TEST_F(DiscoveryTest, AcquireThroughVita) {
  script_->expect(0x06, 0x01).ok({});
  script_->expect(0x2C, 0x00, {0x00}).reply({0xC1});
  script_->expect(0x2C, 0x00, {0x03}).ok({0x03, 0x00, 0x00, 0x00, 0x01});
  // The VITA address request is command 0x40 with group 0x03, and byte 2 of its answer, 0x74, is
  // the address.
  script_->expect(0x2C, 0x40, {0x03}).ok({0x03, 0x00, 0x74});
  EXPECT_EQ(ipmi_acquire_ipmb_address(intf_), 0x74);
}

TEST_F(DiscoveryTest, AcquireFindsNothing) {
  script_->expect(0x06, 0x01).ok({});
  script_->expect(0x2C, 0x00, {0x00}).reply({0xC1});
  script_->expect(0x2C, 0x00, {0x03}).reply({0xC1});
  // With both extensions refusing, acquisition returns 0.
  EXPECT_EQ(ipmi_acquire_ipmb_address(intf_), 0);
}

TEST_F(DiscoveryTest, AddressRequestsFailToZero) {
  script_->expect(0x2C, 0x01, {0x00}).reply({0xC1});
  EXPECT_EQ(ipmi_picmg_ipmb_address(intf_), 0);
  script_->expect(0x2C, 0x01, {0x00}).no_reply();
  EXPECT_EQ(ipmi_picmg_ipmb_address(intf_), 0);
  script_->expect(0x2C, 0x40, {0x03}).ok({0x02, 0x00, 0x74});
  // A VITA answer whose group byte is 0x02 rather than 0x03 is rejected even though it carries an
  // address.
  EXPECT_EQ(ipmi_vita_ipmb_address(intf_), 0);
  // A short answer reads zeros.
  script_->expect(0x2C, 0x40, {0x03}).ok({0x03});
  EXPECT_EQ(ipmi_vita_ipmb_address(intf_), 0);
}

}  // namespace
}  // namespace vantorctl::ipmi
