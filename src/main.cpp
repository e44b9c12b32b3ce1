/*
 * Drives one run of the program. run_main parses the arguments, scrubs secrets from the visible
 * command line, sets up logging and opens the interface from the platform's factory. It then
 * discovers the controller's IPMB address, applies the addressing options and hands the command to
 * its group. Discovery tries PICMG and then VITA, and the address it finds becomes both our own
 * address and the target, unless options say otherwise. dispatch picks the group's entry function
 * by the command variant's alternative and gives the exit status, which is 0 for every group
 * except SOL.
 */
#include "main.hpp"

#include <fmt/format.h>

#include <string_view>
#include <utility>
#include <variant>

#include "cli.hpp"
#include "debug_control.hpp"
#include "interface/open/open.hpp"
#include "ipmi/ipmi.hpp"
#include "ipmi/picmg.hpp"
#include "ipmi/vita.hpp"
#include "logging.hpp"
#include "output.hpp"

namespace vantorctl {

namespace {

constexpr std::string_view LOG_TARGET = "vantorctl";

// Overwrites the secret values in the process's arguments (what other users
// see of the command line) and wipes them from our own copy.
void scrub_secrets(char** argv, std::vector<std::string>& args, const std::vector<cli::SecretPosition>& secrets) {
  // Each position gives an argument index, offset and length that must be valid in both argv and
  // args; the visible copy gets 'x' characters and our copy is wiped.
  for (const auto& s : secrets) {
    for (std::size_t i = 0; i < s.length; ++i) argv[s.arg_index][s.offset + i] = 'x';
    wipe_bytes(args[s.arg_index].data() + s.offset, s.length);
  }
}

ipmi::IpmiContext start_context(const cli::GlobalArgs& g) {
  ipmi::IpmiContext ctx;
  // A non-zero -m address is our starting address, and 0x20 is used otherwise; the other fields
  // repeat IpmiContext's defaults.
  ctx.my_addr = g.arg_addr != 0 ? g.arg_addr : 0x20;
  ctx.target_addr = 0;
  ctx.target_channel = 0x0F;
  ctx.target_ipmb_addr = 0x20;
  ctx.max_request_size = 25;
  ctx.max_response_size = 25;
  ctx.csv_output = g.csv_output;
  ctx.extended = false;
  ctx.verbose = g.verbose;
  return ctx;
}

// Applies the discovered address and the -m, -t, -b, -T and -B options.
void apply_addressing(ipmi::IpmiIntf& intf, const cli::GlobalArgs& g, std::uint8_t acquired) {
  // An explicit address wins over the discovered one; when both are 0, our address is left as it
  // is.
  const std::uint8_t chosen = g.arg_addr != 0 ? g.arg_addr : acquired;
  if (chosen != 0 && chosen != static_cast<std::uint8_t>(intf.context().my_addr)) {
    // If the interface refuses the address, the error is printed and the context records the
    // address anyway.
    if (auto set = intf.set_my_addr(chosen); !set) {
      output::eprint("Unable to set my address to 0x{:x}: {}\n", chosen, set.error().message());
      intf.context().my_addr = chosen;
    }
  }
  ipmi::with_context(intf, [&](ipmi::IpmiContext& ctx) {
    // Example: discovery finds 0x82 and no options are given, so my_addr and target_addr both
    // become 0x82, which by IpmiContext's rule keeps requests on the system interface.
    ctx.target_addr = chosen;
    // A transit address counts only together with a target address (double bridging); on its own
    // it is ignored and the target stays the chosen address.
    if (g.transit_addr != 0) {
      if (g.target_addr != 0) {
        ctx.target_addr = g.target_addr;
        ctx.target_channel = g.target_channel;
        ctx.transit = ipmi::Transit{g.transit_addr, g.transit_channel};
      }
    } else if (g.target_addr != 0) {
      ctx.target_addr = g.target_addr;
      ctx.target_channel = g.target_channel;
      // Single bridging: a transit channel given without a transit address is kept, with address
      // 0.
      ctx.transit = g.transit_channel != 0 ? std::optional(ipmi::Transit{0, g.transit_channel}) : std::nullopt;
    }
    // Stored even when it is 0, and bridge_to_sensor then skips its check for the controller's own
    // sensors.
    ctx.target_ipmb_addr = acquired;
  });
  if (acquired != 0) logging::info(LOG_TARGET, "Discovered Target IPMB-0 address 0x{:02x}", acquired);
}

// An overload set of callables, one per alternative of a variant.
template <class... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

// How a group's failure is printed, once per error kind: a plain text and an
// error object both go to the log as "Error: ...".
void report_failure(const std::string& text) { logging::error(LOG_TARGET, "Error: {}", text); }
// Any error type with message() is reported through the text overload above.
template <class E>
void report_failure(const E& error) {
  report_failure(error.message());
}

template <class E>
int finish(const std::expected<void, E>& result) {
  // The exit status is 0 whether or not the group failed; a failure shows only in the log.
  if (!result) report_failure(result.error());
  return 0;
}

// Runs the group's entry function and gives the exit status.
int dispatch(cli::MainCommand command, std::unique_ptr<ipmi::IpmiIntf> intf) {
  using namespace commands;
  // command is moved into the visit and each alternative moves intf into its group, so intf cannot
  // be used after this call.
  return std::visit(
      Overloaded{
          [&](chassis::ChassisCommand cmd) { return finish(chassis::ipmi_chassis_main(cmd, std::move(intf))); },
          [&](mc::McCommand cmd) { return finish(mc::ipmi_mc_main(std::move(cmd), std::move(intf))); },
          [&](std::optional<sensor::SensorCommand>) { return finish(sensor::ipmi_sensor_main(std::move(intf))); },
          [&](sdr::SdrCommand cmd) { return finish(sdr::ipmi_sdr_main(cmd, std::move(intf))); },
          [&](user::UserCommand cmd) {
            // The user group reports its own failures plainly.
            if (auto r = user::ipmi_user_main(std::move(cmd), std::move(intf)); !r) {
              // Printed on standard error without the "Error: " prefix, whatever the log filter
              // says.
              output::eprint("{}\n", r.error().message());
            }
            return 0;
          },
          [&](lan::LanCommand cmd) { return finish(lan::ipmi_lan_main(std::move(cmd), std::move(intf))); },
          [](const cli::SolCommand&) {
            // SOL has no entry function here, and it is the one group that exits with 1.
            output::err("not implemented\n");
            return 1;
          },
          [&](sel::SelCommand cmd) { return finish(sel::ipmi_sel_main(std::move(cmd), std::move(intf))); },
      },
      std::move(command));
}

}  // namespace

Platform default_platform() {
  // Each call builds an OpenIntf for the device number, starting from the given context.
  return Platform{[](std::uint8_t devnum, const ipmi::IpmiContext& start) -> std::unique_ptr<ipmi::IpmiIntf> {
    return std::make_unique<interface::open::OpenIntf>(devnum, start);
  }};
}

std::uint8_t ipmi_acquire_ipmb_address(ipmi::IpmiIntf& intf) {
  // The answer is not used; the controller sees the same sequence of requests
  // as from other tools.
  intf.sendrecv(ipmi::IpmiRequest::make(ipmi::NETFN_APP, ipmi::BMC_GET_DEVICE_ID));
  // PICMG is tried first; VITA is probed only when PICMG discovery fails, and 0 means neither gave
  // a usable answer.
  if (ipmi::picmg_discover(intf)) return ipmi::ipmi_picmg_ipmb_address(intf);
  if (ipmi::vita_discover(intf)) return ipmi::ipmi_vita_ipmb_address(intf);
  return 0;
}

std::optional<int> answer_parse_error(const std::vector<std::string>& args, const cli::ParseError& error) {
  // Only the first argument is looked at as the group, so a global option placed before the group
  // falls through to the parser's own message.
  if (args.size() < 2) return std::nullopt;
  const std::string& group = args[1];
  const bool unrecognized = error.kind() == cli::ErrorKind::UnrecognizedSubcommand;
  const bool has_word = args.size() > 2;
  // Each handled case prints its own text and ends with status 0 instead of the parser's error
  // output.
  if (group == "chassis" && unrecognized && has_word) {
    output::print("Invalid chassis command: {}\n", args[2]);
    output::out(
        "Chassis Commands:  status, power, identify, policy, restart_cause, poh, bootdev, bootparam, selftest\n");
    return 0;
  }
  // A bare "user" with no subcommand word shows the user help.
  if (group == "user" && error.kind() == cli::ErrorKind::MissingSubcommandHelp && !has_word) {
    commands::user::show_user_commands_help();
    return 0;
  }
  if (group == "user" && unrecognized && has_word) {
    output::print("Invalid user command: '{}'\n", args[2]);
    output::out("\n");
    commands::user::show_user_commands_help_impl(false);
    return 0;
  }
  if (group == "lan" && unrecognized && has_word) {
    output::print("Invalid LAN command: {}\n", args[2]);
    return 0;
  }
  return std::nullopt;
}

int run_main(int argc, char** argv, const Platform& platform) {
  std::vector<std::string> args(argv, argv + argc);

  // `chassis` alone or `chassis help` gets the short list before anything else.
  if (args.size() >= 2 && args[1] == "chassis" && (args.size() == 2 || (args.size() == 3 && args[2] == "help"))) {
    // Handled on the raw arguments before parsing, so neither the parser nor the interface is
    // involved.
    output::out("Chassis Commands:  status, power, identify, restart_cause, boot-dev\n");
    return 0;
  }

  debug_control::hide_loading_interface_message();

  std::vector<cli::SecretPosition> secrets;
  auto parsed = cli::Cli::parse_args(args, &secrets);
  // Scrubbing comes before any error handling, so a failed parse still hides the secrets; args is
  // scrubbed too, so every later use of it sees the wiped bytes.
  scrub_secrets(argv, args, secrets);
  if (!parsed) {
    if (const auto status = answer_parse_error(args, parsed.error())) return *status;
    return parsed.error().print();
  }
  cli::Cli cli = std::move(*parsed);
  const cli::GlobalArgs& g = cli.global;

  // The logger needs the parsed -v count, so any record made before this point is dropped.
  logging::setup_logger(g.verbose);
  VERBOSE_LEVEL = g.verbose;

  // A user command with an incomplete privilege gets the help text before any interface is opened.
  if (const auto* user = std::get_if<commands::user::UserCommand>(&cli.command);
      user != nullptr && user->is_incomplete_priv()) {
    commands::user::show_user_commands_help_impl(false);
    return 0;
  }

  std::unique_ptr<ipmi::IpmiIntf> intf = platform.make_intf(g.devnum, start_context(g));
  intf->setup();
  if (auto opened = intf->open(); !opened) {
    output::eprint("{}\n", opened.error().message());
    // An open failure is printed, and the run still exits with 0.
    return 0;
  }

  // Discovery has to come after open and before addressing, because the address it finds feeds
  // apply_addressing.
  const std::uint8_t acquired = ipmi_acquire_ipmb_address(*intf);
  apply_addressing(*intf, g, acquired);

  debug_control::reset_debug_state();
  return dispatch(std::move(cli.command), std::move(intf));
}

}  // namespace vantorctl
