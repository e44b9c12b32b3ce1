/*
 * Answers IPMI requests from in-memory SDR records, a SEL, a sensor table and a reservation
 * counter, the way a controller behind ControllerIntf would. answer() first records each request
 * with its context. It then applies an override chosen by the request's position, or else
 * dispatches on network function and command to the store helpers. Ids and reservations are
 * little-endian, and every reply starts with its completion code. Reservations only go up, so
 * get_sdr and clear_sdr_repository refuse a request that still carries an older one.
 */
#include "support/fake_bmc.hpp"

#include <algorithm>

namespace vantorctl::testing {

namespace {

constexpr std::uint8_t NETFN_SE = 0x04;
constexpr std::uint8_t NETFN_APP = 0x06;
constexpr std::uint8_t NETFN_STORAGE = 0x0A;

}  // namespace

void FakeBmc::add_record(const Bytes& record) {
  // The id is read little-endian from the first two header bytes, so a record starting {0x34,
  // 0x12, ...} gets id 0x1234; the record needs at least two bytes.
  records.push_back(Record{static_cast<std::uint16_t>(record[0] | (record[1] << 8)), record});
}

void FakeBmc::add_sel(std::uint16_t id, std::uint8_t type, const Bytes& rest) {
  Bytes bytes{static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8), type};
  bytes.insert(bytes.end(), rest.begin(), rest.end());
  // Pads with zeros to 16 bytes, or cuts off anything past 13 rest bytes, so every entry has the
  // same length.
  bytes.resize(16);
  sel.push_back(SelRecord{id, bytes, std::nullopt});
}

FakeBmc::Answer FakeBmc::get_sel_entry(const Bytes& data) const {
  // The record id is in data bytes 2 and 3; a request of any length other than six is refused
  // before the lookup.
  if (data.size() != 6) return Bytes{0xC7};
  const auto id = static_cast<std::uint16_t>(data[2] | (data[3] << 8));
  // Record id 0 names the first record and 0xFFFF the last one.
  auto it = sel.end();
  if (id == 0) {
    it = sel.begin();
  } else if (id == 0xFFFF && !sel.empty()) {
    it = std::prev(sel.end());
  } else {
    it = std::find_if(sel.begin(), sel.end(), [&](const SelRecord& r) { return r.id == id; });
  }
  if (it == sel.end()) return Bytes{0xCB};
  const auto next = std::next(it);
  // With SEL ids 1 and 2 and no next_id set, reading 1 gives next 2, and reading 2 gives 0xFFFF.
  const std::uint16_t next_id = it->next_id.value_or(next == sel.end() ? 0xFFFF : next->id);
  Bytes out{0x00, static_cast<std::uint8_t>(next_id), static_cast<std::uint8_t>(next_id >> 8)};
  out.insert(out.end(), it->bytes.begin(), it->bytes.end());
  return out;
}

std::vector<SentRequest> FakeBmc::sent(std::uint8_t netfn, std::uint8_t cmd) const {
  std::vector<SentRequest> out;
  std::copy_if(sent_.begin(), sent_.end(), std::back_inserter(out),
               [&](const SentRequest& r) { return r.netfn == netfn && r.cmd == cmd; });
  return out;
}

Bytes FakeBmc::repository_info_data() const {
  // A set repository_info wins; otherwise the record count goes little-endian into bytes 1 and 2.
  if (repository_info) return *repository_info;
  const auto n = static_cast<std::uint16_t>(records.size());
  return {0x51, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), 0x00, 0x10, 0, 0, 0, 0, 0, 0, 0, 0,
          0x02};
}

FakeBmc::Answer FakeBmc::get_sdr(const Bytes& data) const {
  if (data.size() != 6) return Bytes{0xC7};
  const auto resv = static_cast<std::uint16_t>(data[0] | (data[1] << 8));
  const auto id = static_cast<std::uint16_t>(data[2] | (data[3] << 8));
  const std::size_t offset = data[4];
  const std::size_t count = data[5];
  // The reservation is checked before the lookup, so a stale reservation fails even for an id that
  // does not exist.
  if (resv != reservation) return Bytes{0xC5};
  auto it = id == 0 ? records.begin()
                    : std::find_if(records.begin(), records.end(), [&](const Record& r) { return r.id == id; });
  if (it == records.end()) return Bytes{0xCB};
  // A count of 0xFF always passes, whatever max_read is.
  if (count > max_read && count != 0xFF) return Bytes{0xCA};
  const auto next = std::next(it);
  const std::uint16_t next_id = next == records.end() ? 0xFFFF : next->id;
  Bytes out{0x00, static_cast<std::uint8_t>(next_id), static_cast<std::uint8_t>(next_id >> 8)};
  const Bytes& rec = it->bytes;
  // The slice is clamped to the record: for a 20-byte record, offset 16 and count 8 give bytes 16
  // to 19, and offset 25 gives only the completion code and the next id.
  const std::size_t end = std::min(rec.size(), offset + count);
  if (offset < end)
    out.insert(out.end(), rec.begin() + static_cast<std::ptrdiff_t>(offset),
               rec.begin() + static_cast<std::ptrdiff_t>(end));
  return out;
}

FakeBmc::Answer FakeBmc::clear_sdr_repository(const Bytes& data) {
  if (data.size() != 6 || data[2] != 'C' || data[3] != 'L' || data[4] != 'R') return Bytes{0xCC};
  if (static_cast<std::uint16_t>(data[0] | (data[1] << 8)) != reservation) return Bytes{0xC5};
  ++clear_requests_;
  // With erase_completes_at 3, the first two accepted Clear requests report 0x00, and the third
  // and later ones report 0x01; rejected requests are not counted.
  const bool completed = erase_completes_at && clear_requests_ >= *erase_completes_at;
  return Bytes{0x00, static_cast<std::uint8_t>(completed ? 0x01 : 0x00)};
}

std::optional<ipmi::IpmiResponse> FakeBmc::answer(const ipmi::IpmiRequest& req, const ipmi::IpmiContext& ctx) {
  const Bytes data(req.data.begin(), req.data.end());
  sent_.push_back(SentRequest{req.netfn(), req.lun(), req.cmd, data, ctx});

  Answer answer;
  // sent_ already holds this request, so its size is the request's number counted from 1; an
  // override takes precedence over every command below.
  if (const Answer* o = override_for(sent_.size())) {
    answer = *o;
  } else if (req.netfn() == NETFN_APP && req.cmd == 0x01) {
    answer = with_ok(device_id);
  } else if (req.netfn() == NETFN_STORAGE && req.cmd == 0x40) {
    const auto n = static_cast<std::uint16_t>(sel.size());
    answer = with_ok(sel_info.value_or(Bytes{0x51, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                                             0x90, 0x07, 0, 0, 0, 0, 0, 0, 0, 0, 0x02}));
  } else if (req.netfn() == NETFN_STORAGE && req.cmd == 0x42) {
    answer = with_ok({0x01, 0x00});
  } else if (req.netfn() == NETFN_STORAGE && req.cmd == 0x43) {
    answer = get_sel_entry(data);
  } else if (req.netfn() == NETFN_STORAGE && req.cmd == 0x27) {
    answer = clear_sdr_repository(data);
  } else if (req.netfn() == NETFN_STORAGE && req.cmd == 0x20) {
    answer = with_ok(repository_info_data());
  } else if (req.netfn() == NETFN_SE && req.cmd == 0x20) {
    answer = with_ok(device_sdr_info.value_or(Bytes{static_cast<std::uint8_t>(records.size()), 0x01}));
  } else if ((req.netfn() == NETFN_STORAGE || req.netfn() == NETFN_SE) && req.cmd == 0x22) {
    // Each reserve request, on either network function, makes a new reservation; starting from
    // 0x0100, the first one answers bytes 0x01 0x01.
    ++reservation;
    answer = with_ok({static_cast<std::uint8_t>(reservation), static_cast<std::uint8_t>(reservation >> 8)});
  } else if (req.cmd == 0x23 && (req.netfn() == NETFN_STORAGE || (req.netfn() == NETFN_SE && data.size() == 6))) {
    // Get SDR and Get Device SDR; Get Sensor Reading Factors shares the
    // Sensor/Event command number with two data bytes.
    answer = get_sdr(data);
  } else if (req.netfn() == NETFN_SE && !data.empty() && (req.cmd == 0x2D || req.cmd == 0x27 || req.cmd == 0x23)) {
    // The sensor is looked up by the first data byte, and its stored answer is returned as it is.
    const auto s = sensors.find(data[0]);
    if (s == sensors.end()) {
      answer = Bytes{0xCB};
    } else if (req.cmd == 0x2D) {
      answer = s->second.reading;
    } else if (req.cmd == 0x27) {
      answer = s->second.thresholds;
    } else {
      answer = s->second.factors;
    }
  } else {
    answer = Bytes{0xC1};
  }
  // An absent answer, from an override or from a sensor entry, means no response at all.
  if (!answer) return std::nullopt;
  return ipmi::IpmiResponse::from_received(*answer);
}

}  // namespace vantorctl::testing
