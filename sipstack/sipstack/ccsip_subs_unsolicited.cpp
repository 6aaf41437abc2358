// NOTIFYs outside any subscription: one transaction record per NOTIFY until its answer.

#include "sipstack/sipstack/ccsip_subs_unsolicited.h"

#include <cstring>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/common/zpr_timer.h"
#include "sipstack/sipstack/ccsip_checks.h"
#include "sipstack/sipstack/ccsip_subs_messages.h"
#include "sipstack/sipstack/ccsip_subs_private.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/sipstack/sip_task_api.h"

namespace {

// Sends a NOTIFY that belongs to no subscription and follows it to its end. A request becomes a
// record on the singly linked list headed here, and the record is linked before the message goes
// out. A final response, a failed answer to a challenge, a time-out or a reset ends it through
// release(), which frees the timer, the credentials and the event body together. The time-out
// finds its record by transaction id, a response handler is given the record itself.
sip_tcb_rec_t* tcb_list = nullptr;
uint32_t next_trx_id = 0;
uint32_t next_notify_cseq = 0;

// Zero is skipped when the counter wraps: after 0xFFFFFFFF comes 1. A zeroed record that has no id
// yet can therefore not be mistaken for a transaction.
uint32_t new_trx_id() {
  if (++next_trx_id == 0) next_trx_id = 1;
  return next_trx_id;
}

// Walks the links rather than the records, so removing the head needs no special case. The pointer
// is dead afterwards, and callers must not touch the record again.
void release(sip_tcb_rec_t* tcb) {
  for (sip_tcb_rec_t** link = &tcb_list; *link; link = &(*link)->next) {
    if (*link == tcb) {
      *link = tcb->next;
      break;
    }
  }
  ccsip_common_util_free_auth(&tcb->common);
  if (tcb->timer) {
    zprCancelTimer(static_cast<zprTimer_t>(tcb->timer));
    zprDestroyTimer(static_cast<zprTimer_t>(tcb->timer));
  }
  free_event_data(tcb->common.event_data);
  zpr_free(tcb);
}

// A null result is normal: an expiry already queued when the record was released still arrives
// with its id, and finds nothing.
sip_tcb_rec_t* find_by_trx_id(uint32_t trx_id) {
  for (sip_tcb_rec_t* tcb = tcb_list; tcb; tcb = tcb->next) {
    if (tcb->trx_id == trx_id) return tcb;
  }
  return nullptr;
}

}  // namespace

uint32_t tcb_next_cseq() {
  if (++next_notify_cseq == 0) next_notify_cseq = 1;
  return next_notify_cseq;
}

int tcb_count() {
  int count = 0;
  for (const sip_tcb_rec_t* tcb = tcb_list; tcb; tcb = tcb->next) ++count;
  return count;
}

int subsmanager_handle_ev_app_unsolicited_notify(sub_notify_req_t* request, int line) {
  static const char fname[] = "subsmanager_handle_ev_app_unsolicited_notify";
  SUBS_DEBUG("TOVAK-%s: %s: Processing an outgoing unsolicited notify request\n", "SIP_SUB", fname);
  if (!request) return -1;
  auto* tcb = static_cast<sip_tcb_rec_t*>(zpr_calloc(1, sizeof(sip_tcb_rec_t)));
  if (!tcb) {
    err_msg("SIP : %s : malloc of TCB failed\n", fname);
    // The body is released on failure too, and the request's field is cleared so that the caller
    // can't free it a second time.
    free_event_data(request->event_data);
    request->event_data = nullptr;
    return -1;
  }
  tcb->trx_id = new_trx_id();
  tcb->timer = zprCreateTimer("Unsolicited transaction timer", SIP_UNSOLICITED_TRANSACTION_TIMER, SIP_TMR_EXPIRED,
                              sip_msgq);
  if (!tcb->timer) {
    err_msg("SIP : %s : failed to create a timer\n", fname);
    // The record is not on the list and owns no body yet, so a plain free is enough here.
    zpr_free(tcb);
    free_event_data(request->event_data);
    request->event_data = nullptr;
    return -1;
  }
  sip_subs_common_t& c = tcb->common;
  c.head.kind = SIP_SUBS_KIND_TCB;
  c.head.transaction_timer = tcb->timer;
  // The id itself travels in the pointer-sized field. It is not an address and must not be
  // dereferenced.
  c.head.transaction_timer_data = reinterpret_cast<void*>(static_cast<uintptr_t>(tcb->trx_id));
  c.line = static_cast<uint16_t>(line);
  ccsip_common_util_set_src_ipaddr(&c);
  c.event_package = request->event_package;
  c.event_data = request->event_data;
  // From here the record owns the body, and release() frees it on the later failure path.
  request->event_data = nullptr;
  tcb->next = tcb_list;
  tcb_list = tcb;
  if (!sipSPISendSubNotify(&c, FALSE)) {
    err_msg("SIP : %s : failed to send Notify Message\n", fname);
    release(tcb);
    return -1;
  }
  ++gSubsCounters.outgoingUnsolicitedNotifies;
  return 0;
}

int subsmanager_handle_ev_sip_unsolicited_notify_response(sip_message_rec_t* response, sip_tcb_rec_t* transaction) {
  static const char fname[] = "subsmanager_handle_ev_sip_unsolicited_notify_response";
  if (!response || !transaction) return -1;
  int code = 0;
  sipGetResponseCode(response, &code);
  // A provisional answer leaves the record and its running timer as they are.
  if (code < 200) {
    SUBS_DEBUG("TOVAK-%s: %s: received %d response\n", "SIP_SUB", fname, code);
    return 0;
  }
  if (code == 401 || code == 407) {
    SUBS_DEBUG("TOVAK-%s: %s: Authentication Required\n", "SIP_SUB", fname);
    // The transaction's time-out starts again with the NOTIFY that carries the credentials.
    if (transaction->timer) zprCancelTimer(static_cast<zprTimer_t>(transaction->timer));
    if (ccsip_common_util_generate_auth(response, &transaction->common, "NOTIFY", code, transaction->request_uri) &&
        sipSPISendSubNotify(&transaction->common, TRUE)) {
      SUBS_DEBUG("TOVAK-%s: %s: sent request with Auth header\n", "SIP_SUB", fname);
      return 0;
    }
    err_msg("SIP : %s : failed to respond to auth challenge\n", fname);
    // Reached when the credentials were already tried, could not be built, or the resend failed.
    // The caller's pointer is invalid after this return.
    release(transaction);
    return -1;
  }
  SUBS_DEBUG("TOVAK-%s: %s: received %d response, transaction ended\n", "SIP_SUB", fname, code);
  release(transaction);
  return 0;
}

int subsmanager_unsolicited_notify_timeout(uint32_t trx_id) {
  if (sip_tcb_rec_t* tcb = find_by_trx_id(trx_id)) {
    err_msg("SIP : %s : unsolicited notify transaction timedout\n", "subsmanager_unsolicited_notify_timeout");
    release(tcb);
  }
  return 0;
}

sip_tcb_rec_t* find_tcb_by_sip_callid(const char* call_id) {
  if (!call_id) return nullptr;
  for (sip_tcb_rec_t* tcb = tcb_list; tcb; tcb = tcb->next) {
    if (strncmp(tcb->common.call_id, call_id, 127) == 0) return tcb;
  }
  return nullptr;
}

void tcb_reset() {
  while (tcb_list) release(tcb_list);
}
