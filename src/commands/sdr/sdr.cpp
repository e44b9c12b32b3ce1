#include "commands/sdr/sdr.hpp"

namespace vantorctl::commands::sdr {

std::expected<void, Error> ipmi_sdr_main(SdrCommand, std::unique_ptr<ipmi::IpmiIntf>) {
  return std::unexpected(Error::msg("not implemented"));
}

}  // namespace vantorctl::commands::sdr
