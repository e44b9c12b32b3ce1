#include "commands/sel/sel.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <string_view>

#include "commands/sdr/iter.hpp"
#include "commands/sel/entry.hpp"
#include "commands/sel/info.hpp"
#include "ipmi/bytes.hpp"
#include "ipmi/ipmi.hpp"
#include "ipmi/oem.hpp"
#include "output.hpp"

namespace vantorctl::commands::sel {

thread_local std::uint32_t OEM_CACHE = OEM_CACHE_UNSET;
thread_local std::optional<std::vector<std::uint8_t>> DEVICE_INFO_CACHE;

void reset_sel_caches() {
  OEM_CACHE = OEM_CACHE_UNSET;
  DEVICE_INFO_CACHE.reset();
}

namespace {

constexpr std::uint8_t IPMI_CMD_RESERVE_SEL = 0x42;

cli::Command list_command(std::string name) {
  return cli::Command(std::move(name)).arg(cli::Arg::positional("args").value_name("ARGS").action(cli::Action::Append));
}

// A decimal number in the signed 32-bit range with an optional sign, as its
// magnitude.
std::optional<std::uint32_t> parse_count(std::string_view word) {
  // from_chars takes a minus sign but not a plus sign.
  if (word.starts_with('+')) {
    word.remove_prefix(1);
    if (word.starts_with('-')) return std::nullopt;
  }
  std::int64_t value = 0;
  const auto* end = word.data() + word.size();
  const auto [ptr, ec] = std::from_chars(word.data(), end, value);
  if (word.empty() || ec != std::errc{} || ptr != end) return std::nullopt;
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(value < 0 ? -value : value);
}

// Sensor records of the repository under every key an event's generator id
// may name them by, so that elist finds each one with a single lookup.
SensorMap build_sensor_map(ipmi::IpmiIntf& intf) {
  SensorMap map;
  auto iter = sdr::SdrIterator::create(intf, false);
  if (!iter) return map;
  auto records = iter->sdrr_get_records();
  if (!records) return map;
  // Owner, sensor number and sensor type sit in the first 8 body bytes of
  // every sensor record; shorter bodies cannot be sensor records.
  constexpr std::size_t kMinBody = 20;
  for (const auto& rec : *records) {
    if (rec.body.size() < kMinBody) continue;
    const ipmi::ByteReader body(rec.body);
    const std::uint8_t owner = body.u8(0);
    const std::uint8_t number = body.u8(2);
    const std::uint8_t type = body.u8(7);
    const std::array<std::uint16_t, 4> owners = {
        owner,
        static_cast<std::uint16_t>(owner | 0x20),
        static_cast<std::uint16_t>(owner * 256 + 0x20),
        0x20,
    };
    for (const auto o : owners) map.insert_or_assign(SensorKey{o, number, type}, rec);
  }
  return map;
}

// The walk stops where a next record id leads back to a record it already
// fetched: following it would list the same records forever.
Error chain_loops_back(std::uint16_t next_id) {
  return Error::msg(fmt::format("SEL record chain loops back to record {:x}", next_id));
}

// Walks from a record id, printing each record, until the chain ends or
// `limit` records (0: no limit) have been listed.
std::expected<void, Error> list_from(ipmi::IpmiIntf& intf, ipmi::RecordChain& chain, std::uint16_t id,
                                     std::uint32_t limit, bool extended, const SensorMap& sensors) {
  std::uint32_t listed = 0;
  for (;;) {
    const auto next = try_next_entry_id(intf, chain, id, extended, sensors);
    if (!next) return std::unexpected(next.error());
    if (*next == 0) return {};
    ++listed;
    if (limit != 0 && listed == limit) return {};
    if (*next == SEL_LAST_RECORD_ID) return {};
    if (chain.loops_back(*next)) return std::unexpected(chain_loops_back(*next));
    id = *next;
  }
}

// Steps over `skip` records from the first one without printing them; the
// id to list from, or nothing when the chain ended exactly there. A record
// whose next id stays 0 makes the skipping give up and list from the start.
// Asking for the last record (0xFFFF) again is bounded by the count and is no
// loop.
std::expected<std::optional<std::uint16_t>, Error> skip_records(ipmi::IpmiIntf& intf, ipmi::RecordChain& chain,
                                                                std::uint32_t skip) {
  std::uint16_t id = SEL_FIRST_RECORD_ID;
  for (std::uint32_t skipped = 0; skipped < skip;) {
    auto entry = ipmi_sel_get_entry(intf, id);
    if (!entry) return std::unexpected(entry.error());
    if (entry->next_id == 0) {
      entry = ipmi_sel_get_entry(intf, id);
      if (!entry) return std::unexpected(entry.error());
      if (entry->next_id == 0) {
        chain.restart();
        return SEL_FIRST_RECORD_ID;
      }
    }
    chain.fetched(id, entry->record_id);
    if (entry->next_id != SEL_LAST_RECORD_ID && chain.loops_back(entry->next_id)) {
      return std::unexpected(chain_loops_back(entry->next_id));
    }
    id = entry->next_id;
    ++skipped;
  }
  if (id == SEL_LAST_RECORD_ID) return std::nullopt;
  return id;
}

}  // namespace

cli::Command SelCommand::define_subcommands(cli::Command cmd) {
  cmd.subcommand(cli::Command("info")).subcommand(list_command("list")).subcommand(list_command("elist"));
  return cmd;
}

std::expected<SelCommand, cli::ParseError> SelCommand::from_matches(const cli::Matches& m) {
  const std::string* name = m.subcommand_name();
  if (name == nullptr) return std::unexpected(cli::ParseError::missing_subcommand());
  if (*name == "info") return SelCommand{Info{}};
  if (*name == "list") return SelCommand{List{m.subcommand_matches()->get_texts("args")}};
  if (*name == "elist") return SelCommand{Elist{m.subcommand_matches()->get_texts("args")}};
  return std::unexpected(cli::ParseError::invalid_subcommand(*name));
}

std::expected<SelListArgs, std::string> parse_sel_list_args(const std::vector<std::string>& args) {
  switch (args.size()) {
    case 0: return SelListArgs{};
    case 1: {
      const auto count = parse_count(args[0]);
      if (!count) return std::unexpected(fmt::format("Numeric argument required; got '{}'", args[0]));
      return SelListArgs{"first", count};
    }
    case 2: {
      if (args[0] != "first" && args[0] != "last") {
        return std::unexpected(fmt::format("Unknown sel list option: {}", args[0]));
      }
      const auto count = parse_count(args[1]);
      if (!count) return std::unexpected(fmt::format("Numeric argument required; got '{}'", args[1]));
      return SelListArgs{args[0], count};
    }
    default: return std::unexpected(std::string("Too many arguments for sel list command"));
  }
}

std::expected<void, Error> ipmi_sel_main(SelCommand cmd, std::unique_ptr<ipmi::IpmiIntf> intf) {
  struct Run {
    ipmi::IpmiIntf& intf;
    std::expected<void, Error> operator()(const SelCommand::Info&) const { return ipmi_sel_get_info(intf); }
    std::expected<void, Error> operator()(const SelCommand::List& l) const { return list(l.args, false); }
    std::expected<void, Error> operator()(const SelCommand::Elist& l) const { return list(l.args, true); }
    std::expected<void, Error> list(const std::vector<std::string>& args, bool extended) const {
      const auto parsed = parse_sel_list_args(args);
      if (!parsed) return std::unexpected(Error::msg(parsed.error()));
      return ipmi_sel_list(intf, parsed->order, parsed->count, extended);
    }
  };
  return std::visit(Run{*intf}, cmd.action);
}

std::expected<void, Error> ipmi_sel_list(ipmi::IpmiIntf& intf, const std::optional<std::string>& order,
                                         std::optional<std::uint32_t> count, bool extended) {
  const std::int64_t c = count.value_or(0);
  std::int64_t signed_count = c;
  if (order && *order == "last") {
    signed_count = -c;
  } else if (order && *order != "first") {
    return std::unexpected(Error::msg("Invalid order, use 'first' or 'last'"));
  }
  return ipmi_sel_savelist_entries(intf, signed_count, extended);
}

std::expected<void, Error> ipmi_sel_savelist_entries(ipmi::IpmiIntf& intf, std::int64_t count, bool extended) {
  if (OEM_CACHE == OEM_CACHE_UNSET) OEM_CACHE = ipmi::oem::ipmi_get_oem_id(intf);

  const SensorMap sensors = extended ? build_sensor_map(intf) : SensorMap{};

  const auto info = ipmi::request(intf, ipmi::IpmiRequest::make(ipmi::NETFN_STORAGE, IPMI_CMD_GET_SEL_INFO));
  if (!info) {
    if (info.error().no_response()) return std::unexpected(Error::msg("Get SEL Info command failed"));
    return std::unexpected(Error::msg("Get SEL Info command failed: " + completion_code_error(*info.error().ccode)));
  }
  // The entry count is read whatever the answer's length: missing bytes
  // read as the zero-filled response area.
  const std::uint16_t entries = ipmi::ByteReader(info->bytes()).le16(1);
  if (entries == 0) {
    output::out("SEL has no entries\n");
    return {};
  }

  // The reservation is not needed for reading; its answer does not matter.
  (void)intf.sendrecv(ipmi::IpmiRequest::make(ipmi::NETFN_STORAGE, IPMI_CMD_RESERVE_SEL));

  ipmi::RecordChain chain;
  if (count >= 0) {
    return list_from(intf, chain, SEL_FIRST_RECORD_ID, static_cast<std::uint32_t>(count), extended, sensors);
  }

  const std::int64_t skip = std::max<std::int64_t>(0, std::int64_t{entries} + count);
  if (skip == 0) return list_from(intf, chain, SEL_FIRST_RECORD_ID, 0, extended, sensors);
  const auto start = skip_records(intf, chain, static_cast<std::uint32_t>(skip));
  if (!start) return std::unexpected(start.error());
  if (!*start) return {};
  return list_from(intf, chain, **start, 0, extended, sensors);
}

std::optional<std::vector<std::uint8_t>> get_cached_device_info(ipmi::IpmiIntf& intf) {
  if (!DEVICE_INFO_CACHE) {
    const auto rsp = intf.sendrecv(ipmi::IpmiRequest::make(ipmi::NETFN_APP, ipmi::BMC_GET_DEVICE_ID));
    if (rsp && rsp->ccode == 0) DEVICE_INFO_CACHE.emplace(rsp->data.begin(), rsp->data.end());
  }
  return DEVICE_INFO_CACHE;
}

}  // namespace vantorctl::commands::sel
