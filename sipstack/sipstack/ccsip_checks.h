#pragma once
// Checks of received requests and responses against RFC 3261 basics and against the CCB
// they belong to, with retransmission detection through the reliable-delivery store, and
// the small getters of CSeq, To-tag, status code and method. The checks only report; the
// SIP task turns a result into an error response or a drop. SIP task only.

#include <cstdint>

#include "sipstack/sipstack/ccsip_ccb.h"

/// Results of sipSPICheckRequest (the answer the task sends in brackets).
#define SIP_CHECK_OK 0
#define SIP_CHECK_MALFORMED 1              // [400]
#define SIP_CHECK_RETRANSMISSION 2         // stored answer sent again
#define SIP_CHECK_NEW_CALL_ID 3
#define SIP_CHECK_STALE_RESPONSE 4
#define SIP_CHECK_UNSUPPORTED_CONTENT 5    // [415]
#define SIP_CHECK_NO_MATCHING_REQUEST 6
#define SIP_CHECK_EMPTY_ACCEPT 7           // [406]
#define SIP_CHECK_NOT_FOR_US 8             // [404]
#define SIP_CHECK_CONTACT_NOT_SIP (-1)     // [400]

int sipSPICheckRequest(sip_ccb_rec_t* ccb, sip_message_rec_t* request);
int sipSPICheckResponse(sip_ccb_rec_t* ccb, sip_message_rec_t* response);
int sipCheckRequestURI(sip_ccb_rec_t* ccb, const sip_message_rec_t* request);
int validateHostName(const char* host, const char* user);
int sipSPICheckContentHeaders(const sip_message_rec_t* message);
int sipSPICheckContact(const char* contact);
int is_good_header_length(const char* text, int header);
int getCSeqInfo(const sip_message_rec_t* message, sip_cseq_hdr_rec_t** cseq);
int sipGetMessageCSeq(const sip_message_rec_t* message, uint32_t* number, int* method);
void sipGetMessageToTag(const sip_message_rec_t* message, char* text, int size);
int sipGetResponseCode(const sip_message_rec_t* message, int* code);
int sipGetResponseMethod(const sip_message_rec_t* message, int* method);
int sipGetRequestMethod(const sip_message_rec_t* message, int* method);
