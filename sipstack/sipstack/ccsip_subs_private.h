#pragma once
// What the files of the subscription manager share among themselves (the table's life,
// giving results to applications, state changes, pending requests and incoming
// transactions). Not for other modules: they use ccsip_subsmanager.h. SIP task only.

#include <cstdint>

#include "sipstack/sipstack/ccsip_subsmanager.h"

/// Debug lines of the manager ("SIP_SUB"); errors are always written.
#define SUBS_DEBUG(...)                                   \
  do {                                                    \
    if (SipDebugMessage) buginf(__VA_ARGS__);             \
  } while (0)

/// The first free record, counted as allocated; null when the table is full.
sip_scb_rec_t* allocate_scb();
/// Frees the record at `index` and everything it owns; writes the history of an incoming one.
void free_scb(int index, const char* caller);
/// Every state change of a record goes through here ("from X to Y on Z").
void scb_set_state(sip_scb_rec_t* scb, scb_state_t state, const char* event);
/// Prints the table to the debug console (when running).
void dump_scbs();

/// Gives a result to the application: the function when there is one, else a message with
/// `event` to the callback task, else nothing. The event body at `body` (null: the kind has
/// none) is the receiver's once posted; still there afterwards (the function did not take it,
/// the post failed, nobody to tell) it is released.
void subs_deliver(subs_app_cb_t function, int32_t task, uint32_t event, subs_app_msg_t* msg,
                  struct sip_event_body_rec_t** body);
/// The common head of a result of the record.
void subs_fill_head(const sip_scb_rec_t* scb, uint32_t event, subs_app_msg_t* msg);
/// A subscribe result with `status`; sub_id -1 reports a failure without a record.
void subs_send_subscribe_result(sip_scb_rec_t* scb, uint32_t status, int32_t sub_id);
/// A notify result with `status` through the record's notify-result function or task.
void subs_send_notify_result(sip_scb_rec_t* scb, uint32_t status);
/// A termination notice with `reason` and `status`.
void subs_send_term_notice(sip_scb_rec_t* scb, uint32_t reason, uint32_t status);

/// Queues a copy of `request` under `msg_id` until the outstanding transaction ends; false
/// without memory.
bool subs_queue_request(sip_scb_rec_t* scb, uint32_t msg_id, const sub_request_msg_t* request);
/// Runs the first queued request of the record, if any.
void handle_pending_requests(sip_scb_rec_t* scb);

/// Keeps the top Via of an incoming SUBSCRIBE or NOTIFY under its CSeq; false without memory.
bool subs_store_incoming_trxn(sip_scb_rec_t* scb, const sip_message_rec_t* request, uint32_t cseq);
/// Takes the Via kept under `cseq` out of the list (the caller frees it); null when none.
char* subs_take_incoming_trxn(sip_scb_rec_t* scb, uint32_t cseq);

/// The purified tag of a From or To header text, or "" (into `out`).
void subs_header_tag(const char* header, char* out, size_t size);
/// Protocol-error notice: logged, termination notice with reason 1; the record stays.
void subs_protocol_error(sip_scb_rec_t* scb);
