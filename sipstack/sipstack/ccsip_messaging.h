#pragma once
// Building requests and responses from a CCB: CreateRequest writes the request line, a local
// Via with a new branch, From, To, Call-ID, Max-Forwards, Date, CSeq and User-Agent;
// CreateResponse writes the status line, the Via of the request answered, From, To,
// Call-ID, Date, CSeq, an optional Warning and Server. AddGeneralHeaders then adds the
// headers a 32-bit flag word selects, always in the order of the flag bits. SendRequest
// picks a request's next hop; sendResponse answers to the address the top Via names.
//
// Builders return 1 built / 0 failed (the message stays the caller's); SendRequest and
// sendResponse take the message in every case. SIP task only: texts are built in
// process-wide buffers.

#include <cstdint>

#include "sipstack/sipstack/ccsip_ccb.h"
#include "sipstack/sipstack/httpish.h"

// General header flags, in the order they are written.
#define SIP_HEADER_CONTACT_BIT 0x00000001u
#define SIP_HEADER_RECORD_ROUTE_BIT 0x00000002u
#define SIP_HEADER_ROUTE_BIT 0x00000004u
#define SIP_HEADER_REQUESTED_BY_BIT 0x00000010u
#define SIP_HEADER_DIVERSION_BIT 0x00000020u
#define SIP_HEADER_AUTHENTICATION_BIT 0x00000040u
#define SIP_HEADER_REFERRED_BY_BIT 0x00000100u
#define SIP_HEADER_REPLACES_BIT 0x00000200u
#define SIP_HEADER_EXPIRES_BIT 0x00000800u
#define SIP_HEADER_ACCEPT_BIT 0x00001000u
#define SIP_HEADER_ALLOW_BIT 0x00002000u
#define SIP_HEADER_REGISTER_BIT 0x00004000u
#define SIP_HEADER_RESOURCE_PRIORITY_BIT 0x00008000u
#define SIP_HEADER_UNSUPPORTED_BIT 0x00010000u
#define SIP_HEADER_REMOTE_PARTY_ID_BIT 0x00020000u
#define SIP_HEADER_REFER_PROXY_AUTH_BIT 0x00040000u
#define SIP_HEADER_REQUIRE_BIT 0x00080000u
#define SIP_HEADER_CALL_INFO_BIT 0x00100000u
#define SIP_HEADER_SUPPORTED_BIT 0x00200000u
#define SIP_HEADER_RETRY_AFTER_BIT 0x00400000u
#define SIP_HEADER_ALLOW_EVENTS_BIT 0x00800000u
#define SIP_HEADER_CONTENT_TYPE_BIT 0x01000000u
#define SIP_HEADER_CONTENT_LENGTH_BIT 0x02000000u
#define SIP_HEADER_JOIN_INFO_BIT 0x04000000u
#define SIP_HEADER_ACCEPT_ENCODING_BIT 0x08000000u
#define SIP_HEADER_ACCEPT_LANGUAGE_BIT 0x10000000u
#define SIP_HEADER_OPTIONS_CONTENT_TYPE_BIT 0x20000000u
#define SIP_HEADER_REASON_BIT 0x40000000u
#define SIP_HEADER_RECV_INFO_BIT 0x80000000u

#define SIP_VERSION "SIP/2.0"
#define SIP_MAX_FORWARDS_DEFAULT 70
/// Reason header of a preempted call.
#define SIP_REASON_PREEMPTION "preemption; cause=1; text=\"UA preemption\""

/// Name of a method id 100 .. 116; null outside.
const char* sipGetMethodString(int method);
const char* cc2siptype(int cc_type);
int sip2cctype(int sip_type);
int cc2sipdisp(int disposition);
int sip2ccdisp(int disposition);

int CreateRequest(sip_ccb_rec_t* ccb, uint32_t flags, int reserved, int method, sip_message_rec_t* message,
                  boolean initial_invite, uint32_t ack_cseq);
int CreateResponse(sip_ccb_rec_t* ccb, uint32_t flags, int reserved, uint16_t status_code, sip_message_rec_t* message,
                   const char* reason_phrase, uint16_t warning_code, const char* warning_text, int method);
int AddGeneralHeaders(sip_ccb_rec_t* ccb, uint32_t flags, int reserved, sip_message_rec_t* message, int method);
int sipSPIAddCommonHeaders(sip_ccb_rec_t* ccb, sip_message_rec_t* message, boolean is_response, int method,
                           uint32_t cseq);
int sipSPIAddStdHeaders(sip_message_rec_t* message, sip_ccb_rec_t* ccb, boolean is_response);
int sipAddDateHeader(sip_message_rec_t* message);
/// The Date value: the time in GMT in English, whatever the locale.
void sip_format_date(char* buffer, int size);
int AddCSeq(sip_ccb_rec_t* ccb, sip_message_rec_t* message, boolean is_response, int method, uint32_t cseq);
int sipSPIAddRequestLine(sip_ccb_rec_t* ccb, sip_message_rec_t* message, int method, boolean initial_invite);
int sipSPIAddLocalVia(sip_message_rec_t* message, sip_ccb_rec_t* ccb, int method);
int sipSPIAddRequestVia(sip_ccb_rec_t* ccb, sip_message_rec_t* message, const sip_message_rec_t* request, int method);
int sipSPISetRPID(sip_ccb_rec_t* ccb, boolean calling);
int sipSPIAddReasonHeader(sip_ccb_rec_t* ccb, sip_message_rec_t* message);
int sipSPIGenerateReferredByHeader(sip_ccb_rec_t* ccb);
void sipSPIAddCallStats(sip_ccb_rec_t* ccb, sip_message_rec_t* message);
int sipSPIAddKestravaGuid();
/// The Supported value for a method; false when the case has no value.
boolean sip_build_supported(const sip_ccb_rec_t* ccb, int method, char* out, int size);

int SendRequest(sip_ccb_rec_t* ccb, sip_message_rec_t* message, int method, boolean in_dialog, boolean reliable,
                boolean start_expires);
int sendResponse(sip_message_rec_t* message, sip_ccb_rec_t* ccb, const sip_message_rec_t* request, boolean reliable,
                 int method);
void free_sip_message(sip_message_rec_t* message);

/// Registration type of the stack application: 1 graceful + duplicate tags, 2 duplicate only.
void setRegistrationType(int type);
int getRegistrationType();
