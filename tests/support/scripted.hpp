// A fixture with a scripted controller: every request the test expects must
// have been sent by the end of the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "support/capture.hpp"
#include "support/fake_intf.hpp"

namespace vantorctl::testing {

class ScriptedTest : public ProcessTest {
 protected:
  void TearDown() override {
    EXPECT_EQ(script_->pending(), 0u) << "requests expected but not sent";
    ProcessTest::TearDown();
  }

  // A further interface over the same script, for entry functions that take
  // the interface over.
  std::unique_ptr<ipmi::IpmiIntf> new_intf() { return std::make_unique<ScriptedIntf>(script_); }

  std::shared_ptr<Script> script_ = std::make_shared<Script>();
  ScriptedIntf intf_{script_};
};

}  // namespace vantorctl::testing
