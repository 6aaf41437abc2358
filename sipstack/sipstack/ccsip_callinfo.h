#pragma once
// The Call-Info header through which the call-control server and the device exchange call
// features ("hold", "resume", "barge", ...) and call attributes (security, orientation, UI state,
// call instance, global call id, ...), as values "<urn:x-kestrava-remotecc:WORD>;param...".

#include "sipstack/gsm/cc_msg.h"
#include "sipstack/sipstack/ccsip_ccb.h"
#include "sipstack/sipstack/httpish.h"

/// The URN every Call-Info value of the call-control server starts with (inside "<").
#define CCSIP_REMOTECC_URN "urn:x-kestrava-remotecc:"
/// Size of an encoded Call-Info value, terminator included.
#define CCSIP_CALL_INFO_HDR_SIZE 1024
/// At most this many Call-Info headers of one message are read.
#define CCSIP_MAX_CALL_INFO_HEADERS 4

/// A new header value for the record (caller frees with zpr_free), or null when the record is
/// null or its purpose (or hold/resume reason) has no encoding. `extra` is appended when given.
char* ccsip_encode_call_info_hdr(const cc_call_info_t* record, const char* extra);

/// Replaces the CCB's received record by one read from the message's Call-Info headers (none
/// when the message carries no Call-Info header).
void ccsip_process_call_info_header(const sip_message_rec_t* message, sip_ccb_rec_t* ccb);

/// Replaces the CCB's record to send by a copy of `record`, or by none when its purpose is 0.
void ccsip_store_call_info(const cc_call_info_t* record, sip_ccb_rec_t* ccb);

/// Frees a record (null is fine).
void ccsip_free_call_info_header(cc_call_info_t* record);

/// The CCB's received record, or null.
const cc_call_info_t* ccsip_received_call_info(const sip_ccb_rec_t* ccb);
