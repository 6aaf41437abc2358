#include "softphonewrapper/CC_TOVAKLine.h"

#include "sipstack/ccapp/ccapi_call.h"
#include "sipstack/ccapp/ccapi_line.h"
#include "softphonewrapper/CC_TOVAKCall.h"
#include "softphonewrapper/CC_TOVAKLineInfo.h"
#include "softphonewrapper/TOVAKLineInfoData.h"
#include "softphonewrapper/TOVAKLog.h"

namespace nuv {
namespace ecc {
namespace softphone {

std::string CC_TOVAKLine::toString() { return handleText(lineId_); }

unsigned short CC_TOVAKLine::getID() {
  SP_LOG(apiLog(), NUVLogLevel_Info, "getID() = " << lineId_);
  return lineId_;
}

std::shared_ptr<CC_LineInfo> CC_TOVAKLine::getLineInfo() {
  SP_LOG(apiLog(), NUVLogLevel_Info, "getLineInfo()");
  ::Lock lock(&ownerMutex_);
  if (owner_ == nullptr) return nullptr;
  cc_lineinfo_ref_t ref = CCAPI_Line_getLineInfo(lineId_);
  std::shared_ptr<CC_LineInfo> info = owner_->wrapLineInfo(TOVAKLineInfoData(lineId_, ref));
  if (ref) CCAPI_Line_releaseLineInfo(ref);
  return info;
}

std::shared_ptr<CC_Call> CC_TOVAKLine::createCall() {
  SP_LOG(apiLog(), NUVLogLevel_Info, "createCall()");
  ::Lock lock(&ownerMutex_);
  if (owner_ == nullptr) return nullptr;
  if (!owner_->isInService()) {
    SP_LOG(svcLog(), NUVLogLevel_Error, "Cannot create call, not in service!");
    return nullptr;
  }
  const cc_call_handle_t handle = CCAPI_Line_CreateCall(lineId_);
  SP_LOG(svcLog(), NUVLogLevel_Debug, "Created call handle " << handleText(handle));
  if (handle == 0) {
    SP_LOG(apiLog(), NUVLogLevel_Error, "CCAPI_Line_CreateCall(" << lineId_ << ") returned 0 - cannot create call!");
    return nullptr;
  }
  return owner_->wrapCreatedCall(handle);
}

bool CC_TOVAKLine::setCallForwardingNumber(const std::string& number) {
  SP_LOG(apiLog(), NUVLogLevel_Info, "setCallForwardingNumber(" << number << ")");
  return setCallForwarding(number, false);
}

bool CC_TOVAKLine::setCallForwardingToVoicemail() {
  SP_LOG(apiLog(), NUVLogLevel_Info, "setCallForwardingToVoicemail()");
  return setCallForwarding(std::string(), true);
}

bool CC_TOVAKLine::setCallForwarding(const std::string& number, bool voicemail, bool gateReserved) {
  SP_LOG(apiLog(), NUVLogLevel_Info, "setCallForwarding()");
  ::Lock lock(&ownerMutex_);
  if (owner_ == nullptr) return false;
  TOVAKServiceHelper* owner = owner_;
  if (!owner->isInService()) {
    SP_LOG(svcLog(), NUVLogLevel_Error, "Cannot set call forward, not in service!");
    if (gateReserved) owner->abandonFeatureCall(0);
    return false;
  }
  // The check and the closing of the gate are one step: two clients setting forwarding at
  // once cannot both pass.
  if (!gateReserved && !owner->reserveFeatureCall()) {
    SP_LOG(svcLog(), NUVLogLevel_Error, "Cannot set call forward, cannot start feature call!");
    return false;
  }

  bool alreadyActive = false;
  if (voicemail || !number.empty()) {
    std::shared_ptr<CC_LineInfo> info = getLineInfo();
    if (info && info->isCallForwardingActive()) {
      SP_LOG(svcLog(), NUVLogLevel_Info, "Set call forwarding when it is already active - clearing first");
      alreadyActive = true;
    }
  }

  const cc_call_handle_t handle = CCAPI_Line_CreateCall(lineId_);
  SP_LOG(svcLog(), NUVLogLevel_Debug, "Created call handle " << handleText(handle));
  if (handle == 0) {
    SP_LOG(svcLog(), NUVLogLevel_Error, "Cannot create call!");
    owner->abandonFeatureCall(0);
    return false;
  }
  std::shared_ptr<CC_TOVAKCall> featureCall = owner->wrapFeatureCall(handle);

  if (CCAPI_Call_initiateCallForwardAll(handle) != 0) {
    SP_LOG(svcLog(), NUVLogLevel_Error, "Cannot initiate call forward!");
    owner->abandonFeatureCall(handle);
    return false;
  }
  if (voicemail) {
    if (alreadyActive) {
      owner->setNextCallForwardingVoicemail();
      return true;
    }
    if (CCAPI_Call_dialVoicemail(handle) != 0) {
      SP_LOG(svcLog(), NUVLogLevel_Error, "Cannot originate call!");
      owner->abandonFeatureCall(handle);
      return false;
    }
    return true;
  }
  if (number.empty()) return true;
  const std::string translated = owner->translateWithADR(number);
  if (alreadyActive) {
    owner->setNextCallForwardingNumber(translated);
    return true;
  }
  if (CCAPI_Call_originateCall(handle, CC_SDP_DIRECTION_INACTIVE, translated.c_str()) != 0) {
    SP_LOG(svcLog(), NUVLogLevel_Error, "Cannot originate call!");
    owner->abandonFeatureCall(handle);
    return false;
  }
  return true;
}

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv
