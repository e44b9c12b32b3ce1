/*
 * Walks SDR records over IPMI. create reads Get Device ID to choose between the repository and the
 * device SDRs, reads the record total (rebuilding an empty repository first) and then takes a
 * reservation. next fetches each 5-byte header by id and follows the next-record id that every
 * answer carries. ipmi_sdr_get_record then reads the body in pieces sized for the link. Both retry
 * after a cancelled reservation by pausing a random time and renewing it. The piece size lives in
 * a process-wide variable that shrinks when the controller refuses a length and is reused by later
 * iterators until reset_sdr_max_read_len.
 */
#include "commands/sdr/iter.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "commands/sdr/backoff.hpp"
#include "commands/sdr/rebuild.hpp"
#include "commands/sdr/types.hpp"
#include "debug_control.hpp"
#include "ipmi/bytes.hpp"
#include "ipmi/ipmi.hpp"
#include "logging.hpp"
#include "output.hpp"
#include "text.hpp"

namespace vantorctl::commands::sdr {

// Zero means not yet worked out; the first body read sets it from the link.
std::uint8_t SDR_MAX_READ_LEN_STATIC = 0;

void reset_sdr_max_read_len() { SDR_MAX_READ_LEN_STATIC = 0; }

namespace {

constexpr std::string_view LOG_TARGET = "vantorctl::commands::sdr::iter";

// Header reads per record, whatever went wrong with the earlier ones.
constexpr int kHeaderAttempts = 5;
// Reservation renewals allowed while reading one record body.
constexpr int kBodyRenewals = 5;

// Get Device ID answer bits that tell where the sensor records live.
constexpr std::uint8_t DEVID_PROVIDES_DEVICE_SDRS = 0x80;  // byte 1
constexpr std::uint8_t DEVID_SDR_REPOSITORY = 0x02;        // byte 5
constexpr std::uint8_t DEVID_SENSOR_DEVICE = 0x01;         // byte 5

// The repository version numbers this walk knows.
bool known_repository_version(std::uint8_t version) { return version == 0x01 || version == 0x02 || version == 0x51; }

// The repository information as 20 bytes, in the layout the level-4
// diagnostic shows: fields aligned as a C structure would hold them.
std::array<std::uint8_t, 20> sdr_info_bytes(const SdrRepositoryInfo& info) {
  // Byte 1 and bytes 6 to 7 stay zero as padding, so the count and free space land little-endian
  // at offsets 2 and 4, the timestamps at 8 and 12, and the support byte at 16.
  std::array<std::uint8_t, 20> b{};
  b[0] = info.version;
  b[2] = static_cast<std::uint8_t>(info.record_count);
  b[3] = static_cast<std::uint8_t>(info.record_count >> 8);
  b[4] = static_cast<std::uint8_t>(info.free_space);
  b[5] = static_cast<std::uint8_t>(info.free_space >> 8);
  for (int i = 0; i < 4; ++i) {
    b[8 + i] = static_cast<std::uint8_t>(info.addition_timestamp >> (8 * i));
    b[12 + i] = static_cast<std::uint8_t>(info.erase_timestamp >> (8 * i));
  }
  b[16] = info.operation_support;
  return b;
}

// Reads the repository information; the total record count, or nothing when
// the walk cannot start.
std::optional<std::uint32_t> repository_total(ipmi::IpmiIntf& intf) {
  const auto rsp = ipmi::request(intf, ipmi::IpmiRequest::make(ipmi::NETFN_STORAGE, GET_SDR_REPO_INFO));
  // A controller that answered with a completion code is reported by that code here. Getting no
  // answer at all falls through to the generic message below.
  if (!rsp && !rsp.error().no_response()) {
    output::print("Error obtaining SDR info: {}\n", completion_code_error(*rsp.error().ccode));
    return std::nullopt;
  }
  // An answer without the record count is no answer: it cannot tell an
  // empty repository, which the rebuild below erases, from a short reply.
  if (!rsp || rsp->bytes().size() < SdrRepositoryInfo::kWalkMinLen) {
    logging::error(LOG_TARGET, "Error obtaining SDR info");
    return std::nullopt;
  }
  // Beyond the record count, a short answer reads as zeros behind what it
  // carried.
  const auto bytes = rsp->bytes();
  std::array<std::uint8_t, SdrRepositoryInfo::kLen> padded{};
  // At most kLen bytes are copied, so a longer answer is cut and a shorter one leaves the
  // remaining fields zero.
  std::copy_n(bytes.begin(), std::min(bytes.size(), padded.size()), padded.begin());
  const auto info = *SdrRepositoryInfo::from_le_bytes(padded);

  if (diag_enabled(4)) output::print("sdr_info      = {}\n", debug_hex_bytes(sdr_info_bytes(info)));
  // An unknown version is only warned about, and the walk goes on.
  if (!known_repository_version(info.version)) {
    logging::warn(LOG_TARGET, "WARNING: Unknown SDR repository version 0x{:02x}", info.version);
  }
  diag(3, "SDR free space: {}\n", info.free_space);
  diag(3, "SDR records   : {}\n", info.record_count);

  // An empty repository is rebuilt from the sensors. The walk then starts with a total of 0, not
  // with the count after rebuilding.
  if (info.record_count == 0) {
    diag(3, "Rebuilding SDRR...\n");
    if (!ipmi_sdr_add_from_sensors(intf)) {
      diag(3, "Could not build SDRR!\n");
      logging::error(LOG_TARGET, "Could not build SDRR!");
      return std::nullopt;
    }
    return 0;
  }
  return info.record_count;
}

std::optional<std::uint32_t> device_sdr_total(ipmi::IpmiIntf& intf) {
  const auto rsp = ipmi::request(intf, ipmi::IpmiRequest::make(ipmi::NETFN_SE, GET_DEVICE_SDR_INFO));
  if (!rsp || rsp->bytes().empty()) {
    logging::error(LOG_TARGET, "Error in cmd get sensor SDR info");
    return std::nullopt;
  }
  // Only the first answer byte, the device SDR count, is used; a total of 0 still lets create go
  // on.
  const std::uint32_t total = ipmi::ByteReader(rsp->bytes()).u8(0);
  diag(3, "SDR records   : {}\n", total);
  return total;
}

// Bytes of one partial read: the largest answer the bridging situation lets
// through, less the next-record id that precedes the record bytes.
std::uint8_t partial_read_size(const ipmi::IpmiContext& ctx) {
  // Example: direct with m 0 gives 25, less 2 is 23; single-bridged with m 40 gives min(32, 25) =
  // 25, so 23; double-bridged with m 40 gives 25 - 8 = 17, so 15. A size of 2 or below comes out
  // as 0, and ipmi_sdr_get_record then reads nothing.
  const unsigned m = ctx.max_response_size;
  // Subtraction that stops at zero instead of wrapping.
  const auto less = [](unsigned a, unsigned b) { return a > b ? a - b : 0u; };
  unsigned s = 0;
  // The target counts as direct when no target address is set or when the target is this
  // controller itself.
  const bool direct = ctx.target_addr == 0 || ctx.target_addr == ctx.my_addr;
  // The link counts as double-bridged when a transit address exists and differs from the target in
  // address or channel.
  const bool double_bridged =
      ctx.transit_addr() != 0 && (ctx.transit_addr() != ctx.target_addr || ctx.transit_channel() != ctx.target_channel);
  if (direct) {
    s = m == 0 ? 25 : m;
  } else if (double_bridged) {
    s = m == 0 ? 17 : less(std::min(less(m, 8), 25u), 8);
  } else {
    s = m == 0 ? 25 : std::min(less(m, 8), 25u);
  }
  // A read count is one byte; the controller cannot return more anyway.
  return static_cast<std::uint8_t>(std::min(less(s, 2), 255u));
}

// Get SDR request data: reservation id and record id little-endian, then the offset within the
// record (header included) and the byte count.
std::array<std::uint8_t, 6> get_sdr_data(std::uint16_t reservation, std::uint16_t record, std::uint8_t offset,
                                         std::uint8_t count) {
  return {static_cast<std::uint8_t>(reservation),
          static_cast<std::uint8_t>(reservation >> 8),
          static_cast<std::uint8_t>(record),
          static_cast<std::uint8_t>(record >> 8),
          offset,
          count};
}

}  // namespace

std::optional<std::uint16_t> ipmi_sdr_get_reservation(ipmi::IpmiIntf& intf, bool use_device_sdrs) {
  // Both stores take the same command number and differ only in netfn.
  const std::uint8_t netfn = use_device_sdrs ? ipmi::NETFN_SE : ipmi::NETFN_STORAGE;
  const auto rsp = ipmi::request(intf, ipmi::IpmiRequest::make(netfn, GET_SDR_RESERVE_REPO));
  if (!rsp) return std::nullopt;
  const auto id = ipmi::ByteReader(rsp->bytes()).le16(0);
  diag(3, "SDR reservation ID {:04x}\n", id);
  return id;
}

std::optional<SdrIterator> SdrIterator::create(ipmi::IpmiIntf& intf, bool use_device_sdrs) {
  const auto devid = ipmi::request(intf, ipmi::IpmiRequest::make(ipmi::NETFN_APP, ipmi::BMC_GET_DEVICE_ID));
  if (!devid) {
    if (devid.error().no_response()) {
      logging::error(LOG_TARGET, "Get Device ID command failed");
    } else {
      output::print("Get Device ID command failed: {}\n", completion_code_error(*devid.error().ccode));
    }
    return std::nullopt;
  }

  bool device_sdrs = use_device_sdrs;
  // Device SDRs are chosen on their own only when byte 1 says the controller provides them and
  // byte 5 lacks the repository bit. If byte 5 then lacks the sensor-device bit as well, there is
  // no store to walk.
  if (!use_device_sdrs) {
    const ipmi::ByteReader id(devid->bytes());
    const bool provides_device_sdrs = (id.u8(1) & DEVID_PROVIDES_DEVICE_SDRS) != 0;
    const bool repository_device = (id.u8(5) & DEVID_SDR_REPOSITORY) != 0;
    if (provides_device_sdrs && !repository_device) {
      if ((id.u8(5) & DEVID_SENSOR_DEVICE) == 0) {
        logging::error(LOG_TARGET, "Error obtaining SDR info");
        return std::nullopt;
      }
      device_sdrs = true;
    }
  }

  // The total is read before the reservation is taken, so any rebuild happens before reserving.
  const auto total = device_sdrs ? device_sdr_total(intf) : repository_total(intf);
  if (!total) return std::nullopt;
  const auto reservation = ipmi_sdr_get_reservation(intf, device_sdrs);
  if (!reservation) return std::nullopt;
  return SdrIterator(intf, *total, *reservation, device_sdrs);
}

std::uint8_t SdrIterator::netfn() const { return device_sdrs_ ? ipmi::NETFN_SE : ipmi::NETFN_STORAGE; }

std::optional<SdrRecordHeader> SdrIterator::next() {
  if (finished_) {
    diag(5, "SDR iterator finished\n");
    return std::nullopt;
  }

  std::optional<ipmi::IpmiResponse> answer;
  // Every failed read spends one of the five attempts, a renewed reservation included. Five
  // cancellations in a row therefore end the walk, and a failed renewal ends it at once.
  for (int attempt = 0; attempt < kHeaderAttempts && !answer; ++attempt) {
    // Record id 0 asks for the first record, since next_record_id_ starts at 0.
    const auto data = get_sdr_data(reservation_id_, next_record_id_, 0, SDR_HEADER_LEN);
    auto rsp = ipmi::request(*intf_, ipmi::IpmiRequest::make(netfn(), GET_SDR, data));
    if (rsp) {
      answer = *rsp;
    } else if (rsp.error().no_response()) {
      logging::error(LOG_TARGET, "Get SDR {:04x} command failed", next_record_id_);
    } else if (*rsp.error().ccode == ipmi::CC_RESERVATION_CANCELLED) {
      output::print("SDR reservation {:04x} cancelled. Retrying...\n", reservation_id_);
      reservation_backoff();
      const auto renewed = ipmi_sdr_get_reservation(*intf_, device_sdrs_);
      if (!renewed) {
        output::out("Unable to renew SDR reservation\n");
        finished_ = true;
        return std::nullopt;
      }
      reservation_id_ = *renewed;
    } else {
      output::print("Get SDR {:04x} command failed: {}\n", next_record_id_, completion_code_error(*rsp.error().ccode));
    }
  }
  if (!answer) {
    finished_ = true;
    return std::nullopt;
  }

  const ipmi::ByteReader b(answer->bytes());
  // The answer is the next record id at bytes 0 to 1, then the header: record id at 2 to 3,
  // version at 4, type at 5 and length at 6.
  const auto next_id = b.le16(0);
  const auto answer_id = b.le16(2);
  if (next_record_id_ != 0 && next_record_id_ != answer_id) diag(5, "SDR record id mismatch: {:04x}\n", answer_id);
  // For the first request (id 0) the answer's own id is used. Later records keep the id that was
  // asked for, and a differing answer id is only noted.
  const SdrRecordHeader header{
      .id = next_record_id_ == 0 ? answer_id : next_record_id_,
      .version = b.u8(4),
      .record_type = b.u8(5),
      .length = b.u8(6),
  };
  // This shows the id asked for, which is 0 for the first record.
  diag(5, "SDR record ID   : 0x{:04x}\n", next_record_id_);
  diag(5, "SDR record type : 0x{:02x}\n", header.record_type);
  diag(5, "SDR record next : 0x{:04x}\n", next_id);
  diag(5, "SDR record bytes: {}\n", header.length);

  chain_.fetched(next_record_id_, header.id);
  // The header just read is still returned when the walk ends here; the following call reports the
  // end. An id seen before ends the walk instead of repeating the chain.
  if (next_id == SDR_LAST_RECORD_ID || chain_.loops_back(next_id)) finished_ = true;
  next_record_id_ = next_id;
  return header;
}

std::optional<std::vector<std::uint8_t>> SdrIterator::ipmi_sdr_get_record(const SdrRecordHeader& header) {
  // A zero length gives no body; sdrr_get_records then stores an empty one.
  if (header.length == 0) return std::nullopt;
  // The extra byte beyond length is never written by the copies and stays zero.
  std::vector<std::uint8_t> body(static_cast<std::size_t>(header.length) + 1, 0);
  diag(4, "Getting {} bytes from SDR at offset 0\n", header.length);

  if (SDR_MAX_READ_LEN_STATIC == 0) SDR_MAX_READ_LEN_STATIC = partial_read_size(intf_->context());
  if (SDR_MAX_READ_LEN_STATIC == 0) return std::nullopt;

  int renewals = 0;
  std::size_t index = 0;
  // Example: length 48 with a piece size of 23 reads 23 bytes at offset 5, 23 at offset 28 and 2
  // at offset 51.
  while (index < header.length) {
    const std::size_t remaining = header.length - index;
    const auto count = static_cast<std::uint8_t>(std::min<std::size_t>(remaining, SDR_MAX_READ_LEN_STATIC));
    diag(5, "total:{},index:{},remaining:{} sdr_max_read_len:{}\n", header.length, index, remaining,
         SDR_MAX_READ_LEN_STATIC);
    // Offsets count from the start of the record, so body byte i sits at i + 5.
    const std::size_t offset = index + SDR_HEADER_LEN;
    diag(5, "Getting {} bytes from SDR at offset {}\n", count, offset);
    // The offset field is one byte: record bytes beyond it cannot be asked for.
    if (offset > 0xFF) return std::nullopt;

    const auto data = get_sdr_data(reservation_id_, header.id, static_cast<std::uint8_t>(offset), count);
    const auto rsp = ipmi::request(*intf_, ipmi::IpmiRequest::make(netfn(), GET_SDR, data));
    if (rsp) {
      // The answer is the next record id followed by the bytes asked for.
      const auto bytes = rsp->bytes();
      // The answer must hold the 2-byte next id plus every byte asked for.
      if (bytes.size() < static_cast<std::size_t>(count) + 2) return std::nullopt;
      std::copy_n(ipmi::ByteReader(bytes).rest(2).begin(), count, body.begin() + static_cast<std::ptrdiff_t>(index));
      if (diag_enabled(5)) {
        // Spelled as scripts read it.
        output::print("respone sdr data: {},len: {}\n", debug_hex_bytes(bytes.first(count)), count);
      }
      index += count;
      continue;
    }
    if (rsp.error().no_response()) return std::nullopt;
    const std::uint8_t ccode = *rsp.error().ccode;
    // The controller refused this length, so the shared size drops to one below this piece and the
    // same index is tried again. Example: a refused 23 becomes 22 for this record and for every
    // later one.
    if (ccode == ipmi::CC_CANNOT_RETURN_REQ_LENGTH) {
      SDR_MAX_READ_LEN_STATIC = static_cast<std::uint8_t>(count - 1);
      if (SDR_MAX_READ_LEN_STATIC == 0) return std::nullopt;
    } else if (ccode == ipmi::CC_RESERVATION_CANCELLED) {
      // Up to five renewals are allowed per body read, so the sixth cancellation fails the body.
      if (renewals == kBodyRenewals) return std::nullopt;
      ++renewals;
      reservation_backoff();
      const auto renewed = ipmi_sdr_get_reservation(*intf_, device_sdrs_);
      if (!renewed) return std::nullopt;
      reservation_id_ = *renewed;
    } else {
      return std::nullopt;
    }
  }
  return body;
}

// Drains the rest of the walk. Every header yields a record even when its body cannot be read, and
// the version is always set to 0x51 whatever the header says. This function only ever returns the
// list, never an error.
std::expected<std::vector<SdrRecord>, Error> SdrIterator::sdrr_get_records() {
  std::vector<SdrRecord> records;
  while (const auto header = next()) {
    auto body = ipmi_sdr_get_record(*header);
    records.push_back(SdrRecord{
        .body = body ? std::move(*body) : std::vector<std::uint8_t>{},
        .id = header->id,
        .version = 0x51,
        .record_type = header->record_type,
        .length = header->length,
    });
  }
  return records;
}

}  // namespace vantorctl::commands::sdr
