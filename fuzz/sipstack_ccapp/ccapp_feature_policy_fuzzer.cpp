// Feeds arbitrary feature policy documents to the policy reader, which resets the capability
// sets and applies what it parsed, then reads the parsed entries and version stamp back.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "sipstack/ccapp/fcp_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string document(reinterpret_cast<const char*>(data), size);
  fcp_init_template_from_memory(document.c_str(), static_cast<int>(document.size()));
  fcp_feature_def_t features[FCP_MAX_FEATURES];
  const int count = fcp_get_features(features, FCP_MAX_FEATURES);
  if (count < 0 || count > FCP_MAX_FEATURES) __builtin_trap();
  for (int i = 0; i < count; ++i) {
    if (strnlen(features[i].featureName, sizeof features[i].featureName) == sizeof features[i].featureName) {
      __builtin_trap();  // a name is always terminated
    }
  }
  (void)strlen(fcp_get_version_stamp());
  fcp_update_redial_capability();
  return 0;
}
