// The stack's callbacks into the softphone service.

#include "softphonewrapper/ccapi_listeners.h"

#include <cstring>

#include "sipstack/ccapp/ccapi_host.h"
#include "sipstack/common/plat_api.h"
#include "softphonewrapper/CC_TOVAKService.h"
#include "softphonewrapper/TOVAKLog.h"

using nuv::ecc::softphone::CC_TOVAKService;
using nuv::ecc::softphone::svcLog;

// Passes the free functions that the stack calls on to CC_TOVAKService and keeps no state of its
// own. Call, line, device, feature and yoxa events go straight to static functions of the service.
// Configuration fetches and address queries need the live instance from self(), which can be null,
// so each of them tests it before use. The remaining callbacks end here: they are logged, declined
// with false or dropped.
void CCAPI_CallListener_onCallEvent(ccapi_call_event_e event, cc_call_handle_t handle, cc_callinfo_ref_t info) {
  CC_TOVAKService::onCallEvent(event, handle, info);
}

void CCAPI_LineListener_onLineEvent(ccapi_line_event_e event, cc_lineid_t line, cc_lineinfo_ref_t info) {
  CC_TOVAKService::onLineEvent(event, line, info);
}

void CCAPI_DeviceListener_onDeviceEvent(ccapi_device_event_e event, cc_device_handle_t device,
                                        cc_deviceinfo_ref_t info) {
  CC_TOVAKService::onDeviceEvent(event, static_cast<unsigned int>(device), info);
}

// Uses the same event enumeration as the device callback but carries a feature record instead of
// device info, hence the separate service function.
void CCAPI_DeviceListener_onFeatureEvent(ccapi_device_event_e event, cc_device_handle_t device,
                                         cc_featureinfo_ref_t feature) {
  CC_TOVAKService::onFeatureEvent(event, static_cast<unsigned int>(device), feature);
}

void CCAPI_DeviceListener_onYoxaEvent(ccapi_device_event_e event, cc_device_handle_t device, cc_yoxainfo_ref_t info) {
  CC_TOVAKService::onYoxaEvent(event, static_cast<unsigned int>(device), info);
}

// These notices are dropped, with no log line and no call to the service.
void CCAPI_BLF_notification(int, int, int) {}

// Joins the path of configCtlFetchReq, so either request ends in the same service call. A request
// arriving here leaves two debug lines, one from each function.
void configFetchReq(int deviceHandle) {
  SP_LOG(svcLog(), NUVLogLevel_Debug, "configFetchReq(device_handle=" << deviceHandle << ")");
  configCtlFetchReq(deviceHandle);
}

void configCtlFetchReq(int deviceHandle) {
  SP_LOG(svcLog(), NUVLogLevel_Debug, "configCtlFetchReq(device_handle=" << deviceHandle << ")");
  CC_TOVAKService* service = CC_TOVAKService::self();
  // With no service instance the request is dropped. The function returns nothing, so the log line
  // is the only trace of it.
  if (service == nullptr) {
    SP_LOG(svcLog(), NUVLogLevel_Error, "CC_TOVAKService::_self is NULL.");
    return;
  }
  service->onConfigCtlFetchReq(deviceHandle);
}

// Only logs what the stack reports; no setting changes here. The first argument is unnamed and
// stays out of the log.
void configApplyConfigNotify(const char*, const char* dialPlanVersion, const char* fcpVersion,
                             const char* serverResult, const char* loadId, const char* inactiveLoadId,
                             const char* loadServer, const char* logServer, boolean flag) {
  // Streaming a null char pointer is undefined behaviour, so a null argument is logged as empty
  // text.
  auto text = [](const char* value) { return value ? value : ""; };
  SP_LOG(svcLog(), NUVLogLevel_Debug,
         "configApplyConfigNotify(" << text(dialPlanVersion) << ", " << text(fcpVersion) << ", " << text(serverResult)
                                    << ", " << text(loadId) << ", " << text(inactiveLoadId) << ", "
                                    << text(loadServer) << ", " << text(logServer) << ", " << (flag ? 1 : 0) << ")");
}

void configParserError() { SP_LOG(svcLog(), NUVLogLevel_Error, "In configParserError"); }

// Answers false for every device and file name, and a null name is logged as empty text.
bool fcpFetchReq(int deviceHandle, char* fcpFileName) {
  SP_LOG(svcLog(), NUVLogLevel_Debug,
         "In fcpFetchReq(device_handle=" << deviceHandle << ", fcpFileName=\"" << (fcpFileName ? fcpFileName : "")
                                         << "\") - CURRENTLY NOT SUPPORTED BY NUV DEVICE TYPE");
  return false;
}

bool dialPlanFetchReq(int deviceHandle, char* dialPlanFileName) {
  SP_LOG(svcLog(), NUVLogLevel_Debug,
         "In dialPlanFetchReq(device_handle=" << deviceHandle << ", dialPlanFileName=\""
                                              << (dialPlanFileName ? dialPlanFileName : "")
                                              << "\") - CURRENTLY NOT SUPPORTED BY NUV DEVICE TYPE");
  return false;
}

// The caller gets the service's own pointer, with no copy made here. If there is no service it
// gets an empty string literal, which is non-null and stays valid for the life of the program.
const char* platGetIPAddr() {
  CC_TOVAKService* service = CC_TOVAKService::self();
  if (service == nullptr) {
    SP_LOG(svcLog(), NUVLogLevel_Error, "In platGetIPAddr(). CC_TOVAKService::_self is NULL.");
    return "";
  }
  return service->localAddressForStack();
}

// Writes the gateway into the caller's buffer. No size is passed along, so the buffer must have
// room for all that the service copies.
void platGetDefaultGW(char* addr) {
  if (addr == nullptr) {
    SP_LOG(svcLog(), NUVLogLevel_Error, "In platGetDefaultGW(). Passed NULL value for addr.");
    return;
  }
  CC_TOVAKService* service = CC_TOVAKService::self();
  // The buffer is left untouched on this path, so a caller that reads it afterwards must have set
  // it beforehand.
  if (service == nullptr) {
    SP_LOG(svcLog(), NUVLogLevel_Error, "In platGetDefaultGW(). CC_TOVAKService::_self is NULL.");
    return;
  }
  service->copyGatewayForStack(addr);
}
