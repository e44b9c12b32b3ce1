// src/: start-up, the command line, logging, errors, output and text helpers.
//
// Start-up: parse the command line, set up logging and verbosity, open the
// interface, discover the addressing, and run the chosen command group.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.hpp"
#include "ipmi/intf.hpp"

namespace vantorctl {

// What start-up takes from its surroundings; tests give a fake interface.
struct Platform {
  std::function<std::unique_ptr<ipmi::IpmiIntf>(std::uint8_t devnum, const ipmi::IpmiContext& start)> make_intf;
};

Platform default_platform();

// The whole run; gives the exit status. argv is the process's own argument
// vector: secret option values in it are overwritten once parsed.
int run_main(int argc, char** argv, const Platform& platform);

// The controller's own IPMB address through PICMG or VITA discovery; 0 when
// neither applies.
std::uint8_t ipmi_acquire_ipmb_address(ipmi::IpmiIntf& intf);

// The group messages start-up prints for some parse errors instead of the
// parser's; gives the exit status when it printed one.
std::optional<int> answer_parse_error(const std::vector<std::string>& args, const cli::ParseError& error);

}  // namespace vantorctl
