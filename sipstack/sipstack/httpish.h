#pragma once
// The SIP message object: one record per received or built request or response.
//
// A message holds its start line, the header lines that are not cached (in arrival or
// insertion order), the twelve most used headers of a received message in a cache of values,
// and up to six body parts. The reader (httpish_reader.h) fills a message from received bytes;
// the builders below and the writer (httpish_writer.h) make one for the wire. Header values
// are stored as text: their meaning is the business of the parsers (ccsip_pmh.h).
//
// Results follow the stack: 0 success, 1 failure for the builders and the reader; lookups give
// null when there is nothing. Memory comes from the stack's allocator. Messages live on the
// SIP task's thread; nothing here locks.

#include <cstdint>

#include "sipstack/common/zpr_fifo.h"
#include "sipstack/common/zpr_types.h"

typedef enum { HSTATUS_SUCCESS = 0, HSTATUS_FAILURE = 1 } hStatus_t;

#define HTTPISH_MAX_BODY_PARTS 6
#define HTTPISH_HEADER_NAME_SIZE 256
/// Longest multipart boundary the reader accepts.
#define HTTPISH_MAX_BOUNDARY_LEN 77
/// Outgoing messages and the lines of the write stream fit in this many bytes.
#define SIP_UDP_MESSAGE_SIZE 3584
/// The boundary the writer puts between body parts.
#define HTTPISH_BOUNDARY "uniqueBoundary"
/// Largest Content-Length the reader believes; a larger value is a parse error, so that a
/// stream never waits for (or a caller never sizes a buffer by) an absurd announced body.
#define HTTPISH_MAX_CONTENT_LENGTH (1024 * 1024)

#define SIP_HEADER_CONTENT_LENGTH "Content-Length"
#define SIP_HEADER_CONTENT_TYPE "Content-Type"
#define SIP_HEADER_CONTENT_ID "Content-Id"
#define SIP_HEADER_CONTENT_DISP "Content-Disposition"
#define SIP_HEADER_CONTENT_ENCODING "Content-Encoding"
#define SIP_HEADER_MIME_VERSION "Mime-Version"

/// Index into the cache of received header values (name and compact form in sip_cached_headers).
typedef enum {
  CACHED_FROM = 0,
  CACHED_TO,
  CACHED_VIA,
  CACHED_CALL_ID,
  CACHED_CSEQ,
  CACHED_CONTACT,
  CACHED_CONTENT_LENGTH,
  CACHED_CONTENT_TYPE,
  CACHED_RECORD_ROUTE,
  CACHED_REQUIRE,
  CACHED_ROUTE,
  CACHED_SUPPORTED,
  HTTPISH_MAX_CACHED_HEADERS
} sip_cached_header_e;

typedef struct {
  const char* name;
  const char* compact;  // null when the header has no compact form
} sip_cached_header_name_t;

extern const sip_cached_header_name_t sip_cached_headers[HTTPISH_MAX_CACHED_HEADERS];

/// Classification of a Content-Type text (get_content_type_value).
typedef enum {
  SIP_CONTENT_TYPE_UNKNOWN = 0,
  SIP_CONTENT_TYPE_SDP,                // application/sdp
  SIP_CONTENT_TYPE_SIP,                // application/sip
  SIP_CONTENT_TYPE_SIPFRAG,            // message/sipfrag
  SIP_CONTENT_TYPE_DIALOG,             // application/dialog-info+xml
  SIP_CONTENT_TYPE_MWI,                // application/simple-message-summary
  SIP_CONTENT_TYPE_KPML_REQUEST,       // application/kpml-request+xml
  SIP_CONTENT_TYPE_KPML_RESPONSE,      // application/kpml-response+xml
  SIP_CONTENT_TYPE_REMOTECC_REQUEST,   // application/x-kestrava-remotecc-request+xml
  SIP_CONTENT_TYPE_REMOTECC_RESPONSE,  // application/x-kestrava-remotecc-response+xml
  SIP_CONTENT_TYPE_CTI,                // application/x-kestrava-cti+xml
  SIP_CONTENT_TYPE_REMOTECC_CM,        // application/x-kestrava-remotecc-cm+xml
  SIP_CONTENT_TYPE_MULTIPART_MIXED,    // multipart/mixed
  SIP_CONTENT_TYPE_MULTIPART_ALTERNATIVE,
  SIP_CONTENT_TYPE_TEXT_PLAIN,
  SIP_CONTENT_TYPE_PRESENCE,           // application/pidf+xml
  SIP_CONTENT_TYPE_CONFIGAPP,          // application/x-kestrava-config+xml
  SIP_CONTENT_TYPE_ALARM,              // application/x-kestrava-alarm+xml
  SIP_CONTENT_TYPE_MAX
} sip_content_type_e;

typedef enum {
  SIP_CONTENT_DISPOSITION_OTHER = 0,  // any received disposition but session
  SIP_CONTENT_DISPOSITION_RENDER,
  SIP_CONTENT_DISPOSITION_SESSION,
  SIP_CONTENT_DISPOSITION_ICON,
  SIP_CONTENT_DISPOSITION_ALERT,
  SIP_CONTENT_DISPOSITION_PRECONDITION
} sip_content_disposition_e;

/// One body part. Every text and the data belong to the message.
typedef struct {
  uint8_t disposition;        // sip_content_disposition_e, initially session
  uint8_t required_handling;  // 1 "required", 0 "optional"; initially 1
  uint8_t content_type;       // sip_content_type_e
  char* content_type_text;
  char* data;
  int32_t length;
  char* content_id;
  uint8_t encoded;  // a Content-Encoding other than "identity" was given
} sip_msg_body_part_t;

/// Why the reader found a received message malformed although it could read all of it. The
/// dispatch answers such a request 400, with the reason in a Warning (or 501 when its method is
/// unknown), rather than act on what a lenient reading would make of it.
typedef enum {
  SIP_MSG_WELL_FORMED = 0,
  SIP_MSG_BAD_CONTENT_LENGTH,  // a Content-Length that is not one decimal number
  SIP_MSG_NUL_IN_HEAD,         // a NUL byte in the start line or a header line
  SIP_MSG_REPEATED_HEADER,     // a second value of a header that takes one (malformed_header)
} sip_msg_malformed_e;

typedef struct {
  char* line;       // the whole received line; null when empty
  const char* value;  // into line, after the colon and the blanks after it
} httpish_cache_entry_t;

typedef struct sip_message_rec_t {
  char* mesg_line;                 // start line, without its line end
  fifo_queue_rec_t headers;        // httpish_header_node_t, count in headers.count
  sip_msg_body_part_t body_parts[HTTPISH_MAX_BODY_PARTS];
  char* raw_body;                  // received body as read, with a terminating NUL
  int32_t content_length;          // -1 after a body that came without Content-Type
  uint8_t num_body_parts;
  uint8_t is_complete;
  uint8_t headers_read;
  uint8_t is_stream;  // read from TCP or TLS: framing comes from Content-Length alone
  uint8_t malformed;  // sip_msg_malformed_e: the first fault the reader found
  const char* malformed_header;  // the repeated header's name (static text), or null
  httpish_cache_entry_t hdr_cache[HTTPISH_MAX_CACHED_HEADERS];
} sip_message_rec_t;

/// One uncached header line in the message's list.
typedef struct httpish_header_node_t {
  struct httpish_header_node_t* next;  // the FIFO link (first word)
  char* line;
} httpish_header_node_t;

typedef struct {
  char* method;
  char* url;
  char* version;
} sip_req_line_t;

typedef struct {
  char* reason;  // the first word of the reason phrase, or null
  uint16_t status_code;
  char* version;
} sip_resp_line_t;

// ---- life ----
sip_message_rec_t* httpish_msg_create();
void httpish_msg_free(sip_message_rec_t* message);
boolean httpish_msg_is_complete(const sip_message_rec_t* message);
int32_t httpish_msg_get_content_length(const sip_message_rec_t* message);
/// The cached Content-Length as a number when it is a non-empty run of ASCII digits, blanks
/// after it allowed (a value beyond INT32_MAX reads as INT32_MAX); else -1.
int32_t get_content_length(const sip_message_rec_t* message);
/// Marks a message as read from a stream transport (TCP or TLS) before it is read.
void httpish_msg_set_stream(sip_message_rec_t* message, boolean stream);

// ---- header access ----
const char* httpish_msg_get_cached_header_val(const sip_message_rec_t* message, int index);
const char* httpish_msg_get_header_val(const sip_message_rec_t* message, const char* name, const char* compact);
uint16_t httpish_msg_get_num_particular_headers(const sip_message_rec_t* message, const char* name,
                                                const char* compact, const char** values, uint16_t max);
boolean httpish_msg_header_present(const sip_message_rec_t* message, const char* name);
/// 0 with the name of the line in the 256-byte destination, -1 when the line has no valid name.
int httpish_header_name_val(char* destination, const char* line);
/// Case-insensitive comparison with a compact form; -1 when the compact form is null.
int compact_hdr_cmp(const char* name, const char* compact);
/// Offers a received header line to the cache: 0 taken (or dropped as empty, or as the second
/// value of a header that takes one, which marks the message malformed), -1 not cached. The
/// cache takes the line over only when the result is 0.
int httpish_cache_header_val(sip_message_rec_t* message, char* line);
/// For the reader, before a received line joins the header list: marks the message malformed
/// when the line gives a second value of an uncached header that takes one (Max-Forwards,
/// Expires, Event, Refer-To ...).
void httpish_check_repeated_header(sip_message_rec_t* message, const char* line);
/// Records the first fault of a received message (later ones keep the first).
void httpish_msg_set_malformed(sip_message_rec_t* message, sip_msg_malformed_e why, const char* header = nullptr);

// ---- building ----
hStatus_t httpish_msg_add_reqline(sip_message_rec_t* message, const char* method, const char* url,
                                  const char* version);
hStatus_t httpish_msg_add_respline(sip_message_rec_t* message, const char* version, uint16_t status_code,
                                   const char* reason);
hStatus_t httpish_msg_add_text_header(sip_message_rec_t* message, const char* name, const char* value);
hStatus_t httpish_msg_add_int_header(sip_message_rec_t* message, const char* name, int32_t value);
/// The data and the content id become the message's; the content type text is copied.
hStatus_t httpish_msg_add_body(sip_message_rec_t* message, char* data, int32_t length, const char* content_type,
                               uint8_t disposition, uint8_t handling, char* content_id);

// ---- start lines ----
/// The three tokens of a request line; null without a start line or unless it is exactly
/// three non-empty tokens separated by single spaces.
sip_req_line_t* httpish_msg_get_reqline(const sip_message_rec_t* message);
/// Version, three-digit status code and the first word of the reason (null when none).
sip_resp_line_t* httpish_msg_get_respline(const sip_message_rec_t* message);
void httpish_msg_free_reqline(sip_req_line_t* line);
void httpish_msg_free_respline(sip_resp_line_t* line);
boolean httpish_msg_is_request(const sip_message_rec_t* message, const char* prefix, int n);
int httpish_msg_get_code_class(uint16_t status_code);

// ---- content types ----
int get_content_type_value(const char* text);
/// 0 when a and b agree over n characters, ignoring case, and then (after blanks) on the next
/// character too.
int httpish_strncasecmp(const char* a, const char* b, size_t n);
/// Name of a content type (the text classified), or null.
const char* httpish_content_type_name(int content_type);
