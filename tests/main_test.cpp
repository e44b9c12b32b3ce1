/*
 * Runs the whole command line through run() and answer_parse_error. This covers argument parsing,
 * opening the device chosen with -d, and IPMB address discovery. It also covers applying -m, -t,
 * -b, -T and -B to the request context and dispatching the command. StartupTest swaps the
 * platform's interface factory for one that records the device number and starting context and
 * hands out a scripted interface, so tests see both the printed text and each request's context.
 * DeviceStartupTest runs the OpenIntf transport over a recorded kernel device instead, checking
 * message ids, the paths tried and the verbose output.
 */
#include "main.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "cli/command.hpp"
#include "interface/open/open.hpp"
#include "support/capture.hpp"
#include "support/command_line.hpp"
#include "support/fake_device.hpp"
#include "support/fake_intf.hpp"
#include "support/run.hpp"
#include "support/user_help.hpp"

namespace vantorctl {
namespace {

using testing::Bytes;
using testing::Script;

// Get Device ID data: device 0x20, revision 1, firmware 2.05, IPMI 2.0,
// support 0xBF, manufacturer 343, product 2048, aux 01 02 03 04.
const Bytes kDeviceId = {0x20, 0x01, 0x02, 0x05, 0x02, 0xBF, 0x57, 0x01, 0x00, 0x00, 0x08, 0x01, 0x02, 0x03, 0x04};

// This is the text mc info prints for kDeviceId. Support byte 0xBF lists seven devices, firmware
// bytes 02 05 print as 2.05, and the four aux bytes print one per line.
const std::string kMcInfo =
    "Device ID                 : 32\n"
    "Device Revision           : 1\n"
    "Firmware Revision         : 2.05\n"
    "IPMI Version              : 2.0\n"
    "Manufacturer ID           : 343\n"
    "Manufacturer Name         : Intel Corporation\n"
    "Product ID                : 2048 (0x0800)\n"
    "Product Name              : ZT5504\n"
    "Device Available          : yes\n"
    "Provides Device SDRs      : no\n"
    "Additional Device Support :\n"
    "    Sensor Device\n"
    "    SDR Repository Device\n"
    "    SEL Device\n"
    "    FRU Inventory Device\n"
    "    IPMB Event Receiver\n"
    "    IPMB Event Generator\n"
    "    Chassis Device\n"
    "Aux Firmware Rev Info     : \n"
    "    0x01\n"
    "    0x02\n"
    "    0x03\n"
    "    0x04\n";

class StartupTest : public testing::CommandLineTest {
 protected:
  void SetUp() override {
    CommandLineTest::SetUp();
    script_ = std::make_shared<Script>();
    // Each open records the device number and starting context, then returns an interface sharing
    // script_, so expectations added to script_ after SetUp still apply.
    platform_.make_intf = [this](std::uint8_t devnum, const ipmi::IpmiContext& start) {
      devnum_ = devnum;
      start_ = start;
      return std::make_unique<testing::ScriptedIntf>(script_, start);
    };
  }
  void TearDown() override {
    // Any expected request that the command never sent fails the test here.
    EXPECT_EQ(script_->pending(), 0u) << "requests expected but not sent";
    CommandLineTest::TearDown();
  }

  // Start-up's discovery: Get Device ID, then PICMG, then VITA unless PICMG
  // answered; an address of 0 means neither extension answers.
  void expect_discovery(std::uint8_t picmg_addr = 0) {
    // With a nonzero address, PICMG answers version 2.1 and its address request returns that
    // address, so no VITA query follows. Otherwise both extensions refuse with 0xC1.
    script_->expect(0x06, 0x01).ok(kDeviceId);
    if (picmg_addr != 0) {
      script_->expect(0x2C, 0x00, {0x00}).ok({0x00, 0x12});
      script_->expect(0x2C, 0x01, {0x00}).ok({0x00, 0x00, picmg_addr});
    } else {
      script_->expect(0x2C, 0x00, {0x00}).reply({0xC1});
      script_->expect(0x2C, 0x00, {0x03}).reply({0xC1});
    }
  }

  // The context of the last request the command sent.
  const ipmi::IpmiContext& last_context() const { return script_->sent().back().context; }

  // The factory shares this script with every interface it builds, and its sent() list ends with
  // the command's own request.
  std::shared_ptr<Script> script_;
  // These stay empty unless the factory runs, which lets a test prove that a run never opened the
  // device.
  std::optional<std::uint8_t> devnum_;
  std::optional<ipmi::IpmiContext> start_;
};

TEST_F(StartupTest, McInfoRunsAfterDiscovery) {
  expect_discovery();
  script_->expect(0x06, 0x01).ok(kDeviceId);
  EXPECT_EQ(run({"-d", "2", "mc", "info"}), 0);
  EXPECT_EQ(captured_.out, kMcInfo);
  EXPECT_EQ(captured_.err, "");
  // -d 2 reaches the factory as device number 2. The start context has my_addr 0x20 and response
  // size 25. The command's request goes out with size 35, target 0 and channel 0x0F.
  EXPECT_EQ(devnum_, 2);
  EXPECT_EQ(script_->calls, (std::vector<std::string>{"setup", "open"}));
  EXPECT_EQ(start_->my_addr, 0x20u);
  EXPECT_EQ(start_->max_response_size, 25);
  const auto& ctx = last_context();
  EXPECT_EQ(ctx.target_addr, 0u);
  EXPECT_EQ(ctx.target_ipmb_addr, 0);
  EXPECT_EQ(ctx.target_channel, 0x0F);
  EXPECT_EQ(ctx.max_response_size, 35);
  EXPECT_FALSE(ctx.transit.has_value());
  EXPECT_EQ(VERBOSE_LEVEL, 0u);
}

TEST_F(StartupTest, ChassisAloneOrHelpPrintsTheShortListWithoutTheDevice) {
  // Both forms print the short chassis list and return 0 without opening the device or turning on
  // debug skipping.
  for (const auto& words : {std::vector<std::string>{"chassis"}, std::vector<std::string>{"chassis", "help"}}) {
    captured_.clear();
    EXPECT_EQ(run(words), 0);
    EXPECT_EQ(captured_.out, "Chassis Commands:  status, power, identify, restart_cause, boot-dev\n");
    EXPECT_FALSE(devnum_.has_value());
    EXPECT_FALSE(debug_control::should_skip_debug());
  }
}

TEST_F(StartupTest, ParseErrorsEndTheRunBeforeTheDevice) {
  // Giving no words is a usage error, with status 2 and the usage text on standard error. -V
  // prints the version and returns 0.
  EXPECT_EQ(run({}), 2);
  EXPECT_TRUE(captured_.err.find("Usage: vantorctl") != std::string::npos);
  EXPECT_EQ(captured_.out, "");
  captured_.clear();
  EXPECT_EQ(run({"-V"}), 0);
  EXPECT_EQ(captured_.out, "vantorctl 1.0.0\n");
  captured_.clear();
  // A word before the group, here -v, stops the group message from applying, so the error stays a
  // parse error with status 2.
  EXPECT_EQ(run({"-v", "chassis", "foo"}), 2);
  EXPECT_EQ(captured_.out, "");
  EXPECT_NE(captured_.err, "");
  captured_.clear();
  // An unknown option after the command words also gives status 2, and the device is never opened.
  EXPECT_EQ(run({"mc", "info", "-v"}), 2);
  EXPECT_FALSE(devnum_.has_value());
}

TEST_F(StartupTest, GroupMessagesForUnknownWordsEndWithStatusZero) {
  // For chassis, lan and user, an unknown or missing word prints the group's own message and
  // returns 0. Nothing reaches standard error, and the device stays closed.
  EXPECT_EQ(run({"chassis", "foo"}), 0);
  EXPECT_EQ(captured_.out,
            "Invalid chassis command: foo\n"
            "Chassis Commands:  status, power, identify, policy, restart_cause, poh, bootdev, bootparam, selftest\n");
  captured_.clear();
  EXPECT_EQ(run({"lan", "foo"}), 0);
  EXPECT_EQ(captured_.out, "Invalid LAN command: foo\n");
  captured_.clear();
  EXPECT_EQ(run({"user"}), 0);
  EXPECT_TRUE(captured_.out.starts_with("Not enough parameters given.\nUser Commands:\n"));
  captured_.clear();
  EXPECT_EQ(run({"user", "foo"}), 0);
  EXPECT_TRUE(captured_.out.starts_with("Invalid user command: 'foo'\n\nUser Commands:\n"));
  EXPECT_EQ(captured_.err, "");
  EXPECT_FALSE(devnum_.has_value());
}

// answer_parse_error looks at the word after the program name. For chassis, lan and user it prints
// a message and returns 0; otherwise it returns no status and prints nothing.
TEST(ParseErrorAnswers, GroupMessagesNameTheWordAfterTheGroup) {
  testing::CapturedOutput captured;
  output::set_sink(&captured);
  const cli::ParseError unrecognized(cli::ErrorKind::UnrecognizedSubcommand, "foo", "");
  const cli::ParseError help(cli::ErrorKind::MissingSubcommandHelp, "", "");
  const cli::ParseError usage(cli::ErrorKind::Usage, "x", "");
  struct Case {
    std::vector<std::string> args;
    const cli::ParseError* error;
    std::optional<std::string> out;
  };
  const std::string& user_help = testing::kUserHelp;
  // The named word is the one right after the group, so chassis power foo names power and lan set
  // 2 ipaddr names set. user set with missing help, lan with a usage error, and the mc group get
  // no answer.
  const std::vector<Case> cases = {
      {{"vantorctl", "chassis", "power", "foo"},
       &unrecognized,
       "Invalid chassis command: power\n"
       "Chassis Commands:  status, power, identify, policy, restart_cause, poh, bootdev, bootparam, selftest\n"},
      {{"vantorctl", "chassis", "foo"},
       &unrecognized,
       "Invalid chassis command: foo\n"
       "Chassis Commands:  status, power, identify, policy, restart_cause, poh, bootdev, bootparam, selftest\n"},
      {{"vantorctl", "user"}, &help, "Not enough parameters given.\n" + user_help},
      {{"vantorctl", "user", "foo"}, &unrecognized, "Invalid user command: 'foo'\n\n" + user_help},
      {{"vantorctl", "user", "set"}, &help, std::nullopt},
      {{"vantorctl", "lan", "set", "2", "ipaddr"}, &unrecognized, "Invalid LAN command: set\n"},
      {{"vantorctl", "lan", "foo"}, &usage, std::nullopt},
      {{"vantorctl", "-v", "chassis", "foo"}, &unrecognized, std::nullopt},
      {{"vantorctl", "mc", "foo"}, &unrecognized, std::nullopt},
  };
  for (const auto& c : cases) {
    captured.clear();
    const auto status = answer_parse_error(c.args, *c.error);
    if (c.out) {
      EXPECT_EQ(status, 0) << c.args[1];
      EXPECT_EQ(captured.out, *c.out);
    } else {
      EXPECT_FALSE(status.has_value()) << c.args[1];
      EXPECT_EQ(captured.out, "");
    }
  }
  // Resets the output sink so that later tests do not write into this local capture.
  output::set_sink(nullptr);
}

TEST_F(StartupTest, OpenFailureIsReportedWithStatusZero) {
  // The open error text is printed unchanged on standard error, the status stays 0, and no request
  // is sent.
  script_->open_error = IpmiError::system(
      "Could not open device at /dev/ipmi0 or /dev/ipmi/0 or /dev/ipmidev/0: No such file or directory");
  EXPECT_EQ(run({"mc", "info"}), 0);
  EXPECT_EQ(captured_.err,
            "Could not open device at /dev/ipmi0 or /dev/ipmi/0 or /dev/ipmidev/0: No such file or directory\n");
  EXPECT_EQ(captured_.out, "");
  EXPECT_TRUE(script_->sent().empty());
}

TEST_F(StartupTest, CommandErrorIsLoggedAndTheStatusStaysZero) {
  expect_discovery();
  // MC reset warm is network function 0x06 command 0x03. Its silence becomes an error record,
  // while the exit status stays 0.
  script_->expect(0x06, 0x03).no_reply();
  EXPECT_EQ(run({"mc", "reset", "warm"}), 0);
  EXPECT_EQ(captured_.err, "[ERROR] Error: MC reset command failed: no response\n");
  EXPECT_EQ(captured_.out, "");
}

TEST_F(StartupTest, SolIsNotImplemented) {
  expect_discovery();
  // The sol group returns status 1 after discovery has run.
  EXPECT_EQ(run({"sol", "info"}), 1);
  EXPECT_EQ(captured_.err, "not implemented\n");
}

TEST_F(StartupTest, ChosenAddressWinsOverTheDiscoveredOne) {
  // -m 32 equals the own address already set at open: nothing is set again.
  expect_discovery(0x82);
  script_->expect(0x06, 0x01).ok(kDeviceId);
  // Discovery finds 0x82, but -m 32 chooses 0x20, the address the interface already has, so no
  // set_my_addr call is made. The target becomes 0x20, and the discovered value only fills
  // target_ipmb_addr, which -v reports as an info record.
  EXPECT_EQ(run({"-v", "-m", "32", "mc", "info"}), 0);
  EXPECT_EQ(script_->calls, (std::vector<std::string>{"setup", "open"}));
  const auto& ctx = last_context();
  EXPECT_EQ(ctx.my_addr, 0x20u);
  EXPECT_EQ(ctx.target_addr, 0x20u);
  EXPECT_EQ(ctx.target_ipmb_addr, 0x82);
  EXPECT_EQ(captured_.err, "[INFO ] Discovered Target IPMB-0 address 0x82\n");
  EXPECT_EQ(VERBOSE_LEVEL, 1u);
}

TEST_F(StartupTest, FailedAddressChangeIsReportedAndTakenAllTheSame) {
  // With no -m, the discovered 0x82 is applied through set_my_addr. Its failure is printed, but
  // the context still uses 0x82 for my_addr and target_addr.
  script_->set_my_addr_error = IpmiError::system("Failed to set my address: EINVAL: Invalid argument");
  expect_discovery(0x82);
  script_->expect(0x06, 0x01).ok(kDeviceId);
  EXPECT_EQ(run({"mc", "info"}), 0);
  EXPECT_EQ(script_->calls, (std::vector<std::string>{"setup", "open", "set_my_addr 0x82"}));
  EXPECT_EQ(captured_.err, "Unable to set my address to 0x82: Failed to set my address: EINVAL: Invalid argument\n");
  const auto& ctx = last_context();
  EXPECT_EQ(ctx.my_addr, 0x82u);
  EXPECT_EQ(ctx.target_addr, 0x82u);
  EXPECT_EQ(ctx.target_ipmb_addr, 0x82);
}

TEST_F(StartupTest, TargetAndTransitOptions) {
  struct Case {
    std::vector<std::string> options;
    std::uint32_t target_addr;
    std::uint8_t target_channel;
    std::optional<std::pair<std::uint32_t, std::uint8_t>> transit;
  };
  // -t sets the target with channel 0, and -b sets its channel. -T and -B change nothing without
  // -t. With -t, a transit exists when -T or -B is given, and its missing part takes 0, so -B 7
  // alone gives transit 0:7.
  const std::vector<Case> cases = {
      {{"-t", "114"}, 0x72, 0x00, std::nullopt},
      {{"-t", "114", "-b", "3"}, 0x72, 0x03, std::nullopt},
      {{"-T", "130"}, 0x00, 0x0F, std::nullopt},
      {{"-T", "130", "-B", "2"}, 0x00, 0x0F, std::nullopt},
      {{"-t", "114", "-B", "7"}, 0x72, 0x00, std::pair<std::uint32_t, std::uint8_t>{0, 7}},
      {{"-t", "114", "-b", "7", "-T", "130"}, 0x72, 0x07, std::pair<std::uint32_t, std::uint8_t>{0x82, 0}},
      {{"-t", "114", "-b", "7", "-T", "130", "-B", "1"}, 0x72, 0x07, std::pair<std::uint32_t, std::uint8_t>{0x82, 1}},
  };
  for (const auto& c : cases) {
    captured_.clear();
    expect_discovery();
    script_->expect(0x06, 0x01).ok(kDeviceId);
    auto words = c.options;
    words.insert(words.end(), {"mc", "info"});
    EXPECT_EQ(run(words), 0);
    const auto& ctx = last_context();
    EXPECT_EQ(ctx.target_addr, c.target_addr) << c.options[1];
    EXPECT_EQ(ctx.target_channel, c.target_channel) << c.options[1];
    ASSERT_EQ(ctx.transit.has_value(), c.transit.has_value()) << c.options[1];
    if (c.transit) {
      EXPECT_EQ(ctx.transit->addr, c.transit->first);
      EXPECT_EQ(ctx.transit->channel, c.transit->second);
    }
    // These runs use expect_discovery without an address, so target_ipmb_addr stays 0.
    EXPECT_EQ(ctx.target_ipmb_addr, 0);
    EXPECT_EQ(captured_.err, "");
  }
}

TEST_F(StartupTest, SecretValuesAreOverwrittenInTheArguments) {
  expect_discovery();
  script_->expect(0x06, 0x01).ok(kDeviceId);
  // The password after -P becomes as many x characters as it had. --kg-key keeps its option name
  // with only the value masked, and the password never appears in the output.
  EXPECT_EQ(run({"-P", "hunter2", "--kg-key=k3y", "mc", "info"}), 0);
  EXPECT_STREQ(argv_->argv()[2], "xxxxxxx");
  EXPECT_STREQ(argv_->argv()[3], "--kg-key=xxx");
  EXPECT_EQ(captured_.out.find("hunter2"), std::string::npos);
}

// The whole road through the real transport and a fake kernel device.
class DeviceStartupTest : public testing::CommandLineTest {
 protected:
  void SetUp() override {
    CommandLineTest::SetUp();
    // Only /dev/ipmi0, the path for the default device number 0, opens, returning 3.
    device_.open_results["/dev/ipmi0"] = 3;
    platform_.make_intf = [this](std::uint8_t devnum, const ipmi::IpmiContext& start) {
      return std::make_unique<interface::open::OpenIntf>(devnum, start, device_);
    };
  }
  // Answers for open's Get Device ID, then discovery with neither extension.
  void answer_start_up() {
    // Each reply starts with its completion code, so 0x00 is prepended to the device id data.
    Bytes id{0x00};
    id.insert(id.end(), kDeviceId.begin(), kDeviceId.end());
    device_.replies.push_back({testing::response(id)});
    device_.replies.push_back({testing::response(id)});
    device_.replies.push_back({testing::response({0xC1})});
    device_.replies.push_back({testing::response({0xC1})});
  }

  testing::FakeIpmiDevice device_;
};

TEST_F(DeviceStartupTest, VerboseThreeShowsTheFixedBlockThenTheCommandsRequests) {
  answer_start_up();
  Bytes id{0x00};
  id.insert(id.end(), kDeviceId.begin(), kDeviceId.end());
  device_.replies.push_back({testing::response(id)});
  EXPECT_EQ(run({"-vvv", "mc", "info"}), 0);
  // At -vvv the start-up block shows each request's header and data, the discovery results and a
  // summary of the interface addresses. A blank line follows, then the command's own request.
  EXPECT_EQ(captured_.out,
            "Using ipmi device 0\n"
            "Set IPMB address to 0x20\n"
            "OpenIPMI Request Message Header:\n"
            "  netfn     = 0x6\n"
            "  cmd       = 0x1\n"
            "Iana: 343\n"
            "Running Get PICMG Properties my_addr 0x20, transit 0, target 0\n"
            "OpenIPMI Request Message Header:\n"
            "  netfn     = 0x2c\n"
            "  cmd       = 0x0\n"
            "OpenIPMI Request Message Data (1 bytes)\n"
            " 00\n"
            "Error response 0xc1 from Get PICMG Properities\n"
            "Running Get VSO Capabilities my_addr 0x20, transit 0, target 0\n"
            "OpenIPMI Request Message Header:\n"
            "  netfn     = 0x2c\n"
            "  cmd       = 0x0\n"
            "OpenIPMI Request Message Data (1 bytes)\n"
            " 03\n"
            "Invalid completion code received: Invalid command\n"
            "Acquire IPMB address\n"
            "Discovered IPMB address 0x0\n"
            "Interface address: my_addr 0x20 transit 0:0 target 0x20:0 ipmb_target 0\n"
            "\n"
            "OpenIPMI Request Message Header:\n"
            "  netfn     = 0x6\n"
            "  cmd       = 0x1\n" +
                kMcInfo);
  EXPECT_EQ(captured_.err, "");
  // Open's query, the discovery's three requests, then the command's.
  ASSERT_EQ(device_.sent.size(), 5u);
  // Message ids count up from 0 across all five requests. The own address is set once, to 0x20,
  // and the gets-events setting is called once with 1.
  for (std::size_t i = 0; i < device_.sent.size(); ++i) EXPECT_EQ(device_.sent[i].msgid, static_cast<long>(i));
  EXPECT_EQ(device_.addresses, std::vector<unsigned>{0x20});
  EXPECT_EQ(device_.gets_events_args, std::vector<int>{1});
}

TEST_F(DeviceStartupTest, VerboseOneAndTwoBlocks) {
  answer_start_up();
  Bytes id{0x00};
  id.insert(id.end(), kDeviceId.begin(), kDeviceId.end());
  device_.replies.push_back({testing::response(id)});
  EXPECT_EQ(run({"-v", "mc", "info"}), 0);
  // At -v only the VITA lines and the discovered address appear, with no PICMG attempt and no
  // headers.
  EXPECT_EQ(captured_.out,
            "Running Get VSO Capabilities my_addr 0x20, transit 0, target 0\n"
            "Invalid completion code received: Invalid command\n"
            "Discovered IPMB address 0x0\n" +
                kMcInfo);
}

TEST_F(DeviceStartupTest, VerboseTwoBlockCarriesTheManufacturer) {
  answer_start_up();
  // A reply holding just completion code 0x00 answers the cold reset. At -vv the block matches
  // -vvv minus the message headers and data.
  device_.replies.push_back({testing::response({0x00})});
  EXPECT_EQ(run({"-vv", "mc", "reset", "cold"}), 0);
  EXPECT_EQ(captured_.out,
            "Using ipmi device 0\n"
            "Set IPMB address to 0x20\n"
            "Iana: 343\n"
            "Running Get PICMG Properties my_addr 0x20, transit 0, target 0\n"
            "Error response 0xc1 from Get PICMG Properities\n"
            "Running Get VSO Capabilities my_addr 0x20, transit 0, target 0\n"
            "Invalid completion code received: Invalid command\n"
            "Acquire IPMB address\n"
            "Discovered IPMB address 0x0\n"
            "Interface address: my_addr 0x20 transit 0:0 target 0x20:0 ipmb_target 0\n"
            "\n"
            "Sent cold reset command to MC\n");
}

TEST_F(DeviceStartupTest, MissingDeviceNamesAllThreePaths) {
  // With no path opening, device 3 is tried as /dev/ipmi3, /dev/ipmi/3 and /dev/ipmidev/3 in that
  // order, and a single message names all three.
  device_.open_results.clear();
  EXPECT_EQ(run({"-d", "3", "mc", "info"}), 0);
  EXPECT_EQ(captured_.err,
            "Could not open device at /dev/ipmi3 or /dev/ipmi/3 or /dev/ipmidev/3: No such file or directory\n");
  EXPECT_EQ(device_.opened_paths, (std::vector<std::string>{"/dev/ipmi3", "/dev/ipmi/3", "/dev/ipmidev/3"}));
}

}  // namespace
}  // namespace vantorctl
