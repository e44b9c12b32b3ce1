// The command line itself: words from the input through the parser and
// start-up, with no controller to talk to.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Words are separated by newlines; a command line has a bounded count.
  constexpr std::size_t kMaxWords = 24;
  std::vector<std::string> words(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      if (words.size() == kMaxWords) break;
      words.emplace_back();
    } else {
      words.back().push_back(static_cast<char>(data[i]));
    }
  }
  if (size == 0) words.clear();
  vantorctl::fuzz::run_without_device(words);
  return 0;
}
