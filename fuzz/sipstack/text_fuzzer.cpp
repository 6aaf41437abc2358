// Short texts from peers: the server's Date header, the XML tokenizer of event bodies and the
// decimal seconds reader, for memory faults and token progress.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sipstack/common/zpr_string.h"
#include "sipstack/src-common/plat_functions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text.resize(strlen(text.c_str()));

  plat_set_clock_from_date(text.c_str());
  unsigned long seconds = 0;
  gmt_string_to_seconds(text.c_str(), &seconds);

  // Every token moves the cursor forward until the end token.
  char* cursor = &text[0];
  char token[32];
  for (size_t steps = 0;; ++steps) {
    char* before = cursor;
    token[0] = '\0';
    int kind = parse_xml_tokens(&cursor, token, sizeof(token));
    if (kind == XML_TOKEN_END) break;
    if (cursor <= before || steps > text.size()) abort();
    if (strlen(token) >= sizeof(token)) abort();
  }
  return 0;
}
