#include "commands/sel/describe.hpp"

namespace vantorctl::commands::sel::describe {

// Placeholders: the decoders' rules are not built yet. Until they are, every
// vendor event is left to the standard tables (a decoder that gives nothing
// adds no remark and replaces no text), and no vendor request is sent.

std::optional<std::string> get_dell_evt_desc(ipmi::IpmiIntf&, const SelEventRecord&) { return std::nullopt; }

std::optional<std::string> oem_qct_get_evt_desc(ipmi::IpmiIntf&, const SelEventRecord&) { return std::nullopt; }

std::optional<std::string> get_viking_evt_desc(ipmi::IpmiIntf&, const SelEventRecord&) { return std::nullopt; }

std::optional<std::string> get_supermicro_evt_desc(ipmi::IpmiIntf&, const SelEventRecord&) { return std::nullopt; }

}  // namespace vantorctl::commands::sel::describe
