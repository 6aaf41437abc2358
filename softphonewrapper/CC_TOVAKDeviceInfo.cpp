#include "softphonewrapper/CC_TOVAKDeviceInfo.h"

#include "callcontrol/src/callcontrol/CC_CallInfo.h"
#include "sipstack/ccapp/ccapi_device.h"
#include "sipstack/ccapp/ccapi_device_info.h"
#include "softphonewrapper/CC_TOVAKCall.h"
#include "softphonewrapper/CC_TOVAKCallServerInfo.h"
#include "softphonewrapper/CC_TOVAKFeatureInfo.h"
#include "softphonewrapper/CC_TOVAKLine.h"
#include "softphonewrapper/TOVAKLog.h"

namespace nuv {
namespace ecc {
namespace softphone {

namespace {

// Room the stack is given for each list.
constexpr uint16_t kListRoom = 100;

cc_deviceinfo_ref_t stackRef(void* ref) { return static_cast<cc_deviceinfo_ref_t>(ref); }

void trace(const char* operation) { SP_LOG(apiLog(), NUVLogLevel_Debug, operation << "()"); }

}  // namespace

CC_TOVAKDeviceInfo::CC_TOVAKDeviceInfo(void* deviceInfoRef) : ref_(deviceInfoRef) {
  if (ref_) CCAPI_Device_retainDeviceInfo(stackRef(ref_));
}

CC_TOVAKDeviceInfo::~CC_TOVAKDeviceInfo() {
  if (ref_) CCAPI_Device_releaseDeviceInfo(stackRef(ref_));
}

std::string CC_TOVAKDeviceInfo::getDeviceName() {
  trace("getDeviceName");
  if (!ref_) return std::string();
  const char* name = CCAPI_DeviceInfo_getDeviceName(stackRef(ref_));
  std::string result = name ? name : "";
  SP_LOG(apiLog(), NUVLogLevel_Debug, "deviceName: " << result);
  return result;
}

bool CC_TOVAKDeviceInfo::getPrivacyState() {
  trace("getPrivacyState");
  return ref_ && CCAPI_DeviceInfo_getPrivacyState(stackRef(ref_)) == 1;
}

bool CC_TOVAKDeviceInfo::getDNDState() {
  trace("getDNDState");
  return ref_ && CCAPI_DeviceInfo_getDNDState(stackRef(ref_)) == 1;
}

int CC_TOVAKDeviceInfo::getDNDType() {
  trace("getDNDType");
  return ref_ ? CCAPI_DeviceInfo_getDNDType(stackRef(ref_)) : 0;
}

cc_service_state_t CC_TOVAKDeviceInfo::getServiceState() {
  trace("getServiceState");
  return ref_ ? CCAPI_DeviceInfo_getServiceState(stackRef(ref_)) : CC_STATE_OOS;
}

int CC_TOVAKDeviceInfo::getServiceCause() {
  trace("getServiceCause");
  return ref_ ? static_cast<int>(CCAPI_DeviceInfo_getServiceCause(stackRef(ref_))) : 0;
}

std::vector<std::shared_ptr<CC_Call>> CC_TOVAKDeviceInfo::getCalls() {
  trace("getCalls");
  return calls_;
}

std::vector<std::shared_ptr<CC_Call>> CC_TOVAKDeviceInfo::getCallsByState(CC_CallStateEnum::CC_CallState state) {
  trace("getCallsByState");
  std::vector<std::shared_ptr<CC_Call>> matching;
  for (const auto& call : calls_) {
    std::shared_ptr<CC_CallInfo> info = call->getCallInfo();
    if (info && info->getCallState() == state) matching.push_back(call);
  }
  return matching;
}

std::vector<std::shared_ptr<CC_Line>> CC_TOVAKDeviceInfo::getLines() {
  trace("getLines");
  return lines_;
}

std::vector<std::shared_ptr<CC_FeatureInfo>> CC_TOVAKDeviceInfo::getFeatures() {
  trace("getFeatures");
  return features_;
}

std::vector<std::shared_ptr<CC_CallServerInfo>> CC_TOVAKDeviceInfo::getCallServers() {
  trace("getCallServers");
  return callServers_;
}

bool CC_TOVAKDeviceInfo::isVideoEnabled() {
  trace("isVideoEnabled");
  // The stack answers from its live media capabilities, whatever the reference.
  return CCAPI_DeviceInfo_isVideoCapEnabled(stackRef(ref_)) == 1;
}

void CC_TOVAKDeviceInfo::useOwner(TOVAKServiceHelper* owner) {
  if (!ref_ || !owner) return;
  {
    cc_call_handle_t handles[kListRoom] = {};
    uint16_t count = kListRoom;
    CCAPI_DeviceInfo_getCalls(stackRef(ref_), handles, &count);
    for (uint16_t i = 0; i < count && i < kListRoom; ++i) {
      std::shared_ptr<CC_TOVAKCall> call = owner->wrapCall(handles[i]);
      if (!call || call->getCallData().featureCall) continue;
      calls_.push_back(call);
    }
  }
  {
    cc_lineid_t ids[kListRoom] = {};
    uint16_t count = kListRoom;
    CCAPI_DeviceInfo_getLines(stackRef(ref_), ids, &count);
    for (uint16_t i = 0; i < count && i < kListRoom; ++i) lines_.push_back(owner->wrapLine(ids[i]));
  }
  {
    cc_featureinfo_ref_t records[kListRoom] = {};
    uint16_t count = kListRoom;
    CCAPI_DeviceInfo_getFeatures(stackRef(ref_), records, &count);
    for (uint16_t i = 0; i < count && i < kListRoom; ++i) features_.push_back(owner->wrapFeatureInfo(records[i]));
  }
  {
    cc_callserver_ref_t records[kListRoom] = {};
    uint16_t count = kListRoom;
    CCAPI_DeviceInfo_getCallServers(stackRef(ref_), records, &count);
    for (uint16_t i = 0; i < count && i < kListRoom; ++i)
      callServers_.push_back(owner->wrapCallServerInfo(records[i]));
  }
}

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv
