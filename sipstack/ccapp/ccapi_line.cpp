// Line snapshots, their getters and the line's call lists.

#include "sipstack/ccapp/ccapi_line.h"

#include <cstring>
#include <mutex>

#include "sipstack/ccapp/cc_call_feature.h"
#include "sipstack/ccapp/capability_set.h"
#include "sipstack/ccapp/ccapp_events.h"
#include "sipstack/ccapp/ccapp_getter.h"
#include "sipstack/ccapp/ccapp_provider.h"
#include "sipstack/ccapp/ccapp_session.h"
#include "sipstack/ccapp/ccapp_tables.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"

using Line = ccapi_line_snapshot_t;

cc_lineinfo_ref_t CCAPI_Line_getLineInfo(cc_lineid_t line) {
  static const char fname[] = "CCAPI_Line_getLineInfo";
  auto* copy = static_cast<Line*>(zpr_calloc(1, sizeof(Line)));
  if (!copy) return nullptr;
  bool found = false;
  {
    std::lock_guard<std::mutex> guard(ccapp_tables_lock());
    // The last record on that button (a line handle is a button number).
    for (const Line& record : lineInfo) {
      if (static_cast<uint16_t>(record.button) == line) {
        *copy = record;
        found = true;
      }
    }
    if (found) {
      for (string_t* text : {&copy->dn, &copy->name, &copy->cfwd_dest, &copy->speed_dial, &copy->external_number,
                             &copy->voicemail_number}) {
        *text = *text ? strlib_copy(*text) : strlib_empty();
      }
    }
  }
  if (!found) {
    zpr_free(copy);
    return nullptr;
  }
  copy->ref_count = 1;
  if (!ccapp_snapshot_register(copy, CCAPP_LABEL_LINE)) {
    for (string_t text : {copy->dn, copy->name, copy->cfwd_dest, copy->speed_dial, copy->external_number,
                          copy->voicemail_number}) {
      strlib_free(text);
    }
    zpr_free(copy);
    return nullptr;
  }
  if (g_CCSnapshotDebug) buginf("SNAPSHOT-CREATE: %s:  reference pointer=%p", fname, static_cast<void*>(copy));
  return copy;
}

void CCAPI_Line_retainLineInfo(cc_lineinfo_ref_t ref) { ccapp_snapshot_retain(ref, "CCAPI_Line_retainLineInfo"); }
void CCAPI_Line_releaseLineInfo(cc_lineinfo_ref_t ref) {
  ccapp_snapshot_release(ref, CCAPP_SNAP_LINE, "CCAPI_Line_releaseLineInfo");
}

cc_call_handle_t CCAPI_Line_CreateCall(cc_lineid_t line) {
  static const char fname[] = "CCAPI_Line_CreateCall";
  int type = 0;
  if (cc_lineinfo_ref_t info = CCAPI_Line_getLineInfo(line)) {
    type = CCAPI_lineInfo_getLineType(info);
    CCAPI_Line_releaseLineInfo(info);
  }
  if (type != CC_LINE_FEATURE_DN && type != CC_LINE_FEATURE_ICOMM) {
    err_msg("TOVAK-%s: %s: Cannot create call on line %d, feature %d. This API is for DN or ICOMM lines only.",
            "SIP_CC_PROV", fname, line, type);
    return 0;
  }
  return CC_createCall(line);
}

#define LINE_GETTER(type, name, fallback, expression) \
  type CCAPI_lineInfo_##name(cc_lineinfo_ref_t ref) {  \
    return ccapp_get<type>(ref, "CCAPI_lineInfo_" #name, fallback, [](const Line& l) { return (expression); }); \
  }

LINE_GETTER(cc_lineid_t, getID, 0, static_cast<cc_lineid_t>(l.button))
LINE_GETTER(int, getButton, 0, l.button)
LINE_GETTER(int, getLineType, 0, l.line_type)
LINE_GETTER(const char*, getName, nullptr, l.name)
LINE_GETTER(const char*, getNumber, nullptr, l.dn)
LINE_GETTER(const char*, getExternalNumber, nullptr, l.external_number)
LINE_GETTER(boolean, getRegState, FALSE, l.reg_state != 0)
LINE_GETTER(boolean, isCFWDActive, FALSE, l.cfwd_active != 0)
LINE_GETTER(const char*, getCFWDName, nullptr, l.cfwd_dest)
LINE_GETTER(boolean, getMWIStatus, FALSE, l.mwi_status != 0)
LINE_GETTER(int, getMWIType, 0, l.mwi_type)
LINE_GETTER(int, getMWINewMsgCount, 0, l.mwi_new)
LINE_GETTER(int, getMWIOldMsgCount, 0, l.mwi_old)
LINE_GETTER(int, getMWIPrioNewMsgCount, 0, l.mwi_prio_new)
LINE_GETTER(int, getMWIPrioOldMsgCount, 0, l.mwi_prio_old)
LINE_GETTER(int, getMWILampPolicy, 0, l.mwi_lamp_policy)
LINE_GETTER(const char*, getIntercomCode, nullptr, l.speed_dial)
LINE_GETTER(const char*, getVoiceMailNumber, nullptr, l.voicemail_number)
#undef LINE_GETTER

const char* CCAPI_lineInfo_getLabel(cc_lineinfo_ref_t ref) {
  int button = ccapp_get<int>(ref, "CCAPI_lineInfo_getLabel", -1, [](const Line& l) { return l.button; });
  return button < 0 ? nullptr : ccsnap_get_line_label(button);
}

boolean CCAPI_LineInfo_hasCapability(cc_lineinfo_ref_t ref, int capability) {
  static const char fname[] = "CCAPI_LineInfo_hasCapability";
  if (capability < 0 || capability >= CCAPI_CALL_CAP_MAX) return FALSE;
  int capabilities[CCAPI_CALL_CAP_MAX];
  if (CCAPI_LineInfo_getCapabilitySet(ref, capabilities) != 0) {
    notice_msg("SNAPSHOT-failed: %s: unable to find line reference [%p]", fname, static_cast<void*>(ref));
    return FALSE;
  }
  return capabilities[capability] != 0;
}

int CCAPI_LineInfo_getCapabilitySet(cc_lineinfo_ref_t ref, int capabilities[CCAPI_CALL_CAP_MAX]) {
  static const char fname[] = "CCAPI_LineInfo_getCapabilitySet";
  if (!capabilities) return -1;
  uint8_t idle[CCAPI_CALL_CAP_MAX];
  uint8_t mnc_reached = 0;
  bool found = ccapp_snapshot_read(ref, fname, [&] {
    memcpy(idle, ref->idle_capability, sizeof(idle));
    mnc_reached = ref->mnc_reached;
  });
  if (!found) {
    notice_msg("SNAPSHOT-failed: %s:  unable to find line reference [%p]", fname, static_cast<void*>(ref));
    return -1;
  }
  // On the branch-survivable server an idle line offers the branch set (new call, forward
  // all, redial), less what its maximum number of calls takes away.
  if (getServerMode() == CC_MODE_BOCQ) {
    capset_get_idleset(CC_MODE_BOCQ, idle);
    if (mnc_reached) ccapp_clear_mnc_capabilities(idle);
  }
  for (int i = 0; i < CCAPI_CALL_CAP_MAX; ++i) capabilities[i] = idle[i];
  return 0;
}

namespace {

void line_calls(cc_lineid_t line, int state, cc_call_handle_t handles[], int* count) {
  if (!count) return;
  int written = 0;
  if (handles) {
    std::lock_guard<std::mutex> guard(ccapp_session_lock());
    hashItr_t iterator;
    hashItrInit(&iterator);
    while (ccapp_session_record_t* record = hashItrNext(&iterator)) {
      if (written >= *count) break;
      cc_call_handle_t handle = CCAPP_HANDLE_OF(record->sessionID);
      if (GET_LINE_ID(handle) != line || (state >= 0 && record->state != state)) continue;
      handles[written++] = handle;
    }
  }
  *count = written;
}

}  // namespace

void CCAPI_LineInfo_getCalls(cc_lineid_t line, cc_call_handle_t handles[], int* count) {
  line_calls(line, -1, handles, count);
}

void CCAPI_LineInfo_getCallsByState(cc_lineid_t line, cc_call_state_t state, cc_call_handle_t handles[], int* count) {
  line_calls(line, state, handles, count);
}
