// Transaction slots of a CCB.

#include "sipstack/sipstack/ccsip_trx.h"

#include "sipstack/common/zpr_debug.h"
#include "sipstack/sipstack/ccsip_messaging.h"

namespace {

const char* name_of(int method) {
  const char* name = sipGetMethodString(method);
  return name ? name : "UNKNOWN";
}

const sip_trx_slot_t* slots(const sip_ccb_rec_t* ccb, boolean sent) { return sent ? ccb->sent_trx : ccb->recv_trx; }

void free_slot(sip_trx_slot_t& slot) {
  if (slot.text) strlib_free(slot.text);
  if (slot.spare) strlib_free(slot.spare);
  slot.text = strlib_empty();
  slot.spare = strlib_empty();
  slot.method = 0;
  slot.cseq_number = 100;
}

}  // namespace

int16_t get_method_request_trx_index(const sip_ccb_rec_t* ccb, int method, boolean sent) {
  static const char fname[] = "get_method_request_trx_index";
  if (!ccb) return -1;
  if (SipDebugTrx) buginf("TOVAK-%s: %s: Getting TRX for method(%s), sent = %d\n", "SIP_TRX", fname, name_of(method), sent);
  const sip_trx_slot_t* list = slots(ccb, sent);
  for (int16_t i = 0; i < MAX_TRX; ++i) {
    if (list[i].method == method) {
      if (SipDebugTrx) {
        buginf(sent ? "TOVAK-%s: %s: Got TRX(%d) for sent method(%s)\n" : "TOVAK-%s: %s: Got TRX(%d) for recv method(%s)\n",
               "SIP_TRX", fname, i, name_of(method));
      }
      return i;
    }
  }
  if (SipDebugTrx) buginf("TOVAK-%s: %s: Unable to find any TRX for method!!\n", "SIP_TRX", fname);
  return -1;
}

int16_t get_next_request_trx_index(const sip_ccb_rec_t* ccb, boolean sent) {
  static const char fname[] = "get_next_request_trx_index";
  if (!ccb) return -1;
  if (SipDebugTrx) buginf("TOVAK-%s: %s: Getting next TRX index, sent = %d\n", "SIP_TRX", fname, sent);
  const sip_trx_slot_t* list = slots(ccb, sent);
  for (int16_t i = 0; i < MAX_TRX; ++i) {
    if (list[i].cseq_number == 100) {
      if (SipDebugTrx) {
        buginf(sent ? "TOVAK-%s: %s: Got TRX(%d) for sent req\n" : "TOVAK-%s: %s: Got TRX(%d) for recv req\n",
               "SIP_TRX", fname, i);
      }
      return i;
    }
  }
  if (SipDebugTrx) buginf("TOVAK-%s: %s: Unable to get any open TRX!!\n", "SIP_TRX", fname);
  return -1;
}

int16_t get_last_request_trx_index(const sip_ccb_rec_t* ccb, boolean sent) {
  if (!ccb) return -1;
  if (SipDebugTrx) buginf("TOVAK-%s: %s: Getting last TRX index, sent = %d\n", "SIP_TRX", "get_last_request_trx_index", sent);
  const sip_trx_slot_t* list = slots(ccb, sent);
  for (int16_t i = MAX_TRX - 1; i >= 0; --i) {
    if (list[i].cseq_number != 100) return i;
  }
  return -1;
}

int allocateTrx(sip_ccb_rec_t* ccb, int method) {
  if (!ccb) return 0;
  if (method == sipMethodAck) return 1;
  if (method == sipMethodCancel) {
    int16_t last = get_last_request_trx_index(ccb, TRUE);
    int16_t next = get_next_request_trx_index(ccb, TRUE);
    if (last < 0 || next < 0) return 0;
    ccb->sent_trx[next].cseq_number = ccb->sent_trx[last].cseq_number;
    ccb->sent_trx[next].method = sipMethodCancel;
    return 1;
  }
  int16_t next = get_next_request_trx_index(ccb, TRUE);
  if (next < 0) return 0;
  ++ccb->cseq;
  ccb->sent_trx[next].cseq_number = ccb->cseq;
  ccb->sent_trx[next].method = method;
  return 1;
}

void clean_method_request_trx(sip_ccb_rec_t* ccb, int method, boolean sent) {
  if (!ccb) return;
  if (SipDebugTrx) {
    buginf("TOVAK-%s: %s: Removing TRX for method(%s), sent = %d\n", "SIP_TRX", "clean_method_request_trx",
           name_of(method), sent);
  }
  sip_trx_slot_t* list = sent ? ccb->sent_trx : ccb->recv_trx;
  for (int i = 0; i < MAX_TRX; ++i) {
    if (list[i].method != method) continue;
    free_slot(list[i]);
    for (int j = i; j < MAX_TRX - 1; ++j) list[j] = list[j + 1];
    // The last slot's texts moved down; it starts over with texts of its own.
    list[MAX_TRX - 1] = sip_trx_slot_t{strlib_empty(), strlib_empty(), 0, 100};
    if (SipDebugTrx) {
      buginf("TOVAK-%s: %s: Removed TRX(%d) for method(%s)\n", "SIP_TRX", "clean_method_request_trx", i, name_of(method));
    }
    return;
  }
}
