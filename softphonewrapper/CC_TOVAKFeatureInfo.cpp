#include "softphonewrapper/CC_TOVAKFeatureInfo.h"

#include "sipstack/ccapp/ccapi_device_info.h"
#include "softphonewrapper/TOVAKLog.h"

namespace nuv {
namespace ecc {
namespace softphone {

namespace {
cc_featureinfo_ref_t stackRef(void* ref) { return static_cast<cc_featureinfo_ref_t>(ref); }
std::string text(const char* value) { return value ? value : ""; }
}  // namespace

int CC_TOVAKFeatureInfo::getButton() {
  SP_LOG(apiLog(), NUVLogLevel_Debug, "getButton()");
  return CCAPI_featureInfo_getButton(stackRef(ref_));
}

int CC_TOVAKFeatureInfo::getFeatureID() {
  SP_LOG(apiLog(), NUVLogLevel_Debug, "getFeatureID()");
  return CCAPI_featureInfo_getFeatureID(stackRef(ref_));
}

std::string CC_TOVAKFeatureInfo::getDisplayName() {
  SP_LOG(apiLog(), NUVLogLevel_Debug, "getDisplayName()");
  return text(CCAPI_featureInfo_getDisplayName(stackRef(ref_)));
}

std::string CC_TOVAKFeatureInfo::getSpeedDialNumber() {
  SP_LOG(apiLog(), NUVLogLevel_Debug, "getSpeedDialNumber()");
  return text(CCAPI_featureInfo_getSpeedDialNumber(stackRef(ref_)));
}

std::string CC_TOVAKFeatureInfo::getContact() {
  SP_LOG(apiLog(), NUVLogLevel_Debug, "getContact()");
  return text(CCAPI_featureInfo_getContact(stackRef(ref_)));
}

std::string CC_TOVAKFeatureInfo::getRetrievalPrefix() {
  SP_LOG(apiLog(), NUVLogLevel_Debug, "getRetrievalPrefix()");
  return text(CCAPI_featureInfo_getRetrievalPrefix(stackRef(ref_)));
}

int CC_TOVAKFeatureInfo::getFeatureOptionMask() {
  SP_LOG(apiLog(), NUVLogLevel_Debug, "getFeatureOptionMask()");
  return CCAPI_featureInfo_getFeatureOptionMask(stackRef(ref_));
}

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv
