#pragma once
// The subscription manager: the SIP task's RFC 3265 engine for the stack's applications.
//
// Applications post subscription requests (sub_request_msg_t, messages 105-110, gsm_sub.h);
// the manager keeps one subscription control block (SCB) per subscription in a fixed table of
// 102, sends and retransmits SUBSCRIBE, REFER and NOTIFY, matches responses and NOTIFYs,
// counts expiry down on a 120-second tick and gives every result back (subs_app_msg_t) by a
// function the application registered (SIP-task applications) or by a message posted to the
// application's task. The manager is subscriber (SUBSCRIBE, REFER-based subscriptions, the
// NOTIFYs that come in) and notifier (the server's KPML, remote-call-control and configuration
// subscriptions, ccsip_subs_incoming.cpp).
//
// Results: 0 success, -1 failure, -2 deferred (a NOTIFY queued behind an outstanding one).
// SIP task only: nothing here locks.

#include <cstdint>

#include "sipstack/common/strlib.h"
#include "sipstack/gsm/gsm_sub.h"
#include "sipstack/sipstack/ccsip_ccb.h"
#include "sipstack/sipstack/ccsip_subs_event.h"
#include "sipstack/sipstack/ccsip_subs_record.h"
#include "sipstack/sipstack/httpish.h"
#include "sipstack/sipstack/sip_platform_timers.h"  // MAX_SCBS: one retransmission entry per record

/// Records a presence subscription may take at most, counting the new one.
#define MAX_PRESENCE_SCBS 82
#define SUB_HISTORY_SIZE 10
/// Seconds between two ticks of the subscription manager's periodic timer.
#define SUBS_TICK_SECONDS 120

typedef enum {
  SCB_STATE_IDLE = 0,
  SCB_STATE_REGISTERED = 1,
  SCB_STATE_SENT_SUBSCRIBE = 2,
  SCB_STATE_RCVD_NOTIFY = 3,
  SCB_STATE_SENT_SUBSCRIBE_RCVD_NOTIFY = 4,
  SCB_STATE_RCVD_SUBSCRIBE = 5,
  SCB_STATE_SENT_NOTIFY = 6,
  SCB_STATE_RCVD_SUBSCRIBE_SENT_NOTIFY = 7,
  SCB_STATE_ACTIVE = 8,
  SCB_STATE_MAX
} scb_state_t;

/// A request deferred while a transaction of the subscription is outstanding.
typedef struct sub_pending_req_t {
  uint32_t msg_id;  // sub_message_id_t
  sub_request_msg_t* request;  // owned copy
  struct sub_pending_req_t* next;
} sub_pending_req_t;

/// An incoming SUBSCRIBE or NOTIFY not answered yet.
typedef struct sub_incoming_trxn_t {
  uint32_t cseq;
  char* via;  // owned copy of the top Via
  struct sub_incoming_trxn_t* next;
} sub_incoming_trxn_t;

typedef struct sip_scb_rec_t {
  sip_subs_common_t common;  // kind 0, line, addresses, Call-ID, credentials, durations, body
  uint32_t accept_package;   // 2 forces the dialog-info Accept header
  uint32_t index;
  uint32_t sub_id;            // all ones when free
  uint8_t pending_clean;      // ended by the application; freed by the countdown or last answer
  uint16_t cleanup_countdown; // seconds
  uint8_t outgoing;           // initiated by the stack
  subs_app_cb_t subs_ind_cb;
  int32_t subs_ind_task;
  int32_t callback_task;
  uint32_t subs_ind_event;
  subs_app_cb_t subs_result_cb;
  uint32_t subs_result_event;
  subs_app_cb_t notify_cb;
  uint32_t notify_event;
  subs_app_cb_t term_cb;
  uint32_t term_event;
  subs_app_cb_t notify_result_cb;
  uint32_t notify_result_event;
  uint8_t use_mac_contact;  // no provisioned line: Contact from the MAC address
  uint16_t gsm_id;
  uint32_t request_id;
  scb_state_t state;
  uint32_t outstanding_notifies;
  sip_ccb_rec_t* ccb;  // the dialog an in-dialog subscription lives in
  char event_name[32];
  uint8_t auto_resubscribe;
  uint8_t norefersub;
  uint32_t local_cseq;
  uint32_t last_method;
  uint32_t last_incoming_cseq;
  uint32_t last_incoming_method;
  char request_uri[MAX_SIP_URL_LENGTH];
  char target[MAX_SIP_URL_LENGTH];
  char subscriber[MAX_SIP_URL_LENGTH];
  string_t from;
  string_t to;
  string_t to_tag;
  string_t from_tag;
  string_t record_route;
  sip_contact_hdr_rec_t* contact;
  sip_record_route_hdr_rec_t* route_set;
  sub_incoming_trxn_t* incoming_trxns;
  string_t subscriber_identity;
  uint32_t sub_state;
  uint32_t sub_reason;
  uint32_t retry_after;
  sub_pending_req_t* pending;
} sip_scb_rec_t;

typedef struct {
  char call_id[MAX_SIP_CALL_ID];
  char remote_tag[MAX_SIP_TAG_LENGTH];
  uint32_t event_package;
} sub_history_rec_t;

extern sip_scb_rec_t subsManagerSCBS[MAX_SCBS];
extern sub_history_rec_t gSubHistory[SUB_HISTORY_SIZE];

/// The manager's counters (reset at start-up).
typedef struct {
  int32_t currentScbsAllocated;
  int32_t maxScbsAllocated;
  uint32_t internalRegistrations;
  uint32_t incomingSubscribes;
  uint32_t incomingNotifies;
  uint32_t incomingUnsolicitedNotifies;
  uint32_t incomingSubscriptions;
  uint32_t outgoingSubscribes;
  uint32_t outgoingNotifies;
  uint32_t outgoingUnsolicitedNotifies;
  uint32_t outgoingSubscriptions;
} sip_subs_counters_t;
extern sip_subs_counters_t gSubsCounters;
extern boolean subsManagerRunning;

/// Name of a state as the dump prints it.
const char* scb_state_name(int state);
/// The Event header text of packages 2-6; "" for the others.
const char* subscriptions_ext_getname(int event_package);

// ---- life cycle ----
/// Starts the manager (and the applications that register with it); -1 when the XML codec
/// cannot start. Already running: logged, 0.
int sip_subsManager_init();
void sip_subsManager_shut();
/// After a fail-over or fall-back: every subscription ends with a rollover notice.
void sip_subsManager_rollover();
/// After the server restarted: every subscription ends with a server-reset notice.
void sip_subsManager_reset_reg();
/// A call's CCB is cleaned: its subscriptions keep the last CSeq and lose the link.
void submanager_update_ccb_addr(const sip_ccb_rec_t* ccb);

// ---- application requests (messages 105-110) ----
int subsmanager_handle_ev_app_subscribe_register(sub_request_msg_t* request);
int subsmanager_handle_ev_app_subscribe(sub_request_msg_t* request);
int subsmanager_handle_ev_app_subscribe_response(sub_request_msg_t* request);
int subsmanager_handle_ev_app_notify(sub_request_msg_t* request);
int subsmanager_handle_ev_app_notify_response(sub_request_msg_t* request);
int subsmanager_handle_ev_app_subscription_terminated(sub_request_msg_t* request);

// ---- SIP messages (the message is borrowed) ----
/// A response whose method is SUBSCRIBE, REFER or NOTIFY of a subscription.
int subsmanager_handle_ev_sip_response(sip_message_rec_t* response);
/// An incoming NOTIFY of the packages dialog, kpml, sip-profile, presence and refer.
int subsmanager_handle_ev_sip_subscribe_notify(sip_message_rec_t* request);
/// An incoming SUBSCRIBE, out-of-dialog REFER, REFER with a remote-call-control body, or BYE
/// with one (method 111, 108, 103); `checked`: the caller already ran the request check.
int subsmanager_handle_ev_sip_subscribe(sip_message_rec_t* request, int method, int checked);

// ---- timers ----
/// Retransmission timer of the SCB at `index` (SIP command 102).
int subsmanager_handle_retry_timer_expire(int index);
/// The 120-second tick (SIP command 103).
int subsmanager_handle_periodic_timer_expire();

// ---- lookups ----
/// The record in use with this Call-ID (exact), and its index; null when none.
sip_scb_rec_t* find_scb_by_callid(const char* call_id, int* index);
/// The record carrying this subscription id, or null.
sip_scb_rec_t* find_scb_by_sub_id(uint32_t sub_id);
/// Number of records in use (registrations included).
int scbs_in_use();
/// Whether the call-control server sends presence NOTIFYs without a subscription.
boolean sip_unsolicited_pres_notify_enabled();

/// Debug show command "sip-subscription-statistics".
int show_subsmanager_stats(int argc, const char* argv[]);
