// src/commands/sel/: SEL info, entries, event texts and vendor decoders.
//
// The sel command group: SEL information and the SEL listings.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/command.hpp"
#include "error.hpp"
#include "ipmi/intf.hpp"
#include "process_state.hpp"

namespace vantorctl::commands::sel {

struct SelCommand {
  struct Info {};
  struct List {
    std::vector<std::string> args;
  };
  struct Elist {
    std::vector<std::string> args;
  };
  std::variant<Info, List, Elist> action;

  static cli::Command define_subcommands(cli::Command cmd);
  static std::expected<SelCommand, cli::ParseError> from_matches(const cli::Matches& m);
};

// What the listing words ask for: an order word ("first" or "last") and a
// count, each optional.
struct SelListArgs {
  std::optional<std::string> order;
  std::optional<std::uint32_t> count;
};

std::expected<SelListArgs, std::string> parse_sel_list_args(const std::vector<std::string>& args);

std::expected<void, Error> ipmi_sel_main(SelCommand cmd, std::unique_ptr<ipmi::IpmiIntf> intf);

// Lists the first or last `count` records (every record when the count is
// absent or 0), as lines of `sel list` or, when extended, of `sel elist`.
std::expected<void, Error> ipmi_sel_list(ipmi::IpmiIntf& intf, const std::optional<std::string>& order,
                                         std::optional<std::uint32_t> count, bool extended);

// Lists the first n records when n > 0, the last -n when n < 0, every record
// when n is 0.
std::expected<void, Error> ipmi_sel_savelist_entries(ipmi::IpmiIntf& intf, std::int64_t count, bool extended);

// Forgets both caches; for tests.
void reset_sel_caches();

// The controller's Get Device ID data area, asked at most until one answer
// succeeds; nothing while none has.
std::optional<std::vector<std::uint8_t>> get_cached_device_info(ipmi::IpmiIntf& intf);

}  // namespace vantorctl::commands::sel
