#include "commands/sdr/reading.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

#include "commands/sdr/decimal.hpp"
#include "commands/sensor/factors.hpp"
#include "debug_control.hpp"
#include "ipmi/bytes.hpp"
#include "ipmi/ipmi.hpp"
#include "output.hpp"
#include "text.hpp"

namespace vantorctl::commands::sdr {

namespace {

// Get Sensor Reading status bits (data byte 1).
constexpr std::uint8_t READING_UNAVAILABLE = 0x20;
constexpr std::uint8_t SCANNING_ENABLED = 0x40;

// Linearization codes of sensors whose factors depend on the reading.
constexpr std::uint8_t LINEARIZATION_NONLINEAR_FIRST = 0x70;
constexpr std::uint8_t LINEARIZATION_NONLINEAR_LAST = 0x7F;

// The id a reading keeps: the id length of id_code, or the printable bytes
// at the start of the id string when the record gives no length.
SensorId reading_id(std::uint8_t id_code, const std::array<std::uint8_t, SENSOR_ID_MAX_LEN>& id_string) {
  std::size_t n = id_code & 0x1F;
  if (n == 0) {
    while (n < id_string.size() && is_printable_ascii(id_string[n])) ++n;
  }
  n = std::min(n, SENSOR_ID_MAX_LEN);
  SensorId id{};
  std::copy_n(id_string.begin(), n, id.begin());
  return id;
}

// Whether the sensor's reading converts into a value.
bool has_analog_reading(const SensorReading& r) {
  if (!r.full_record) return false;
  const auto& rec = *r.full_record;
  if (rec.analog_format() == ANALOG_NONE) return false;
  if (rec.event_type != EVENT_TYPE_THRESHOLD && (rec.units1 & 0x07) == 0 && rec.units2 == 0 && rec.units3 == 0) {
    return false;
  }
  return true;
}

}  // namespace

std::string sensor_id_text(const SensorId& id) { return std::string(trim_nul(utf8_lossy(id))); }

SensorOwnerTarget::SensorOwnerTarget(ipmi::IpmiContext& ctx, std::uint8_t owner_addr, std::uint8_t channel)
    : ctx_(ctx) {
  if (!ctx.bridge_to_sensor(owner_addr, channel)) return;
  saved_.emplace(ctx.target_addr, ctx.target_channel);
  ctx.target_addr = owner_addr;
  ctx.target_channel = channel;
}

SensorOwnerTarget::~SensorOwnerTarget() {
  if (!saved_) return;
  ctx_.target_addr = saved_->first;
  ctx_.target_channel = saved_->second;
}

std::optional<ipmi::IpmiResponse> sendrecv_to_sensor_owner(ipmi::IpmiIntf& intf, const ipmi::IpmiRequest& req,
                                                           std::uint8_t owner_addr, std::uint8_t channel) {
  const SensorOwnerTarget target(intf.context(), owner_addr, channel);
  if (target.bridged()) {
    diag(3, "Bridge to Sensor Intf my/{:#x} tgt/{:#x}:{:#x} Sdr tgt/{:#x}:{:#x}\n", intf.context().my_addr,
         target.saved_addr(), target.saved_channel(), owner_addr, channel);
  }
  return intf.sendrecv(req);
}

std::optional<ipmi::IpmiResponse> ipmi_sdr_get_sensor_reading_ipmb(ipmi::IpmiIntf& intf, std::uint8_t sensor,
                                                                   std::uint8_t owner_addr, std::uint8_t lun,
                                                                   std::uint8_t channel) {
  const std::array<std::uint8_t, 1> data{sensor};
  return sendrecv_to_sensor_owner(intf, ipmi::IpmiRequest::make(ipmi::NETFN_SE, GET_SENSOR_READING, data, lun),
                                  owner_addr, channel);
}

SensorKey SensorKey::from_le_bytes(std::span<const std::uint8_t> body) {
  const ipmi::ByteReader rd(body);
  return SensorKey{rd.u8(0), static_cast<std::uint8_t>(rd.u8(1) & 0x03), static_cast<std::uint8_t>(rd.u8(1) >> 4),
                   rd.u8(2)};
}

std::optional<ipmi::IpmiResponse> ipmi_sdr_get_sensor_reading_for_record(ipmi::IpmiIntf& intf,
                                                                         std::span<const std::uint8_t> body) {
  const auto key = SensorKey::from_le_bytes(body);
  return ipmi_sdr_get_sensor_reading_ipmb(intf, key.sensor_num, key.owner_addr, key.lun, key.channel);
}

namespace {

// The account of one reading at verbosity 5: every line names the sensor
// first, a name built only when the line prints.
class ReadingTrace {
 public:
  explicit ReadingTrace(const SensorId& id) : id_(id) {}

  template <class... Args>
  void note(fmt::format_string<std::string, Args...> f, Args&&... args) const {
    if (diag_enabled(5)) output::print(f, debug_string(sensor_id_text(id_)), std::forward<Args>(args)...);
  }

 private:
  const SensorId& id_;
};

// The sensor's full or compact record with the id the reading keeps.
std::optional<SensorReading> parse_sensor_record(std::span<const std::uint8_t> body, std::uint8_t record_type) {
  if (body.size() < SENSOR_BODY_MIN_LEN) {
    diag(5, "Failed to parse sensor record: {}\n", "Input bytes too short");
    return std::nullopt;
  }
  if (record_type != SDR_RECORD_TYPE_FULL_SENSOR && record_type != SDR_RECORD_TYPE_COMPACT_SENSOR) {
    return std::nullopt;
  }

  SensorReading r;
  if (record_type == SDR_RECORD_TYPE_FULL_SENSOR) {
    auto rec = SdrRecordFullSensor::from_le_bytes(body);
    if (!rec) {
      diag(5, "Failed to parse full sensor record: {}\n", rec.error());
      return std::nullopt;
    }
    r.id = reading_id(rec->id_code, rec->id_string);
    r.full_record = *rec;
  } else {
    auto rec = SdrRecordCompactSensor::from_le_bytes(body);
    if (!rec) {
      diag(5, "Failed to parse compact sensor record: {}\n", rec.error());
      return std::nullopt;
    }
    r.id = reading_id(rec->id_code, rec->id_string);
    r.compact_record = *rec;
  }
  return r;
}

// An answer with an error code: after a busy node, an unknown command or a
// time-out the sensor is skipped; either way the answer carries no reading.
void take_error_answer(const ipmi::IpmiResponse& rsp, SensorReading& r, std::uint8_t sensor_num,
                       const ReadingTrace& trace) {
  const std::uint8_t cc = rsp.ccode;
  trace.note("Sensor {} (#{:02x}) reading has ccode 0x{:02x}\n", sensor_num, cc);
  // After these the answer says nothing of the sensor.
  if (cc == ipmi::CC_NODE_BUSY || cc == ipmi::CC_INVALID_COMMAND || cc == ipmi::CC_TIMEOUT) {
    trace.note("Sensor {} (#{:02x}) has serious error 0x{:02x}, skipping\n", sensor_num, cc);
    r.valid = false;
    r.scanning_disabled = true;
    r.unavailable = true;
    return;
  }
  trace.note("Sensor {} (#{:02x}) has non-fatal error 0x{:02x}, continuing\n", sensor_num, cc);
  if (rsp.data_len <= 0) {
    trace.note("Sensor {} response length {} < 2, but may still have reading in data[0]\n", rsp.data_len);
    trace.note("Sensor {} has no data, returning with invalid reading\n");
  }
}

// The status byte's unavailable and scanning bits.
void take_status(const ipmi::ByteReader& data, SensorReading& r, std::uint8_t sensor_num, const ReadingTrace& trace) {
  if (data.size() < 2) return;
  const std::uint8_t status = data.u8(1);
  if ((status & READING_UNAVAILABLE) != 0) {
    r.unavailable = true;
    trace.note("Sensor {} reading unavailable (data[1]=0x{:02x}), but continuing\n", status);
  }
  if ((status & SCANNING_ENABLED) == 0) {
    r.scanning_disabled = true;
    trace.note("Sensor {} (#{:02x}) scanning disabled (data[1]=0x{:02x}), but continuing\n", sensor_num, status);
  }
}

// The raw reading, the status bits and the states of a Get Sensor Reading
// answer; false when the answer holds no byte at all.
bool take_reading(const ipmi::ByteReader& data, SensorReading& r, std::uint8_t sensor_num, std::uint8_t event_type,
                  const ReadingTrace& trace) {
  if (data.size() < 2) {
    trace.note("Sensor {} response length {} < 2, but may still have reading in data[0]\n", data.size());
    if (data.empty()) {
      trace.note("Sensor {} has no data, returning with invalid reading\n");
      return false;
    }
    r.valid = true;
    r.raw = data.u8(0);
    trace.note("Sensor {} using data[0]={} despite short response\n", data.u8(0));
  }
  take_status(data, r, sensor_num, trace);

  const std::uint8_t raw = data.u8(0);
  // 0xFF is no reading at all; a zero from a threshold sensor that is not
  // being scanned or not available is a placeholder.
  const bool invalid = raw == 0xFF || (raw == 0 && data.size() >= 2 && event_type == EVENT_TYPE_THRESHOLD &&
                                       (r.unavailable || r.scanning_disabled));
  if (invalid) {
    trace.note("Sensor {} (#{:02x}) has invalid reading 0x{:02x}, marking as unavailable\n", sensor_num, raw);
    r.valid = false;
    r.unavailable = true;
  } else {
    r.valid = true;
    r.raw = raw;
    trace.note("Sensor {} (#{:02x}) reading set: {} (data[0]=0x{:02x}) valid={} unavailable={} disabled={}\n",
               sensor_num, raw, raw, r.valid, r.unavailable, r.scanning_disabled);
  }

  if (data.size() >= 3) r.state1 = data.u8(2);
  if (data.size() >= 4) r.state2 = data.u8(3);
  return true;
}

// Converts an analog reading into its value and unit; a non-linear
// threshold sensor first needs the factors for this very reading.
void convert_analog(ipmi::IpmiIntf& intf, SensorReading& r, const ReadingTrace& trace) {
  bool analog = has_analog_reading(r);
  if (analog && r.full_record->event_type == EVENT_TYPE_THRESHOLD &&
      r.full_record->linearization >= LINEARIZATION_NONLINEAR_FIRST &&
      r.full_record->linearization <= LINEARIZATION_NONLINEAR_LAST) {
    if (!sensor::ipmi_sensor_get_sensor_reading_factors(intf, *r.full_record, r.raw)) {
      r.valid = false;
      analog = false;
    }
  }
  if (!analog) {
    trace.note("Sensor {} does not have analog reading\n");
    return;
  }

  const auto& rec = *r.full_record;
  r.has_analog = true;
  trace.note("Sensor {} has analog reading, converting value {}\n", r.raw);
  if (r.valid) {
    r.value = rec.sdr_convert_sensor_reading(r.raw);
    trace.note("Sensor {} converted value: {} -> {}\n", r.raw, format_shortest(r.value));
  }
  r.units = ipmi_sdr_get_unit_string((rec.units1 & 0x01) != 0, (rec.units1 >> 1) & 0x03, rec.units2, rec.units3);
  trace.note("Sensor {} units: {}\n", r.units);
}

}  // namespace

std::optional<SensorReading> ipmi_sdr_read_sensor_value(ipmi::IpmiIntf& intf, std::span<const std::uint8_t> body,
                                                        std::uint8_t record_type) {
  auto parsed = parse_sensor_record(body, record_type);
  if (!parsed) return std::nullopt;
  SensorReading& r = *parsed;
  const SdrSensorCommon& sensor =
      r.full_record ? static_cast<const SdrSensorCommon&>(*r.full_record) : *r.compact_record;
  const std::uint8_t sensor_num = sensor.sensor_num;
  const std::uint8_t event_type = sensor.event_type;
  const ReadingTrace trace(r.id);

  const auto rsp = ipmi_sdr_get_sensor_reading_for_record(intf, body);
  if (!rsp) {
    if (diag_enabled(5)) output::print("Error reading sensor [{}] (#{})\n", fmt::join(r.id, ", "), sensor_num);
    return parsed;
  }
  if (rsp->ccode != 0) {
    take_error_answer(*rsp, r, sensor_num, trace);
    return parsed;
  }
  if (!take_reading(rsp->bytes(), r, sensor_num, event_type, trace)) return parsed;
  convert_analog(intf, r, trace);
  return parsed;
}

}  // namespace vantorctl::commands::sdr
