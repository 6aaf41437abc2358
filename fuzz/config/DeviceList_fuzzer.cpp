// Device-list replies of the user data and personalisation services: XML, or an HTML error
// page that the 401 check walks.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "config/AbstractDeviceListRetriever.h"
#include "fuzz/config/FuzzLog.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  buildLogLinesWithoutWritingThem();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::map<std::string, nuv::ecc::DeviceInfo> devices;
  std::string version;
  int code = 0;
  nuv::ecc::AbstractDeviceListRetriever::createDeviceListFromXML(
      std::string(reinterpret_cast<const char*>(data), size), devices, version, &code);
  for (const auto& d : devices)
    if (d.first != d.second.name) __builtin_trap();
  return 0;
}
