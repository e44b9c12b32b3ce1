// The sensor and sdr groups run from the command line through start-up.
#include "support/run.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "main.hpp"
#include "support/command_line.hpp"
#include "support/fake_bmc.hpp"
#include "support/sdr_records.hpp"

namespace vantorctl {
namespace {

using testing::Bytes;

// Runs whole command lines through run(), with the platform's interface factory bound to one
// shared FakeBmc. That FakeBmc holds a single full sensor record, FAN1 with number 0x30, and its
// reading.
class SensorRunTest : public testing::CommandLineTest {
 protected:
  void SetUp() override {
    CommandLineTest::SetUp();
    // The lambda captures this, so every interface that start-up makes talks to the same bmc_.
    // Records or answers changed inside a test are therefore seen by the next run() call.
    platform_.make_intf = [this](std::uint8_t, const ipmi::IpmiContext& start) {
      return std::make_unique<testing::FakeBmcIntf>(bmc_, start);
    };
    testing::FullSensorFields fan;
    fan.sensor_num = 0x30;
    fan.entity_id = 0x1D;
    fan.sensor_type = 0x04;
    fan.units2 = 18;
    fan.m = 100;
    fan.name = "FAN1";
    bmc_->add_record(testing::sdr_record(0x0001, 0x01, fan.body()));
    // The second byte, 0x36, is the raw reading 54.
    bmc_->sensors[0x30].reading = Bytes{0x00, 0x36, 0xC0, 0x00};
  }

  std::shared_ptr<testing::FakeBmc> bmc_ = std::make_shared<testing::FakeBmc>();
};

TEST_F(SensorRunTest, SensorAloneListsTheSensors) {
  // FAN1: 100 * 0x36 = 5400 RPM; thresholds cannot be read.
  const std::string line =
      "FAN1             | 5400.000   | RPM        | ok    | na        | na        | na        | na        "
      "| na        | na        \n";
  // A bare sensor, sensor list and sdr elist full all print the same single table line; with -c
  // the table form stays here.
  EXPECT_EQ(run({"sensor"}), 0);
  EXPECT_EQ(captured_.out, line);
  captured_.clear();
  EXPECT_EQ(run({"-c", "sensor", "list"}), 0);
  EXPECT_EQ(captured_.out, line);
  captured_.clear();
  EXPECT_EQ(run({"-c", "sdr", "elist", "full"}), 0);
  EXPECT_EQ(captured_.out, line);
  EXPECT_EQ(captured_.err, "");
}

TEST_F(SensorRunTest, VerboseBlocksOnlyUnderSensorList) {
  // -v selects the block ahead of -c; sdr list clears both.
  EXPECT_EQ(run({"-v", "-c", "sensor", "list"}), 0);
  EXPECT_TRUE(
      captured_.out.ends_with("Sensor ID              : FAN1 (0x30)\n"
                              " Entity ID             : 29.1\n"
                              " Sensor Type (Threshold)  : Fan\n"
                              " Sensor Reading        : 5400 (+/- 0) RPM\n"
                              " Status                : ok\n"
                              " Assertions Enabled    : \n"
                              "\n"))
      << captured_.out;
  captured_.clear();
  EXPECT_EQ(run({"-v", "sdr", "list"}), 0);
  EXPECT_TRUE(captured_.out.ends_with(
      "FAN1             | 5400.000   | RPM        | ok    | na        | na        | na        | na        "
      "| na        | na        \n"))
      << captured_.out;
  // Under sdr list no verbose block is printed, so the text Sensor ID never appears.
  EXPECT_EQ(captured_.out.find("Sensor ID"), std::string::npos);
}

TEST_F(SensorRunTest, AFailedListIsReportedAndEndsWithStatusZero) {
  // Cutting the record to its five header bytes, with length byte 0, makes the list fail. The
  // error goes to stderr, yet run still returns 0.
  bmc_->records[0].bytes.resize(5);
  bmc_->records[0].bytes[4] = 0;  // a record of length 0
  EXPECT_EQ(run({"sensor", "list"}), 0);
  EXPECT_EQ(captured_.out, "");
  EXPECT_EQ(captured_.err, "[ERROR] Error: Response error: No response received\n");

  captured_.clear();
  // A one-byte repository-information answer makes sdr info fail in the same way, again with
  // status 0.
  bmc_->repository_info = Bytes{0x51};
  EXPECT_EQ(run({"sdr", "info"}), 0);
  EXPECT_EQ(captured_.err, "[ERROR] Error: Response error: No response received\n");
}

}  // namespace
}  // namespace vantorctl
