#pragma once
// The responses the stack sends: to INVITE (100, 180, 200, 302, any final code), to BYE and
// CANCEL, NOTIFY, UPDATE, REFER (202), OPTIONS in and out of a dialog, and stateless error
// responses to any request. All go out through sendResponse, routed by the request's Via.

#include "sipstack/sipstack/ccsip_ccb.h"

int sipSPISendInviteResponse(sip_ccb_rec_t* ccb, uint16_t code, const char* reason, uint16_t warning_code,
                             const char* warning_text, boolean with_body, boolean reliable);
int sipSPISendInviteResponse100(sip_ccb_rec_t* ccb, boolean without_to_tag);
int sipSPISendInviteResponse180(sip_ccb_rec_t* ccb);
int sipSPISendInviteResponse200(sip_ccb_rec_t* ccb);
int sipSPISendInviteResponse302(sip_ccb_rec_t* ccb);
int sipSPISendByeOrCancelResponse(sip_ccb_rec_t* ccb, sip_message_rec_t* request, int method);
int sipSPISendNotifyResponse(sip_ccb_rec_t* ccb, int cause);
int sipSPISendUpdateResponse(sip_ccb_rec_t* ccb, boolean with_body, int cause, boolean reliable);
int sipSPISendReferResponse202(sip_ccb_rec_t* ccb);
int sipSPISendOptionResponse(sip_ccb_rec_t* ccb, sip_message_rec_t* request);
int sipSPISendErrorResponse(sip_message_rec_t* request, uint16_t code, const char* reason, uint16_t warning_code,
                            const char* warning_text, sip_ccb_rec_t* ccb);
int sipSPIsendNonActiveOptionResponse(sip_message_rec_t* request, const cc_msg_body_info_t* options_body);
