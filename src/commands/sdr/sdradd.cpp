#include "commands/sdr/sdradd.hpp"

#include "commands/sdr/iter.hpp"
#include "output.hpp"

namespace vantorctl::commands::sdr {

bool ipmi_sdr_add_record(ipmi::IpmiIntf& intf, const SdrRecord& record) {
  if (record.body.empty() || record.length == 0) return false;
  // The reservation would guard the partial writes of the record.
  if (!ipmi_sdr_get_reservation(intf, false)) {
    output::out("Unable to get SDR reservation ID\n");
    return false;
  }
  return false;
}

}  // namespace vantorctl::commands::sdr
