#pragma once
// The call-control (GSM) task's entry points and the call-machine and line-manager calls
// the platform uses. The loop here is the minimal one the platform needs to start and stop;
// the call state machines replace it.

#include <cstdint>

#include "sipstack/common/zpr_types.h"

/// What the platform reads of a call's record of the default call machine.
typedef struct {
  uint16_t line;
  int32_t feature_state;  // 11: the precedence authorisation prompt is not repeated
  char mlpp_domain[32];
  char mlpp_precedence[32];
  char mlpp_preemption[32];
} fsmdef_dcb_t;

void* GSMTask(void* queue);
int gsm_send_msg(uint32_t command, void* buffer, uint16_t length);
void gsm_set_initialized();
boolean gsm_is_initialized();
fsmdef_dcb_t* fsmdef_get_dcb_by_call_id(uint16_t call_id);

// Media capability table and line manager.
void cc_media_update_native_video_support(boolean supported);
boolean cc_media_isNativeVideoSupported();
void cc_media_update_native_security_video_support(boolean supported);
void cc_media_update_video_cap(boolean enabled);
uint16_t lsm_get_ui_id(uint16_t call_id);
const char* lsm_is_phone_forwarded(int line);
int lsm_set_cfwd_all_brixa(int line, const char* target);
void lsm_clear_cfwd_all_brixa(int line);
