// Yoxa messages arrive from the server and the desk phone; decoding must never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "callcontrol/src/utilities/YoxaParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  nuv::ecc::yoxa::YoxaParser::decodeYoxaMessage(text);
  return 0;
}
