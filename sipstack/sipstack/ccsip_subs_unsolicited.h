#pragma once
// NOTIFYs outside any subscription ("unsolicited"): the hook-state NOTIFYs of a line that the
// call-control server accepts without subscribing. Each is one transaction record
// (sip_tcb_rec_t) that lives from the NOTIFY until its final answer, its time-out (64*T1) or
// a reset; a challenge is answered once with the line's credentials. The application is not
// told the outcome. SIP task only.

#include <cstdint>

#include "sipstack/gsm/gsm_sub.h"
#include "sipstack/sipstack/ccsip_subs_record.h"
#include "sipstack/sipstack/httpish.h"

typedef struct sip_tcb_rec_t {
  sip_subs_common_t common;  // kind 2
  uint32_t index;
  char request_uri[MAX_SIP_URL_LENGTH];
  void* timer;  // zprTimer_t "Unsolicited transaction timer", id 14 on the SIP queue
  uint32_t trx_id;
  uint32_t cseq;
  struct sip_tcb_rec_t* next;
} sip_tcb_rec_t;

/// Sends the NOTIFY of `request` (a 108 record: its event package and event data, which pass
/// to the transaction) for `line`. 0 sent, -1 not (the event data is released).
int subsmanager_handle_ev_app_unsolicited_notify(sub_notify_req_t* request, int line);
/// A response to an unsolicited NOTIFY (the transaction found by its Call-ID).
int subsmanager_handle_ev_sip_unsolicited_notify_response(sip_message_rec_t* response, sip_tcb_rec_t* transaction);
/// Time-out of the transaction with this id (timer id 14).
int subsmanager_unsolicited_notify_timeout(uint32_t trx_id);
/// The transaction whose Call-ID equals the first 127 characters of `call_id`, or null.
sip_tcb_rec_t* find_tcb_by_sip_callid(const char* call_id);
/// Releases every transaction (fail-over, shutdown).
void tcb_reset();
/// The next CSeq of an unsolicited NOTIFY (1, 2, ...; wraps to 1).
uint32_t tcb_next_cseq();
/// Number of transactions open.
int tcb_count();
