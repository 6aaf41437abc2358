#pragma once
// Transaction slots of a CCB: at most three open client transactions (requests sent) and
// three server transactions (requests received), each with its method, CSeq number and the
// branch (sent) or the Via text (received). Used slots stay packed from index 0 in the order
// their transactions opened; taking one out moves the later ones down. SIP task only.

#include "sipstack/sipstack/ccsip_ccb.h"

int16_t get_method_request_trx_index(const sip_ccb_rec_t* ccb, int method, boolean sent);
int16_t get_next_request_trx_index(const sip_ccb_rec_t* ccb, boolean sent);
int16_t get_last_request_trx_index(const sip_ccb_rec_t* ccb, boolean sent);
int allocateTrx(sip_ccb_rec_t* ccb, int method);
void clean_method_request_trx(sip_ccb_rec_t* ccb, int method, boolean sent);
