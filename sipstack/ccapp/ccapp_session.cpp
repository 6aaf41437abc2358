// Call sessions and session updates.

#include "sipstack/ccapp/ccapp_session.h"

#include <cstring>
#include <vector>

#include "sipstack/ccapp/call_logger.h"
#include "sipstack/ccapp/cc_call_feature.h"
#include "sipstack/ccapp/ccapi_device_info.h"
#include "sipstack/ccapp/capability_set.h"
#include "sipstack/ccapp/ccapp_events.h"
#include "sipstack/ccapp/ccapp_failover.h"
#include "sipstack/ccapp/ccapp_features.h"
#include "sipstack/ccapp/ccapp_localize.h"
#include "sipstack/ccapp/ccapp_neighbours.h"
#include "sipstack/ccapp/ccapp_provider.h"
#include "sipstack/ccapp/ccapp_service.h"
#include "sipstack/ccapp/ccapp_vurl.h"
#include "sipstack/ccapp/conf_roster.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/lsm.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/plat_functions.h"

namespace {

constexpr const char kModule[] = "SIP_CC_PROV";
// Also the end mark for hashItrNext, so the table size is set here alone.
constexpr uint32_t kBuckets = 67;

// One link of a bucket's chain. The head of a chain has a null prev, which is how delhash knows to
// move the bucket pointer instead of a neighbour's next. The node points at its record but does
// not free it: delhash releases the node, and the record is left to the caller.
struct session_node_t {
  session_node_t* next;
  session_node_t* prev;
  uint32_t key;
  ccapp_session_record_t* record;
};

// Changed under ccapp_session_lock. addhash, delhash, findhash and the iterator take no lock
// themselves, so a caller that already holds it can combine several of them in one step, as
// ccapp_delete_session does.
session_node_t* hashtable[kBuckets] = {};

/// Events an update raises, in order, once the lock is given back.
using EventList = std::vector<int>;

// A null or empty text, and a failed allocation, both end as the empty string, so the slot is not
// left null and code such as record->status[0] can read it without a check.
void set_text(string_t* slot, const char* text) {
  // The new string is made before the old one is released, so text may point into the slot's
  // current string.
  string_t fresh = (text && text[0]) ? strlib_malloc(text, -1, __FILE__, __LINE__) : strlib_empty();
  if (!fresh) fresh = strlib_empty();
  if (*slot) strlib_free(*slot);
  *slot = fresh;
}

/// Replaces the slot with a string already made (its reference moves into the slot).
void take_text(string_t* slot, string_t fresh) {
  // The caller gives up its reference here and must not free fresh afterwards. A null fresh is
  // stored as the empty string.
  if (*slot) strlib_free(*slot);
  *slot = fresh ? fresh : strlib_empty();
}

string_t localized(const char* text, int* string_id = nullptr) {
  return ccsnap_EscapeStrToLocaleStr(strlib_empty(), text, string_id);
}

const char* text_of(string_t value) { return value ? value : ""; }

// Reads record->state, so the new state must be in the record before this is called; the callers
// here hold the session lock.
void compute_allowed_features(ccapp_session_record_t* record) {
  capset_get_allowed_features(gCCApp.mode.load(), record->state, record->allowed_features);
}

// The service-number strings that a call is made to (not shown as a normal call).
bool is_service_number(const char* number) {
  // A null or empty number is not a service number. The service URIs are searched for anywhere in
  // the text, so a prefix or suffix around them does not matter.
  if (!number || !number[0]) return false;
  return ccappCldNumIsPickupString(number) || strstr(number, "x-kestrava-serviceuri-cfwdall") ||
         strstr(number, "x-kestrava-serviceuri-meetme") || strstr(number, "x-kestrava-serviceuri-gpickup");
}

// Localised party texts of a CALL_INFORMATION, made before the record is locked.
struct LocalizedParties {
  // The string members have no initial value, so they may be read or freed only after
  // localize_parties has filled them.
  string_t calling_name;
  string_t called_name;
  int called_name_id = 0;
  string_t orig_called_name;
  string_t last_redir_name;
  string_t hunt_pilot_name;
};

// The caller owns the five strings returned: they must either go into a record through
// apply_call_information or be freed one by one.
LocalizedParties localize_parties(const ccapp_call_info_data_t& info) {
  LocalizedParties parties;
  parties.calling_name = localized(info.calling_name);
  parties.called_name = localized(info.called_name, &parties.called_name_id);
  parties.orig_called_name = localized(info.orig_called_name);
  parties.last_redir_name = localized(info.last_redirecting_name);
  parties.hunt_pilot_name = localized(info.hunt_group_name);
  return parties;
}

// Runs under the session lock. The five localised names move into the record, so parties is spent
// afterwards, while numbers and URIs go through set_text and leave the message's own texts alone.
// State, line and attributes are not touched; they belong to the other update kinds.
void apply_call_information(ccapp_session_record_t* record, const ccapp_call_info_data_t& info,
                            LocalizedParties& parties) {
  take_text(&record->clg_name, parties.calling_name);
  take_text(&record->cld_name, parties.called_name);
  record->cld_name_string_id = parties.called_name_id;
  take_text(&record->orig_called_name, parties.orig_called_name);
  take_text(&record->last_redir_name, parties.last_redir_name);
  take_text(&record->hunt_pilot_name, parties.hunt_pilot_name);
  set_text(&record->clg_number, info.calling_number);
  set_text(&record->clg_uri, info.calling_uri);
  set_text(&record->alt_number, info.alt_calling_number);
  set_text(&record->cld_number, info.called_number);
  set_text(&record->cld_uri, info.called_uri);
  set_text(&record->orig_called_number, info.orig_called_number);
  set_text(&record->orig_called_uri, info.orig_called_uri);
  set_text(&record->last_redir_number, info.last_redirecting_number);
  set_text(&record->last_redir_uri, info.last_redirecting_uri);
  set_text(&record->hunt_pilot_number, info.hunt_group_number);
  for (int i = 0; i < 3; ++i) set_text(&record->mlpp[i], info.mlpp[i]);
  record->type = info.call_type;
  record->inst = info.call_instance;
  record->security = info.security;
  record->policy = info.policy;
}

// Creates a session for the first update of a call (kinds CALL_STATE, CALL_NEWCALL and
// CALL_INFORMATION only).
void create_session(ccapp_session_update_t* msg) {
  static const char fname[] = "ccappUpdateSessionData";
  // A CALL_INFORMATION brings no call state to read, so a call first heard of this way starts as
  // RINGIN.
  int state = msg->event_id == CALL_INFORMATION ? RINGIN : msg->data.state.state;
  // A call whose first update already says ONHOOK is over, and a session made for it would have no
  // later update to remove it.
  if (msg->event_id != CALL_INFORMATION && state == ONHOOK) {
    if (g_CCAppDebug) {
      buginf("TOVAK-%s: %s: CCAPP -> GSM: NOT CREATING Session Ignoring event %d sessid %x as state is ONHOOK\n",
             kModule, fname, msg->event_id, msg->session_id);
    }
    return;
  }
  // The zeroed memory matters: ccapp_init_session_record sets the texts and a few fields and
  // leaves the rest, such as callref and recording, at the 0 they get here.
  auto* record = static_cast<ccapp_session_record_t*>(zpr_calloc(1, sizeof(ccapp_session_record_t)));
  if (!record) {
    err_msg("ccappUpdateSessionData Error: zpr_malloc failed for session data\n");
    return;
  }
  ccapp_init_session_record(record);
  record->sessionID = msg->session_id;
  record->state = state;
  // For CALL_INFORMATION the line is taken out of the call handle, since the message has no line
  // field that is read here.
  record->line = msg->event_id == CALL_INFORMATION ? GET_LINE_ID(CCAPP_HANDLE_OF(msg->session_id))
                                                    : msg->data.state.line;
  if (msg->event_id == CALL_NEWCALL) {
    record->attr = msg->data.state.attr;
    record->inst = msg->data.state.inst;
  }
  if (msg->event_id == CALL_STATE) record->cause = msg->data.state.cause;
  LocalizedParties parties;
  // Filled for CALL_INFORMATION alone. Each later use of parties has to sit behind the same test,
  // because for the other kinds its pointers are unset.
  if (msg->event_id == CALL_INFORMATION) parties = localize_parties(msg->data.info);
  // Asked before the session joins the table, while the answer still describes the phone without
  // this call: an idle phone is about to become busy, so a waiting reset is told it is not ready.
  // It also has to stay outside the lock, because ccapp_sessions_idle takes that same
  // non-recursive lock.
  if (CCAPI_DeviceInfo_isPhoneIdle(nullptr) && sendResetUpdates.load()) resetNotReady();
  {
    std::lock_guard<std::mutex> guard(ccapp_session_lock());
    if (addhash(record->sessionID, record) != 0) {
      // Not reachable through the table: give it back rather than lose it.
      cleanSessionData(record);
      zpr_free(record);
      // The names have not moved into the record yet, so cleanSessionData did not release them and
      // they are freed here.
      if (msg->event_id == CALL_INFORMATION) {
        for (string_t s : {parties.calling_name, parties.called_name, parties.orig_called_name,
                           parties.last_redir_name, parties.hunt_pilot_name}) {
          strlib_free(s);
        }
      }
      return;
    }
    if (msg->event_id == CALL_STATE) {
      record->line = msg->data.state.line;
      record->privacy = msg->data.state.privacy;
    } else if (msg->event_id == CALL_INFORMATION) {
      apply_call_information(record, msg->data.info, parties);
    }
    compute_allowed_features(record);
    // This must follow compute_allowed_features, as it wipes what that set and gives back just the
    // right to end the call.
    if (record->attr == CC_ATTR_ICOM) {
      memset(record->allowed_features, 0, sizeof(record->allowed_features));
      record->allowed_features[CCAPI_CALL_CAP_ENDCALL] = 1;
    }
  }
  // Raised after the lock is released. It is the one event for a first update: a first CALL_STATE
  // gives CREATED and no separate STATE event.
  ccsnap_gen_callEvent(CCAPI_CALL_EV_CREATED, CCAPP_HANDLE_OF(msg->session_id));
}

int vurl_association_state(int state) {
  switch (state) {
    case OFFHOOK:
    case WAITINGFORDIGITS: return 1;
    case ONHOOK:
    case PARKED:
    case PARKRETRIEVED: return 2;
    case RINGOUT:
    case SPOOF_RINGOUT: return 3;
    case RINGIN:
    case HOLDREVERT:
    case PARKREVERT: return 4;
    case PROCEED:
    case DIALING: return 12;
    case CONNECTED:
    case CONFERENCE:
    case PRESERVATION: return 5;
    case HOLD: return 8;
    case BUSY: return 6;
    case REORDER: return 14;
    default: return 0;
  }
}

void vurl_call_info(const ccapp_session_record_t* record) {
  int state = record->state;
  // Calls in these states are not reported. The first test goes by numeric value, so it depends on
  // the order of the state enumeration: a state added after SPOOF_RINGOUT is left out as well.
  if (state > SPOOF_RINGOUT || state == REMHOLD || state == RESUME || state == REMINUSE || state == WHISPER ||
      state == 20) {
    return;
  }
  vurlCallInfoUpdate();
}

void vurl_call_state(const ccapp_session_record_t* record) {
  (void)vurl_association_state(record->state);
  vurlCallStateUpdate();
}

}  // namespace

// The mutex is made on first use, so it is ready even for a caller that runs during static
// initialisation. It is not recursive: functions that take it themselves, such as isNoCallExist,
// ccapp_sessions_idle and ccapp_delete_session, must not be called with it held.
std::mutex& ccapp_session_lock() {
  static std::mutex lock;
  return lock;
}

// Folds the upper half of the id onto the lower half so that both choose the bucket. For
// 0x00010002 that is 65538 + 1 = 65539, and 65539 % 67 gives bucket 13.
uint32_t sessionHash(uint32_t key) { return (key + (key >> 16)) % kBuckets; }

// Returns null when the id is unknown. The pointer is to the live record, not a copy, and is good
// until ccapp_delete_session or ccapp_clear_session_table frees it.
ccapp_session_record_t* findhash(uint32_t session_id) {
  for (session_node_t* node = hashtable[sessionHash(session_id)]; node; node = node->next) {
    if (node->key == session_id) return node->record;
  }
  return nullptr;
}

// Returns -1 when no node can be allocated, and the record then still belongs to the caller.
// Duplicates are not looked for: a second record under the same id would sit behind the first,
// where findhash does not reach it, so callers must check first as ccappUpdateSessionData does.
int addhash(uint32_t session_id, ccapp_session_record_t* record) {
  auto* node = static_cast<session_node_t*>(zpr_calloc(1, sizeof(session_node_t)));
  if (!node) return -1;
  node->key = session_id;
  node->record = record;
  session_node_t** link = &hashtable[sessionHash(session_id)];
  session_node_t* prev = nullptr;
  // Walks to the pointer that ends the chain, which is the bucket itself when the chain is empty.
  // In that case prev stays null, which marks the new node as the head; otherwise the node goes
  // after the last one.
  while (*link) {
    prev = *link;
    link = &(*link)->next;
  }
  node->prev = prev;
  *link = node;
  return 0;
}

// Unlinks and frees the node but leaves the record alone, so a caller that wants to free the
// record must fetch it with findhash beforehand. Returns -1 when the id is not in the table.
int delhash(uint32_t session_id) {
  uint32_t bucket = sessionHash(session_id);
  for (session_node_t* node = hashtable[bucket]; node; node = node->next) {
    if (node->key != session_id) continue;
    // No prev means the node is the head of its chain, so the bucket must point at the next node,
    // or become empty.
    if (node->prev) {
      node->prev->next = node->next;
    } else {
      hashtable[bucket] = node->next;
    }
    if (node->next) node->next->prev = node->prev;
    zpr_free(node);
    return 0;
  }
  return -1;
}

// Here bucket is the next bucket to open, not the current one, and a null node means no chain is
// being walked.
void hashItrInit(hashItr_t* iterator) {
  iterator->bucket = 0;
  iterator->node = nullptr;
}

// Gives the records bucket by bucket, and null at the end and on further calls. With two nodes in
// bucket 3 and none before it, the first call opens buckets 0 to 3 and leaves bucket at 4, and the
// second follows the chain. The iterator keeps the node it returned last, so that session must not
// be deleted before the next call.
ccapp_session_record_t* hashItrNext(hashItr_t* iterator) {
  auto* node = static_cast<session_node_t*>(iterator->node);
  if (node) node = node->next;
  while (!node && iterator->bucket < static_cast<int>(kBuckets)) node = hashtable[iterator->bucket++];
  iterator->node = node;
  return node ? node->record : nullptr;
}

// The call id is the low 16 bits of the session id, so the whole table has to be walked rather
// than hashed into. Returns 0 when no session matches.
uint32_t ccpro_get_sessionId_by_callid(uint16_t call_id) {
  hashItr_t iterator;
  hashItrInit(&iterator);
  while (ccapp_session_record_t* record = hashItrNext(&iterator)) {
    if ((record->sessionID & 0xFFFF) == call_id) return record->sessionID;
  }
  return 0;
}

// With several connected calls the result is the first in bucket order, which says nothing about
// which call is older. Returns 0 when there is none.
cc_call_handle_t ccappGetConnectedCall() {
  std::lock_guard<std::mutex> guard(ccapp_session_lock());
  hashItr_t iterator;
  hashItrInit(&iterator);
  while (ccapp_session_record_t* record = hashItrNext(&iterator)) {
    if (record->state == CONNECTED) return CCAPP_HANDLE_OF(record->sessionID);
  }
  return 0;
}

// Stricter than ccapp_sessions_idle: a record still in the table in state ONHOOK counts as a call
// here, but leaves the phone idle there.
boolean isNoCallExist() {
  std::lock_guard<std::mutex> guard(ccapp_session_lock());
  hashItr_t iterator;
  hashItrInit(&iterator);
  return hashItrNext(&iterator) == nullptr;
}

// One session in a state other than ONHOOK is enough for FALSE; an empty table is idle.
boolean ccapp_sessions_idle() {
  std::lock_guard<std::mutex> guard(ccapp_session_lock());
  hashItr_t iterator;
  hashItrInit(&iterator);
  while (ccapp_session_record_t* record = hashItrNext(&iterator)) {
    if (record->state != ONHOOK) {
      if (g_CCSnapshotDebug) {
        buginf("TOVAK-%s: %s: session %x is in state %s\n", kModule, "CCAPI_DeviceInfo_isPhoneIdle",
               record->sessionID, cc_call_state_conversion(record->state));
      }
      return FALSE;
    }
  }
  return TRUE;
}

// Overwrites the text slots without freeing them, so it is meant for a freshly zeroed record; on a
// record in use it would lose the strings it holds.
void ccapp_init_session_record(ccapp_session_record_t* record) {
  // This list must match the one in cleanSessionData. A text missing here starts as null, although
  // other code reads its first character unchecked, and a text missing there is not freed with the
  // record.
  string_t* texts[] = {&record->clg_name, &record->clg_number, &record->clg_uri, &record->alt_number,
                       &record->cld_name, &record->cld_number, &record->cld_uri, &record->orig_called_name,
                       &record->orig_called_number, &record->orig_called_uri, &record->last_redir_name,
                       &record->last_redir_number, &record->last_redir_uri, &record->plcd_name,
                       &record->plcd_number, &record->plcd_uri, &record->hunt_pilot_number, &record->hunt_pilot_name,
                       &record->status, &record->park_slot, &record->mlpp[0], &record->mlpp[1], &record->mlpp[2],
                       &record->info_pack, &record->info_type, &record->info_body};
  for (string_t* text : texts) *text = strlib_empty();
  record->privacy = CC_UI_PRIVACY_FULL;
  record->gci[0] = '\0';
  record->video_mute = cc_media_getVideoAutoTxPref() ? 0 : 1;
  calllogger_init_call_log(&record->call_log);
  conf_roster_init_call_conference(&record->conf_roster);
}

// Releases what the record owns but not the record, which the caller frees. The slots go back to
// the empty string, so they remain readable afterwards.
void cleanSessionData(ccapp_session_record_t* record) {
  if (!record) return;
  string_t* texts[] = {&record->clg_name, &record->clg_number, &record->clg_uri, &record->alt_number,
                       &record->cld_name, &record->cld_number, &record->cld_uri, &record->orig_called_name,
                       &record->orig_called_number, &record->orig_called_uri, &record->last_redir_name,
                       &record->last_redir_number, &record->last_redir_uri, &record->plcd_name,
                       &record->plcd_number, &record->plcd_uri, &record->hunt_pilot_number, &record->hunt_pilot_name,
                       &record->status, &record->park_slot, &record->mlpp[0], &record->mlpp[1], &record->mlpp[2],
                       &record->info_pack, &record->info_type, &record->info_body};
  for (string_t* text : texts) {
    if (*text) strlib_free(*text);
    *text = strlib_empty();
  }
  calllogger_free_call_log(&record->call_log);
  conf_roster_free_call_conference(&record->conf_roster);
}

// Unlinks the session under the lock, frees it outside, then runs the work that was waiting for
// calls to end. That later work runs for an unknown id too; the failed removal is just logged.
void ccapp_delete_session(uint32_t session_id) {
  static const char fname[] = "ccapp_delete_session";
  ccapp_session_record_t* record = nullptr;
  bool now_empty;
  {
    std::lock_guard<std::mutex> guard(ccapp_session_lock());
    record = findhash(session_id);
    if (delhash(session_id) != 0) err_msg("TOVAK-%s: %s: failed to delete hash sessid=0x%08x\n", kModule, fname, session_id);
    hashItr_t iterator;
    hashItrInit(&iterator);
    // Taken under the same lock as the removal, so it tells whether this very removal emptied the
    // table.
    now_empty = hashItrNext(&iterator) == nullptr;
  }
  // The table no longer leads to the record, so it can be taken apart without the lock.
  if (record) {
    cleanSessionData(record);
    zpr_free(record);
  }
  ccapp_conference_call_ended(CCAPP_HANDLE_OF(session_id));
  // A failover in preservation, or a fallback, waits for the last session. With two sessions left,
  // deleting the first gives now_empty false and nothing happens; deleting the second lets the
  // move go on. The flag is cleared before proceedWithFOFB, so that call already sees preservation
  // as over.
  if ((gCCApp.inPreservation.load() || gCCApp.fofbKind.load() == FOFB_FALLBACK) && now_empty) {
    gCCApp.inPreservation = false;
    proceedWithFOFB();
  }
  // The counterpart of resetNotReady in create_session: with the session gone the phone may be
  // idle again, and a waiting reset can be told so.
  if (CCAPI_DeviceInfo_isPhoneIdle(nullptr) && sendResetUpdates.load()) resetReady();
  if (pending_action_type.load() != CCAPP_ACTION_NONE) perform_deferred_action();
}

// Empties the table in one go, without events and without the failover, reset and deferred steps
// of ccapp_delete_session. Records are gathered under the lock and freed after it is released.
void ccapp_clear_session_table() {
  std::vector<ccapp_session_record_t*> records;
  {
    std::lock_guard<std::mutex> guard(ccapp_session_lock());
    for (uint32_t bucket = 0; bucket < kBuckets; ++bucket) {
      while (session_node_t* node = hashtable[bucket]) {
        // The next node's prev is not repaired, because the whole chain is being dismantled from
        // its head.
        hashtable[bucket] = node->next;
        records.push_back(node->record);
        zpr_free(node);
      }
    }
  }
  for (ccapp_session_record_t* record : records) {
    cleanSessionData(record);
    zpr_free(record);
  }
}

uint16_t ccapp_callid_of_session(uint32_t session_id) {
  uint16_t ui_id = GET_CALL_ID(CCAPP_HANDLE_OF(session_id));
  // A call the line manager no longer knows keeps the id the UI knew it by.
  uint16_t call_id = lsm_get_callid_from_ui_id(ui_id);
  return call_id ? call_id : ui_id;
}

// Applies one update to its session. It finds the record or has create_session make it, changes
// the fields under the lock, then with the lock released raises the collected events, sends the
// vurl updates and last of all deletes the session if the update ended it.
void ccappUpdateSessionData(ccapp_session_update_t* msg) {
  static const char fname[] = "ccappUpdateSessionData";
  // The valid ids run from the base up to, but not including, the limit; an id outside is dropped
  // before the table is searched.
  if (msg->session_id < CCAPP_SESSION_ID_BASE || msg->session_id >= CCAPP_SESSION_ID_LIMIT) {
    if (g_CCAppDebug) buginf("TOVAK-%s: %s: CCAPP -> GSM: Unknown type:%d\n", kModule, fname, msg->event_id);
    return;
  }
  const uint32_t session_id = msg->session_id;
  const cc_call_handle_t handle = CCAPP_HANDLE_OF(session_id);
  ccapp_session_record_t* record = findhash(session_id);
  if (!record) {
    // Just these three kinds can start a session. A CALL_STATUS for an unknown call, for instance,
    // is dropped with at most a debug trace, so a late message cannot bring back a call that was
    // deleted.
    if (msg->event_id == CALL_STATE || msg->event_id == CALL_NEWCALL || msg->event_id == CALL_INFORMATION) {
      create_session(msg);
    } else if (g_CCAppDebug) {
      if (msg->event_id == CALL_DELETE_LAST_DIGIT) {
        buginf("TOVAK-%s: %s: CCAPP -> GSM: CALL_DELETE_LAST_DIGIT: event %d sessid %x.\n", kModule, fname,
               msg->event_id, session_id);
      } else {
        buginf("TOVAK-%s: %s: CCAPP -> GSM: NOT CREATING Session Ignoring event %d sessid %x \n", kModule, fname,
               msg->event_id, session_id);
      }
    }
    return;
  }

  // Each case that locks does so inside its own braces, so leaving the case releases the lock
  // before these events are raised. Raised under the lock, an event whose handling called back
  // into a locking function here would hang.
  EventList events;
  bool remove = false;
  bool vurl_state = false;
  bool vurl_info = false;
  switch (msg->event_id) {
    // The session goes without a STATE event and without touching the record.
    case CALL_SESSION_CLOSED: remove = true; break;
    case CALL_STATE: {
      const ccapp_call_state_data_t& data = msg->data.state;
      int32_t auto_pickup = 0;
      config_get_value(CFGID_autoPickupEnable, &auto_pickup, sizeof(auto_pickup));
      std::lock_guard<std::mutex> guard(ccapp_session_lock());
      // A call ringing here that becomes REMINUSE must stop ringing, so the ringer is cleared and
      // its event is queued ahead of the STATE event. The test needs the old state, so it comes
      // before the record is changed.
      if (record->state == RINGIN && data.state == REMINUSE) {
        record->ringer_start = 0;
        events.push_back(CCAPI_CALL_EV_RINGER_STATE);
      }
      int state = data.state;
      // A HOLD on a call that was REMHOLD, REMINUSE or REMCONNECTED is kept as REMHOLD. For
      // example, REMCONNECTED followed by HOLD stores REMHOLD, while CONNECTED followed by HOLD
      // stores HOLD.
      if (state == HOLD && (record->state == REMHOLD || record->state == REMINUSE || record->state == REMCONNECTED)) {
        state = REMHOLD;
      }
      record->state = state;
      record->line = data.line;
      record->privacy = data.privacy;
      // Overrides the privacy just stored, so it has to follow that assignment. It applies when
      // the called number is a pickup string and automatic pickup is off.
      if (record->cld_number[0] && ccappCldNumIsPickupString(record->cld_number) && !auto_pickup) {
        record->privacy = CC_UI_PRIVACY_FULL;
        if (g_CCAppDebug) {
          buginf("TOVAK-%s: %s: CCAPP -> GSM: Setting Privacy to FULL. Called Number = %s\n", kModule, fname,
                 record->cld_number);
        }
      }
      record->cause = data.cause;
      record->far_video = data.lsm_flag;
      compute_allowed_features(record);
      calllogger_update(record);
      // These two causes replace the STATE event with a request event, and the dial mode tells
      // them apart: 2 for CMC, 1 for FAC. The new state is stored either way.
      if (data.cause == CC_CAUSE_CMC_REQUEST) {
        record->fac_cmc_dial_mode = 2;
        events.push_back(CCAPI_CALL_EV_FAC_CMC_REQ);
      } else if (data.cause == CC_CAUSE_FAC_REQUEST) {
        record->fac_cmc_dial_mode = 1;
        events.push_back(CCAPI_CALL_EV_FAC_CMC_REQ);
      } else {
        events.push_back(CCAPI_CALL_EV_STATE);
      }
      vurl_state = true;
      // The removal is only noted here and done after the events, so that whoever handles the last
      // STATE event can still find the session.
      remove = state == ONHOOK || state == PARKRETRIEVED;
      break;
    }
    // A repeat for a session that already exists refreshes four fields without an event; CREATED
    // is raised by create_session alone.
    case CALL_NEWCALL: {
      std::lock_guard<std::mutex> guard(ccapp_session_lock());
      record->state = msg->data.state.state;
      record->line = msg->data.state.line;
      record->attr = msg->data.state.attr;
      record->inst = msg->data.state.inst;
      break;
    }
    case CALL_INFORMATION: {
      const ccapp_call_info_data_t& info = msg->data.info;
      // Kept from before the update, so that the participant event below is raised when the call
      // turns into a conference and not on each later CALL_INFORMATION.
      bool was_conference = record->is_conf != 0;
      LocalizedParties parties = localize_parties(info);
      std::lock_guard<std::mutex> guard(ccapp_session_lock());
      // Uses the message's raw names rather than the localised ones, because is_call_in_conference
      // looks for a two-byte code at the start of the name.
      conf_party_t party = {info.calling_name, info.calling_number, info.called_name, info.called_number};
      record->is_conf = is_call_in_conference(&party, record->attr, record->conf_roster.participantCount);
      apply_call_information(record, info, parties);
      // For a service number the record is already up to date at this point, but leaving here
      // skips the call log, the CALLINFO event and the vurl update.
      if (info.called_number && info.called_number[0] && is_service_number(info.called_number)) {
        if (g_CCAppDebug) {
          buginf("TOVAK-%s: %s: CCAPP -> GSM: Not updating the UI. Called Number = %s\n", kModule, fname,
                 info.called_number);
        }
        break;
      }
      calllogger_update(record);
      events.push_back(CCAPI_CALL_EV_CALLINFO);
      // A call taken for a conference by its party name alone has no participants yet, so it
      // raises no participant event.
      if (!was_conference && record->is_conf && record->conf_roster.participantCount > 0) {
        events.push_back(CCAPI_CALL_EV_CONF_PARTICIPANT_INFO);
      }
      vurl_info = true;
      break;
    }
    case CALL_ATTR: {
      std::lock_guard<std::mutex> guard(ccapp_session_lock());
      record->attr = msg->data.state.attr;
      calllogger_update(record);
      events.push_back(CCAPI_CALL_EV_ATTR);
      break;
    }
    case CALL_SECURITY: {
      std::lock_guard<std::mutex> guard(ccapp_session_lock());
      record->security = msg->data.value;
      events.push_back(CCAPI_CALL_EV_SECURITY);
      break;
    }
    case CALL_LOGDISP: {
      std::lock_guard<std::mutex> guard(ccapp_session_lock());
      record->log_disp = static_cast<uint32_t>(msg->data.value);
      calllogger_updateLogDisp(record);
      break;
    }
    case CALL_PLACED_INFO: {
      // Localised before the lock is taken; the reference moves into the record with take_text
      // below.
      string_t name = localized(msg->data.placed.called_name);
      std::lock_guard<std::mutex> guard(ccapp_session_lock());
      set_text(&record->plcd_number, msg->data.placed.called_number);
      set_text(&record->plcd_uri, msg->data.placed.called_uri);
      take_text(&record->plcd_name, name);
      calllogger_setPlacedCallInfo(record);
      break;
    }
    case CALL_STATUS: {
      int string_id = 0;
      string_t status = localized(msg->data.status.text, &string_id);
      if (strncmp(status, "???", 3) == 0) {
        strlib_free(status);
        status = strlib_empty();
      }
      std::lock_guard<std::mutex> guard(ccapp_session_lock());
      take_text(&record->status, status);
      record->status_string_id = string_id;
      record->status_timeout = msg->data.status.timeout;
      record->status_priority = msg->data.status.priority;
      if (record->status[0]) events.push_back(CCAPI_CALL_EV_STATUS);
      break;
    }
    case CALL_DELETE_LAST_DIGIT: events.push_back(CCAPI_CALL_EV_LAST_DIGIT_DELETED); break;
    case CALL_ENABLE_BKSP: {
      std::lock_guard<std::mutex> guard(ccapp_session_lock());
      record->allowed_features[CCAPI_CALL_CAP_BACKSPACE] = msg->data.enable;
      events.push_back(CCAPI_CALL_EV_CAPABILITY);
      break;
    }
    case CALL_SELECT_FEATURE_SET: {
      std::lock_guard<std::mutex> guard(ccapp_session_lock());
      // The null check is needed because strcmp cannot take a null set name.
      const char* set_name = text_of(msg->data.feature_set.set_name);
      // Capabilities are only taken away here. The named set drops four at once; otherwise the
      // first key decides, 14 removing conference and 24 removing barge. The CAPABILITY event
      // follows even when nothing matched.
      if (strcmp(set_name, "CONNECTEDNOFEAT") == 0) {
        for (int cap : {CCAPI_CALL_CAP_HOLD, CCAPI_CALL_CAP_PARK, CCAPI_CALL_CAP_CONFERENCE, CCAPI_CALL_CAP_TRANSFER}) {
          record->allowed_features[cap] = 0;
        }
      } else if (msg->data.feature_set.keys[0] == 14) {
        record->allowed_features[CCAPI_CALL_CAP_CONFERENCE] = 0;
      } else if (msg->data.feature_set.keys[0] == 24) {
        record->allowed_features[CCAPI_CALL_CAP_BARGE] = 0;
      }
      events.push_back(CCAPI_CALL_EV_CAPABILITY);
      break;
    }
    case CALL_SELECTED: {
      std::lock_guard<std::mutex> guard(ccapp_session_lock());
      record->isSelected = msg->data.value;
      events.push_back(CCAPI_CALL_EV_SELECT);
      break;
    }
    case CALL_PRESERVATION_ACTIVE: {
      std::lock_guard<std::mutex> guard(ccapp_session_lock());
      record->state = PRESERVATION;
      events.push_back(CCAPI_CALL_EV_PRESERVATION);
      break;
    }
    case CALL_GCID: {
      // Copied and ended by force, so the text is a proper string even if the message fills all
      // CCAPP_GCID_LEN bytes. The same id again, upper or lower case aside, raises no event.
      char gcid[CCAPP_GCID_LEN];
      memcpy(gcid, msg->data.gcid, CCAPP_GCID_LEN);
      gcid[CCAPP_GCID_LEN - 1] = '\0';
      if (zpr_strncasecmp(gcid, record->gci, CCAPP_GCID_LEN) == 0) break;
      std::lock_guard<std::mutex> guard(ccapp_session_lock());
      sstrncpy(record->gci, gcid, CCAPP_GCID_LEN);
      events.push_back(CCAPI_CALL_EV_GCID);
      break;
    }
    case CALL_PARKED: {
      std::lock_guard<std::mutex> guard(ccapp_session_lock());
      record->state = PARKED;
      set_text(&record->park_slot, msg->data.text);
      events.push_back(CCAPI_CALL_EV_STATE);
      break;
    }
    case CALL_FEATURE_CANCEL: events.push_back(CCAPI_CALL_EV_XFR_OR_CNF_CANCELLED); break;
    case VIDEO_AVAIL: {
      if (record->vid_dir == msg->data.value) {
        if (g_CCAppDebug) {
          buginf("TOVAK-%s: %s: GSM -> CCAPP: VIDEO_AVAIL: No change to video dir.  Returning no-op.\n", kModule,
                 fname);
        }
        break;
      }
      std::lock_guard<std::mutex> guard(ccapp_session_lock());
      record->vid_dir = msg->data.value;
      events.push_back(CCAPI_CALL_EV_VIDEO_AVAIL);
      break;
    }
    // Accepted without effect, which keeps it from being traced as an unknown event.
    case CALL_RECV_INFO_LIST: break;
    case VIDEO_OFFERED: {
      std::lock_guard<std::mutex> guard(ccapp_session_lock());
      record->vid_offer = msg->data.value;
      events.push_back(CCAPI_CALL_EV_VIDEO_OFFERED);
      break;
    }
    case RINGER_STATE: {
      // A repeat is dropped when the start value is unchanged and once is 0. A message with once
      // set passes even if the start value is the same, so single rings can follow one another.
      if (msg->data.ringer.start == record->ringer_start && msg->data.ringer.once == 0) {
        if (g_CCAppDebug) buginf("TOVAK-%s: %s: Ignoring identical received RINGER_STATE events\n", kModule, fname);
        break;
      }
      std::lock_guard<std::mutex> guard(ccapp_session_lock());
      record->ringer_start = msg->data.ringer.start;
      record->ringer_mode = msg->data.ringer.mode;
      record->ringer_once = msg->data.ringer.once;
      events.push_back(CCAPI_CALL_EV_RINGER_STATE);
      break;
    }
    case CALL_RECORDING_STATE: {
      std::lock_guard<std::mutex> guard(ccapp_session_lock());
      // The invoker is taken from messages that report recording on, so a stop is judged by who
      // started it.
      if (msg->data.record.recording) record->record_invoker = msg->data.record.invoker;
      // While recording is 0 the message is stored without an event. For start, start, stop, stop
      // with invoker 3, the first start is silent, the second start and first stop raise
      // RECORD_STATE, and the last stop finds 0 and is silent again.
      if (record->recording == 0) {
        record->recording = msg->data.record.recording;
        if (g_CCAppDebug) buginf("TOVAK-%s: %s: Ignoring 1st RECORD_START/2nd RECORD_STOP events\n", kModule, fname);
        break;
      }
      record->recording = msg->data.record.recording;
      if (record->record_invoker == 0 || record->record_invoker == 3) events.push_back(CCAPI_CALL_EV_RECORD_STATE);
      break;
    }
    case MEDIA_INTERFACE_UPDATE_BEGIN: events.push_back(CCAPI_CALL_EV_MEDIA_INTERFACE_UPDATE_BEGIN); break;
    case MEDIA_INTERFACE_UPDATE_SUCCESSFUL: events.push_back(CCAPI_CALL_EV_MEDIA_INTERFACE_UPDATE_SUCCESSFUL); break;
    case MEDIA_INTERFACE_UPDATE_FAIL: events.push_back(CCAPI_CALL_EV_MEDIA_INTERFACE_UPDATE_FAIL); break;
    case CALL_AUTH_CHALLENGE: events.push_back(CCAPI_CALL_EV_MLPP_AUTH_CHALLENGE); break;
    case CALL_INTER_DIGIT_TIMEOUT: events.push_back(CCAPI_CALL_EV_INTERDIGIT_TIMEOUT); break;
    // The vurl updates skip a session whose callref is 0, so information and state that arrived
    // earlier were not reported; both are sent now.
    case CALL_CALLREF: {
      std::lock_guard<std::mutex> guard(ccapp_session_lock());
      record->callref = static_cast<uint32_t>(msg->data.value);
      vurl_info = true;
      vurl_state = true;
      break;
    }
    default:
      if (g_CCAppDebug) buginf("TOVAK-%s: %s: CCAPP -> GSM: Unknown event, id = %d\n", kModule, fname, msg->event_id);
      break;
  }
  // Raised in the order queued, with no session lock held.
  for (int event : events) ccsnap_gen_callEvent(event, handle);
  if (vurl_info) ccVurlCallInfoUpdate(session_id);
  if (vurl_state) ccVurlCallStateUpdate(session_id);
  // Must stay last: the two vurl updates above look the session up again, and after this call the
  // record is freed.
  if (remove) ccapp_delete_session(session_id);
}

// Puts the INFO texts into the record for as long as its events are raised, then clears them, and
// replaces the conference roster when the body is one. An INFO for an unknown session is dropped.
void ccappHandleReceivedInfo(ccapp_rcvd_info_t* msg) {
  static const char fname[] = "ccappHandleReceivedInfo";
  ccapp_session_record_t* record = findhash(msg->session_id);
  if (!record) return;
  const char* body = text_of(msg->body);
  // Only a conference-info document replaces the live roster: any other INFO (a DTMF relay,
  // a media-control request) leaves the participants as they were.
  ccapp_conf_roster_t decoded;
  // Set up before decoding because it is freed below whether or not the body turns out to be a
  // roster.
  conf_roster_init_call_conference(&decoded);
  boolean is_roster = decodeInfoXML(body, static_cast<int>(strlen(body)), &decoded);
  bool in_conference;
  {
    std::lock_guard<std::mutex> guard(ccapp_session_lock());
    set_text(&record->info_pack, msg->package);
    set_text(&record->info_type, msg->content_type);
    set_text(&record->info_body, msg->body);
    if (is_roster) {
      // The old roster must be released before the assignment overwrites the pointers to its
      // nodes.
      conf_roster_free_call_conference(&record->conf_roster);
      record->conf_roster = decoded;
      // The list's nodes moved with the record; the local copy is no longer theirs.
      conf_roster_init_call_conference(&decoded);
      print_conference_list_participants(&record->conf_roster);
      calllogger_updateConfRoster(record);
    }
    // Without a party only the participant count decides: 0 gives FALSE, anything above gives
    // TRUE.
    record->is_conf = is_call_in_conference(nullptr, -1, record->conf_roster.participantCount);
    // Copied under the lock because it is needed after the events, when the record may have
    // changed or gone.
    in_conference = record->is_conf != 0;
  }
  // After a roster was moved into the record this frees an empty list; otherwise it frees whatever
  // the failed decoding left behind.
  conf_roster_free_call_conference(&decoded);
  if (g_CCAppDebug) {
    buginf("TOVAK-%s: %s: INFO %s on %x (%s)\n", kModule, fname, text_of(msg->package), msg->session_id,
           is_roster ? "roster" : "not a roster");
  }
  cc_call_handle_t handle = CCAPP_HANDLE_OF(msg->session_id);
  ccsnap_gen_callEvent(CCAPI_CALL_EV_RECEIVED_INFO, handle);
  if (in_conference) ccsnap_gen_callEvent(CCAPI_CALL_EV_CONF_PARTICIPANT_INFO, handle);
  std::lock_guard<std::mutex> guard(ccapp_session_lock());
  // Looked up again because the events ran without the lock and the session may have been deleted
  // meanwhile; the earlier pointer cannot be relied on.
  if ((record = findhash(msg->session_id)) != nullptr) {
    set_text(&record->info_pack, nullptr);
    set_text(&record->info_type, nullptr);
    set_text(&record->info_body, nullptr);
  }
}

// Known participants settle the question at once. Otherwise the called name is judged first and
// then the calling name, and a null party means there is nothing to judge by.
boolean is_call_in_conference(const conf_party_t* party, int attribute, uint32_t participant_count) {
  static const char fname[] = "is_call_in_conference";
  if (participant_count > 0) {
    if (g_CCAppDebug) {
      buginf("TOVAK-%s: %s: Conference Roster Participants Known To Be [%d]\n", kModule, fname,
             static_cast<int>(participant_count));
    }
    return TRUE;
  }
  if (!party) return FALSE;
  auto is_conference_phrase = [](const char* name) {
    // The casts are needed where char is signed: the byte 0x80 would read as -128 and not equal
    // 0x80. The second byte is read only if the first matches, so an empty name is not read past
    // its end.
    return name && static_cast<unsigned char>(name[0]) == 0x80 && static_cast<unsigned char>(name[1]) == 0x34;
  };
  if (is_conference_phrase(party->called_name)) {
    if (g_CCAppDebug) buginf("TOVAK-%s: %s: Called Party's name is Conference\n", kModule, fname);
    // A conference name counts when the attribute is CC_ATTR_MEETME_CONF or no number comes with
    // it. With number "5000" and another attribute the result is FALSE, and the calling name is
    // then not looked at.
    return attribute == CC_ATTR_MEETME_CONF || !party->called_number || !party->called_number[0];
  }
  if (is_conference_phrase(party->calling_name)) {
    if (g_CCAppDebug) buginf("TOVAK-%s: %s: Calling Party's name is Conference\n", kModule, fname);
    return attribute == CC_ATTR_MEETME_CONF || !party->calling_number || !party->calling_number[0];
  }
  return FALSE;
}

// Does nothing while the link is down, when the session is gone or before a CALL_CALLREF has given
// it a non-zero callref.
void ccVurlCallInfoUpdate(uint32_t session_id) {
  if (!vurlIsLinkUp()) return;
  ccapp_session_record_t* record = findhash(session_id);
  if (!record || record->callref == 0) return;
  vurl_call_info(record);
}

// The same report for the whole table; sessions without a callref are passed over one by one. It
// takes no lock for the walk.
void ccVurlAllCallInfoUpdate() {
  if (!vurlIsLinkUp()) return;
  hashItr_t iterator;
  hashItrInit(&iterator);
  while (ccapp_session_record_t* record = hashItrNext(&iterator)) {
    if (record->callref != 0) vurl_call_info(record);
  }
}

// Same conditions as ccVurlCallInfoUpdate, but vurl_call_state filters no call states, so a state
// that is left out of the information report still gets a state report.
void ccVurlCallStateUpdate(uint32_t session_id) {
  if (!vurlIsLinkUp()) return;
  ccapp_session_record_t* record = findhash(session_id);
  if (!record || record->callref == 0) return;
  vurl_call_state(record);
}

void ccVurlAllCallStateUpdate() {
  if (!vurlIsLinkUp()) return;
  hashItr_t iterator;
  hashItrInit(&iterator);
  while (ccapp_session_record_t* record = hashItrNext(&iterator)) {
    if (record->callref != 0) vurl_call_state(record);
  }
}
