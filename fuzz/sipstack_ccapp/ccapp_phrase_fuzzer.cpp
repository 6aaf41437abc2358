// Feeds arbitrary party and status texts to phrase localisation, and number/mask pairs to the
// external-number mask. The input is cut at its first NUL: before it the text (and number),
// after it the mask. The texts are copied to exactly their own size so that any read past a
// terminator shows under the address sanitizer.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "sipstack/ccapp/ccapp_localize.h"

namespace {

std::unique_ptr<char[]> exact_copy(const char* begin, size_t length) {
  std::unique_ptr<char[]> copy(new char[length + 1]);
  memcpy(copy.get(), begin, length);
  copy[length] = '\0';
  return copy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* begin = reinterpret_cast<const char*>(data);
  const char* nul = static_cast<const char*>(memchr(begin, '\0', size));
  const size_t text_length = nul ? static_cast<size_t>(nul - begin) : size;
  auto text = exact_copy(begin, text_length);
  int string_id = -1;
  string_t localized = ccsnap_EscapeStrToLocaleStr(strlib_empty(), text.get(), &string_id);
  if (!localized || strlen(localized) > 255) __builtin_trap();
  strlib_free(localized);
  if (nul) {
    auto mask = exact_copy(nul + 1, size - text_length - 1);
    if (string_t masked = CCAPI_ApplyTranslationMask(text.get(), mask.get())) strlib_free(masked);
  }
  return 0;
}
