// Model list files are written by hand: any bytes must give a list of distinct, non-empty,
// trimmed UTF-8 names and a line number for every line skipped.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>

#include "callcontrol/src/callcontrol/PhoneModelLists.h"
#include "platform/base/Utf8Decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<nuv::ecc::PhoneModelLists::Problem> problems;
  const auto names = nuv::ecc::PhoneModelLists::parseList(text, problems);
  std::set<std::string> seen;
  for (const std::string& name : names) {
    if (name.empty() || name.front() == ' ' || name.back() == ' ' || name.front() == '#' ||
        !nuv::isValidUtf8(name) || name.find('\n') != std::string::npos || !seen.insert(name).second)
      __builtin_trap();
  }
  int previous = 0;
  for (const auto& p : problems) {
    if (p.line <= previous) __builtin_trap();
    previous = p.line;
  }
  return 0;
}
