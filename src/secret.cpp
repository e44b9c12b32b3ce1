#include "secret.hpp"

#include <cstring>

namespace vantorctl {

void wipe_bytes(char* data, std::size_t size) noexcept {
  if (size != 0) ::explicit_bzero(data, size);
}

void SecretString::wipe() noexcept {
  // The whole buffer, including bytes beyond the current length.
  value_.resize(value_.capacity());
  wipe_bytes(value_.data(), value_.size());
  value_.clear();
}

}  // namespace vantorctl
