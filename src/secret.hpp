// A holder for secret texts (passwords, keys) that wipes its memory when it
// is released.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vantorctl {

class SecretString {
 public:
  SecretString() = default;
  explicit SecretString(std::string_view text) : value_(text) {}
  SecretString(const SecretString&) = delete;
  SecretString& operator=(const SecretString&) = delete;
  // A copy, then a wipe of the source: a moved-from short string keeps its
  // characters in its inline buffer.
  SecretString(SecretString&& other) noexcept : value_(other.value_) {  // NOLINT(performance-move-constructor-init)
    other.wipe();
  }
  SecretString& operator=(SecretString&& other) noexcept {
    if (this != &other) {
      wipe();
      value_ = other.value_;
      other.wipe();
    }
    return *this;
  }
  ~SecretString() { wipe(); }

  std::string_view expose() const { return value_; }

 private:
  void wipe() noexcept;

  std::string value_;
};

// Overwrites a text in place so that no copy of a secret stays readable.
void wipe_bytes(char* data, std::size_t size) noexcept;
// The same for a byte buffer (a request that carries a password).
inline void wipe_bytes(std::span<std::uint8_t> bytes) noexcept {
  wipe_bytes(reinterpret_cast<char*>(bytes.data()), bytes.size());
}

}  // namespace vantorctl
