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

// ---- What the SIP layer uses of the call state machines (the call machines replace the
// stand-ins in sipstack/sipstack/ccsip_standins.cpp). ----

/// Body parts of a CC message: at most three, each owning its data and content id.
#define CC_MAX_BODY_PARTS 3
typedef enum {
  cc_content_type_SDP = 1,
  cc_content_type_SIPFRAG = 2,
  cc_content_type_CMXML = 3,
} cc_content_type_e;

typedef struct {
  uint32_t disposition;  // 1 .. 5 as sip_content_disposition_e, 0 other
  boolean required_handling;
} cc_content_disposition_t;

typedef struct {
  int32_t content_type;  // cc_content_type_e
  cc_content_disposition_t content_disposition;
  char* body;             // owned
  uint32_t body_length;
  char* content_id;       // owned, may be null
} cc_msg_body_t;

typedef struct {
  uint32_t num_parts;
  cc_msg_body_t parts[CC_MAX_BODY_PARTS];
} cc_msg_body_info_t;

/// Deep copy of a body-part list; 1 when either list is missing (the copy is the caller's).
int cc_cp_msg_body_parts(cc_msg_body_info_t* destination, const cc_msg_body_info_t* source);
/// Frees the destination's parts and moves the source's into it, leaving the source empty.
void cc_mv_msg_body_parts(cc_msg_body_info_t* destination, cc_msg_body_info_t* source);
void cc_free_msg_body_parts(cc_msg_body_info_t* list);

/// Builds FAILOVER_FALLBACK (response type 1 start, 2 complete; id 0 failover, else fallback)
/// and posts it to the SIP task (destination 2) or the GSM task (destination 0).
void cc_int_fail_fallback(int source, int destination, int response_type, int response_id, boolean waited);
/// A new call-control call id (never 0).
uint16_t cc_get_new_call_id();
/// True when no line is busy and every shared-line record is idle.
boolean gsm_is_idle();
/// Printable name of a call-control feature id.
const char* cc_feature_name(int feature_id);

// Media capability table and line manager (what the SIP layer asks of them).
boolean cc_media_isCapableOfReceivingVideo();
boolean cc_media_isPresentationSupported();
void cc_media_updatePresentationCapTbl();
