#pragma once
// Call sessions: the application task's record of every call the call-control (GSM) task
// reports, keyed by session id ((line << 16) + call id + 0x10000000), in a table of 67
// chained buckets. The records change only through session updates (CCAPP_SESSION_UPDATE)
// and received INFO bodies, each applied update ending in at most one call event.
//
// Threading: records are written on "CCAPP Task" only, always under the session lock; host
// threads (the API) read them, and write the two mute bytes, under the same lock. The task
// reads its own records without the lock. The lock is never held across a listener callback
// or a call into the host.

#include <cstdint>
#include <mutex>

#include "sipstack/ccapp/ccapi_call_log.h"
#include "sipstack/ccapp/ccapi_types.h"
#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/common/strlib.h"

#define CCAPP_GCID_LEN 129

/// The record of a call (strings are never null: absent text is the shared empty string).
typedef struct ccapp_session_record_t {
  int32_t ref_count;  // 0 in the live record; a snapshot starts at 1
  uint32_t sessionID;
  uint16_t line;
  uint16_t id;  // not maintained: the call id is the low 16 bits of the session id
  uint16_t inst;
  int32_t state;     // cc_call_state_t
  int32_t privacy;   // 0 none, 1 partial, 2 full
  int32_t attr;      // cc_call_attribute_t
  int32_t type;      // cc_call_type_t
  int32_t security;  // cc_call_security_t
  int32_t policy;    // cc_call_policy_t
  uint32_t callref;
  int32_t isSelected;
  uint32_t log_disp;
  string_t clg_name;
  string_t clg_number;
  string_t clg_uri;
  string_t alt_number;
  string_t cld_name;
  string_t cld_number;
  string_t cld_uri;
  string_t orig_called_name;
  string_t orig_called_number;
  string_t orig_called_uri;
  string_t last_redir_name;
  string_t last_redir_number;
  string_t last_redir_uri;
  string_t plcd_name;
  string_t plcd_number;
  string_t plcd_uri;
  string_t hunt_pilot_number;
  string_t hunt_pilot_name;
  string_t status;
  int32_t status_timeout;
  int32_t status_priority;
  char gci[CCAPP_GCID_LEN];
  string_t park_slot;
  int32_t cause;  // on-hook reason (cc_cause_code_t)
  int32_t vid_dir;
  int32_t vid_offer;
  uint8_t is_conf;
  uint8_t ringer_start;
  uint8_t ringer_once;
  int32_t ringer_mode;
  string_t mlpp[3];
  uint8_t recording;
  int32_t record_invoker;
  uint8_t far_video;
  uint8_t allowed_features[CCAPI_CALL_CAP_MAX];
  string_t info_pack;
  string_t info_type;
  string_t info_body;
  ccapp_call_log_rec_t call_log;
  uint8_t audio_mute;
  uint8_t video_mute;
  ccapp_conf_roster_t conf_roster;
  int32_t fac_cmc_dial_mode;
  int32_t status_string_id;
  int32_t cld_name_string_id;
} ccapp_session_record_t;

/// The session table's lock (see the header comment).
std::mutex& ccapp_session_lock();

/// Applies one session update (CCAPP_SESSION_UPDATE); the message's strings stay its own.
void ccappUpdateSessionData(ccapp_session_update_t* msg);
/// Applies a received INFO (CCAPP_RCVD_INFO); the message's strings stay its own.
void ccappHandleReceivedInfo(ccapp_rcvd_info_t* msg);

/// Table operations (task only, under the lock for the writers).
ccapp_session_record_t* findhash(uint32_t session_id);
int addhash(uint32_t session_id, ccapp_session_record_t* record);
int delhash(uint32_t session_id);
uint32_t sessionHash(uint32_t key);

typedef struct {
  int bucket;
  void* node;
} hashItr_t;
void hashItrInit(hashItr_t* iterator);
ccapp_session_record_t* hashItrNext(hashItr_t* iterator);

/// The first session id (in bucket order) whose low 16 bits are the call id, else 0.
uint32_t ccpro_get_sessionId_by_callid(uint16_t call_id);
/// The handle of the first CONNECTED session, else 0.
cc_call_handle_t ccappGetConnectedCall();
boolean isNoCallExist();
/// Releases every string, the call log and the roster of a record (null: nothing).
void cleanSessionData(ccapp_session_record_t* record);
/// Fills a new record's strings, call log and roster with their empty values.
void ccapp_init_session_record(ccapp_session_record_t* record);
/// Deletes a session (task): cleans, unlinks and frees it, then continues a pending
/// failover or fallback, reports reset readiness and runs a deferred action.
void ccapp_delete_session(uint32_t session_id);
/// Removes every session (the stack unloads).
void ccapp_clear_session_table();

/// True when every session is on hook (or none exists): any thread.
boolean ccapp_sessions_idle();

/// The desk-phone association updates of one session or of all of them.
void ccVurlCallInfoUpdate(uint32_t session_id);
void ccVurlAllCallInfoUpdate();
void ccVurlCallStateUpdate(uint32_t session_id);
void ccVurlAllCallStateUpdate();

/// The parties a conference test looks at (any text may be null).
typedef struct {
  const char* calling_name;
  const char* calling_number;
  const char* called_name;
  const char* called_number;
} conf_party_t;
/// Whether a call is a conference: a roster with participants, or the server's conference
/// phrase (0x80 0x34) as the called (else calling) name of a meet-me call or one without a
/// number. No party: false unless the roster has participants.
boolean is_call_in_conference(const conf_party_t* party, int attribute, uint32_t participant_count);

/// The call-control call id behind a session's UI call id (the line manager's mapping).
uint16_t ccapp_callid_of_session(uint32_t session_id);
