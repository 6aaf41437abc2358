#pragma once
// One routine per request a call CCB sends: the INVITE that opens a call, the re-INVITE,
// ACK for a 2xx and for a failure response, BYE, CANCEL, UPDATE, INFO, NOTIFY of transfer
// progress and REFER, plus the resend of the last message. Each chooses the general header
// flags, adds its own headers and hands the message to SendRequest; a failed build frees
// the message and removes the method's transaction slot. Results: 1 sent, 0 not.

#include "sipstack/sipstack/ccsip_ccb.h"

/// INVITE kinds.
#define SIP_INVITE_TYPE_REPLACES 3
#define SIP_INVITE_TYPE_REDIRECTED 5

int sipSPISendInvite(sip_ccb_rec_t* ccb, int kind, boolean initial_invite);
int sipSPISendInviteMidCall(sip_ccb_rec_t* ccb, boolean with_expires);
int sipSPISendAck(sip_ccb_rec_t* ccb, sip_message_rec_t* response);
int sipSPISendFailureResponseAck(sip_ccb_rec_t* ccb, sip_message_rec_t* response, boolean from_history,
                                 int history_index);
void sipSPISendBye(sip_ccb_rec_t* ccb, char* also, sip_message_rec_t* response);
void sipSPISendCancel(sip_ccb_rec_t* ccb);
int sipSPISendUpdate(sip_ccb_rec_t* ccb);
int sipSPISendInfo(sip_ccb_rec_t* ccb, const char* package, const char* content_type, const char* body);
int sipSPISendNotify(sip_ccb_rec_t* ccb, int code);
int sipSPISendRefer(sip_ccb_rec_t* ccb, const char* refer_to);
int sipSPISendLastMessage(sip_ccb_rec_t* ccb);
void sip_platform_icmp_unreachable_callback(sip_ccb_rec_t* ccb, const zpr_ip_addr_t* address);
