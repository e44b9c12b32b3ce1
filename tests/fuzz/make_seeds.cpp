// Writes the seed corpus of the fuzz targets: every command line of a target
// run against the fake controllers of the unit tests, with each answer they
// gave recorded in the fuzz input layout.
//
//   vantorctl_fuzz_seeds <corpus folder>   (one folder per target inside)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "answers.hpp"
#include "commands/user/change.hpp"
#include "logging.hpp"
#include "main.hpp"
#include "output.hpp"
#include "process_state.hpp"
#include "support/controller_intf.hpp"
#include "support/fake_backoff.hpp"
#include "support/fake_bmc.hpp"
#include "support/fake_lan.hpp"
#include "support/fake_users.hpp"
#include "support/run.hpp"
#include "support/sdr_records.hpp"
#include "targets.hpp"

namespace vantorctl::fuzz {
namespace {

using testing::Bytes;
using testing::FakeBmc;
using testing::with_ok;

// A fake controller with fixed answers for some commands, and the answers it
// gave in the order asked.
struct Scenario {
  explicit Scenario(std::string n) : name(std::move(n)) {}
  std::string name;
  // Copies of a Scenario share one fake controller through this pointer.
  std::shared_ptr<FakeBmc> bmc = std::make_shared<FakeBmc>();
  // When set, a store of its own answers in place of the controller (the
  // LAN parameter store, the user store).
  std::function<std::optional<ipmi::IpmiResponse>(const ipmi::IpmiRequest&, const ipmi::IpmiContext&)> store;
  // (network function, command) -> answer, completion code first.
  std::map<std::pair<std::uint8_t, std::uint8_t>, Bytes> fixed;
};

// Answers as the scenario says and writes each answer down in the fuzz
// input layout.
class Recorder {
 public:
  // Holds references only: the scenario and the seed vector must outlive every use of the
  // Recorder.
  Recorder(const Scenario& s, std::vector<std::uint8_t>& out) : scenario_(s), out_(out) {}

  // A fixed entry for the request's network function and command wins, then the store when set,
  // then the fake controller. Whatever is chosen, an empty answer included, goes to encode_answer,
  // so a fuzz run replays the same sequence.
  std::optional<ipmi::IpmiResponse> answer(const ipmi::IpmiRequest& req, const ipmi::IpmiContext& ctx) {
    std::optional<ipmi::IpmiResponse> rsp;
    if (const auto f = scenario_.fixed.find({req.netfn(), req.cmd}); f != scenario_.fixed.end()) {
      rsp = ipmi::IpmiResponse::from_received(f->second);
    } else if (scenario_.store) {
      rsp = scenario_.store(req, ctx);
    } else {
      rsp = scenario_.bmc->answer(req, ctx);
    }
    encode_answer(out_, rsp);
    return rsp;
  }

 private:
  const Scenario& scenario_;
  std::vector<std::uint8_t>& out_;
};

class NullSink final : public output::Sink {
 public:
  void write_stdout(std::string_view) override {}
  void write_stderr(std::string_view) override {}
};

// Returns the variant byte followed by every answer the run was given, in request order.
std::vector<std::uint8_t> record(const Scenario& s, std::size_t variant, const std::vector<std::string>& words) {
  testing::RecordingBackoff backoff;
  // The backoff lives on this stack, hence the reset to null before returning.
  reset_process_state(&backoff);
  NullSink sink;
  output::set_sink(&sink);
  // A run that a user command ends goes on to the next seed.
  commands::user::set_exit_hook([](int) {});
  std::vector<std::uint8_t> seed{static_cast<std::uint8_t>(variant)};
  // Every interface the program opens gets a new Recorder writing into the same seed, so all
  // answers land in one stream in the order asked.
  Platform platform{[&](std::uint8_t, const ipmi::IpmiContext&) -> std::unique_ptr<ipmi::IpmiIntf> {
    return std::make_unique<testing::ControllerIntf<Recorder>>(std::make_shared<Recorder>(s, seed));
  }};
  std::vector<std::string> argv_words = words;
  argv_words.insert(argv_words.begin(), "vantorctl");
  testing::Argv argv(std::move(argv_words));
  run_main(argv.argc(), argv.argv(), platform);
  output::set_sink(nullptr);
  commands::user::set_exit_hook({});
  reset_process_state(nullptr);
  return seed;
}

// Get Device ID data with another manufacturer number.
Bytes device_id_of(std::uint32_t manufacturer) {
  // Only the three low bytes of the number are used, lowest first; e.g. 343 is 0x157 and gives
  // 0x57, 0x01, 0x00.
  return {0x20,
          0x01,
          0x02,
          0x15,
          0x51,
          0x02,
          static_cast<std::uint8_t>(manufacturer),
          static_cast<std::uint8_t>(manufacturer >> 8),
          static_cast<std::uint8_t>(manufacturer >> 16),
          0x11,
          0x08};
}

Scenario controller() {
  Scenario s("controller");
  s.fixed[{0x06, 0x02}] = Bytes{0x00};  // cold reset
  s.fixed[{0x06, 0x03}] = Bytes{0x00};  // warm reset
  s.bmc->device_id = {0x20, 0x81, 0x05, 0x31, 0x51, 0xBF, 0x57, 0x01, 0x00, 0x11, 0x08, 0x01, 0x02, 0x03, 0x04};
  return s;
}

Scenario chassis() {
  Scenario s("chassis");
  s.fixed[{0x00, 0x01}] = with_ok({0x61, 0x10, 0x40, 0x70});  // status
  s.fixed[{0x00, 0x02}] = Bytes{0x00};                        // control
  s.fixed[{0x00, 0x04}] = Bytes{0x00};                        // identify
  s.fixed[{0x00, 0x07}] = with_ok({0x01, 0x00});              // restart cause
  s.fixed[{0x00, 0x08}] = Bytes{0x00};                        // set boot options
  return s;
}

Scenario sensors() {
  Scenario s("sensors");
  testing::FullSensorFields fan;
  fan.sensor_num = 0x30;
  fan.entity_id = 0x1D;
  fan.sensor_type = 0x04;
  fan.units2 = 18;
  fan.m = 100;
  fan.thresholds[1] = 0x70;
  fan.thresholds[4] = 0x05;
  fan.name = "FAN1";
  testing::FullSensorFields volts;
  volts.sensor_num = 0x31;
  volts.sensor_type = 0x02;
  volts.units2 = 4;
  volts.m = 59;
  volts.b = 3;
  volts.r_exp = -3;
  volts.name = "12V";
  // Record ids run from 1 to 4, and the second argument is the record type: two records share one
  // type, and the other two have one type each.
  s.bmc->add_record(testing::sdr_record(0x0001, 0x01, fan.body()));
  s.bmc->add_record(testing::sdr_record(0x0002, 0x01, volts.body()));
  s.bmc->add_record(testing::sdr_record(0x0003, 0x02, testing::CompactSensorFields{}.body()));
  s.bmc->add_record(testing::sdr_record(0x0004, 0x03, testing::EventOnlyFields{}.body()));
  // Readings are keyed by sensor number; 0x30 and 0x31 are the fan and volts numbers set above.
  s.bmc->sensors[0x30].reading = Bytes{0x00, 0x36, 0xC0, 0x00};
  s.bmc->sensors[0x30].thresholds = Bytes{0x00, 0x12, 0x00, 0x05, 0x00, 0x00, 0x70, 0x00};
  s.bmc->sensors[0x31].reading = Bytes{0x00, 0xC4, 0xC0, 0x00};
  s.bmc->sensors[0x40].reading = Bytes{0x00, 0x00, 0xC0, 0x01, 0x80};
  return s;
}

// Used for sdr so that a listing meets a repository with no records.
Scenario empty_repository() { return Scenario("empty"); }

Bytes event(std::uint8_t sensor_type, std::uint8_t number, std::uint8_t event_type, std::uint8_t d1, std::uint8_t d2,
            std::uint8_t d3) {
  // Thirteen bytes: a prefix shared by all events, then the six arguments in order.
  return {0x00, 0xF1, 0x53, 0x65, 0x20, 0x00, 0x04, sensor_type, number, event_type, d1, d2, d3};
}

// Every event_log scenario holds the same eight records and differs only in the manufacturer
// number of its Get Device ID answer.
Scenario event_log(std::string name, std::uint32_t manufacturer) {
  Scenario s(std::move(name));
  s.bmc->device_id = device_id_of(manufacturer);
  s.bmc->add_sel(1, 0x02, event(0x01, 0x30, 0x01, 0x59, 0x58, 0x55));  // temperature above upper critical
  s.bmc->add_sel(2, 0x02, event(0x0C, 0x60, 0x6F, 0xA1, 0x00, 0x05));  // uncorrectable memory error
  s.bmc->add_sel(3, 0x02, event(0x07, 0x61, 0x6F, 0xA0, 0x01, 0x02));  // processor error
  s.bmc->add_sel(4, 0x02, event(0x13, 0x62, 0x6F, 0xA4, 0x10, 0x20));  // critical interrupt
  s.bmc->add_sel(5, 0x02, event(0x0F, 0x63, 0x6F, 0xA0, 0x03, 0x00));  // POST error
  s.bmc->add_sel(6, 0x02, event(0xC1, 0x64, 0x70, 0x01, 0x02, 0x03));  // OEM sensor type
  // Records 7 and 8 use record types other than 0x02, and their bodies are not built by event.
  s.bmc->add_sel(7, 0xC1, Bytes(13, 0x41));                            // OEM record
  s.bmc->add_sel(8, 0xF0, {'p', 'a', 'n', 'i', 'c', '!', 0, 0, 0, 0, 0, 0, 0});
  return s;
}

Scenario lan_channel() {
  Scenario s("lan");
  auto lan = std::make_shared<testing::FakeLan>();
  testing::store_example_configuration(*lan, 1);
  lan->stats = Bytes{0x00, 0x01, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFF,
                     0x00, 0x10, 0x00, 0x20, 0x00, 0x30, 0x00, 0x40, 0x00, 0x50};
  // The lambda holds a shared_ptr, so the LAN store lives as long as any copy of the scenario.
  s.store = [lan](const ipmi::IpmiRequest& req, const ipmi::IpmiContext& ctx) { return lan->answer(req, ctx); };
  return s;
}

Scenario user_accounts() {
  Scenario s("users");
  auto users = std::make_shared<testing::FakeUserBmc>();
  // User 2 is plain; user 1 has no name, user 3 another privilege, and user 4 a name with bytes
  // above 0x7F and is disabled.
  users->users[1] = testing::FakeUserBmc::User{};
  users->users[1].no_name = true;
  users->users[2] = testing::FakeUserBmc::named("admin");
  users->users[3] = testing::FakeUserBmc::named("operator");
  users->users[3].privilege = 0x03;
  users->users[4] = testing::FakeUserBmc::named("\xC3\xA9t\xE9");
  users->users[4].enabled = false;
  s.store = [users](const ipmi::IpmiRequest& req, const ipmi::IpmiContext& ctx) { return users->answer(req, ctx); };
  return s;
}

void write(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  // Binary mode, so no byte is translated on the way out.
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace
}  // namespace vantorctl::fuzz

int main(int argc, char** argv) {
  using namespace vantorctl::fuzz;
  // Exits with 2 on wrong usage, 1 when a command line sent nothing, and 0 once every seed is
  // written.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root = argv[1];
  // scenarios.at below throws std::out_of_range for a target with no entry here, so each target
  // from command_targets needs one.
  const std::map<std::string_view, std::vector<Scenario>> scenarios = {
      {"mc", {controller()}},
      {"sensor", {sensors()}},
      {"sdr", {sensors(), empty_repository()}},
      {"sel",
       {event_log("intel", 343), event_log("dell", 674), event_log("supermicro", 10876), event_log("qct", 7244),
        event_log("viking", 9237)}},
      {"chassis", {chassis()}},
      {"lan", {lan_channel()}},
      {"user", {user_accounts()}},
  };
  std::vector<std::string> cli_seeds;
  // One folder per target holds one seed per scenario and line, named scenario-index; e.g. sdr's
  // sixth line against the empty repository is empty-5.
  for (const auto& target : command_targets()) {
    const auto dir = root / target.name;
    std::filesystem::create_directories(dir);
    for (const auto& s : scenarios.at(target.name)) {
      for (std::size_t i = 0; i < target.lines.size(); ++i) {
        const auto seed = record(s, i, target.lines[i]);
        // A command line the parser refuses sends nothing: no use as a seed.
        if (seed.size() == 1) {
          std::fprintf(stderr, "%s: command line %zu sent no request\n", std::string(target.name).c_str(), i);
          return 1;
        }
        write(dir / (s.name + "-" + std::to_string(i)), seed);
      }
    }
    // The command-line target starts from the same words.
    for (const auto& words : target.lines) {
      std::string joined;
      // Words are joined with newlines, the separator cli_fuzz splits on; e.g. mc and info become
      // mc, a newline, then info.
      for (const auto& w : words) joined += (joined.empty() ? "" : "\n") + w;
      cli_seeds.push_back(joined);
    }
  }
  // These words go to the cli target alone and are not among any target's lines.
  for (const char* words : {"help", "user", "lan\nprint", "-V", "mc\nhelp", "chassis\npower", "sol", "-h"}) {
    cli_seeds.emplace_back(words);
  }
  std::filesystem::create_directories(root / "cli");
  // Files are numbered in the order gathered: target lines first, then the extra words.
  for (std::size_t i = 0; i < cli_seeds.size(); ++i) {
    write(root / "cli" / ("words-" + std::to_string(i)),
          std::vector<std::uint8_t>(cli_seeds[i].begin(), cli_seeds[i].end()));
  }
  return 0;
}
