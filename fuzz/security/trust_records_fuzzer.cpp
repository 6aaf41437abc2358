// Trust-list records arrive inside signed lists from the server.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/security/FuzzSecurity.h"
#include "security/sec_glue.h"
#include "security/sec_trust_install.h"
#include "security/sec_trust_list.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  startSecurityLibraryForFuzzing();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 200000) return 0;
  static masterTrustTable scratch;
  std::memset(&scratch, 0, sizeof(scratch));
  CTL_ParseCTLToTable(&scratch, data, static_cast<unsigned>(size));
  ryvlLoadDataToTable(&scratch, data, static_cast<unsigned>(size));
  zprFree(scratch.ryvlEntries);
  unsigned headerLength = 0;
  getHdrLen(static_cast<unsigned>(size), data, &headerLength);
  // The whole processing of list bytes, which installs nothing that does not verify.
  secProcessTrustData(data, static_cast<unsigned>(size), size % 2);
  return 0;
}
