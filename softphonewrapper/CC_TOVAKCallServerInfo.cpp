#include "softphonewrapper/CC_TOVAKCallServerInfo.h"

#include "sipstack/ccapp/ccapi_device_info.h"
#include "softphonewrapper/TOVAKLog.h"

namespace nuv {
namespace ecc {
namespace softphone {

namespace {
cc_callserver_ref_t stackRef(void* ref) { return static_cast<cc_callserver_ref_t>(ref); }
}  // namespace

std::string CC_TOVAKCallServerInfo::getCallServerName() {
  SP_LOG(apiLog(), NUVLogLevel_Debug, "getCallServerName()");
  const char* name = CCAPI_DeviceInfo_getCallServerName(stackRef(ref_));
  return name ? name : "";
}

int CC_TOVAKCallServerInfo::getCallServerMode() {
  SP_LOG(apiLog(), NUVLogLevel_Debug, "getCallServerMode()");
  return static_cast<int>(CCAPI_DeviceInfo_getCallServerMode(stackRef(ref_)));
}

int CC_TOVAKCallServerInfo::getCallServerStatus() {
  SP_LOG(apiLog(), NUVLogLevel_Debug, "getCallServerStatus()");
  return static_cast<int>(CCAPI_DeviceInfo_getCallServerStatus(stackRef(ref_)));
}

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv
