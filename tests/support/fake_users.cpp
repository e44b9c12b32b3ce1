/*
 * Stands in for a controller's user store. answer() records each request, then picks its reply in
 * this order: the per-position override, 0xC1 for any non-App netfn, the per-command override, Get
 * Device ID, and finally the five user commands. The Set handlers write into users through
 * operator[], so a Set on an unknown id creates a User with default fields. Each handler takes the
 * user id from the low six bits of its id byte.
 */
#include "support/fake_users.hpp"

#include <algorithm>

namespace vantorctl::testing {

namespace {

constexpr std::uint8_t NETFN_APP = 0x06;

}  // namespace

// Only the name is set, byte for byte and unpadded. Every other field keeps its default (enabled,
// privilege 0x04).
FakeUserBmc::User FakeUserBmc::named(const std::string& name) {
  User u;
  u.name.assign(name.begin(), name.end());
  return u;
}

// Overridden requests are included, since the filter looks only at netfn and command.
std::vector<SentRequest> FakeUserBmc::sent(std::uint8_t cmd) const {
  std::vector<SentRequest> out;
  std::copy_if(sent_.begin(), sent_.end(), std::back_inserter(out),
               [&](const SentRequest& r) { return r.netfn == NETFN_APP && r.cmd == cmd; });
  return out;
}

FakeUserBmc::Answer FakeUserBmc::get_user_access(const Bytes& data) const {
  if (data.size() != 2) return Bytes{0xC7};
  // The channel byte data[0] is ignored, so every channel shares one store.
  const std::uint8_t id = data[1] & 0x3F;
  if (id == 0) return Bytes{0xCC};
  // Enabled users across the whole store are counted into the status byte's low bits. With three
  // enabled users, an enabled id answers 0x40 | 3 = 0x43, and an unknown id answers 0x03.
  const auto enabled = static_cast<std::uint8_t>(
      std::count_if(users.begin(), users.end(), [](const auto& u) { return u.second.enabled; }));
  const auto it = users.find(id);
  std::uint8_t max = max_user_ids;
  std::uint8_t status = 0x00;
  std::uint8_t access = 0x0F;  // an unused id: no access
  if (it != users.end()) {
    const User& u = it->second;
    max = u.reported_max.value_or(max_user_ids);
    status = u.enabled ? 0x40 : 0x80;
    // With the defaults (call-in not restricted, link auth and messaging on, privilege 4), this
    // gives 0x20 | 0x10 | 0x04 = 0x34.
    access = static_cast<std::uint8_t>((u.callin_restricted ? 0x40 : 0) | (u.link_auth ? 0x20 : 0) |
                                       (u.messaging ? 0x10 : 0) | (u.privilege & 0x0F));
  }
  return with_ok({max, static_cast<std::uint8_t>(status | enabled), fixed_names, access});
}

FakeUserBmc::Answer FakeUserBmc::get_user_name(const Bytes& data) const {
  if (data.size() != 1) return Bytes{0xC7};
  // This command has no id 0 check, so id 0 answers like any other id that is not in the store.
  const auto it = users.find(data[0] & 0x3F);
  if (it != users.end() && it->second.no_name) return Bytes{0xCC};
  // An unknown id answers 16 zero bytes. A stored name longer than 16 bytes is cut, and a shorter
  // one is zero-padded.
  Bytes name(16, 0);
  if (it != users.end()) {
    const Bytes& kept = it->second.name;
    std::copy_n(kept.begin(), std::min<std::size_t>(name.size(), kept.size()), name.begin());
  }
  return with_ok(name);
}

FakeUserBmc::Answer FakeUserBmc::set_user_name(const Bytes& data) {
  // Seventeen bytes means the id byte plus 16 name bytes, stored as sent, trailing zeros included.
  if (data.size() != 17) return Bytes{0xC7};
  const std::uint8_t id = data[0] & 0x3F;
  if (id == 0) return Bytes{0xCC};
  users[id].name.assign(data.begin() + 1, data.end());
  return Bytes{0x00};
}

FakeUserBmc::Answer FakeUserBmc::set_user_password(const Bytes& data) {
  // Bit 7 of the id byte picks the 20-byte form: 22 bytes means id, operation and 20 password
  // bytes, otherwise 18.
  const bool twenty = data.size() >= 1 && (data[0] & 0x80) != 0;
  if (data.size() != (twenty ? 22u : 18u)) return Bytes{0xC7};
  const std::uint8_t id = data[0] & 0x3F;
  if (id == 0) return Bytes{0xCC};
  User& u = users[id];
  const Bytes area(data.begin() + 2, data.end());
  // Only the low two bits pick the case. Disabling, enabling or testing an unknown id also creates
  // a default entry for it.
  switch (data[1] & 0x03) {
    case 0: u.enabled = false; break;
    case 1: u.enabled = true; break;
    case 2: u.password = area; break;
    default:
      // A password set with the 16-byte form and then tested with the 20-byte form answers 0x81,
      // before any content is compared.
      if (area.size() != u.password.size()) return Bytes{0x81};
      if (area != u.password) return Bytes{0x80};
      break;
  }
  return Bytes{0x00};
}

FakeUserBmc::Answer FakeUserBmc::set_user_access(const Bytes& data) {
  if (data.size() != 4) return Bytes{0xC7};
  // Only the privilege nibble of data[2] is kept. The other access bits, data[0] and data[3] are
  // not stored.
  const std::uint8_t id = data[1] & 0x3F;
  if (id == 0) return Bytes{0xCC};
  users[id].privilege = data[2] & 0x0F;
  return Bytes{0x00};
}

std::optional<ipmi::IpmiResponse> FakeUserBmc::answer(const ipmi::IpmiRequest& req, const ipmi::IpmiContext& ctx) {
  const Bytes data(req.data.begin(), req.data.end());
  sent_.push_back(SentRequest{req.netfn(), req.lun(), req.cmd, data, ctx});

  Answer answer = Bytes{0xC1};
  // sent_ already includes this request, so override_for gets the request's position counted from
  // 1.
  if (const Answer* o = override_for(sent_.size())) {
    answer = *o;
  } else if (req.netfn() != NETFN_APP) {
    answer = Bytes{0xC1};
  } else if (const auto c = command_answers_.find(req.cmd); c != command_answers_.end()) {
    answer = c->second;
  } else if (req.cmd == 0x01) {
    answer = with_ok({0x20, 0x01, 0x02, 0x15, 0x02, 0x9F, 0x57, 0x01, 0x00, 0x11, 0x08});
  } else if (req.cmd == 0x43) {
    answer = set_user_access(data);
  } else if (req.cmd == 0x44) {
    answer = get_user_access(data);
  } else if (req.cmd == 0x45) {
    answer = set_user_name(data);
  } else if (req.cmd == 0x46) {
    answer = get_user_name(data);
  } else if (req.cmd == 0x47) {
    answer = set_user_password(data);
  }
  if (!answer) return std::nullopt;
  return ipmi::IpmiResponse::from_received(*answer);
}

}  // namespace vantorctl::testing
