// Runs whole lan command lines in-process against the fake LAN parameter
// store.
#pragma once

#include <memory>

#include "support/command_line.hpp"
#include "support/fake_lan.hpp"

namespace vantorctl::testing {

class LanRunTest : public CommandLineTest {
 protected:
  void SetUp() override {
    CommandLineTest::SetUp();
    platform_.make_intf = [this](std::uint8_t, const ipmi::IpmiContext& start) {
      opened_ = true;
      return std::make_unique<FakeLanIntf>(lan_, start);
    };
  }

  std::shared_ptr<FakeLan> lan_ = std::make_shared<FakeLan>();
  bool opened_ = false;
};

}  // namespace vantorctl::testing
