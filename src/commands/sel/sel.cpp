#include "commands/sel/sel.hpp"

namespace vantorctl::commands::sel {

std::expected<void, Error> ipmi_sel_main(SelCommand, std::unique_ptr<ipmi::IpmiIntf>) {
  return std::unexpected(Error::msg("not implemented"));
}

}  // namespace vantorctl::commands::sel
