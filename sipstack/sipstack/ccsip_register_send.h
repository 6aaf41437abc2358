#pragma once
// REGISTER requests: the line's registration (From with a tag kept across refreshes, To
// without tag, the Contact with the device's instance and feature parameters, Supported
// with the registration tags, Expires) and the bulk REGISTER of all lines with its
// remote-call-control body and the options indication. SIP task only.

#include "sipstack/sipstack/ccsip_ccb.h"

sip_message_rec_t* sipSPIBuildRegisterHeaders(sip_ccb_rec_t* ccb, const char* user, int expires, boolean bulk);
int sipSPISendRegister(sip_ccb_rec_t* ccb, boolean retry, const char* user, int expires);
int sipSPISendBulkRegister(sip_ccb_rec_t* ccb, boolean retry, const char* user, int expires);
int addBulkRegBody(sip_message_rec_t* message);
int addOptionsIndBody(sip_message_rec_t* message);
/// The bulk registration body text (2,047 characters at most); for tests and the sender.
boolean sip_build_bulk_reg_body(char* out, int size);
