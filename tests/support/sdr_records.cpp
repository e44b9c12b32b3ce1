/*
 * Builds SDR record bytes for tests. Each *Fields struct gives its named fields, fills the rest
 * with fixed values, and ends its body with the name's type/length code and the name bytes.
 * sdr_record() puts the 5-byte header in front of a body, and walk_body() adds the trailing zero
 * that the walk hands over.
 */
#include "support/sdr_records.hpp"

#include <algorithm>

namespace vantorctl::testing {

namespace {

// For example, "CPU1 Temp" has 9 characters, so it gets 0xC9 when no id_code is given.
std::uint8_t id_code_of(int id_code, const std::string& name) {
  return id_code >= 0 ? static_cast<std::uint8_t>(id_code) : static_cast<std::uint8_t>(0xC0 + name.size());
}

void append_name(Bytes& b, const std::string& name) { b.insert(b.end(), name.begin(), name.end()); }

}  // namespace

Bytes FullSensorFields::body() const {
  // M and B are 10-bit two's-complement values: the low 8 bits fill one byte and the top 2 bits
  // sit at the top of the next byte. For m = -1, 0x3FF gives 0xFF and 0xC0. The R and B exponents
  // keep 4 bits each, R in the high nibble, so r_exp = -2 and b_exp = 1 give 0xE1.
  const unsigned m10 = static_cast<unsigned>(m) & 0x3FF;
  const unsigned b10 = static_cast<unsigned>(b) & 0x3FF;
  Bytes out = {
      owner_id,
      owner_lun,
      sensor_num,
      entity_id,
      entity_instance,
      0x7F,  // initialization
      0x68,  // capabilities
      sensor_type,
      event_type,
      0x00,
      0x00,
      0x00,
      0x00,
      0x3F,
      0x3F,  // event masks, threshold masks
      units1,
      units2,
      units3,
      linearization,
      static_cast<std::uint8_t>(m10 & 0xFF),
      static_cast<std::uint8_t>((m10 >> 8) << 6),
      static_cast<std::uint8_t>(b10 & 0xFF),
      static_cast<std::uint8_t>((b10 >> 8) << 6),
      0x00,
      static_cast<std::uint8_t>(((static_cast<unsigned>(r_exp) & 0x0F) << 4) | (static_cast<unsigned>(b_exp) & 0x0F)),
      0x00,
      0x00,
      0x00,
      0x00,
      0xFF,
      0x00,  // analog flags, nominal, normal max/min, sensor max/min
  };
  // The six raw thresholds follow in the order the header lists: UNR, UCR, UNC, LNR, LCR, LNC.
  out.insert(out.end(), thresholds, thresholds + 6);
  out.insert(out.end(), {0x02, 0x02, 0x00, 0x00, 0x00});  // hysteresis, reserved, OEM
  out.push_back(id_code_of(id_code, name));
  append_name(out, name);
  return out;
}

Bytes CompactSensorFields::body() const {
  // Apart from the identifying fields, sensor type and units, every byte is a fixed test value.
  Bytes out = {
      owner_id, owner_lun, sensor_num, entity_id, entity_instance, 0x67,   0x40,   sensor_type, event_type, 0x0F, 0x00,
      0x0F,     0x00,      0x0F,       0x00,      units1,          units2, units3, 0x00,        0x00,  // record sharing
      0x00,     0x00,                                                                                  // hysteresis
      0x00,     0x00,      0x00,       0x00,                                                           // reserved, OEM
  };
  out.push_back(id_code_of(id_code, name));
  append_name(out, name);
  return out;
}

Bytes EventOnlyFields::body() const {
  Bytes out = {owner_id, owner_lun, sensor_num, entity_id, entity_instance, sensor_type, event_type,
               0x00,     0x00,      0x00,       0x00};
  out.push_back(id_code_of(id_code, name));
  append_name(out, name);
  return out;
}

// The record id is written low byte first, so 0x1234 becomes 0x34, 0x12. The length byte holds
// only the body's size and leaves out the header.
Bytes sdr_record(std::uint16_t id, std::uint8_t type, const Bytes& body) {
  Bytes out(body.size() + 5);
  out[0] = static_cast<std::uint8_t>(id);
  out[1] = static_cast<std::uint8_t>(id >> 8);
  out[2] = 0x51;
  out[3] = type;
  out[4] = static_cast<std::uint8_t>(body.size());
  std::copy(body.begin(), body.end(), out.begin() + 5);
  return out;
}

// The body is taken by value, so the caller's bytes stay as they were.
Bytes walk_body(Bytes body) {
  body.push_back(0x00);
  return body;
}

}  // namespace vantorctl::testing
