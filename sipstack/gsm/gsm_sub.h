#pragma once
// Subscription and application messages between the GSM task's side of the stack and the SIP
// task's subscription manager: the records of commands 105 to 110 (to the SIP task) and of
// the results of a call's subscriptions (161 to 166, to the GSM task), their builders, the
// senders that queue them, and the GSM task's handling of the notifications they bring.
//
// Threading: the builders and senders may be called from any task (they only queue); the
// feature-notification handlers run on the GSM task.

#include <cstdint>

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
} sub_msg_command_t;

/// Destinations of sub_send_msg and app_send_message.
enum { SUB_DEST_GSM = 0, SUB_DEST_SIP = 2, SUB_DEST_MISC_APP = 3 };

/// Subscription state of a result: the subscription has ended.
#define SUB_STATE_TERMINATED 3

/// Result of an alarm subscription (the alarm sender's callback).
typedef struct {
  int32_t request_id;
  int32_t status;
} sip_sub_result_t;
typedef void (*sip_sub_result_cb)(const sip_sub_result_t* result);

/// A subscription request (SUBSCRIBE, 106), copied into the message as it is. A request that
/// reports by message names the GSM commands of its response, NOTIFY and termination; the
/// answers carry request_id back.
typedef struct {
  int32_t event_package;     // subs_event_package_t
  int32_t subscription_id;   // -1: a new subscription
  int32_t request_id;        // the requester's reference
  int32_t duration;          // expiry in seconds
  sip_sub_result_cb result_cb;
  void* event_body;          // sip_event_body_rec_t*, the subscription manager's once posted
  uint8_t body_attached;
  uint32_t reserved;
  uint32_t response_command;   // e.g. SUB_FEATURE_RESPONSE (161)
  uint32_t notify_command;     // e.g. SUB_FEATURE_NOTIFY (162)
  uint32_t terminate_command;  // e.g. SUB_FEATURE_TERMINATE (163)
  uint16_t line;
  uint8_t flag;                // 0
  int32_t subscription_type;   // 2 for a call feature's subscription, else 0
} sip_sub_request_t;

/// The subscription manager's message record; which member is meant depends on the command.
typedef struct {
  union {
    struct {
      int32_t event_package;
      uint32_t reserved1;
      int32_t receiver_task;     // 0 GSM, 3 MiscApp
      uint32_t sub_ind_command;  // command of its new-subscription indications
      uint32_t reserved2;
      uint32_t term_ind_command; // command of its termination indications
      uint32_t reserved3[2];
    } subnot_register;                // 105
    sip_sub_request_t subscribe;      // 106
    struct {
      int32_t sub_id;
      int32_t response_code;
      int32_t app_value;
    } subscribe_ack;                  // 107
    struct {
      int32_t sub_id;
      int32_t callback;                // 0: the result is reported by message
      uint32_t report_command;
      sip_event_body_rec_t* event_body;  // handed over with the message
      uint32_t reserved;
      int32_t notify_flag;
      int32_t report_task;             // 0: the GSM task
    } notify;                         // 108
    struct {
      int32_t sub_id;
      uint16_t response_code;
      uint32_t reserved;
      uint32_t msg_ref;
    } notify_ack;                     // 109
    struct {
      int32_t sub_id;                  // -1: find it by request id and package
      int32_t request_id;
      int32_t event_package;
      uint8_t free_now;
    } subscribe_term;                 // 110
    struct {
      int32_t sub_id;
      uint16_t line;
      uint16_t request_id;             // the subscribing call, or the conference's reference
      int32_t response_code;           // responses
      sip_event_body_rec_t* event_body;  // notifications; the receiver clears it to take it
      int32_t sub_state;               // SUB_STATE_TERMINATED: the subscription ended
      uint32_t msg_ref;                // the NOTIFY's reference, for its acknowledgement
    } result;                         // 161 to 166
  };
} sub_msg_t;

/// Queues a built message: 0 queued, 1 failed (the buffer is then released).
int sub_send_msg(void* buffer, uint32_t command, uint16_t length, int destination);
/// Copies `length` bytes into a new message buffer and sends it; 1 without buffer or on failure.
int app_send_message(const void* data, uint16_t length, int destination, uint32_t command);
/// The same for a subscription record.
int sip_send_message(const sub_msg_t* record, int destination, uint32_t command);

int sub_int_subnot_register(int source, int destination, int32_t event_package, uint32_t reserved1,
                            int32_t receiver_task, uint32_t sub_ind_command, uint32_t reserved2,
                            uint32_t term_ind_command, uint32_t reserved3, uint32_t reserved4);
/// Copies the request and posts it to the SIP task: 0 posted, 1 not (the body stays the caller's).
int sub_int_subscribe(const sip_sub_request_t* request);
int sub_int_subscribe_ack(int source, int destination, int32_t sub_id, int32_t response_code, int32_t app_value);
int sub_int_notify(int source, int destination, int32_t sub_id, int32_t callback, uint32_t report_command,
                   sip_event_body_rec_t* event_body, int32_t notify_flag);
int sub_int_notify_ack(int32_t sub_id, uint16_t response_code, uint32_t msg_ref);
int sub_int_subscribe_term(int32_t sub_id, boolean free_now, int32_t request_id, int32_t event_package);

/// Runs a FEATURE_ACK of feature NONE through the call's machines (a feature subscription
/// failed or ended without news; GSM task).
void sub_send_feature_ack_none(uint16_t call_id, uint16_t line);
/// A NOTIFY for a call's feature subscription (GSM task): acknowledges it, ends a terminated
/// subscription and turns its body into FEATURE messages for the call.
void sub_process_feature_notify(uint16_t call_id, sub_msg_t* msg, uint16_t other_call_id, boolean from_b2bcnf);
/// A remote-call-control answer: FEATURE NOTIFY (B2BCONF) to both calls.
void sub_handle_rcc_events(uint16_t call_id, const sip_event_body_rec_t* body, uint16_t other_call_id);
