// The sel group run from the command line through start-up.
#include "support/run.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "main.hpp"
#include "support/command_line.hpp"
#include "support/fake_bmc.hpp"

namespace vantorctl {
namespace {

using testing::Bytes;

class SelRunTest : public testing::CommandLineTest {
 protected:
  void SetUp() override {
    CommandLineTest::SetUp();
    platform_.make_intf = [this](std::uint8_t, const ipmi::IpmiContext& start) {
      return std::make_unique<testing::FakeBmcIntf>(bmc_, start);
    };
  }

  std::shared_ptr<testing::FakeBmc> bmc_ = std::make_shared<testing::FakeBmc>();
};

TEST_F(SelRunTest, AChainThatLoopsBackIsReportedAndEndsWithStatusZero) {
  // An OEM record that points back to itself.
  bmc_->add_sel(1, 0xE0, Bytes(13, 0x00));
  bmc_->sel[0].next_id = 1;
  EXPECT_EQ(run({"sel", "list"}), 0);
  EXPECT_EQ(captured_.out, "   1 | OEM record E0\n");
  EXPECT_EQ(captured_.err, "[ERROR] Error: SEL record chain loops back to record 1\n");
}

}  // namespace
}  // namespace vantorctl
