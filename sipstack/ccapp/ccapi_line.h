#pragma once
// Lines of the device. A line handle is a button number (1-36): the value that
// CCAPI_DeviceInfo_getLines and CCAPI_lineInfo_getID hand out and that line events carry.
//
// A getter given a null, unknown or released snapshot returns its default and logs
// "SNAPSHOT-failed"; texts point into the snapshot and are valid while the caller holds it.

#include <cstdint>

#include "sipstack/ccapp/ccapi_types.h"

/// A new snapshot (count 1) of the line on that button, or null (no line, no memory).
cc_lineinfo_ref_t CCAPI_Line_getLineInfo(cc_lineid_t line);
void CCAPI_Line_retainLineInfo(cc_lineinfo_ref_t ref);
void CCAPI_Line_releaseLineInfo(cc_lineinfo_ref_t ref);
/// A new call handle on the line, or 0 (not a directory-number or intercom line, not in service).
cc_call_handle_t CCAPI_Line_CreateCall(cc_lineid_t line);

cc_lineid_t CCAPI_lineInfo_getID(cc_lineinfo_ref_t ref);
int CCAPI_lineInfo_getButton(cc_lineinfo_ref_t ref);
int CCAPI_lineInfo_getLineType(cc_lineinfo_ref_t ref);
const char* CCAPI_lineInfo_getName(cc_lineinfo_ref_t ref);
const char* CCAPI_lineInfo_getNumber(cc_lineinfo_ref_t ref);
const char* CCAPI_lineInfo_getExternalNumber(cc_lineinfo_ref_t ref);
const char* CCAPI_lineInfo_getLabel(cc_lineinfo_ref_t ref);
boolean CCAPI_lineInfo_getRegState(cc_lineinfo_ref_t ref);
boolean CCAPI_lineInfo_isCFWDActive(cc_lineinfo_ref_t ref);
const char* CCAPI_lineInfo_getCFWDName(cc_lineinfo_ref_t ref);
boolean CCAPI_lineInfo_getMWIStatus(cc_lineinfo_ref_t ref);
int CCAPI_lineInfo_getMWIType(cc_lineinfo_ref_t ref);
int CCAPI_lineInfo_getMWINewMsgCount(cc_lineinfo_ref_t ref);
int CCAPI_lineInfo_getMWIOldMsgCount(cc_lineinfo_ref_t ref);
int CCAPI_lineInfo_getMWIPrioNewMsgCount(cc_lineinfo_ref_t ref);
int CCAPI_lineInfo_getMWIPrioOldMsgCount(cc_lineinfo_ref_t ref);
int CCAPI_lineInfo_getMWILampPolicy(cc_lineinfo_ref_t ref);
const char* CCAPI_lineInfo_getIntercomCode(cc_lineinfo_ref_t ref);
const char* CCAPI_lineInfo_getVoiceMailNumber(cc_lineinfo_ref_t ref);
/// Capabilities 0-27 of an idle line; false for any other index.
boolean CCAPI_LineInfo_hasCapability(cc_lineinfo_ref_t ref, int capability);
/// Copies the 28 flags of an idle line (0 on success, -1 for an unknown snapshot).
int CCAPI_LineInfo_getCapabilitySet(cc_lineinfo_ref_t ref, int capabilities[CCAPI_CALL_CAP_MAX]);
/// Handles of the calls on a line (count: room on entry, written on return).
void CCAPI_LineInfo_getCalls(cc_lineid_t line, cc_call_handle_t handles[], int* count);
void CCAPI_LineInfo_getCallsByState(cc_lineid_t line, cc_call_state_t state, cc_call_handle_t handles[], int* count);
