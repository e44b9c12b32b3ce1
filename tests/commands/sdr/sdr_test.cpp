/*
 * Runs the sdr command group's list, elist and info paths through ipmi_sdr_main against a fake
 * controller. The fake holds one full sensor record (sensor 0x01) and one compact record (sensor
 * 0x40). The tests compare the printed tables, the returned errors and the context that requests
 * carried. The fake lives for the whole test, so answer_request numbers keep counting across
 * several runs.
 */
#include "commands/sdr/sdr.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/capture.hpp"
#include "support/fake_bmc.hpp"
#include "support/sdr_records.hpp"

namespace vantorctl::commands::sdr {
namespace {

using testing::Bytes;
using testing::FakeBmc;
using testing::FakeBmcIntf;

class SdrGroupTest : public testing::ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    testing::FullSensorFields cpu;
    bmc_->add_record(testing::sdr_record(0x0002, 0x01, cpu.body()));
    // The reading byte 0x2D prints as 45.000.
    bmc_->sensors[0x01].reading = Bytes{0x00, 0x2D, 0xC0, 0x10, 0x00};
    // Completion code, then the readable mask 0x38, which covers only the three upper thresholds.
    // Then come three lower values and the upper 85, 90 and 95; the lower columns print na.
    bmc_->sensors[0x01].thresholds = Bytes{0x00, 0x38, 0, 0, 0, 0x55, 0x5A, 0x5F};
    bmc_->add_record(testing::sdr_record(0x0003, 0x02, testing::CompactSensorFields{}.body()));
    bmc_->sensors[0x40].reading = Bytes{0x00, 0x00, 0xC0, 0x01, 0x00};
  }

  // Each call builds a fresh interface carrying csv_ and verbose_ and hands its ownership to
  // ipmi_sdr_main.
  std::expected<void, Error> run(SdrCommand cmd) {
    auto ctx = FakeBmcIntf::set_up_context();
    ctx.csv_output = csv_;
    ctx.verbose = verbose_;
    auto intf = std::make_unique<FakeBmcIntf>(bmc_, ctx);
    return ipmi_sdr_main(cmd, std::move(intf));
  }

  std::shared_ptr<FakeBmc> bmc_ = std::make_shared<FakeBmc>();
  bool csv_ = false;
  std::uint8_t verbose_ = 0;
};

// The compact status line, identical in list and elist output.
const std::string kPsLine =
    "PS1 Status       | 0x0        | discrete   | 0x0100| na        | na        | na        | na        | na        "
    "| na        \n";

TEST_F(SdrGroupTest, ListPrintsTheTableEvenWithCsvAndVerbose) {
  csv_ = true;
  verbose_ = 3;
  ASSERT_TRUE(run(SdrCommand{SdrCommand::List{}}));
  EXPECT_EQ(captured_.out,
            "CPU1 Temp        | 45.000     | degrees C  | cr    | na        | na        | na        | 85.000    "
            "| 90.000    | 95.000    \n" +
                kPsLine);
  // The context the printers saw.
  const auto& ctx = bmc_->sent().back().context;
  // list drops the caller's CSV, extended and verbose settings before printing.
  EXPECT_FALSE(ctx.csv_output);
  EXPECT_FALSE(ctx.extended);
  EXPECT_EQ(ctx.verbose, 0);
}

TEST_F(SdrGroupTest, ElistPrintsTheExtendedLinesWhateverTheRecordType) {
  ASSERT_TRUE(run(SdrCommand{SdrCommand::Elist{}}));
  const std::string expected = "CPU1 Temp        | 01h | ucr | 3.1 | 45 degrees C\n" + kPsLine;
  EXPECT_EQ(captured_.out, expected);
  EXPECT_TRUE(bmc_->sent().back().context.extended);

  // The record-type filter leaves the printed lines unchanged.
  for (const auto type : {SdrRecordType::Full, SdrRecordType::Compact, SdrRecordType::Mcloc}) {
    captured_.clear();
    ASSERT_TRUE(run(SdrCommand{SdrCommand::Elist{type}}));
    EXPECT_EQ(captured_.out, expected);
  }
}

TEST_F(SdrGroupTest, ListDiagnosticShowsTheRecordType) {
  VERBOSE_LEVEL = 2;
  ASSERT_TRUE(run(SdrCommand{SdrCommand::Elist{SdrRecordType::Full}}));
  EXPECT_TRUE(
      captured_.out.starts_with("Starting SDR list command with type filter: 0x01, extended: true\n"
                                "Querying SDR for sensor list\n"))
      << captured_.out;
  captured_.clear();
  ASSERT_TRUE(run(SdrCommand{SdrCommand::List{}}));
  EXPECT_TRUE(captured_.out.starts_with("Starting SDR list command with type filter: 0xfe, extended: false\n"));
}

TEST_F(SdrGroupTest, Info) {
  // Bytes 1-2 give 12 records, and free space 0xFFFE prints as "> 64Kb - 2 bytes". A zero erase
  // timestamp prints NA, and the last byte 0x06 yields the reserve and partial-add lines.
  bmc_->repository_info = Bytes{0x51, 0x0C, 0x00, 0xFE, 0xFF, 0x00, 0xF1, 0x53, 0x65, 0, 0, 0, 0, 0x06};
  VERBOSE_LEVEL = 3;
  ASSERT_TRUE(run(SdrCommand{SdrCommand::Info{}}));
  EXPECT_EQ(captured_.out,
            "Starting SDR repository info query\n"
            "Sending Get SDR Repository Info command\n"
            "Got SDR Repository Info response: 14 bytes\n"
            "SDR Version                         : 0x51\n"
            "Record Count                        : 12\n"
            "Free Space                          : > 64Kb - 2 bytes\n"
            "Most recent Addition                : 11/14/2023 22:13:20\n"
            "Most recent Erase                   : NA\n"
            "SDR overflow                        : no\n"
            "SDR Repository Update Support       : unspecified\n"
            "Delete SDR supported                : no\n"
            "Partial Add SDR supported           : yes\n"
            "Reserve SDR repository supported    : yes\n"
            "SDR Repository Alloc info supported : no\n");
  ASSERT_EQ(bmc_->sent().size(), 1u);
  EXPECT_EQ(bmc_->sent()[0].netfn, 0x0A);
  EXPECT_EQ(bmc_->sent()[0].cmd, 0x20);
  EXPECT_TRUE(bmc_->sent()[0].data.empty());
}

TEST_F(SdrGroupTest, InfoFailures) {
  // Request 1 goes unanswered; nothing is printed because VERBOSE_LEVEL is still 0.
  bmc_->answer_request(1, std::nullopt);
  auto r = run(SdrCommand{SdrCommand::Info{}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "Response error: No response received");
  ASSERT_NE(r.error().downcast<IpmiError>(), nullptr);
  EXPECT_EQ(r.error().downcast<IpmiError>()->kind(), IpmiError::Kind::ResponseError);

  VERBOSE_LEVEL = 3;
  // Request 2 is the second run's only request, since the fake keeps counting.
  bmc_->answer_request(2, Bytes{0xC1});
  r = run(SdrCommand{SdrCommand::Info{}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "Completion code error: 0xc1");

  // A 13-byte answer is rejected with the same error as no answer.
  bmc_->repository_info = Bytes{0x51, 0x0C, 0x00, 0xFE, 0xFF, 0x00, 0xF1, 0x53, 0x65, 0, 0, 0, 0};  // 13 bytes
  r = run(SdrCommand{SdrCommand::Info{}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "Response error: No response received");
  EXPECT_EQ(captured_.out,
            "Starting SDR repository info query\n"
            "Sending Get SDR Repository Info command\n"
            "Get SDR Repository Info failed with completion code: 0xc1\n"
            "Starting SDR repository info query\n"
            "Sending Get SDR Repository Info command\n"
            "Got SDR Repository Info response: 13 bytes\n");
}

TEST_F(SdrGroupTest, ListErrorComesFromTheWalk) {
  bmc_->answer_request(7, std::nullopt);  // the first record's body
  const auto r = run(SdrCommand{SdrCommand::List{}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "Response error: No response received");
}

}  // namespace
}  // namespace vantorctl::commands::sdr
