#pragma once
// Reading received bytes into a SIP message object.
//
// httpish_msg_process_network_msg takes the start line, the header lines (caching the twelve
// usual headers), then the body announced by Content-Length, and splits a multipart/mixed body
// into its parts. A message read from a datagram may omit Content-Length (the rest of the
// datagram is its body); a message read from a stream (httpish_msg_set_stream, or the stream
// flag of ccsip_process_network_message) is framed by Content-Length alone, so the next
// pipelined message is never taken into its body.
//
// SIP task only; no locks.

#include <cstdint>

#include "sipstack/common/zpr_types.h"
#include "sipstack/sipstack/httpish.h"

/// Results of ccsip_process_network_message.
typedef enum {
  SIP_PROCESS_MSG_OK = 0,
  SIP_PROCESS_MSG_NO_MEMORY = 6,     // the message could not be created
  SIP_PROCESS_MSG_PARSE_ERROR = 7,   // the text could not be parsed, or no display copy
  SIP_PROCESS_MSG_INCOMPLETE = 8,    // more bytes are needed
} sip_process_msg_result_e;

/// Reads text (followed by a NUL byte) into the message. In: *length = bytes of text; out:
/// bytes consumed. 0 no error (the message may still be incomplete), 1 error.
hStatus_t httpish_msg_process_network_msg(sip_message_rec_t* message, const char* text, uint32_t* length);

/// Cuts one message off the front of received bytes: 0 with the message handed out, the text
/// pointer advanced and the remaining length reduced; with a display copy asked for, it holds
/// the consumed bytes as text (release with zpr_free). Otherwise 6, 7 or 8 and no message.
/// `stream` is set for bytes from a TCP or TLS connection.
int ccsip_process_network_message(sip_message_rec_t** message, const char** text, uint32_t* remaining,
                                  char** display_copy, boolean stream = FALSE);

/// Splits a multipart body (length bytes at body) at the boundary given after the "=" of the
/// Content-Type; returns the number of parts read into the message.
int msg_process_multiple_bodies(sip_message_rec_t* message, const char* body, int32_t length,
                                const char* boundary_text);
