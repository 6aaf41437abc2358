#pragma once
// Writing a built SIP message as wire text.
//
// Start line, the header list in order, then: a blank line (no body); Content-Length and the
// part's header block (one part); or a multipart/mixed body with the boundary
// HTTPISH_BOUNDARY and a Content-Length of exactly the bytes after the blank line. Cached
// headers belong to received messages and are never written.

#include <cstdint>

#include "sipstack/sipstack/httpish.h"

/// Writes into the buffer: 0 with *size = bytes written (no NUL added), 1 when the message
/// does not fit or cannot be written. Senders pass buffers of SIP_UDP_MESSAGE_SIZE bytes.
hStatus_t httpish_msg_write(const sip_message_rec_t* message, char* buffer, uint32_t* size);
