// Builders of SDR record bytes for tests: full, compact and event-only
// sensor records as a controller stores them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantorctl::testing {

using Bytes = std::vector<std::uint8_t>;

struct FullSensorFields {
  std::uint8_t owner_id = 0x20;
  std::uint8_t owner_lun = 0x00;
  std::uint8_t sensor_num = 0x01;
  std::uint8_t entity_id = 0x03;
  std::uint8_t entity_instance = 0x01;
  std::uint8_t sensor_type = 0x01;
  std::uint8_t event_type = 0x01;
  std::uint8_t units1 = 0x00;
  std::uint8_t units2 = 0x01;
  std::uint8_t units3 = 0x00;
  std::uint8_t linearization = 0x00;
  int m = 1;
  int b = 0;
  int b_exp = 0;
  int r_exp = 0;
  // Raw thresholds in record order: UNR, UCR, UNC, LNR, LCR, LNC.
  std::uint8_t thresholds[6] = {0, 0, 0, 0, 0, 0};
  std::string name = "CPU1 Temp";
  // 0xC0 + the name's length when absent.
  int id_code = -1;

  // The record body that follows the 5-byte header.
  Bytes body() const;
};

struct CompactSensorFields {
  std::uint8_t owner_id = 0x20;
  std::uint8_t owner_lun = 0x00;
  std::uint8_t sensor_num = 0x40;
  std::uint8_t entity_id = 0x0A;
  std::uint8_t entity_instance = 0x01;
  std::uint8_t sensor_type = 0x08;
  std::uint8_t event_type = 0x6F;
  std::uint8_t units1 = 0xC0;
  std::uint8_t units2 = 0x00;
  std::uint8_t units3 = 0x00;
  std::string name = "PS1 Status";
  int id_code = -1;

  Bytes body() const;
};

struct EventOnlyFields {
  std::uint8_t owner_id = 0x20;
  std::uint8_t owner_lun = 0x00;
  std::uint8_t sensor_num = 0x50;
  std::uint8_t entity_id = 0x07;
  std::uint8_t entity_instance = 0x01;
  std::uint8_t sensor_type = 0x23;
  std::uint8_t event_type = 0x6F;
  std::string name = "Watchdog";
  int id_code = -1;

  Bytes body() const;
};

// A whole record: the 5-byte header (id, version 0x51, type, length) and the
// body.
Bytes sdr_record(std::uint16_t id, std::uint8_t type, const Bytes& body);

// The body as the walk hands it over: the record bytes and a final zero.
Bytes walk_body(Bytes body);

}  // namespace vantorctl::testing
