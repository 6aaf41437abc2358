#pragma once
// Presence and busy-lamp fields: for each watched target one SIP "presence" subscription
// (through the subscription manager), every PIDF NOTIFY turned into one of seven lamp states
// and reported to the CCApp task for the feature key that shows the target. The server may
// instead send presence unasked; such NOTIFYs are matched to the watched targets here.
//
// Runs on the MiscApp task (pres_process_msg_from_msgq); the entry points below only build
// and post messages and may be called from any task.

#include <cstdint>

#include "sipstack/ccapp/ccapi_types.h"
#include "sipstack/common/zpr_types.h"
#include "sipstack/gsm/gsm_sub.h"

struct sip_event_body_rec_t;

// Busy-lamp states and feature mask: cc_blf_state_t, cc_blf_feature_mask_t (ccapi_types.h).

/// MiscApp commands of the presence application.
enum {
  PRES_TIMER_EXPIRY = 0,
  PRES_GET_STATE = 138,
  PRES_TERMINATE_REQ = 139,
  PRES_TERMINATE_REQ_ALL = 140,
  PRES_SUBSCRIBE_RESPONSE = 141,
  PRES_NOTIFY = 142,
  PRES_UNSOLICITED_NOTIFY = 143,
  PRES_TERMINATE = 144,
  PRES_SUB_HANDLER_INITIALIZED = 145,
};

/// Application ids that have a retry-after timer (1-8).
#define PRES_MAX_TIMED_APP_ID 8
#define PRES_URI_SIZE 512
/// Distinct entities of unsolicited NOTIFYs kept until the key owner is ready.
#define PRES_MAX_PENDING_NOTIFY 8
/// Longest wait a retry-after asks for that is honoured (one hour).
#define PRES_MAX_RETRY_AFTER_MS 3600000

/// One watched target.
typedef struct pres_req_rec_t {
  int32_t request_id;
  int32_t sub_id;   // -1 while no subscription is open
  int32_t duration;
  char presentity[PRES_URI_SIZE];
  char watcher[PRES_URI_SIZE];
  int32_t app_id;   // feature key 1-8; 0 or less: no key
  uint32_t last_sequence;
  int32_t feature_mask;
  int32_t blf_state;
} pres_req_rec_t;

/// Payload of PRES_GET_STATE.
typedef struct {
  int32_t request_id;
  int32_t duration;
  char watcher[PRES_URI_SIZE];
  char presentity[PRES_URI_SIZE];
  int32_t app_id;
  int32_t feature_mask;
} pres_get_state_msg_t;

// ---- entry points (any task; 0 posted, 1 not) ----
int pres_get_state(int request_id, int duration, const char* watcher, const char* presentity, int app_id,
                   int feature_mask);
int pres_terminate_req(int request_id);
int pres_terminate_req_all();
int pres_sub_handler_initialized();
/// A presence NOTIFY that belongs to no subscription (SIP task): copied and posted as 143; its
/// event body goes with the copy (the field is cleared).
void pres_unsolicited_notify_ind(subs_app_msg_t* indication);

// ---- MiscApp task ----
void pres_process_msg_from_msgq(uint32_t command, void* payload);
/// When a key with an id above 0 shows ALERTING: one BLF_ALERT_TONE feature to the call machines.
void pres_play_blf_audible_alert();
/// The lamp state a presence body gives, for a key with that feature mask.
int extract_blf_state(const struct sip_event_body_rec_t* body, int feature_mask);
/// The eight retry-after timers (task start); false when one cannot be created.
boolean pres_create_retry_after_timers();
void pres_destroy_retry_after_timers();

// ---- what tests read ----
/// The record with this request id, or null.
const pres_req_rec_t* pres_find_request(int request_id);
/// Records watched; unsolicited NOTIFYs waiting for the key owner.
int pres_request_count();
int pres_pending_notify_count();
/// Forgets every record and pending NOTIFY (start of a test).
void pres_reset_for_test();
