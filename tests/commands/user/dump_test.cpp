// Passwords stay out of the transport's request and answer dumps, in both
// password forms and for the password test.
#include <gtest/gtest.h>

#include "commands/user/change.hpp"
#include "interface/open/open.hpp"
#include "support/capture.hpp"
#include "support/fake_device.hpp"

namespace vantorctl::commands::user {
namespace {

class PasswordDumpTest : public testing::ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    device_.open_results["/dev/ipmi0"] = 5;
    device_.replies.push_back({testing::response({0x00, 0x20, 0x01, 0x02, 0x05, 0x02, 0xBF, 0x57, 0x01, 0x00})});
    ASSERT_TRUE(intf_.open());
    debug_control::reset_debug_state();
    captured_.clear();
  }

  testing::FakeIpmiDevice device_;
  interface::open::OpenIntf intf_ {
    0, ipmi::IpmiContext{}, device_
  };
};

TEST_F(PasswordDumpTest, NoPasswordByteIsShown) {
  set_exit_hook([](int) {});
  for (const std::uint64_t level : {3u, 5u}) {
    VERBOSE_LEVEL = level;
    for (const bool twenty : {false, true}) {
      device_.replies.push_back({testing::response({0x00})});
      ASSERT_TRUE(ipmi_set_user_password(intf_, 2, SecretString("JabberwockyVorpal"), true));
      device_.replies.push_back({testing::response({0x80})});
      ASSERT_TRUE(ipmi_user_test_password(intf_, 2, SecretString("Bandersnatch"), twenty));
    }
  }
  set_exit_hook({});
  // The bytes went to the device...
  ASSERT_EQ(device_.sent.size(), 1u + 8u);  // open's own request first
  EXPECT_EQ(device_.sent[1].data.size(), 22u);
  EXPECT_EQ(device_.sent[2].data.size(), 18u);
  EXPECT_EQ(device_.sent[2].data[2], 'B');
  // ...but never to the dump: neither as text nor as hexadecimal bytes.
  for (const char* hidden : {"Jabberwocky", "Bandersnatch", "4a 61 62", "42 61 6e", "4a, 61", "42, 61"}) {
    EXPECT_EQ(captured_.out.find(hidden), std::string::npos) << hidden << "\n" << captured_.out;
  }
  EXPECT_NE(captured_.out.find("OpenIPMI Request Message Data (22 bytes)\n82 02 ** **"), std::string::npos)
      << captured_.out;
  EXPECT_NE(captured_.out.find("OpenIPMI Request Message Data (18 bytes)\n02 03 ** **"), std::string::npos)
      << captured_.out;
}

}  // namespace
}  // namespace vantorctl::commands::user
