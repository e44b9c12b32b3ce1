/*
 * Puts the sensor command and the list walk together. The list first reads the SDR repository info
 * and a reservation, but only to show them in diagnostics. It then walks the records with an
 * SdrIterator, fetches each body, and passes it to the threshold, discrete or event-only printer
 * by record type and event/reading type. A failed body fetch ends the walk with an error, while
 * other failures only leave records unprinted.
 */
#include "commands/sensor/sensor.hpp"

#include <string>

#include "commands/sdr/iter.hpp"
#include "commands/sdr/record.hpp"
#include "commands/sdr/types.hpp"
#include "commands/sensor/discrete.hpp"
#include "commands/sensor/threshold.hpp"
#include "debug_control.hpp"
#include "ipmi/bytes.hpp"
#include "ipmi/ipmi.hpp"

namespace vantorctl::commands::sensor {

namespace {

// Byte 8 of a full or compact body holds the event/reading type code, which decides between the
// threshold and discrete printers.
constexpr std::size_t kEventTypeOffset = 8;

// The repository figures that the list shows in its diagnostics.
void show_repository_figures(ipmi::IpmiIntf& intf) {
  diag(5, "Sending Get SDR Repository Info command\n");
  std::optional<sdr::SdrRepositoryInfo> info;
  const auto rsp = intf.sendrecv(ipmi::IpmiRequest::make(ipmi::NETFN_STORAGE, sdr::GET_SDR_REPO_INFO));
  // A non-zero completion code and a missing response both leave info empty. Only the first gets
  // its own message.
  if (rsp && rsp->ccode != 0) {
    diag(5, "Get SDR Repository Info failed with completion code: 0x{:02x}\n", rsp->ccode);
  } else if (rsp) {
    diag(5, "Got SDR Repository Info response: {} bytes\n", rsp->data_len);
    if (auto parsed = sdr::SdrRepositoryInfo::from_le_bytes(rsp->bytes())) info = *parsed;
  }

  std::optional<std::uint16_t> reservation;
  // The reservation is asked for separately; if that request fails, the reservation lines are left
  // out.
  if (const auto resv = ipmi::request(intf, ipmi::IpmiRequest::make(ipmi::NETFN_STORAGE, sdr::GET_SDR_RESERVE_REPO))) {
    reservation = ipmi::ByteReader(resv->bytes()).le16(0);
    diag(3, "SDR reservation ID {:04x}\n", *reservation);
  }

  // Missing info is shown as "unknown" rather than stopping the list.
  if (info) {
    diag(2, "SDR free space: {}\n", info->free_space);
    diag(2, "SDR records   : {}\n", info->record_count);
  } else {
    diag(2, "SDR free space: unknown\n");
    diag(2, "SDR records   : unknown\n");
  }
  if (reservation) diag(2, "SDR reservation ID {:04x}\n", *reservation);
}

}  // namespace

cli::Command SensorCommand::define_subcommands(cli::Command cmd) {
  cmd.subcommand(cli::Command("list").about("List all sensors and thresholds"));
  return cmd;
}

// Only "list" is accepted; no subcommand and any other word give different parse errors.
std::expected<SensorCommand, cli::ParseError> SensorCommand::from_matches(const cli::Matches& m) {
  const std::string* name = m.subcommand_name();
  if (name == nullptr) return std::unexpected(cli::ParseError::missing_subcommand());
  if (*name == "list") return SensorCommand{};
  return std::unexpected(cli::ParseError::invalid_subcommand(*name));
}

bool SensorCommand::knows_subcommand(std::string_view word) { return word == "list"; }

std::expected<void, Error> ipmi_sensor_main(std::unique_ptr<ipmi::IpmiIntf> intf) {
  return ipmi_sensor_list(std::move(intf));
}

void ipmi_sensor_print_record(ipmi::IpmiIntf& intf, std::span<const std::uint8_t> body, std::uint8_t record_type) {
  switch (record_type) {
    case sdr::SDR_RECORD_TYPE_FULL_SENSOR:
    case sdr::SDR_RECORD_TYPE_COMPACT_SENSOR:
      // A full or compact body too short to read byte 8 gets a diagnostic and no line.
      if (body.size() < sdr::SENSOR_BODY_MIN_LEN) {
        diag(5, "Error: Failed to parse sensor record:{}\n", "Input bytes too short");
      } else if (ipmi::ByteReader(body).u8(kEventTypeOffset) == sdr::EVENT_TYPE_THRESHOLD) {
        ipmi_sensor_print_fc_threshold(intf, body, record_type);
      } else {
        ipmi_sensor_print_fc_discrete(intf, body, record_type);
      }
      break;
    case sdr::SDR_RECORD_TYPE_EVENTONLY_SENSOR: ipmi_sensor_print_eventonly(intf, body, record_type); break;
    default: break;
  }
}

std::expected<void, Error> ipmi_sensor_list(std::unique_ptr<ipmi::IpmiIntf> intf) {
  diag(3, "Querying SDR for sensor list, extended: {}\n", intf->context().extended);
  diag(2, "Querying SDR for sensor list\n");
  show_repository_figures(*intf);

  auto iter = sdr::SdrIterator::create(*intf, false);
  // If the iterator cannot be created, the list ends as a success with nothing printed.
  if (!iter) return {};

  while (const auto header = iter->next()) {
    diag(2, "SDR record ID   : 0x{:04x}\n", header->id);
    diag(2, "SDR record type : 0x{:02x}\n", header->record_type);
    diag(2, "SDR record next : 0x{:04x}\n", iter->next_record_id());
    diag(2, "SDR record bytes: {}\n", header->length);

    const auto body = iter->ipmi_sdr_get_record(*header);
    // One failed body fetch ends the whole list with a response error, after any lines already
    // printed.
    if (!body) return std::unexpected(Error(IpmiError::response_error()));

    // These two messages are fixed text and do not report the actual reads.
    diag(2, "Getting 33 bytes from SDR at offset 5\n");
    if (header->record_type == sdr::SDR_RECORD_TYPE_FULL_SENSOR ||
        header->record_type == sdr::SDR_RECORD_TYPE_COMPACT_SENSOR) {
      diag(2, "Getting 2 bytes from SDR at offset 38\n");
    }
    diag(5, "read SdrRecord from header.id:{} ,record_type:{}\n", header->id, header->record_type);
    ipmi_sensor_print_record(*intf, *body, header->record_type);
  }
  return {};
}

}  // namespace vantorctl::commands::sensor
