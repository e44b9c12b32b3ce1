// A fake controller with an SDR store and a sensor table: it answers the
// requests of the SDR walk and of the sensor printers the way a controller
// does (reservations, partial reads by offset and count, reading,
// thresholds, factors), and can be told to answer the n-th request with a
// given completion code or not at all. Every request is recorded with the
// addressing context at the time it was sent.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "ipmi/intf.hpp"
#include "support/controller_intf.hpp"
#include "support/fake_intf.hpp"

namespace vantorctl::testing {

class FakeBmc : public RequestOverrides {
 public:
  struct Record {
    std::uint16_t id;
    // The whole record, header first.
    Bytes bytes;
  };

  // A SEL record: its id and the 16 record bytes (id, type and the 13
  // bytes after them).
  struct SelRecord {
    std::uint16_t id;
    Bytes bytes;
    // The next record id Get SEL Entry gives; the following record's id (or
    // 0xFFFF for the last one) when absent.
    std::optional<std::uint16_t> next_id;
  };

  struct Sensor {
    Answer reading = Bytes{0x00, 0x00, 0xC0, 0x00, 0x00};
    Answer thresholds = Bytes{0xCB};
    Answer factors = Bytes{0xC1};
  };

  // Get Device ID data: an SDR repository device that keeps no device SDRs.
  Bytes device_id = {0x20, 0x01, 0x02, 0x15, 0x51, 0x02, 0x57, 0x01, 0x00, 0x11, 0x08};
  // Get SDR Repository Info data; built from the store when absent.
  std::optional<Bytes> repository_info;
  // Get Device SDR Info data; built from the store when absent.
  std::optional<Bytes> device_sdr_info;
  // The largest partial read the controller answers; beyond it 0xCA.
  std::uint8_t max_read = 0xFF;
  std::vector<Record> records;
  std::map<std::uint8_t, Sensor> sensors;
  std::uint16_t reservation = 0x0100;
  // The SEL, in chain order.
  std::vector<SelRecord> sel;
  // Get SEL Info data; built from the SEL when absent.
  std::optional<Bytes> sel_info;

  // SDR repository erasure (Clear SDR Repository): the erasure shows as
  // completed from the n-th Clear request on (1: at once); never when
  // absent. A request without the confirmation "CLR" gets 0xCC, one under
  // a reservation that is not the latest 0xC5.
  std::optional<std::size_t> erase_completes_at = 1;

  // Adds a SEL record of the given type and 13 remaining bytes.
  void add_sel(std::uint16_t id, std::uint8_t type, const Bytes& rest);

  // Adds a record with the header's id.
  void add_record(const Bytes& record);

  std::optional<ipmi::IpmiResponse> answer(const ipmi::IpmiRequest& req, const ipmi::IpmiContext& ctx);

  const std::vector<SentRequest>& sent() const { return sent_; }
  // The requests of one command, in order.
  std::vector<SentRequest> sent(std::uint8_t netfn, std::uint8_t cmd) const;

 private:
  Answer get_sdr(const Bytes& data) const;
  Bytes repository_info_data() const;
  Answer get_sel_entry(const Bytes& data) const;
  Answer clear_sdr_repository(const Bytes& data);
  std::size_t clear_requests_ = 0;

  std::vector<SentRequest> sent_;
};

using FakeBmcIntf = ControllerIntf<FakeBmc>;

}  // namespace vantorctl::testing
