#pragma once
// Subscription and application messages between the stack's applications and the SIP task's
// subscription manager: the request records of messages 105 to 110 (sub_request_msg_t, to the
// SIP task), the record the manager gives back (subs_app_msg_t: subscribe indications,
// subscribe and notify results, NOTIFY indications and termination notices, by a function
// call on the SIP task or posted to the application's task), their builders, the senders that
// queue them, and the GSM task's handling of the notifications a call's subscriptions bring.
//
// Ownership: a posted record is copied into the message; an event body named by a request
// passes to the subscription manager with the message (the builders leave it with the caller
// when the post fails). An event body in a posted NOTIFY indication belongs to the receiver.
//
// Threading: the builders and senders may be called from any task (they only queue); the
// feature-notification handlers run on the GSM task.

#include <cstdint>

#include "sipstack/common/zpr_ipaddr.h"
#include "sipstack/common/zpr_types.h"

struct sip_event_body_rec_t;

/// Commands of the subscription messages to the SIP task.
typedef enum {
  SUB_MSG_SUBNOT_REGISTER = 105,
  SUB_MSG_SUBSCRIBE = 106,
  SUB_MSG_SUBSCRIBE_ACK = 107,
  SUB_MSG_NOTIFY = 108,
  SUB_MSG_NOTIFY_ACK = 109,
  SUB_MSG_SUBSCRIBE_TERM = 110,
} sub_message_id_t;

/// Destinations of sub_send_msg, app_send_message and the callback tasks of the records.
enum { SUB_DEST_GSM = 0, SUB_DEST_SIP = 2, SUB_DEST_MISC_APP = 3 };

/// Statuses the subscription manager reports besides SIP status codes.
typedef enum {
  SUB_STATUS_NOTIFY_FAILED = 1050,     // a NOTIFY could not be sent or queued
  SUB_STATUS_SUBSCRIBE_FAILED = 1060,  // a SUBSCRIBE could not be sent
  SUB_STATUS_NO_RESOURCES = 1061,      // no free record, or the presence limit
  SUB_STATUS_NOT_SUPPORTED = 1062,     // package not supported, or no callback given
  SUB_STATUS_EXPIRED = 1070,           // an incoming subscription ran out
  SUB_STATUS_REFRESH_DUE = 1080,       // an outgoing subscription is about to expire
  SUB_STATUS_TIMED_OUT = 1090,         // retransmissions exhausted
} subs_app_status_t;

/// Reasons of a termination notice.
typedef enum {
  SUB_TERM_NORMAL = 0,
  SUB_TERM_PROTOCOL_ERROR = 1,
  SUB_TERM_SHUTDOWN = 2,
  SUB_TERM_ROLLOVER = 3,
  SUB_TERM_SERVER_RESET = 4,
} sub_term_reason_t;

/// Subscription-State of a received NOTIFY and its reasons.
enum { SUB_STATE_ACTIVE = 1, SUB_STATE_PENDING = 2, SUB_STATE_TERMINATED = 3 };
enum {
  SUB_REASON_NONE = 0,
  SUB_REASON_DEACTIVATED = 1,
  SUB_REASON_PROBATION = 2,
  SUB_REASON_REJECTED = 3,
  SUB_REASON_TIMEOUT = 4,
  SUB_REASON_GIVEUP = 5,
  SUB_REASON_NORESOURCE = 6,
};

/// Room for the From and To texts of a SUBSCRIBE indication (longer texts are cut).
#define SUB_IND_URI_SIZE 256
/// Room for the target and subscriber of a SUBSCRIBE request.
#define SUB_REQ_URI_SIZE 512

/// What the subscription manager gives an application. The head is common; `u` by kind:
/// SUBSCRIBE indication (word three = duration), subscribe result, NOTIFY indication, notify
/// result, termination notice.
typedef struct subs_app_msg_t {
  uint32_t cmd_id;         // the event of this kind registered with the subscription
  uint32_t sub_id;         // subscription id: index in the low 16 bits, a sequence above
  uint32_t word3;          // SUBSCRIBE indication: the duration; else 0
  uint32_t event_package;  // subs_event_package_t
  uint16_t line;
  uint16_t call_id;        // GSM call id of the dialog the subscription lives in, 0 none
  uint8_t norefersub;
  int32_t request_id;      // the application's own id; -1 in SUBSCRIBE indications
  union {
    struct {
      uint32_t mark;  // 5 for a play-tone request that came in a BYE, else 0
      struct sip_event_body_rec_t* event_data;  // owned by the receiver
      int32_t duration;
      uint32_t line;
      char from[SUB_IND_URI_SIZE];
      char to[SUB_IND_URI_SIZE];
    } subs_ind;
    struct {
      uint32_t reserved;
      uint32_t status;  // SIP status code or subs_app_status_t
      int32_t duration;  // in force
    } subs_result;
    struct {
      uint32_t reserved;
      struct sip_event_body_rec_t* event_data;  // owned by the receiver
      uint32_t subscription_state;  // SUB_STATE_*
      uint32_t reason;              // SUB_REASON_*
      int32_t duration;
      uint32_t retry_after;         // seconds, 0 when not given
      uint32_t cseq;                // of the NOTIFY, echoed in its answer (109)
    } notify_ind;
    struct {
      uint32_t reserved;
      uint32_t status;
    } notify_result;
    struct {
      uint32_t reason;  // sub_term_reason_t
      uint32_t status;  // subs_app_status_t or 0
    } subs_term;
  } u;
} subs_app_msg_t;

/// A function an application on the SIP task gives for one kind of result; the record is lent
/// for the call (the function may take its event data by clearing the field).
typedef void (*subs_app_cb_t)(subs_app_msg_t* msg);

/// 105: an application takes the incoming subscriptions of a package.
typedef struct {
  uint32_t event_package;
  subs_app_cb_t subs_ind_cb;
  int32_t callback_task;  // -1 none
  uint32_t subs_ind_event;
  subs_app_cb_t term_cb;
  uint32_t term_event;
  uint32_t min_duration;  // every sender gives 0: no bound applies
  uint32_t max_duration;
} sub_register_req_t;

/// 106: subscribe (SUBSCRIBE, or REFER for packages 6 and 9), or refresh.
typedef struct {
  int32_t sub_id;  // -1 for a new subscription
  uint32_t event_package;
  uint32_t accept_package;  // 2 forces the dialog-info Accept header
  int32_t duration;         // seconds; negative: timerSubscribeExpires
  char target[SUB_REQ_URI_SIZE];      // whom to subscribe to
  char subscriber[SUB_REQ_URI_SIZE];  // user for From
  uint32_t request_id;
  subs_app_cb_t subs_result_cb;
  subs_app_cb_t notify_cb;
  subs_app_cb_t term_cb;
  int32_t callback_task;  // -1 none
  uint32_t subs_result_event;
  uint32_t notify_event;
  uint32_t term_event;
  zpr_ip_addr_t dest_ip;  // zero: the line's primary server
  uint16_t dest_port;
  uint16_t call_id;  // 0 out of dialog, else the call whose dialog is reused
  uint16_t line;     // 1-8; another value: line 1 with a MAC-based Contact
  uint8_t auto_resubscribe;
  uint8_t norefersub;
  struct sip_event_body_rec_t* event_data;  // passes to the manager
} sub_subscribe_req_t;

/// 107: the application's answer to a SUBSCRIBE indication.
typedef struct {
  int32_t sub_id;
  uint16_t response_code;
  uint32_t duration;  // granted, seconds
} sub_subscribe_ack_t;

/// 108: a NOTIFY in an incoming subscription.
typedef struct {
  int32_t sub_id;
  subs_app_cb_t notify_result_cb;
  uint32_t notify_result_event;
  struct sip_event_body_rec_t* event_data;  // passes to the manager
  uint32_t event_package;  // read only for a NOTIFY outside any subscription
  uint32_t terminate;      // 1: ends the subscription (Subscription-State terminated)
  int32_t callback_task;   // task of the failure notice; 0 GSM
} sub_notify_req_t;

/// 109: the application's answer to a NOTIFY indication.
typedef struct {
  int32_t sub_id;
  uint16_t response_code;
  uint32_t reserved;
  uint32_t cseq;  // of the NOTIFY answered; 0: the last one received
} sub_notify_ack_t;

/// 110: the application ends a subscription (no SIP message is sent).
typedef struct {
  int32_t sub_id;  // -1: the first with this request id and package
  int32_t request_id;
  uint32_t event_package;
  uint8_t immediate;  // 1 frees the record at once
} sub_term_req_t;

/// The record of the six subscription messages; which member holds depends on the command.
typedef struct {
  union {
    sub_register_req_t subnot_register;  // 105
    sub_subscribe_req_t subscribe;       // 106
    sub_subscribe_ack_t subscribe_ack;   // 107
    sub_notify_req_t notify;             // 108
    sub_notify_ack_t notify_ack;         // 109
    sub_term_req_t subscribe_term;       // 110
  };
} sub_request_msg_t;

/// Queues a built message: 0 queued, 1 failed (the buffer is then released).
int sub_send_msg(void* buffer, uint32_t command, uint16_t length, int destination);
/// Copies `length` bytes into a new message buffer and sends it; 1 without buffer or on failure.
int app_send_message(const void* data, uint16_t length, int destination, uint32_t command);
/// The same for a record the subscription manager gives an application.
int sip_send_message(const subs_app_msg_t* record, int destination, uint32_t command);

/// The builders of messages 105 to 110: 0 posted, 1 not (no buffer, or the post failed; an
/// event body named then stays the caller's). The leading source argument is not read.
int sub_int_subnot_register(int source, int destination, uint32_t event_package, subs_app_cb_t subs_ind_cb,
                            int32_t callback_task, uint32_t subs_ind_event, subs_app_cb_t term_cb,
                            uint32_t term_event, uint32_t min_duration, uint32_t max_duration);
int sub_int_subscribe(const sub_subscribe_req_t* request);
int sub_int_subscribe_ack(int source, int destination, int32_t sub_id, uint16_t response_code, uint32_t duration);
int sub_int_notify(int source, int destination, int32_t sub_id, subs_app_cb_t notify_result_cb,
                   uint32_t notify_result_event, struct sip_event_body_rec_t* event_data, uint32_t terminate);
int sub_int_notify_ack(int32_t sub_id, uint16_t response_code, uint32_t cseq);
int sub_int_subscribe_term(int32_t sub_id, boolean immediate, int32_t request_id, uint32_t event_package);

/// Runs a FEATURE_ACK of feature NONE through the call's machines (a feature subscription
/// failed or ended without news; GSM task).
void sub_send_feature_ack_none(uint16_t call_id, uint16_t line);
/// A NOTIFY for a call's feature subscription (GSM task): acknowledges it, ends a terminated
/// subscription and turns its body into FEATURE messages for the call.
void sub_process_feature_notify(uint16_t call_id, subs_app_msg_t* msg, uint16_t other_call_id, boolean from_b2bcnf);
/// A remote-call-control answer: FEATURE NOTIFY (B2BCONF) to both calls.
void sub_handle_rcc_events(uint16_t call_id, const struct sip_event_body_rec_t* body, uint16_t other_call_id);
