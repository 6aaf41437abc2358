#pragma once
// The call-control (GSM) task: its queue commands and timer ids, its entry point, the calls
// through which other tasks reach it, and the CC message body types that the SIP layer shares.
//
// Threading: GSMTask runs the task; gsm_send_msg, gsm_get_buffer and gsm_is_idle may be
// called from any task, gsm_set_initialized from the application task; everything else runs
// on the GSM task.

#include <cstdint>

#include "sipstack/common/zpr_types.h"
#include "sipstack/gsm/cc_media.h"

/// Commands of the GSM task's queue "GSMQ".
typedef enum {
  GSM_TIMER_EXPIRY = 0,
  GSM_FAIL_FALLBACK_RSP = 112,
  GSM_RCC_FIRST = 113,
  GSM_RCC_LAST = 119,
  GSM_KPML_FIRST = 120,
  GSM_KPML_LAST = 124,
  GSM_DP_FIRST = 125,
  GSM_DP_LAST = 136,
  SUB_FEATURE_RESPONSE = 161,
  SUB_FEATURE_NOTIFY = 162,
  SUB_FEATURE_TERMINATE = 163,
  B2BCNF_SUB_RESPONSE = 164,
  B2BCNF_SUB_NOTIFY = 165,
  B2BCNF_SUB_TERMINATE = 166,
  GSM_THREAD_UNLOAD = 167,
  DCSM_EV_READY = 168,
  /// A call is preempted by a precedence call: the SIP task hands the work over.
  GSM_PREEMPT_CALL = 169,
  /// The host's answer to a services-interface request, for remote call control.
  GSM_RCC_YOXA_RESP = 170,
  CC_MSG_INTERNAL = 171,
  CC_MSG = 172,
} gsm_command_id_t;

/// Application timer ids of the timer expiries on "GSMQ".
typedef enum {
  GSM_ERROR_ONHOOK_TIMER = 0,
  GSM_AUTOANSWER_TIMER = 1,
  GSM_DIAL_TIMEOUT_TIMER = 2,
  GSM_KPML_INTER_DIGIT_TIMER = 3,
  GSM_KPML_CRITICAL_DIGIT_TIMER = 4,
  GSM_KPML_EXTRA_DIGIT_TIMER = 5,
  GSM_KPML_SUBSCRIPTION_TIMER = 6,
  GSM_RCC_STATE_TIMER = 7,
  GSM_TONE_TIMER = 8,
  GSM_CONTINUOUS_TONE_TIMER = 9,
  GSM_REQ_PENDING_TIMER = 10,
  GSM_RINGBACK_DELAY_TIMER = 11,
  GSM_REVERSION_TIMER = 12,
  GSM_MEDIA_TIMER = 13,
  GSM_CAC_FAILURE_TIMER = 14,
  GSM_TONE_DURATION_TIMER = 15,
  GSM_MAX_TIMER = 15,
} gsm_timer_id_t;

/// The host media layer's timer callback (timer id 13): given the whole expiry message.
typedef void (*gsm_media_timer_callback_t)(void* expiry);

/// The task's entry (thread "GSM Task"): returns when THREAD_UNLOAD arrives.
void* GSMTask(void* queue);
/// Queues a buffer with a new system header to "GSMQ": 0 queued, 1 failed (the buffer stays
/// with the caller).
int gsm_send_msg(uint32_t command, void* buffer, uint16_t length);
/// A zeroed buffer of the portability layer, or null.
void* gsm_get_buffer(uint16_t length);
/// Marks the task as initialised once the stack's configuration is in place.
void gsm_set_initialized();
boolean gsm_get_initialize_state();
/// True when the line manager reports the phone idle and no shared-line call is shown.
boolean gsm_is_idle();
void gsm_reset();
void gsm_shutdown();
void gsm_set_media_callback(gsm_media_timer_callback_t callback);

/// The default call machine's call record (fsmdef.h).
typedef struct fsmdef_dcb_rec_t fsmdef_dcb_t;
/// The call record of a call, or null (GSM task).
fsmdef_dcb_t* fsmdef_get_dcb_by_call_id(uint16_t call_id);

/// The transfer record (fsmxfr.h) that holds the call as either leg, or null; its type (2,
/// blind, when there is none), and the feature of a type (XFER for 1, else BLIND_XFER). Any
/// task may ask.
struct fsmxfr_xcb_rec_t;
fsmxfr_xcb_rec_t* fsmxfr_get_xcb_by_call_id(uint16_t call_id);
int fsmxfr_get_xfr_type(uint16_t call_id);
uint32_t fsmxfr_type_to_feature(int type);
/// A precedence call preempts this one (SIP task): true when only the SIP side is told and the
/// new call waits for this call's release, false when both sides are released. The release
/// itself runs on the GSM task.
boolean fsmutil_handle_preemption(uint16_t call_id);

// ---- CC message body parts, and the message calls the SIP layer makes. ----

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
/// Printable name of a call-control feature id.
const char* cc_feature_name(int feature_id);

