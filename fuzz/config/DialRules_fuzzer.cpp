// Dial-rule files arrive from the call-control server; the rules then rewrite numbers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/DialRules.h"
#include "fuzz/config/FuzzLog.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  buildLogLinesWithoutWritingThem();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nuv::ecc::DialRules rules(std::string(reinterpret_cast<const char*>(data), size));
  for (const char* number : {"", "9", "912", "123", "+4930123456", "00000000000000000000"})
    rules.applyRulesTo(number);
  rules.toString();
  return 0;
}
