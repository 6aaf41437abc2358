#include "softphonewrapper/CC_TOVAKLineInfo.h"

#include <cstring>

#include "callcontrol/src/callcontrol/CC_CallInfo.h"
#include "callcontrol/src/callcontrol/enums/CC_CallStateEnum.h"
#include "callcontrol/src/callcontrol/enums/ccapi_names.h"
#include "sipstack/ccapp/ccapi_line.h"
#include "sipstack/common/plat_api.h"
#include "softphonewrapper/CC_TOVAKCall.h"
#include "softphonewrapper/TOVAKLog.h"

namespace nuv {
namespace ecc {
namespace softphone {

namespace {

constexpr int kCallRoom = 100;
// The stack's phrase for a line forwarded to voicemail.
constexpr int kVoicemailPhrase = 158;
constexpr int kPhraseRoom = 50;

cc_lineinfo_ref_t stackRef(void* ref) { return static_cast<cc_lineinfo_ref_t>(ref); }

void trace(const char* operation) { SP_LOG(apiLog(), NUVLogLevel_Debug, operation << "()"); }

std::string text(const char* value) { return value ? value : ""; }

std::string tracedText(const char* operation, const char* label, void* ref,
                       const char* (*getter)(cc_lineinfo_ref_t)) {
  trace(operation);
  if (!ref) return std::string();
  std::string value = text(getter(stackRef(ref)));
  SP_LOG(apiLog(), NUVLogLevel_Debug, label << value);
  return value;
}

int number(const char* operation, void* ref, int (*getter)(cc_lineinfo_ref_t)) {
  trace(operation);
  return ref ? getter(stackRef(ref)) : 0;
}

}  // namespace

CC_TOVAKLineInfo::CC_TOVAKLineInfo(const TOVAKLineInfoData& data) : ref_(data.lineInfoRef), lineId_(data.lineId) {
  if (ref_) CCAPI_Line_retainLineInfo(stackRef(ref_));
}

CC_TOVAKLineInfo::~CC_TOVAKLineInfo() {
  if (ref_) CCAPI_Line_releaseLineInfo(stackRef(ref_));
}

int CC_TOVAKLineInfo::getInstance() {
  trace("getInstance");
  return lineId_;
}

std::string CC_TOVAKLineInfo::getName() { return tracedText("getName", "name: ", ref_, CCAPI_lineInfo_getName); }
std::string CC_TOVAKLineInfo::getLabel() { return tracedText("getLabel", "label: ", ref_, CCAPI_lineInfo_getLabel); }
std::string CC_TOVAKLineInfo::getNumber() {
  return tracedText("getNumber", "number: ", ref_, CCAPI_lineInfo_getNumber);
}
std::string CC_TOVAKLineInfo::getExternalNumber() {
  return tracedText("getExternalNumber", "externalNumber: ", ref_, CCAPI_lineInfo_getExternalNumber);
}

std::string CC_TOVAKLineInfo::getTranslatedNumber() {
  trace("getTranslatedNumber");
  return translatedNumber_;
}

int CC_TOVAKLineInfo::getButton() { return number("getButton", ref_, CCAPI_lineInfo_getButton); }
int CC_TOVAKLineInfo::getLineType() { return number("getLineType", ref_, CCAPI_lineInfo_getLineType); }

std::string CC_TOVAKLineInfo::getIntercomCode() {
  trace("getIntercomCode");
  return ref_ ? text(CCAPI_lineInfo_getIntercomCode(stackRef(ref_))) : std::string();
}

bool CC_TOVAKLineInfo::getRegState() {
  trace("getRegState");
  return ref_ && CCAPI_lineInfo_getRegState(stackRef(ref_)) != 0;
}

bool CC_TOVAKLineInfo::isCallForwardingActive() {
  trace("isCallForwardingActive");
  return ref_ && CCAPI_lineInfo_isCFWDActive(stackRef(ref_)) != 0;
}

std::string CC_TOVAKLineInfo::getCallForwardingNumber() {
  trace("getCallForwardingNumber");
  return ref_ ? text(CCAPI_lineInfo_getCFWDName(stackRef(ref_))) : std::string();
}

bool CC_TOVAKLineInfo::isCallForwardingToVoicemail() {
  if (!ref_) return false;
  const std::string destination = text(CCAPI_lineInfo_getCFWDName(stackRef(ref_)));
  if (destination.empty()) return false;
  char phrase[kPhraseRoom];
  std::memset(phrase, 0, sizeof(phrase));
  if (platGetPhraseText(kVoicemailPhrase, phrase, kPhraseRoom) == 0 && destination == phrase) return true;
  return !voicemailPilotNumber_.empty() && destination == voicemailPilotNumber_;
}

std::vector<std::shared_ptr<CC_Call>> CC_TOVAKLineInfo::getCalls() {
  trace("getCalls");
  return calls_;
}

std::vector<std::shared_ptr<CC_Call>> CC_TOVAKLineInfo::getCallsByState(CC_CallStateEnum::CC_CallState state) {
  SP_LOG(apiLog(), NUVLogLevel_Debug, "getCallsByState(" << CC_CallStateEnum::toString(state) << ")");
  std::vector<std::shared_ptr<CC_Call>> matching;
  for (const auto& call : calls_) {
    std::shared_ptr<CC_CallInfo> info = call->getCallInfo();
    if (info && info->getCallState() == state) matching.push_back(call);
  }
  return matching;
}

bool CC_TOVAKLineInfo::getMWIStatus() {
  trace("getMWIStatus");
  return ref_ && CCAPI_lineInfo_getMWIStatus(stackRef(ref_)) != 0;
}

int CC_TOVAKLineInfo::getMWIType() { return number("getMWIType", ref_, CCAPI_lineInfo_getMWIType); }
int CC_TOVAKLineInfo::getMWINewMsgCount() {
  return number("getMWINewMsgCount", ref_, CCAPI_lineInfo_getMWINewMsgCount);
}
int CC_TOVAKLineInfo::getMWIOldMsgCount() {
  return number("getMWIOldMsgCount", ref_, CCAPI_lineInfo_getMWIOldMsgCount);
}
int CC_TOVAKLineInfo::getMWIPrioNewMsgCount() {
  return number("getMWIPrioNewMsgCount", ref_, CCAPI_lineInfo_getMWIPrioNewMsgCount);
}
int CC_TOVAKLineInfo::getMWIPrioOldMsgCount() {
  return number("getMWIPrioOldMsgCount", ref_, CCAPI_lineInfo_getMWIPrioOldMsgCount);
}

bool CC_TOVAKLineInfo::hasFeature(int stackCapability) {
  return ref_ && CCAPI_LineInfo_hasCapability(stackRef(ref_), stackCapability) != 0;
}

bool CC_TOVAKLineInfo::hasCapability(CC_LineCapabilityEnum::CC_LineCapability capability) {
  SP_LOG(apiLog(), NUVLogLevel_Debug, "hasCapability(" << CC_LineCapabilityEnum::toString(capability) << ")");
  std::lock_guard<std::mutex> lock(capabilitiesMutex_);
  generateCapabilities();
  return capabilities_.count(capability) != 0;
}

std::set<CC_LineCapabilityEnum::CC_LineCapability> CC_TOVAKLineInfo::getCapabilitySet() {
  trace("getCapabilitySet");
  std::lock_guard<std::mutex> lock(capabilitiesMutex_);
  generateCapabilities();
  return capabilities_;
}

void CC_TOVAKLineInfo::generateCapabilities() {
  if (!capabilities_.empty()) return;
  const bool registered = getRegState();
  if (NUVLog_isDebugEnabled(apiLog())) {
    std::string underlying;
    for (int capability = CCAPI_CALL_CAP_NEWCALL; capability <= CCAPI_CALL_CAP_CNFLIST; ++capability) {
      if (capability == CCAPI_CALL_CAP_OPICKUP || capability == CCAPI_CALL_CAP_GPICKUP) continue;
      if (hasFeature(capability)) underlying += std::string(call_capability_getname(capability)) + ",";
    }
    SP_LOG(apiLog(), NUVLogLevel_Debug,
           "generateCapabilities() regstate=" << bit(registered) << " canStartFeatureCall=" << bit(featureCallAllowed_)
                                              << " underlyingCaps=" << underlying);
  }
  if (!registered) return;
  if (hasFeature(CCAPI_CALL_CAP_NEWCALL)) capabilities_.insert(CC_LineCapabilityEnum::canCreateCall);
  if (featureCallAllowed_) {
    capabilities_.insert(CC_LineCapabilityEnum::canSetCallForwardingNumber);
    if (!voicemailPilotNumber_.empty()) capabilities_.insert(CC_LineCapabilityEnum::canSetCallForwardingToVoicemail);
  }
}

void CC_TOVAKLineInfo::useOwner(TOVAKServiceHelper* owner) {
  if (lineId_ == 0 || !owner) return;
  cc_call_handle_t handles[kCallRoom] = {};
  int count = kCallRoom;
  CCAPI_LineInfo_getCalls(lineId_, handles, &count);
  for (int i = 0; i < count && i < kCallRoom; ++i) {
    std::shared_ptr<CC_TOVAKCall> call = owner->wrapCall(handles[i]);
    if (!call || call->getCallData().featureCall) continue;
    calls_.push_back(call);
  }
  featureCallAllowed_ = owner->canStartFeatureCall();
  voicemailPilotNumber_ = owner->getVoicemailPilotNumber();
  translatedNumber_ = owner->translateWithDLR(getNumber());
}

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv
