// Device configurations arrive from the call-control server's file service.
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/SoftphoneConfig.h"
#include "fuzz/config/FuzzLog.h"

// Parses each input into a fresh configuration, then asks for the first voicemail pilot number
// whatever the parse made of it, so malformed input reaches the lookup too.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  buildLogLinesWithoutWritingThem();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nuv::ecc::SoftphoneConfig config;
  config.parse(std::string(reinterpret_cast<const char*>(data), size));
  config.getFirstVoicemailPilotNumber();
  return 0;
}
