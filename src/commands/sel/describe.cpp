/*
 * Sends one IPMI request for the vendor event decoders and logs any failure under the caller's
 * label, so callers only have to test for an empty result.
 */
#include "commands/sel/describe.hpp"

#include "commands/sel/vendor_events.hpp"
#include "error.hpp"
#include "logging.hpp"

namespace vantorctl::commands::sel::describe {

std::optional<ipmi::IpmiResponse> request_or_log(ipmi::IpmiIntf& intf, const ipmi::IpmiRequest& req,
                                                 std::string_view what) {
  auto rsp = ipmi::request(intf, req);
  if (rsp) return *rsp;
  // With no response there is no completion code to name, so only the label is logged.
  if (rsp.error().no_response()) {
    logging::error(LOG_TARGET, "{}", what);
  } else {
    logging::error(LOG_TARGET, "{}: {}", what, completion_code_error(*rsp.error().ccode));
  }
  return std::nullopt;
}

}  // namespace vantorctl::commands::sel::describe
