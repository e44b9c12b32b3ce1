// The conversion factors of a non-linear sensor, which the controller gives
// for a particular reading.
#pragma once

#include <cstdint>

#include "commands/sdr/record.hpp"
#include "ipmi/intf.hpp"

namespace vantorctl::commands::sensor {

// Asks the sensor's owner for the factors that hold at the raw reading and
// puts them into the record (M, tolerance, B, accuracy and the exponents).
// True when the record was updated.
bool ipmi_sensor_get_sensor_reading_factors(ipmi::IpmiIntf& intf, sdr::SdrRecordFullSensor& record, std::uint8_t raw);

}  // namespace vantorctl::commands::sensor
