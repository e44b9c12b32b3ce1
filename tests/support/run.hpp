// Runs the whole program in-process with a given interface.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "main.hpp"

namespace vantorctl::testing {

// Mutable copies of the arguments, as the process gets them.
class Argv {
 public:
  explicit Argv(std::vector<std::string> args) : storage_(std::move(args)) {
    for (auto& s : storage_) ptrs_.push_back(s.data());
    ptrs_.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(storage_.size()); }
  char** argv() { return ptrs_.data(); }
  const std::string& operator[](std::size_t i) const { return storage_[i]; }

 private:
  std::vector<std::string> storage_;
  std::vector<char*> ptrs_;
};

}  // namespace vantorctl::testing
