// The dial-template parser on any text: the plan is installed, shown, and matched against
// key strings taken from the same input (after a NUL, one string per line).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "sipstack/gsm/dialplan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find('\0');
  std::string plan = input.substr(0, split);
  if (plan.size() > DP_MAX_PLAN_LENGTH) plan.resize(DP_MAX_PLAN_LENGTH);
  std::string keys = split == std::string::npos ? "1234\n9\n911\n*1#" : input.substr(split + 1);
  dp_init_template(plan.c_str(), static_cast<int>(plan.size()));
  show_dialplan_cmd(0, nullptr);
  size_t start = 0;
  while (start <= keys.size()) {
    size_t end = keys.find('\n', start);
    if (end == std::string::npos) end = keys.size();
    std::string dialled = keys.substr(start, end - start);
    for (uint16_t line : {0, 1, 2}) {
      int timeout = 10;
      int route = 0;
      int tone = 0;
      char rewrite[32];
      MatchDialTemplate(dialled.c_str(), line, &timeout, rewrite, sizeof(rewrite), &route, &tone);
    }
    start = end + 1;
  }
  FreeDialTemplates();
  return 0;
}
