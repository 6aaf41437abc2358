// "CFGFile.data", the configured certificates, is read from the secure directory at start-up.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/security/FuzzSecurity.h"
#include "security/sec_trust_session.h"

namespace {
// Path of the one file that every input overwrites; it stays empty when mkdtemp fails, and each
// run then returns at once.
std::string gPath;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  startSecurityLibraryForFuzzing();
  char dir[] = "/tmp/sprocall-cfgfile-fuzz-XXXXXX";
  if (mkdtemp(dir) != nullptr) gPath = std::string(dir) + "/CFGFile.data";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (gPath.empty() || size > 100000) return 0;
  FILE* file = std::fopen(gPath.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  // Closing flushes the buffered bytes, so the reader, which is given only the path, finds the
  // whole input.
  std::fclose(file);
  secReadConfigTLItems(gPath.c_str());
  secClearConfigTable();
  return 0;
}
