#pragma once
// The records the subscription manager and its applications (the dialog manager, the alarm
// sender) exchange: requests an application hands to the subscription manager through the
// subsmanager_handle_ev_app_* entry points, and the indications the manager passes back
// through the callbacks an application gave it.
//
// Ownership: every request record is borrowed for the call. An event body attached to a
// request becomes the subscription manager's when the call succeeds (0, or -2 for a deferred
// NOTIFY); on any other result the caller still owns it. Indications are lent to the
// callback; the callback may take an indication's event data by setting the field to null.
//
// Threading: SIP task only.

#include <cstdint>

#include "sipstack/src-common/ccxml.h"

/// Status codes the subscription manager reports besides SIP ones.
enum {
  SUBS_STATUS_NO_ANSWER = 1090,    // a SUBSCRIBE got no answer
  SUBS_STATUS_NOTIFY_FAILED = 1050  // a NOTIFY could not be sent
};

/// Subscription-State of a received NOTIFY, and the reasons it carries.
enum { SUBS_STATE_ACTIVE = 1, SUBS_STATE_PENDING = 2, SUBS_STATE_TERMINATED = 3 };
enum {
  SUBS_REASON_NONE = 0,
  SUBS_REASON_DEACTIVATED = 1,
  SUBS_REASON_PROBATION = 2,
  SUBS_REASON_REJECTED = 3,
  SUBS_REASON_TIMEOUT = 4,
  SUBS_REASON_GIVEUP = 5,
  SUBS_REASON_NORESOURCE = 6
};

/// Termination reasons the manager gives an application.
enum {
  SUBS_TERM_ERROR = 1,      // an error was notified
  SUBS_TERM_LOCAL = 2,
  SUBS_TERM_ROLLOVER = 3,   // the subscriptions moved to another server
  SUBS_TERM_RESET_REG = 4   // the server restarted
};

/// Answer to a SUBSCRIBE (or to an out-of-dialog REFER).
typedef struct {
  int32_t sub_id;
  uint16_t line;
  uint16_t call_id;
  int32_t status;  // SIP status, or SUBS_STATUS_NO_ANSWER
  int32_t expires;
} sip_subs_resp_ind_t;

/// A received NOTIFY.
typedef struct {
  int32_t sub_id;
  uint16_t line;
  uint16_t call_id;
  sip_event_body_rec_t* event_data;  // chain of decoded bodies, or null
  int32_t subscription_state;        // SUBS_STATE_*
  int32_t reason;                    // SUBS_REASON_*
  int32_t retry_after;               // seconds, 0 when not given
  uint32_t cseq;
} sip_subs_notify_ind_t;

/// The manager ended a subscription.
typedef struct {
  int32_t sub_id;
  uint16_t line;
  uint16_t call_id;
  int32_t reason;  // SUBS_TERM_*
} sip_subs_term_ind_t;

/// An incoming SUBSCRIBE of a registered package, and its expiry.
typedef struct {
  int32_t sub_id;
  uint16_t line;
  uint16_t call_id;
  int32_t expires;
  uint8_t already_ended;  // expiry only: the subscription is gone, no last NOTIFY
} sip_subs_ind_t;

/// Answer to a NOTIFY the application sent.
typedef struct {
  int32_t sub_id;
  uint16_t line;
  int32_t status;  // SIP status, or SUBS_STATUS_NOTIFY_FAILED
} sip_subs_notify_resp_ind_t;

typedef void (*sip_subs_resp_cb)(sip_subs_resp_ind_t* response);
typedef void (*sip_subs_notify_cb)(sip_subs_notify_ind_t* notify);
typedef void (*sip_subs_term_cb)(sip_subs_term_ind_t* termination);
typedef void (*sip_subs_ind_cb)(sip_subs_ind_t* indication);
typedef void (*sip_subs_notify_resp_cb)(sip_subs_notify_resp_ind_t* response);

/// subsmanager_handle_ev_app_subscribe: a SUBSCRIBE, or an out-of-dialog REFER (package 6).
typedef struct {
  int32_t sub_id;  // -1 for a new subscription
  int32_t event_package;  // subs_event_package_t
  int32_t request_id;
  int32_t expires;
  char subscriber[512];
  uint16_t line;
  uint16_t call_id;
  uint8_t flag_first;
  uint8_t flag_second;
  sip_event_body_rec_t* body;  // or null
  sip_subs_resp_cb response_cb;
  sip_subs_notify_cb notify_cb;
  sip_subs_term_cb term_cb;
} sip_subs_app_subscribe_t;

/// subsmanager_handle_ev_app_subscribe_register: an application takes incoming subscriptions.
typedef struct {
  int32_t event_package;
  sip_subs_ind_cb subscribe_ind_cb;
  sip_subs_ind_cb expires_ind_cb;
  int32_t min_duration;
  int32_t default_duration;
} sip_subs_app_register_t;

/// subsmanager_handle_ev_app_subscribe_response: answer to an incoming SUBSCRIBE.
typedef struct {
  int32_t sub_id;
  int32_t status;
  int32_t expires;
} sip_subs_app_subscribe_response_t;

/// subsmanager_handle_ev_app_notify and the unsolicited NOTIFY of a line.
typedef struct {
  int32_t sub_id;
  int32_t event_package;
  sip_subs_notify_resp_cb response_cb;
  sip_event_body_rec_t* body;  // or null
  uint8_t ends_subscription;
} sip_subs_app_notify_t;

/// subsmanager_handle_ev_app_notify_response: answer to a received NOTIFY.
typedef struct {
  int32_t sub_id;
  int32_t status;
  int32_t expires;
  uint32_t cseq;
} sip_subs_app_notify_response_t;

/// subsmanager_handle_ev_app_subscription_terminated.
typedef struct {
  int32_t sub_id;
  uint8_t by_sub_id;
} sip_subs_app_terminate_t;

/// Sends a NOTIFY outside any subscription for a line; -1 on error.
int subsmanager_handle_ev_app_unsolicited_notify(void* request, int line);
