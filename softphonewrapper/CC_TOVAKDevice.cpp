#include "softphonewrapper/CC_TOVAKDevice.h"

#include "sipstack/ccapp/ccapi_device.h"
#include "softphonewrapper/CC_TOVAKCall.h"
#include "softphonewrapper/CC_TOVAKDeviceInfo.h"
#include "softphonewrapper/TOVAKLog.h"

namespace nuv {
namespace ecc {
namespace softphone {

namespace {
cc_device_handle_t toStack(unsigned int handle) { return static_cast<cc_device_handle_t>(handle); }
}  // namespace

std::string CC_TOVAKDevice::toString() { return handleText(deviceHandle_); }

std::shared_ptr<CC_DeviceInfo> CC_TOVAKDevice::getDeviceInfo() {
  SP_LOG(apiLog(), NUVLogLevel_Info, "getDeviceInfo()");
  ::Lock lock(&ownerMutex_);
  if (owner_ == nullptr) return nullptr;
  cc_deviceinfo_ref_t ref = CCAPI_Device_getDeviceInfo(toStack(deviceHandle_));
  std::shared_ptr<CC_DeviceInfo> info = owner_->wrapDeviceInfo(ref);
  CCAPI_Device_releaseDeviceInfo(ref);
  return info;
}

std::shared_ptr<CC_Call> CC_TOVAKDevice::createCall() {
  SP_LOG(apiLog(), NUVLogLevel_Info, "createCall()");
  ::Lock lock(&ownerMutex_);
  if (owner_ == nullptr) return nullptr;
  if (!owner_->isInService()) {
    SP_LOG(svcLog(), NUVLogLevel_Error, "Cannot create call, not in service!");
    return nullptr;
  }
  const cc_call_handle_t handle = CCAPI_Device_CreateCall(toStack(deviceHandle_));
  SP_LOG(svcLog(), NUVLogLevel_Debug, "Created call handle " << handleText(handle));
  if (handle == 0) {
    SP_LOG(apiLog(), NUVLogLevel_Error,
           "CCAPI_Device_CreateCall(" << deviceHandle_ << ") returned call handle 0 - cannot create call!");
    return nullptr;
  }
  return owner_->wrapCreatedCall(handle);
}

#define DEVICE_FEATURE(operation, stackFunction)            \
  void CC_TOVAKDevice::operation() {                        \
    SP_LOG(apiLog(), NUVLogLevel_Info, #operation "()");    \
    ::Lock lock(&ownerMutex_);                              \
    if (owner_ == nullptr) return;                          \
    stackFunction(toStack(deviceHandle_));                  \
  }

DEVICE_FEATURE(toggleDND, CCAPI_Device_toggleDND)
DEVICE_FEATURE(toggleHuntgroupLoginState, CCAPI_Device_toggleHuntgroupLoginState)
DEVICE_FEATURE(togglePrivacy, CCAPI_Device_togglePrivacy)
DEVICE_FEATURE(invokeMobility, CCAPI_Device_invokeMobility)
DEVICE_FEATURE(invokeCallback, CCAPI_Device_invokeCallback)
DEVICE_FEATURE(invokeWAMB, CCAPI_Device_invokeWAMB)

#undef DEVICE_FEATURE

void CC_TOVAKDevice::sendAlarm(const char* alarm) {
  SP_LOG(apiLog(), NUVLogLevel_Info, "sendAlarm(" << (alarm ? alarm : "") << ")");
  ::Lock lock(&ownerMutex_);
  if (owner_ == nullptr) return;
  CCAPI_Device_sendAlarm(toStack(deviceHandle_), alarm);
}

void CC_TOVAKDevice::setDigestNamePasswd(char* name, char* password) {
  SP_LOG(apiLog(), NUVLogLevel_Info, "setDigestNamePasswd()");
  ::Lock lock(&ownerMutex_);
  if (owner_ == nullptr) return;
  CCAPI_Device_setDigestNamePasswd(toStack(deviceHandle_), name, password, FALSE);
}

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv
