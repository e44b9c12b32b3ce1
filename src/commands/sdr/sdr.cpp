/*
 * Runs the sdr subcommands: info queries the repository and prints its block, while list and elist
 * set the listing flags on the context and hand over to the sensor listing.
 */
#include "commands/sdr/sdr.hpp"

#include "commands/sdr/iter.hpp"
#include "commands/sensor/sensor.hpp"
#include "debug_control.hpp"
#include "ipmi/ipmi.hpp"
#include "output.hpp"

namespace vantorctl::commands::sdr {

namespace {

// The listings of sdr print the table or the extended form only: the CSV
// form and the verbose blocks belong to sensor list.
void set_list_mode(ipmi::IpmiIntf& intf, bool extended) {
  // All three flags are overwritten, so CSV or verbose settings made earlier have no effect on
  // these listings.
  auto& ctx = intf.context();
  ctx.csv_output = false;
  ctx.extended = extended;
  ctx.verbose = 0;
}

}  // namespace

std::expected<void, IpmiError> ipmi_sdr_info(std::unique_ptr<ipmi::IpmiIntf> intf) {
  diag(3, "Starting SDR repository info query\n");
  diag(2, "Sending Get SDR Repository Info command\n");
  const auto rsp = intf->sendrecv(ipmi::IpmiRequest::make(ipmi::NETFN_STORAGE, GET_SDR_REPO_INFO));
  // No answer and an answer shorter than 14 bytes both become response errors; a nonzero
  // completion code is returned as a completion-code error.
  if (!rsp) return std::unexpected(IpmiError::response_error());
  if (rsp->ccode != 0) {
    diag(3, "Get SDR Repository Info failed with completion code: 0x{:02x}\n", rsp->ccode);
    return std::unexpected(IpmiError::completion_code(rsp->ccode));
  }
  diag(3, "Got SDR Repository Info response: {} bytes\n", rsp->data_len);
  const auto info = SdrRepositoryInfo::from_le_bytes(rsp->bytes());
  if (!info) return std::unexpected(IpmiError::response_error());
  output::out(info->format_standard());
  return {};
}

std::expected<void, Error> ipmi_sdr_list(std::unique_ptr<ipmi::IpmiIntf> intf, std::uint8_t record_type) {
  diag(2, "Starting SDR list command with type filter: 0x{:02x}, extended: {}\n", record_type,
       intf->context().extended);
  // The record type reaches only the diagnostic line above; the listing itself receives the
  // interface alone.
  return sensor::ipmi_sensor_list(std::move(intf));
}

std::expected<void, Error> ipmi_sdr_main(SdrCommand cmd, std::unique_ptr<ipmi::IpmiIntf> intf) {
  if (const auto* list = std::get_if<SdrCommand::List>(&cmd.action)) {
    set_list_mode(*intf, false);
    return ipmi_sdr_list(std::move(intf), sdr_record_type_byte(list->record_type));
  }
  if (const auto* elist = std::get_if<SdrCommand::Elist>(&cmd.action)) {
    set_list_mode(*intf, true);
    return ipmi_sdr_list(std::move(intf), sdr_record_type_byte(elist->record_type));
  }
  // Info is the only remaining alternative, so it needs no check of its own.
  if (auto r = ipmi_sdr_info(std::move(intf)); !r) return std::unexpected(Error(r.error()));
  return {};
}

}  // namespace vantorctl::commands::sdr
