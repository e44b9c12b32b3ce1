/*
 * Drives ipmi_sensor_list, ipmi_sensor_main and ipmi_sensor_print_record against a FakeBmc holding
 * a hand-made SDR store and canned sensor answers. add_store fills the store, and list() opens a
 * fresh FakeBmcIntf on the shared bmc_ with the fixture's context_. Tests then compare captured
 * stdout and stderr, or the requests the fake recorded. The output form follows the context_ flags
 * and VERBOSE_LEVEL, so tests set these before calling list(). answer_request replaces the answer
 * to the n-th request, counted from 1, which places failures at exact points of the walk.
 */
#include "commands/sensor/sensor.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/capture.hpp"
#include "support/fake_bmc.hpp"
#include "support/sdr_records.hpp"

namespace vantorctl::commands::sensor {
namespace {

using testing::Bytes;
using testing::FakeBmc;
using testing::FakeBmcIntf;

// These are the six na threshold cells that the discrete and event-only lines print. The last cell
// is one space shorter than the others, and each line constant appends its own ending.
constexpr const char* kNaCells = "| na        | na        | na        | na        | na        | na       ";

class SensorListTest : public testing::ProcessTest {
 protected:
  // A controller with an MC locator, two threshold sensors, a discrete and
  // an event-only sensor, an OEM record and a compact record too short to
  // read.
  void add_store() {
    // Record type 0x12 and the OEM record of type 0xC0 further down print no line.
    bmc_->add_record(
        testing::sdr_record(0x0001, 0x12, Bytes{0x20, 0, 0, 0x9F, 0, 0, 0, 0x06, 0x01, 0, 0xC3, 'B', 'M', 'C'}));

    testing::FullSensorFields cpu;  // M = 1: raw values are degrees
    cpu.thresholds[0] = 95;
    cpu.thresholds[1] = 90;
    cpu.thresholds[2] = 85;
    bmc_->add_record(testing::sdr_record(0x0002, 0x01, cpu.body()));
    // The second byte, 0x2D, is raw 45, shown as 45.000 because M is 1.
    bmc_->sensors[0x01].reading = Bytes{0x00, 0x2D, 0xC0, 0x00, 0x00};
    // After the leading zero byte come the mask 0x38 and six values in answer order. Only the last
    // three, 0x55, 0x5A and 0x5F (85, 90 and 95), are marked readable.
    bmc_->sensors[0x01].thresholds = Bytes{0x00, 0x38, 0, 0, 0, 0x55, 0x5A, 0x5F};

    testing::FullSensorFields volts;
    volts.sensor_num = 0x10;
    volts.entity_id = 0x07;
    volts.sensor_type = 0x02;
    volts.units2 = 4;
    volts.m = 63;
    volts.r_exp = -3;
    volts.name = "12V";
    bmc_->add_record(testing::sdr_record(0x0003, 0x01, volts.body()));
    bmc_->sensors[0x10].reading = Bytes{0x00, 0xBE, 0xC0, 0x00, 0x00};
    // The raw values 0xB2, 0xAB, 0xA0, 0xCB, 0xD1 and 0xDB are 178, 171, 160, 203, 209 and 219,
    // and the reading 0xBE is 190.
    bmc_->sensors[0x10].thresholds = Bytes{0x00, 0x3F, 0xB2, 0xAB, 0xA0, 0xCB, 0xD1, 0xDB};

    bmc_->add_record(testing::sdr_record(0x0004, 0x02, testing::CompactSensorFields{}.body()));
    bmc_->sensors[0x40].reading = Bytes{0x00, 0x00, 0xC0, 0x01, 0x00};

    bmc_->add_record(testing::sdr_record(0x0005, 0x03, testing::EventOnlyFields{}.body()));
    // Even with a one-byte answer of 0xCC, the Watchdog line still appears, as kWatchdogLine
    // shows.
    bmc_->sensors[0x50].reading = Bytes{0xCC};

    bmc_->add_record(testing::sdr_record(0x0006, 0xC0, Bytes{0x57, 0x01, 0x00, 0xAA}));
    // This compact body is too short to parse, so it adds no line; at level five it logs the parse
    // error instead.
    bmc_->add_record(testing::sdr_record(0x0007, 0x02, Bytes(18, 0x00)));  // 19 with the final zero
  }

  // Each call builds a new interface from the current context_, so flags set between calls take
  // effect on the next list.
  std::expected<void, Error> list() { return ipmi_sensor_list(std::make_unique<FakeBmcIntf>(bmc_, context_)); }

  std::shared_ptr<FakeBmc> bmc_ = std::make_shared<FakeBmc>();
  ipmi::IpmiContext context_ = FakeBmcIntf::set_up_context();
};

// Thresholds of 12V in mV: 63 times the raw 160, 171, 178, 203, 209, 219;
// the reading 63 * 190.
const std::string kCpuLine =
    "CPU1 Temp        | 45.000     | degrees C  | ok    | na        | na        | na        | 85.000    "
    "| 90.000    | 95.000    \n";
const std::string kVoltsLine =
    "12V              | 11.970     | Volts      | ok    | 10.080    | 10.773    | 11.214    | 12.789    "
    "| 13.167    | 13.797    \n";
// The compact discrete line ends with a blank before the newline; the event-only line does not.
const std::string kPsLine = std::string("PS1 Status       | 0x0        | discrete   | 0x0100") + kNaCells + " \n";
const std::string kWatchdogLine = std::string("Watchdog         | 0x0        | discrete   | 0x0080") + kNaCells + "\n";

TEST_F(SensorListTest, ListsEverySensorRecordWithItsPrinter) {
  add_store();
  ASSERT_TRUE(list());
  EXPECT_EQ(captured_.out, kCpuLine + kVoltsLine + kPsLine + kWatchdogLine);
  EXPECT_EQ(captured_.err, "");
}

// Checks the first twelve requests as netfn/cmd pairs. The list sends its own repository info and
// reservation before the walk sends its own three.
TEST_F(SensorListTest, RequestsInOrder) {
  add_store();
  ASSERT_TRUE(list());
  std::vector<std::string> seen;
  for (const auto& r : bmc_->sent()) seen.push_back(fmt::format("{:02x}/{:02x}", r.netfn, r.cmd));
  const std::vector<std::string> head = {
      "0a/20", "0a/22",           // the list's own information and reservation
      "06/01", "0a/20", "0a/22",  // the walk's
      "0a/23",                    // header of record 1 (MC locator)
      "0a/23",                    // its body
      "0a/23", "0a/23", "0a/23",  // header of record 2, body in 33 + 19 bytes
      "04/2d", "04/27",           // CPU1 Temp: reading, thresholds
  };
  ASSERT_GE(seen.size(), head.size());
  // Only this prefix is compared; the later records add requests that are not checked here.
  EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(head.size())), head);
  // Every request of the walk reaches the controller chosen at start-up.
  for (const auto& r : bmc_->sent()) EXPECT_EQ(r.context.target_addr, 0u);
}

// CSV and extended change only the threshold lines; the discrete and event-only lines stay in
// their table form.
TEST_F(SensorListTest, CsvAndExtendedForms) {
  add_store();
  context_.csv_output = true;
  ASSERT_TRUE(list());
  EXPECT_EQ(captured_.out,
            "CPU1 Temp,45.000,degrees C,ok,na,na,na,85.000,90.000,95.000\n"
            "12V,11.970,Volts,ok,10.080,10.773,11.214,12.789,13.167,13.797\n" +
                kPsLine + kWatchdogLine);

  captured_.clear();
  context_.csv_output = false;
  context_.extended = true;
  ASSERT_TRUE(list());
  EXPECT_EQ(captured_.out,
            "CPU1 Temp        | 01h | ok  | 3.1 | 45 degrees C\n"
            "12V              | 10h | ok  | 7.1 | 11.97 Volts\n" +
                kPsLine + kWatchdogLine);
}

// With a single record and no threshold answer, the line ends in na cells. The 52-byte body is
// fetched from offset 5, and the second piece starts at 5 + 33 = 38.
TEST_F(SensorListTest, LevelTwoDiagnostics) {
  testing::FullSensorFields cpu;
  bmc_->add_record(testing::sdr_record(0x0002, 0x01, cpu.body()));
  bmc_->sensors[0x01].reading = Bytes{0x00, 0x2D, 0xC0, 0x00, 0x00};
  VERBOSE_LEVEL = 2;
  ASSERT_TRUE(list());
  EXPECT_EQ(captured_.out,
            "Querying SDR for sensor list\n"
            "SDR free space: 4096\n"
            "SDR records   : 1\n"
            "SDR reservation ID 0101\n"
            "SDR record ID   : 0x0002\n"
            "SDR record type : 0x01\n"
            "SDR record next : 0xffff\n"
            "SDR record bytes: 52\n"
            "Getting 33 bytes from SDR at offset 5\n"
            "Getting 2 bytes from SDR at offset 38\n"
            "CPU1 Temp        | 45.000     | degrees C  | ok    | na        | na        | na        | na        "
            "| na        | na        \n");
}

TEST_F(SensorListTest, LevelThreeAndUnknownFigures) {
  VERBOSE_LEVEL = 3;
  bmc_->add_record(testing::sdr_record(0x0006, 0xC0, Bytes{0x57}));
  // A three-byte information answer is too short, so the list's own figures print as unknown. The
  // walk's later information request still reports 4096 and 1.
  bmc_->answer_request(1, Bytes{0x00, 0x51, 0x01});  // information too short
  ASSERT_TRUE(list());
  EXPECT_EQ(captured_.out,
            "Querying SDR for sensor list, extended: false\n"
            "Querying SDR for sensor list\n"
            "SDR reservation ID 0101\n"
            "SDR free space: unknown\n"
            "SDR records   : unknown\n"
            "SDR reservation ID 0101\n"
            "SDR free space: 4096\n"
            "SDR records   : 1\n"
            "SDR reservation ID 0102\n"
            "SDR record ID   : 0x0006\n"
            "SDR record type : 0xc0\n"
            "SDR record next : 0xffff\n"
            "SDR record bytes: 1\n"
            "Getting 33 bytes from SDR at offset 5\n");
}

TEST_F(SensorListTest, LevelFiveMessagesOfTheList) {
  bmc_->add_record(testing::sdr_record(0x0007, 0x02, Bytes(18, 0x00)));
  // Requests 1 and 2 fail with 0xC1 and 0xC5. The list logs both failures and goes on, and the
  // walk still reaches the short compact record.
  bmc_->answer_request(1, Bytes{0xC1});
  bmc_->answer_request(2, Bytes{0xC5});  // no reservation for the list itself
  VERBOSE_LEVEL = 5;
  ASSERT_TRUE(list());
  const std::string& out = captured_.out;
  EXPECT_TRUE(
      out.starts_with("Querying SDR for sensor list, extended: false\n"
                      "Querying SDR for sensor list\n"
                      "Sending Get SDR Repository Info command\n"
                      "Get SDR Repository Info failed with completion code: 0xc1\n"
                      "SDR free space: unknown\n"
                      "SDR records   : unknown\n"
                      "sdr_info      = "))
      << out;
  EXPECT_TRUE(
      out.ends_with("read SdrRecord from header.id:7 ,record_type:2\n"
                    "Error: Failed to parse sensor record:Input bytes too short\n"
                    "SDR iterator finished\n"))
      << out;
}

TEST_F(SensorListTest, UnreadableBodyEndsTheListWithAnError) {
  add_store();
  // Requests: 2 of the list, 3 of the walk, record 1 header and body, record
  // 2 header and body (2 pieces), CPU1 reading and thresholds, then record 3's
  // header (13) and its first body piece (14).
  bmc_->answer_request(14, std::nullopt);
  const auto r = list();
  // The list stops at the failed piece. It returns that error, keeps the CPU line already printed,
  // and sends nothing after request 14.
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "Response error: No response received");
  EXPECT_EQ(captured_.out, kCpuLine);
  EXPECT_EQ(bmc_->sent().size(), 14u);
}

TEST_F(SensorListTest, RecordOfLengthZeroEndsTheList) {
  // An empty body gives a record length of 0, which ends the list with the same error.
  bmc_->add_record(testing::sdr_record(0x0001, 0x01, Bytes{}));
  const auto r = list();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "Response error: No response received");
}

TEST_F(SensorListTest, NoWalkEndsTheListSuccessfully) {
  log_level("error");
  // Request 6 is the walk's erase of the empty repository. When it fails, no walk is built, the
  // messages go to stdout and the [ERROR] log to stderr, and the list still returns success.
  bmc_->answer_request(6, Bytes{0xC1});  // the empty repository cannot be erased
  ASSERT_TRUE(list());
  EXPECT_EQ(captured_.out, "Unable to clear SDRR: Completion code error: 0xc1\nCannot erase SDRR. Give up.\n");
  EXPECT_EQ(captured_.err, "[ERROR] Could not build SDRR!\n");
}

TEST_F(SensorListTest, EntryFunctionRunsTheList) {
  add_store();
  // The interface is made without an explicit context, yet the output matches that of list().
  ASSERT_TRUE(ipmi_sensor_main(std::make_unique<FakeBmcIntf>(bmc_)));
  EXPECT_EQ(captured_.out, kCpuLine + kVoltsLine + kPsLine + kWatchdogLine);
}

TEST_F(SensorListTest, DispatchByRecordTypeAndReadingType) {
  testing::FakeBmcIntf intf(bmc_);
  // Record types that are not sensors print nothing and send nothing.
  for (const std::uint8_t type : {0x08, 0x10, 0x11, 0x12, 0xC0}) {
    ipmi_sensor_print_record(intf, Bytes(40, 0x01), type);
  }
  EXPECT_EQ(captured_.out, "");
  EXPECT_TRUE(bmc_->sent().empty());

  // A compact body of 20 bytes is handed on by its byte 8.
  Bytes twenty(20, 0x00);
  // Byte 2 is the sensor number behind the fallback names Discrete_33 and Sensor_33.
  twenty[2] = 0x33;
  // With byte 8 at 0x6F the body goes to the discrete line. With 0x01 it gives the short
  // no-reading line that threshold sensors print.
  twenty[8] = 0x6F;
  ipmi_sensor_print_record(intf, twenty, 0x02);
  EXPECT_EQ(captured_.out, std::string("Discrete_33      | 0x0        | discrete   | na    ") + kNaCells + "\n");
  captured_.clear();
  twenty[8] = 0x01;
  ipmi_sensor_print_record(intf, twenty, 0x02);
  EXPECT_EQ(captured_.out, "Sensor_33        | no reading        | na    \n");
}

}  // namespace
}  // namespace vantorctl::commands::sensor
