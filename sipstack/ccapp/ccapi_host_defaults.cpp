// Default host functions of the stack's application interface (weak): the listeners hear
// nothing, no configuration is fetched, and the platform facts are those of a softphone
// without network neighbours. A program that embeds the stack defines its own.

#include <cstring>

#include "sipstack/ccapp/ccapi_host.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_string.h"

#define ZPR_WEAK __attribute__((weak))

ZPR_WEAK void CCAPI_CallListener_onCallEvent(ccapi_call_event_e, cc_call_handle_t, cc_callinfo_ref_t) {}
ZPR_WEAK void CCAPI_LineListener_onLineEvent(ccapi_line_event_e, cc_lineid_t, cc_lineinfo_ref_t) {}
ZPR_WEAK void CCAPI_DeviceListener_onDeviceEvent(ccapi_device_event_e, cc_device_handle_t, cc_deviceinfo_ref_t) {}
ZPR_WEAK void CCAPI_DeviceListener_onFeatureEvent(ccapi_device_event_e, cc_device_handle_t, cc_featureinfo_ref_t) {}
ZPR_WEAK void CCAPI_DeviceListener_onYoxaEvent(ccapi_device_event_e, cc_device_handle_t, cc_yoxainfo_ref_t) {}

ZPR_WEAK void configFetchReq(int device_handle) { buginf("configFetchReq: device %d\n", device_handle); }
ZPR_WEAK void configApplyConfigNotify(const char*, const char*, const char*, const char*, const char*, const char*,
                                      const char*, const char*, boolean) {}
ZPR_WEAK void configParserError() { err_msg("In configParserError\n"); }

ZPR_WEAK int platGetFeatureAllowed(int) { return 1; }

ZPR_WEAK void platSetUnregReason(int reason) { buginf("platSetUnregReason(%d)\n", reason); }
ZPR_WEAK void platSetKPMLConfig(int) {}
ZPR_WEAK void platSetOrvexRegTime(int64_t) {}
ZPR_WEAK void platLogStatusMessage(const char* text) {
  if (text) buginf("platLogStatusMessage: %s\n", text);
}
// Without a host there is no services interface to announce.
ZPR_WEAK void platGetYOXAVersion(char* buffer, int size) {
  if (buffer && size > 0) buffer[0] = '\0';
}
ZPR_WEAK const char* platGetAlarmXML() { return nullptr; }
ZPR_WEAK void platSetAlarmXML(const char*) {}
ZPR_WEAK void platPostAlarmXML(const char*) {}
ZPR_WEAK int platSetAuthCreds(const char*, const char*) {
  buginf("Not setting auth creds via platSetAuthCreds() as we don't want to store raw username / password.\n");
  return 0;
}
ZPR_WEAK uint32_t platGetSubnetMask() { return 0; }
ZPR_WEAK uint32_t platGetDefaultgw() { return 0; }
ZPR_WEAK int platGetDHCPv4status() { return 1; }
ZPR_WEAK const char* platGetNeiIpv4Addr() { return ""; }
ZPR_WEAK const char* platGetNeiDeviceId() { return ""; }
ZPR_WEAK const char* platGetNeiPortName() { return ""; }
ZPR_WEAK int platGetTftpConfigFileStatus() { return 1; }
ZPR_WEAK uint32_t platGetVvlan() { return 0; }
ZPR_WEAK const char* platGetIPAddr() { return ""; }
