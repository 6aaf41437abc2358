// Reading received bytes into a message: start line, headers, Content-Length framing and
// single or multipart bodies.

#include "sipstack/sipstack/httpish_reader.h"

#include <climits>
#include <cstring>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/sipstack/pmhutils.h"

namespace {

const char* skip_spaces(const char* p) {
  while (*p == ' ') ++p;
  return p;
}

// Copies exactly length bytes, NUL bytes among them, and adds a terminating NUL. A length of 0
// therefore gives an empty string rather than null, and null means only that the allocation
// failed. The caller owns the copy.
char* copy_bytes(const char* bytes, size_t length) {
  char* copy = static_cast<char*>(zpr_malloc(length + 1));
  if (!copy) return nullptr;
  memcpy(copy, bytes, length);
  copy[length] = '\0';
  return copy;
}

char* copy_value(const char* value) {
  char* copy = copy_bytes(value, strlen(value));
  if (!copy) err_msg("SIP : %s : malloc failed\n", "msg_process_one_body");
  return copy;
}

// The value after `skip` characters of the line, spaces skipped; "" when the line is shorter.
const char* value_after(const char* line, size_t skip) {
  // skip counts the header name and its colon, so a line that ends at the name must not be indexed
  // there. "Content-Type" has 12 characters and skip is 13, which gives "". For "Content-Type:
  // text/plain", position 13 is the blank after the colon and the value starts behind it.
  return strnlen(line, skip) < skip ? "" : skip_spaces(line + skip);
}

// First occurrence of needle in [from, end); bodies may hold NUL bytes, so no strstr.
const char* find_bytes(const char* from, const char* end, const char* needle, size_t needle_length) {
  // The size test keeps end - needle_length inside the range, and an empty needle never matches.
  if (needle_length == 0 || from >= end || static_cast<size_t>(end - from) < needle_length) return nullptr;
  const char* last = end - needle_length;
  for (const char* p = from; p <= last; ++p) {
    // Only positions up to last can hold a whole needle, so memchr is given just those. With 10
    // bytes and a needle of 4, last is from + 6 and 7 positions are tried; the memcmp after it
    // cannot run past end.
    p = static_cast<const char*>(memchr(p, needle[0], static_cast<size_t>(last - p) + 1));
    if (!p) return nullptr;
    if (memcmp(p, needle, needle_length) == 0) return p;
  }
  return nullptr;
}

// Reads one part (its header lines, an empty line, its data) from [start, end).
void msg_process_one_body(sip_msg_body_part_t* part, const char* start, const char* end) {
  while (start < end && (*start == '\r' || *start == '\n')) ++start;
  pmhutils_rstream_t stream;
  pmhutils_rstream_init(&stream, start, static_cast<int32_t>(end - start));
  // Header lines are taken until an empty line, and everything behind that line is the data. A
  // part without an empty line keeps the headers read so far but gets no data.
  while (char* line = pmhutils_rstream_read_line(&stream)) {
    if (*line == '\0') {
      zpr_free(line);
      // The stream now stands just after the empty line. The length comes from the pointers, not
      // from the text, so data with NUL bytes is kept whole.
      size_t length = static_cast<size_t>(end - stream.loc);
      zpr_free(part->data);
      part->data = copy_bytes(stream.loc, length);
      if (!part->data) err_msg("SIP : %s : malloc failed\n", "msg_process_one_body");
      // The length drops to 0 when the copy failed, so it never announces bytes that data does not
      // hold.
      part->length = part->data ? static_cast<int32_t>(length) : 0;
      return;
    }
    if (zpr_strncasecmp(line, "Content-Type", 12) == 0) {
      // A repeated header replaces the earlier value, which is freed first; the last one wins.
      zpr_free(part->content_type_text);
      part->content_type_text = copy_value(value_after(line, 13));
      part->content_type = static_cast<uint8_t>(get_content_type_value(part->content_type_text));
    } else if (zpr_strncasecmp(line, "Content-Id", 10) == 0) {
      zpr_free(part->content_id);
      part->content_id = copy_value(value_after(line, 11));
    } else if (zpr_strncasecmp(line, "Content-Disposition", 19) == 0) {
      const char* value = value_after(line, 20);
      const char* parameters;
      if (zpr_strncasecmp(value, "session", 7) == 0) {
        part->disposition = SIP_CONTENT_DISPOSITION_SESSION;
        parameters = value + 7;
      } else {
        part->disposition = SIP_CONTENT_DISPOSITION_OTHER;
        parameters = strchr(line, ';');
      }
      // The text ";handling=" is 10 characters long, and the strnlen test makes sure that
      // parameters + 10 is still within the line. For "session;handling=optional", parameters
      // points at the semicolon, the text at + 10 is "optional", and required_handling becomes 0.
      // Any other value leaves the field as it was.
      if (parameters && *parameters == ';' && zpr_strncasecmp(parameters + 1, "handling", 8) == 0 &&
          strnlen(parameters, 10) == 10) {
        if (zpr_strncasecmp(parameters + 10, "required", 8) == 0) part->required_handling = 1;
        else if (zpr_strncasecmp(parameters + 10, "optional", 8) == 0) part->required_handling = 0;
      }
    } else if (zpr_strncasecmp(line, "Content-Encoding", 16) == 0) {
      // Only the exact word "identity" counts as not encoded; an empty value sets the flag too.
      part->encoded = zpr_strcasecmp(value_after(line, 17), "identity") == 0 ? 0 : 1;
    } else if (SipDebugMessage) {
      buginf("TOVAK-%s: %s: Unrecognized header in body\n", "HTTPISH", "msg_process_one_body");
    }
    zpr_free(line);
  }
}

}  // namespace

// Splits a multipart body into the message's part slots and returns how many were filled, 0 for
// unusable arguments or when no delimited part is found. Each part lies between two delimiters, so
// text before the first one is ignored. Parts beyond HTTPISH_MAX_BODY_PARTS are not read.
int msg_process_multiple_bodies(sip_message_rec_t* message, const char* body, int32_t length,
                                const char* boundary_text) {
  if (!message || !body || !boundary_text || length <= 0) return 0;
  // The boundary ends at a line end or at the next parameter: "abc;x=y" gives "abc", length 3. An
  // empty boundary is refused because the delimiter would be a bare "--", and one above 77
  // characters because it would overrun the delimiter array.
  size_t boundary_length = strcspn(boundary_text, "\r\n;");
  if (boundary_length > HTTPISH_MAX_BOUNDARY_LEN || boundary_length == 0) return 0;
  // Quotes around the boundary are kept: a quoted boundary parameter finds no delimiter.
  char delimiter[HTTPISH_MAX_BOUNDARY_LEN + 3] = "--";
  memcpy(delimiter + 2, boundary_text, boundary_length);
  size_t delimiter_length = boundary_length + 2;
  const char* end = body + length;
  const char* cursor = body;
  int count = 0;
  while (count < HTTPISH_MAX_BODY_PARTS) {
    const char* open = find_bytes(cursor, end, delimiter, delimiter_length);
    if (!open) break;
    // The one byte skipped is the CR after the delimiter; msg_process_one_body drops the LF. A
    // delimiter that ends exactly at end puts part_start one past it, which the next test catches.
    const char* part_start = open + delimiter_length + 1;
    if (part_start > end) break;
    const char* next = find_bytes(part_start, end, delimiter, delimiter_length);
    // A part with no delimiter after it is not stored, while the parts already counted stay.
    if (!next) break;
    // The CR LF before a delimiter belongs to the delimiter (RFC 2046), not to the part.
    const char* part_end = next;
    // Working backwards, the LF goes first and then the CR, and just one line end is removed. Data
    // that ends in two line ends before the delimiter keeps the first.
    if (part_end > part_start && part_end[-1] == '\n') --part_end;
    if (part_end > part_start && part_end[-1] == '\r') --part_end;
    msg_process_one_body(&message->body_parts[count], part_start, part_end);
    ++count;
    message->num_body_parts = static_cast<uint8_t>(count);
    // A hyphen right after the delimiter marks the closing one, as in "--abc--", so nothing behind
    // it is searched.
    if (next + delimiter_length < end && next[delimiter_length] == '-') break;
    // The search resumes at this delimiter, not behind it, because it also opens the next part.
    cursor = next;
  }
  return count;
}

// On entry *length is the number of bytes available; on most returns it becomes the number read.
// Success does not mean a whole message: text that ends early also returns success with
// is_complete still 0, so the caller must test that flag.
hStatus_t httpish_msg_process_network_msg(sip_message_rec_t* message, const char* text, uint32_t* length) {
  if (!message || !text || !length || *length == 0) return HSTATUS_FAILURE;
  if (message->is_complete) {
    *length = 0;
    return HSTATUS_SUCCESS;
  }
  pmhutils_rstream_t stream;
  // The stream counts in int32_t, so a larger length is cut to INT32_MAX instead of turning
  // negative.
  pmhutils_rstream_init(&stream, text, *length > INT32_MAX ? INT32_MAX : static_cast<int32_t>(*length));
  auto consumed = [&]() { *length = static_cast<uint32_t>(stream.bytes_read); };
  // A NUL byte in the head is read through (the framing holds, and the answer needs the
  // headers behind it); the message is refused rather than read as its C text would say.
  auto check_nul = [&]() {
    if (stream.line_nul) httpish_msg_set_malformed(message, SIP_MSG_NUL_IN_HEAD);
  };

  while (!message->mesg_line) {
    char* line = pmhutils_rstream_read_line(&stream);
    if (!line) {
      consumed();
      if (stream.eof) {
        err_msg("SIP : %s : Msg line read failure due to RS->EOF\n", __func__);
        return HSTATUS_SUCCESS;
      }
      err_msg("SIP : %s : Msg line read failure\n", __func__);
      return HSTATUS_FAILURE;
    }
    // Empty lines before the start line are skipped. The counted length decides, since a line that
    // begins with a NUL byte is also empty as C text.
    if (stream.line_length == 0) {
      zpr_free(line);
      continue;
    }
    check_nul();
    message->mesg_line = line;
  }

  while (!message->headers_read) {
    char* line = pmhutils_rstream_read_line(&stream);
    if (!line) {
      consumed();
      if (stream.eof) {
        if (SipDebugMessage) buginf("TOVAK-%s: %s: Header line read failure due to RS->EOF\n", "HTTPISH", __func__);
        return HSTATUS_SUCCESS;
      }
      err_msg("SIP : %s : Header line read failure\n", __func__);
      return HSTATUS_FAILURE;
    }
    if (stream.line_length == 0) {
      zpr_free(line);
      message->headers_read = 1;
      break;
    }
    check_nul();
    // The line gets exactly one owner: the cache when the result is 0, otherwise the list node
    // made below. If the node cannot be allocated, nobody has taken the line and it is freed here.
    if (httpish_cache_header_val(message, line) != 0) {
      httpish_check_repeated_header(message, line);
      auto* node = static_cast<httpish_header_node_t*>(zpr_malloc(sizeof(httpish_header_node_t)));
      if (!node) {
        zpr_free(line);
        consumed();
        return HSTATUS_FAILURE;
      }
      node->next = nullptr;
      node->line = line;
      enqueue(&message->headers, node);
    }
  }

  // Everything behind the empty line counts as remaining, which on a stream may include the start
  // of the next message.
  int32_t remaining = stream.nbytes - stream.bytes_read;
  int32_t content_length = get_content_length(message);
  if (content_length > HTTPISH_MAX_CONTENT_LENGTH) {
    err_msg("SIP : %s : Content-Length %d above the limit of %d\n", __func__, content_length,
            HTTPISH_MAX_CONTENT_LENGTH);
    consumed();
    return HSTATUS_FAILURE;
  }
  // A negative result covers both a missing header and one that is not a number; the cached value
  // tells them apart.
  if (content_length < 0) {
    if (httpish_msg_get_cached_header_val(message, CACHED_CONTENT_LENGTH)) {
      // A sign, a letter, two values: no number (RFC 3261 20.14). On a stream the length is
      // the only framing (section 18.3), so nothing after it can be found; a datagram is
      // read without a body and refused.
      if (message->is_stream) {
        err_msg("SIP : %s : Invalid Content-Length on a stream\n", __func__);
        consumed();
        return HSTATUS_FAILURE;
      }
      err_msg("SIP : %s : Invalid Content-Length\n", __func__);
      httpish_msg_set_malformed(message, SIP_MSG_BAD_CONTENT_LENGTH);
      content_length = 0;
    } else if (message->is_stream) {
      content_length = 0;  // none on a stream: an empty body
    } else {
      err_msg("SIP : %s : Content-Length header not received\n", __func__);
      // A datagram has an end of its own, so the body is simply what is left of it.
      content_length = remaining;
    }
  }
  if (content_length != remaining && SipDebugMessage) {
    buginf("TOVAK-%s: %s: Content Length %d, Bytes Remaining %d.\n", "HTTPISH", __func__, content_length, remaining);
  }
  message->content_length = content_length;
  // With 150 bytes remaining, a Content-Length of 200 stores 150 and leaves the message
  // incomplete. A Content-Length of 100 completes it and leaves 50 bytes unread.
  if (remaining < content_length) {
    message->content_length = remaining;
    if (SipDebugMessage) buginf("TOVAK-%s: %s: Partial body received\n", "HTTPISH", __func__);
  } else {
    message->is_complete = 1;
  }

  char* body = nullptr;
  if (message->content_length > 0) {
    body = pmhutils_rstream_read_bytes(&stream, message->content_length);
    if (!body) {
      consumed();
      return HSTATUS_FAILURE;
    }
  }
  if (!message->is_complete) {
    consumed();
    zpr_free(body);
    return HSTATUS_SUCCESS;
  }
  if (!body) {
    consumed();
    return HSTATUS_SUCCESS;
  }

  const char* content_type = httpish_msg_get_cached_header_val(message, CACHED_CONTENT_TYPE);
  if (!content_type) {
    err_msg("SIP : %s : Body found without content-type\n", __func__);
    zpr_free(body);
    if (message->is_stream) {
      // Leaving the message incomplete would have the connection read the same bytes again
      // on every arrival; on a stream it is a parse error instead.
      consumed();
      return HSTATUS_FAILURE;
    }
    // The cleared flag makes ccsip_process_network_message report this datagram as incomplete and
    // free the message.
    message->is_complete = 0;
    message->content_length = -1;
    return HSTATUS_SUCCESS;
  }

  // Comparing 15 characters lets parameters follow the type. Other multipart types are not split
  // and are stored as one part.
  if (zpr_strncasecmp(content_type, "multipart/mixed", 15) != 0) {
    sip_msg_body_part_t& part = message->body_parts[0];
    part.data = copy_bytes(body, static_cast<size_t>(message->content_length));
    const char* content_id = httpish_msg_get_header_val(message, SIP_HEADER_CONTENT_ID, nullptr);
    part.content_id = content_id ? copy_bytes(content_id, strlen(content_id)) : nullptr;
    part.content_type_text = copy_bytes(content_type, strlen(content_type));
    // A missing Content-Id is normal and leaves null; only a failed copy of a present one is an
    // error.
    if (!part.data || (content_id && !part.content_id) || !part.content_type_text) {
      err_msg("SIP : %s : Unable to get memory\n", __func__);
      zpr_free(body);
      consumed();
      return HSTATUS_FAILURE;
    }
    part.content_type = static_cast<uint8_t>(get_content_type_value(content_type));
    part.disposition = SIP_CONTENT_DISPOSITION_SESSION;
    part.required_handling = 1;
    part.length = message->content_length;
    message->num_body_parts = 1;
  } else {
    // The text after the first equals sign is taken as the boundary. A body that cannot be split
    // is only logged: the message still succeeds, with no parts and its bytes in raw_body.
    const char* boundary = strchr(content_type, '=');
    if (!boundary) {
      err_msg("SIP : %s : Error in decoding multipart messages: No body delimiter\n", __func__);
    } else if (msg_process_multiple_bodies(message, body, message->content_length, boundary + 1) == 0) {
      err_msg("SIP : %s : Error in decoding multipart messages\n", __func__);
    }
  }
  // From here the message owns the buffer; the failure exits above free it themselves.
  message->raw_body = body;
  consumed();
  return HSTATUS_SUCCESS;
}

// Reads one message from the front of the buffer and hands it to the caller, who frees it with
// httpish_msg_free. *text and *remaining move only on SIP_PROCESS_MSG_OK, so after an incomplete
// result the same bytes can be offered again with more behind them. OK may also come with
// message->malformed set, which the caller has to check.
int ccsip_process_network_message(sip_message_rec_t** out, const char** text, uint32_t* remaining,
                                  char** display_copy, boolean stream) {
  if (out) *out = nullptr;
  if (display_copy) *display_copy = nullptr;
  if (!out || !text || !*text || !remaining) return SIP_PROCESS_MSG_PARSE_ERROR;
  sip_message_rec_t* message = httpish_msg_create();
  if (!message) {
    if (SipDebugMessage) buginf("%s: Error in creating SIP Msg\n", __func__);
    return SIP_PROCESS_MSG_NO_MEMORY;
  }
  // This must be set before reading, because the handling of a missing or invalid Content-Length
  // depends on it.
  message->is_stream = stream ? 1 : 0;
  // The reader changes this local copy. If 700 bytes are available and the message takes 450,
  // *text advances by 450 and *remaining becomes 250.
  uint32_t length = *remaining;
  if (httpish_msg_process_network_msg(message, *text, &length) != HSTATUS_SUCCESS) {
    if (SipDebugMessage) buginf("%s: process_network_message failed.\n", __func__);
    httpish_msg_free(message);
    return SIP_PROCESS_MSG_PARSE_ERROR;
  }
  if (!message->is_complete) {
    if (SipDebugMessage) buginf("%s: process_network_msg: not complete\n", __func__);
    // The partial message is dropped, so the next attempt parses from the start line again.
    httpish_msg_free(message);
    return SIP_PROCESS_MSG_INCOMPLETE;
  }
  // The copy holds just the bytes this message used, not what follows in the buffer. It is made
  // before *text moves, so a failure here leaves the caller's position unchanged.
  if (display_copy) {
    *display_copy = copy_bytes(*text, length);
    if (!*display_copy) {
      if (SipDebugMessage) buginf("%s: malloc of display msg failed.\n", __func__);
      httpish_msg_free(message);
      return SIP_PROCESS_MSG_PARSE_ERROR;
    }
  }
  *text += length;
  *remaining -= length;
  *out = message;
  return SIP_PROCESS_MSG_OK;
}
