// "sec.cfg" is read from the secure directory at start-up.
#include <cstddef>
#include <cstdint>

#include "fuzz/security/FuzzSecurity.h"
#include "security/sec_init.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  startSecurityLibraryForFuzzing();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int mode = 0;
  secParseSecConfig(data, static_cast<uint32_t>(size), &mode);
  return 0;
}
