/*
 * Fetches the conversion factors of a full sensor record from the sensor's owner for one raw
 * reading and writes them back into that record. The caller's record is changed in place. A false
 * return means the factor fields are left as they were.
 */
#include "commands/sensor/factors.hpp"

#include <array>
#include <string_view>

#include "commands/sdr/reading.hpp"
#include "ipmi/bytes.hpp"
#include "ipmi/ipmi.hpp"
#include "logging.hpp"
#include "output.hpp"
#include "text.hpp"

namespace vantorctl::commands::sensor {

namespace {

constexpr std::string_view LOG_TARGET = "vantorctl::commands::sensor::sensor";

// Next reading (1), M and tolerance (2), B, accuracy and exponents (4).
constexpr std::size_t kFactorsLen = 7;

}  // namespace

bool ipmi_sensor_get_sensor_reading_factors(ipmi::IpmiIntf& intf, sdr::SdrRecordFullSensor& record, std::uint8_t raw) {
  // The request carries the sensor number and the raw reading that the factors should apply to.
  const std::array<std::uint8_t, 2> data{record.sensor_num, raw};
  // Only the low two bits of owner_lun go into the request as its LUN. The high nibble is passed
  // separately to sendrecv_to_sensor_owner along with owner_id.
  const auto req = ipmi::IpmiRequest::make(ipmi::NETFN_SE, sdr::GET_SENSOR_FACTORS, data, record.owner_lun & 0x03);
  const auto rsp = sdr::sendrecv_to_sensor_owner(intf, req, record.owner_id, record.owner_lun >> 4);
  if (!rsp) {
    output::eprint("Error updating reading factor for sensor {} (#{})\n", trim_nul(utf8_lossy(record.id_string)),
                   record.sensor_num);
    return false;
  }
  // Seven bytes are needed: byte 0 is skipped, bytes 1-2 hold M and tolerance, and bytes 3-6 hold
  // B, accuracy and the exponents.
  if (rsp->ccode != 0 || rsp->bytes().size() < kFactorsLen) {
    logging::error(LOG_TARGET, "Error getting reading factor for sensor");
    return false;
  }
  const ipmi::ByteReader rd(rsp->bytes());
  record.m_tolerance = rd.le16(1);
  record.b_accuracy = rd.le32(3);
  return true;
}

}  // namespace vantorctl::commands::sensor
