// Replies of the Roamdesk service.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "config/RoamdeskRequest.h"
#include "fuzz/config/FuzzLog.h"

// Decodes each input as a service reply and traps if the result code falls outside 0 to 9; logging
// is redirected once, before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  buildLogLinesWithoutWritingThem();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string name;
  std::vector<std::string> names;
  const int result = nuv::ecc::RoamdeskRequest::decodeResponse(
      std::string(reinterpret_cast<const char*>(data), size), name, names);
  if (result < 0 || result > 9) __builtin_trap();
  return 0;
}
