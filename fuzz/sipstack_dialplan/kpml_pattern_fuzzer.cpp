// The KPML pattern parser on any text: every accepted pattern names keys of the key table only.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sipstack/gsm/kpmlmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  kpml_pattern_t pattern{};
  int result = kpml_parse_regex_str(text.c_str(), &pattern);
  if (result == KPML_PATTERN_OK && (pattern.key_mask & ~0x1FFFFu) != 0) abort();
  return 0;
}
