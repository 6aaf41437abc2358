// The SIP message object: life, the cache of received header values, the header list, the
// builders, start lines and content types.

#include "sipstack/sipstack/httpish.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"

const sip_cached_header_name_t sip_cached_headers[HTTPISH_MAX_CACHED_HEADERS] = {
    {"From", "f"},           {"To", "t"},           {"Via", "v"},           {"Call-ID", "i"},
    {"CSeq", nullptr},       {"Contact", "m"},      {"Content-Length", "l"}, {"Content-Type", "c"},
    {"Record-Route", nullptr}, {"Require", nullptr}, {"Route", nullptr},     {"Supported", "k"},
};

namespace {

const char* const kContentTypeNames[SIP_CONTENT_TYPE_MAX] = {
    nullptr,
    "application/sdp",
    "application/sip",
    "message/sipfrag",
    "application/dialog-info+xml",
    "application/simple-message-summary",
    "application/kpml-request+xml",
    "application/kpml-response+xml",
    "application/x-kestrava-remotecc-request+xml",
    "application/x-kestrava-remotecc-response+xml",
    "application/x-kestrava-cti+xml",
    "application/x-kestrava-remotecc-cm+xml",
    "multipart/mixed",
    "multipart/alternative",
    "text/plain",
    "application/pidf+xml",
    "application/x-kestrava-config+xml",
    "application/x-kestrava-alarm+xml",
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Finds the header name of a line: [name_start, name_end) and the position after the colon.
// False when the line has no valid name.
bool split_header(const char* line, const char** name_start, size_t* name_length, const char** after_colon) {
  const char* p = line;
  while (is_blank(*p)) ++p;
  const char* start = p;
  while (*p >= '!' && *p <= '~' && *p != ':') ++p;
  size_t length = static_cast<size_t>(p - start);
  while (is_blank(*p)) ++p;
  if (*p != ':' || length == 0 || length >= HTTPISH_HEADER_NAME_SIZE) return false;
  *name_start = start;
  *name_length = length;
  *after_colon = p + 1;
  return true;
}

bool name_is(const char* name, size_t length, const char* full, const char* compact) {
  if (full && strlen(full) == length && zpr_strncasecmp(name, full, length) == 0) return true;
  return compact && strlen(compact) == length && zpr_strncasecmp(name, compact, length) == 0;
}

const char* skip_blanks(const char* p) {
  while (is_blank(*p)) ++p;
  return p;
}

char* format_line(const char* format, const char* a, const char* b, const char* c) {
  int length = snprintf(nullptr, 0, format, a, b, c);
  if (length < 0) return nullptr;
  char* line = static_cast<char*>(zpr_malloc(static_cast<size_t>(length) + 1));
  if (!line) return nullptr;
  snprintf(line, static_cast<size_t>(length) + 1, format, a, b, c);
  return line;
}

hStatus_t append_line(sip_message_rec_t* message, char* line) {
  auto* node = static_cast<httpish_header_node_t*>(zpr_malloc(sizeof(httpish_header_node_t)));
  if (!node) {
    zpr_free(line);
    return HSTATUS_FAILURE;
  }
  node->next = nullptr;
  node->line = line;
  enqueue(&message->headers, node);
  return HSTATUS_SUCCESS;
}

// The cached headers that take one value (RFC 3261 7.3.1). Content-Length is not among them:
// its values are joined like a list, so that two of them read as no number and fail as an
// unreadable length (a stream cannot be framed by either of them).
bool cached_single_valued(int index) {
  return index == CACHED_FROM || index == CACHED_TO || index == CACHED_CALL_ID || index == CACHED_CSEQ ||
         index == CACHED_CONTENT_TYPE;
}

// The uncached headers that take one value and that the stack acts on.
const sip_cached_header_name_t kSingleValuedHeaders[] = {
    {"Max-Forwards", nullptr}, {"Expires", nullptr},  {"Min-Expires", nullptr},
    {"Event", "o"},            {"Refer-To", "r"},     {"Replaces", nullptr},
    {"Join", nullptr},         {"Subscription-State", nullptr}, {"Content-Disposition", nullptr},
};

char* copy_text(const char* text) {
  size_t length = strlen(text);
  char* copy = static_cast<char*>(zpr_malloc(length + 1));
  if (copy) memcpy(copy, text, length + 1);
  return copy;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------------------------

sip_message_rec_t* httpish_msg_create() {
  auto* message = static_cast<sip_message_rec_t*>(zpr_calloc(1, sizeof(sip_message_rec_t)));
  if (!message) return nullptr;
  queue_init(&message->headers, TRUE);
  for (auto& part : message->body_parts) {
    part.disposition = SIP_CONTENT_DISPOSITION_SESSION;
    part.required_handling = 1;
  }
  return message;
}

void httpish_msg_free(sip_message_rec_t* message) {
  if (!message) return;
  zpr_free(message->mesg_line);
  for (auto& part : message->body_parts) {
    zpr_free(part.content_type_text);
    zpr_free(part.data);
    zpr_free(part.content_id);
  }
  zpr_free(message->raw_body);
  while (auto* node = static_cast<httpish_header_node_t*>(dequeue(&message->headers))) {
    zpr_free(node->line);
    zpr_free(node);
  }
  for (auto& entry : message->hdr_cache) zpr_free(entry.line);
  zpr_free(message);
}

boolean httpish_msg_is_complete(const sip_message_rec_t* message) { return message && message->is_complete; }

int32_t httpish_msg_get_content_length(const sip_message_rec_t* message) {
  return message ? message->content_length : 0;
}

void httpish_msg_set_stream(sip_message_rec_t* message, boolean stream) {
  if (message) message->is_stream = stream ? 1 : 0;
}

int32_t get_content_length(const sip_message_rec_t* message) {
  const char* value = httpish_msg_get_cached_header_val(message, CACHED_CONTENT_LENGTH);
  if (!value || *value == '\0') return -1;
  int64_t number = 0;
  const char* p = value;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (number <= INT32_MAX) number = number * 10 + (*p - '0');
  }
  // Blanks after the number are white space around a header value, not part of it.
  const char* digits_end = p;
  while (is_blank(*p)) ++p;
  if (digits_end == value || *p != '\0') return -1;
  return number > INT32_MAX ? INT32_MAX : static_cast<int32_t>(number);
}

// ---------------------------------------------------------------------------------------------
// Header access
// ---------------------------------------------------------------------------------------------

int compact_hdr_cmp(const char* name, const char* compact) {
  if (!compact || !name) return -1;
  return zpr_strcasecmp(name, compact);
}

int httpish_header_name_val(char* destination, const char* line) {
  if (!destination || !line) return -1;
  const char* name;
  size_t length;
  const char* after;
  if (!split_header(line, &name, &length, &after)) return -1;
  memcpy(destination, name, length);
  destination[length] = '\0';
  return 0;
}

int httpish_cache_header_val(sip_message_rec_t* message, char* line) {
  if (!message || !line) return -1;
  const char* name;
  size_t length;
  const char* after;
  if (!split_header(line, &name, &length, &after)) {
    if (SipDebugMessage) buginf("TOVAK-%s: %s: Invalid Header %s\n", "HTTPISH", __func__, line);
    return -1;
  }
  int index = 0;
  for (; index < HTTPISH_MAX_CACHED_HEADERS; ++index) {
    if (name_is(name, length, sip_cached_headers[index].name, sip_cached_headers[index].compact)) break;
  }
  if (index == HTTPISH_MAX_CACHED_HEADERS) return -1;
  const char* value = skip_blanks(after);
  if (*value == '\0') {
    zpr_free(line);
    return 0;
  }
  httpish_cache_entry_t& entry = message->hdr_cache[index];
  if (!entry.line) {
    entry.line = line;
    entry.value = value;
    return 0;
  }
  if (cached_single_valued(index)) {
    // Joined, two Call-IDs would make an id that matches neither the caller's nor anyone's.
    httpish_msg_set_malformed(message, SIP_MSG_REPEATED_HEADER, sip_cached_headers[index].name);
    zpr_free(line);
    return 0;
  }
  // A repeated header joins the cached value after a bare comma.
  size_t old_length = strlen(entry.line);
  size_t value_offset = static_cast<size_t>(entry.value - entry.line);
  size_t add = strlen(value);
  char* grown = static_cast<char*>(zpr_realloc(entry.line, old_length + add + 2));
  if (!grown) {
    zpr_free(entry.line);
    entry.line = nullptr;
    entry.value = nullptr;
    return -1;
  }
  grown[old_length] = ',';
  memcpy(grown + old_length + 1, value, add + 1);
  entry.line = grown;
  entry.value = grown + value_offset;
  zpr_free(line);
  return 0;
}

void httpish_msg_set_malformed(sip_message_rec_t* message, sip_msg_malformed_e why, const char* header) {
  if (!message || message->malformed != SIP_MSG_WELL_FORMED) return;
  message->malformed = static_cast<uint8_t>(why);
  message->malformed_header = header;
}

void httpish_check_repeated_header(sip_message_rec_t* message, const char* line) {
  if (!message || !line || message->malformed != SIP_MSG_WELL_FORMED) return;
  const char* name;
  size_t length;
  const char* after;
  if (!split_header(line, &name, &length, &after)) return;
  for (const auto& single : kSingleValuedHeaders) {
    if (!name_is(name, length, single.name, single.compact)) continue;
    for (auto* node = reinterpret_cast<const httpish_header_node_t*>(message->headers.head); node; node = node->next) {
      const char* found;
      size_t found_length;
      const char* found_after;
      if (split_header(node->line, &found, &found_length, &found_after) &&
          name_is(found, found_length, single.name, single.compact)) {
        httpish_msg_set_malformed(message, SIP_MSG_REPEATED_HEADER, single.name);
        return;
      }
    }
    return;
  }
}

const char* httpish_msg_get_cached_header_val(const sip_message_rec_t* message, int index) {
  if (!message || index < 0 || index >= HTTPISH_MAX_CACHED_HEADERS) return nullptr;
  return message->hdr_cache[index].line ? message->hdr_cache[index].value : nullptr;
}

const char* httpish_msg_get_header_val(const sip_message_rec_t* message, const char* name, const char* compact) {
  if (!message || !name) return nullptr;
  for (auto* node = reinterpret_cast<const httpish_header_node_t*>(message->headers.head); node; node = node->next) {
    const char* found;
    size_t length;
    const char* after;
    if (!split_header(node->line, &found, &length, &after)) return nullptr;
    if (!name_is(found, length, name, compact)) continue;
    const char* value = skip_blanks(after);
    return *value ? value : nullptr;
  }
  return nullptr;
}

uint16_t httpish_msg_get_num_particular_headers(const sip_message_rec_t* message, const char* name,
                                                const char* compact, const char** values, uint16_t max) {
  if (!message || !name || !values) return 0;
  uint16_t count = 0;
  for (auto* node = reinterpret_cast<const httpish_header_node_t*>(message->headers.head); node && count < max;
       node = node->next) {
    const char* found;
    size_t length;
    const char* after;
    if (!split_header(node->line, &found, &length, &after) || !name_is(found, length, name, compact)) continue;
    const char* value = skip_blanks(after);
    if (*value) values[count++] = value;
  }
  return count;
}

boolean httpish_msg_header_present(const sip_message_rec_t* message, const char* name) {
  if (!message || !name) return FALSE;
  size_t length = strlen(name);
  for (auto* node = reinterpret_cast<const httpish_header_node_t*>(message->headers.head); node; node = node->next) {
    if (zpr_strncasecmp(skip_blanks(node->line), name, length) == 0) return TRUE;
  }
  return FALSE;
}

// ---------------------------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------------------------

hStatus_t httpish_msg_add_reqline(sip_message_rec_t* message, const char* method, const char* url,
                                  const char* version) {
  if (!message || !method || !url || !version) return HSTATUS_FAILURE;
  char* line = format_line("%s %s %s", method, url, version);
  if (!line) return HSTATUS_FAILURE;
  zpr_free(message->mesg_line);
  message->mesg_line = line;
  return HSTATUS_SUCCESS;
}

hStatus_t httpish_msg_add_respline(sip_message_rec_t* message, const char* version, uint16_t status_code,
                                   const char* reason) {
  if (!message || !version || !reason || status_code < 100) return HSTATUS_FAILURE;
  char code[8];
  snprintf(code, sizeof(code), "%d", status_code);
  char* line = format_line("%s %s %s", version, code, reason);
  if (!line) return HSTATUS_FAILURE;
  zpr_free(message->mesg_line);
  message->mesg_line = line;
  return HSTATUS_SUCCESS;
}

hStatus_t httpish_msg_add_text_header(sip_message_rec_t* message, const char* name, const char* value) {
  if (!message || !name || !value) return HSTATUS_FAILURE;
  char* line = format_line("%s: %s%s", name, value, "");
  if (!line) return HSTATUS_FAILURE;
  return append_line(message, line);
}

hStatus_t httpish_msg_add_int_header(sip_message_rec_t* message, const char* name, int32_t value) {
  if (!message || !name) return HSTATUS_FAILURE;
  char number[16];
  snprintf(number, sizeof(number), "%d", value);
  return httpish_msg_add_text_header(message, name, number);
}

hStatus_t httpish_msg_add_body(sip_message_rec_t* message, char* data, int32_t length, const char* content_type,
                               uint8_t disposition, uint8_t handling, char* content_id) {
  if (!message || !data || length <= 0 || message->num_body_parts >= HTTPISH_MAX_BODY_PARTS) return HSTATUS_FAILURE;
  char* type_text = content_type ? copy_text(content_type) : nullptr;
  if (content_type && !type_text) {
    err_msg("SIP : %s : Unable to get memory\n", __func__);
    return HSTATUS_FAILURE;
  }
  sip_msg_body_part_t& part = message->body_parts[message->num_body_parts++];
  part.data = data;
  part.length = length;
  part.content_type_text = type_text;
  part.content_type = static_cast<uint8_t>(get_content_type_value(content_type));
  part.disposition = disposition;
  part.required_handling = handling;
  part.content_id = content_id;
  part.encoded = 0;
  return HSTATUS_SUCCESS;
}

// ---------------------------------------------------------------------------------------------
// Start lines
// ---------------------------------------------------------------------------------------------

namespace {

// Splits a copy of the start line at single spaces into at most `max` tokens; the last token
// keeps any further spaces. Returns the token count, 0 when the copy fails.
int split_start_line(const char* line, char* tokens[], int max) {
  for (int i = 0; i < max; ++i) tokens[i] = nullptr;
  int count = 0;
  const char* p = line;
  while (count < max) {
    const char* space = (count == max - 1) ? nullptr : strchr(p, ' ');
    size_t length = space ? static_cast<size_t>(space - p) : strlen(p);
    char* token = static_cast<char*>(zpr_malloc(length + 1));
    if (!token) {
      for (int i = 0; i < count; ++i) zpr_free(tokens[i]);
      return 0;
    }
    memcpy(token, p, length);
    token[length] = '\0';
    tokens[count++] = token;
    if (!space) break;
    p = space + 1;
  }
  return count;
}

bool plain_token(const char* token) { return token && *token && !strpbrk(token, " \t"); }

}  // namespace

sip_req_line_t* httpish_msg_get_reqline(const sip_message_rec_t* message) {
  if (!message || !message->mesg_line) return nullptr;
  char* tokens[3];
  int count = split_start_line(message->mesg_line, tokens, 3);
  // Exactly three tokens, each without blanks: extra spaces inside or around the request URI
  // are refused instead of being taken into it.
  if (count != 3 || !plain_token(tokens[0]) || !plain_token(tokens[1]) || !plain_token(tokens[2])) {
    for (int i = 0; i < count; ++i) zpr_free(tokens[i]);
    return nullptr;
  }
  auto* request = static_cast<sip_req_line_t*>(zpr_malloc(sizeof(sip_req_line_t)));
  if (!request) {
    for (int i = 0; i < count; ++i) zpr_free(tokens[i]);
    return nullptr;
  }
  request->method = tokens[0];
  request->url = tokens[1];
  request->version = tokens[2];
  return request;
}

sip_resp_line_t* httpish_msg_get_respline(const sip_message_rec_t* message) {
  if (!message || !message->mesg_line) return nullptr;
  char* tokens[3];
  int count = split_start_line(message->mesg_line, tokens, 3);
  // Status-Code is exactly three digits: a longer number would wrap in the 16-bit field.
  bool code_ok = count >= 2 && strlen(tokens[1]) == 3 && strspn(tokens[1], "0123456789") == 3;
  if (!code_ok || !plain_token(tokens[0])) {
    for (int i = 0; i < count; ++i) zpr_free(tokens[i]);
    return nullptr;
  }
  auto* response = static_cast<sip_resp_line_t*>(zpr_malloc(sizeof(sip_resp_line_t)));
  if (!response) {
    for (int i = 0; i < count; ++i) zpr_free(tokens[i]);
    return nullptr;
  }
  response->version = tokens[0];
  response->status_code = static_cast<uint16_t>(atoi(tokens[1]));
  zpr_free(tokens[1]);
  response->reason = nullptr;
  if (count == 3) {
    // Only the first word of the reason phrase is kept.
    char* space = strchr(tokens[2], ' ');
    if (space) *space = '\0';
    if (*tokens[2]) {
      response->reason = tokens[2];
    } else {
      zpr_free(tokens[2]);
    }
  }
  return response;
}

void httpish_msg_free_reqline(sip_req_line_t* line) {
  if (!line) return;
  zpr_free(line->method);
  zpr_free(line->url);
  zpr_free(line->version);
  line->method = line->url = line->version = nullptr;
}

void httpish_msg_free_respline(sip_resp_line_t* line) {
  if (!line) return;
  zpr_free(line->reason);
  zpr_free(line->version);
  line->reason = line->version = nullptr;
}

boolean httpish_msg_is_request(const sip_message_rec_t* message, const char* prefix, int n) {
  if (!message || !prefix || !message->is_complete || !message->mesg_line) return FALSE;
  return strncmp(skip_blanks(message->mesg_line), prefix, static_cast<size_t>(n)) != 0;
}

int httpish_msg_get_code_class(uint16_t status_code) {
  return (status_code >= 100 && status_code <= 699) ? status_code / 100 : 0;
}

// ---------------------------------------------------------------------------------------------
// Content types
// ---------------------------------------------------------------------------------------------

int httpish_strncasecmp(const char* a, const char* b, size_t n) {
  if (a == b || n == 0) return 0;
  if (!a || !b) return 1;
  int difference = zpr_strncasecmp(a, b, n);
  if (difference != 0) return difference;
  // Both texts must be at least n long for the n characters to have matched.
  if (strnlen(a, n) < n || strnlen(b, n) < n) return 1;
  const char* p = skip_blanks(a + n);
  const char* q = skip_blanks(b + n);
  return *p - *q;
}

int get_content_type_value(const char* text) {
  if (!text) return SIP_CONTENT_TYPE_UNKNOWN;
  for (int type = 1; type < SIP_CONTENT_TYPE_MAX; ++type) {
    const char* name = kContentTypeNames[type];
    if (httpish_strncasecmp(text, name, strlen(name)) == 0) return type;
  }
  return SIP_CONTENT_TYPE_UNKNOWN;
}

const char* httpish_content_type_name(int content_type) {
  if (content_type <= 0 || content_type >= SIP_CONTENT_TYPE_MAX) return nullptr;
  return kContentTypeNames[content_type];
}
