#pragma once
// Parsers of SIP header values (the "pmh" module): URIs (sip, sips, tel, cid), name-addr and
// addrspec, From/To, Contact, Record-Route, Refer-To; Via, CSeq, Replaces, Join,
// Remote-Party-ID, Diversion, Resource-Priority, Subscription-State, option tags, Allow,
// Accept, Reason, Max-Forwards, Content-Disposition and KPML Event parameters; and the
// service-control and message-summary bodies.
//
// Parsers work in place: they cut the text with NUL bytes and the records point into it.
// With a copy flag (or where a parser says it works on a copy) the record owns the copy and
// releases it with itself. A parser returns a record or null; its last error code is left in
// parse_errno (an index into parse_errors). What each accepts is listed in the README's SIP
// section. SIP task only: parse_errno is one shared word.

#include <cstdint>

#include "sipstack/common/zpr_ipaddr.h"
#include "sipstack/common/zpr_types.h"
#include "sipstack/sipstack/httpish.h"

// ---------------------------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------------------------

typedef enum {
  PARSE_ERR_NONE = 0,
  PARSE_ERR_NON_SIP_URL = 1,
  PARSE_ERR_NO_MEMORY = 2,
  PARSE_ERR_SYNTAX = 3,
  PARSE_ERR_UNEXPECTED_EOS = 4,
  PARSE_ERR_UNMATCHED_QUOTE = 5,
  PARSE_ERR_UNMATCHED_BRACKET = 6,
  PARSE_ERR_INVALID_TTL_VAL = 7,
  PARSE_ERR_NULL_PTR = 8,
  PARSE_ERR_MAX
} parse_error_e;

extern int parse_errno;
extern const char* const parse_errors[PARSE_ERR_MAX];

#define MAX_URI_OTHER_PARAMS 6
#define MAX_LOCATIONS 6
#define MAX_REFER_TO_TOKENS 6
#define MAX_OTHER_PARAM_LEN 256
#define MAX_REMOTE_PARTY_ID_HEADERS 10

// ---------------------------------------------------------------------------------------------
// URIs and addresses
// ---------------------------------------------------------------------------------------------

typedef enum { URL_TYPE_SIP = 1, URL_TYPE_TEL = 2, URL_TYPE_CID = 3, URL_TYPE_UNKNOWN = 4 } url_type_e;

typedef enum {
  TRANSPORT_UNSPECIFIED = 0,
  TRANSPORT_UDP = 1,
  TRANSPORT_TCP = 2,
  TRANSPORT_TLS = 3,
  TRANSPORT_SCTP = 4
} sip_transport_type_e;

typedef struct {
  char* name;
  char* value;
} sip_url_header_t;

typedef struct {
  char* user;
  char* password;
  char* host;  // without the brackets of an IPv6 literal
  char* maddr;
  char* method;
  uint16_t port;  // 5060 when none was given
  uint8_t port_given;
  uint16_t transport;  // sip_transport_type_e
  uint8_t is_phone;    // user=phone
  uint8_t ttl;
  uint8_t num_headers;
  sip_url_header_t* headers;  // owned array
  uint8_t lr;
  uint8_t bracketed_host;  // written in brackets after a user part without a port
  char* number;            // owned: the x-kestrava-number parameter
  char* user_host;         // owned: user "@" host, or the host alone
} sip_sipurl_rec_t;

typedef struct {
  char* number;  // the digits after a leading "+", or the local number
  char* isub;
  char* postd;
  char* service_provider;  // tsp
  char* future_extension;
} sip_telurl_rec_t;

typedef struct {
  int schema;  // url_type_e
  uint8_t is_secure;
  char* str_start;  // owned copy parsed when the copy flag was given
  char* phone_context;
  char* other_params[MAX_URI_OTHER_PARAMS];  // owned
  union {
    sip_sipurl_rec_t sip;  // sip, sips and cid
    sip_telurl_rec_t tel;
  } u;
} sip_url_rec_t;

typedef struct {
  char* loc_str;  // owned text, or null
  char* display_name;
  sip_url_rec_t* genUrl;
  char* tag;
} sip_location_hdr_rec_t;

typedef enum { SIP_CONTACT_ACTION_NONE = 0, SIP_CONTACT_ACTION_PROXY, SIP_CONTACT_ACTION_REDIRECT } sip_contact_action_e;

#define SIP_CONTACT_FLAG_NEWREG 0x1
#define SIP_CONTACT_FLAG_VIDEO 0x2
/// A q value text is kept up to this many characters (enough for "0." and any digits that sort).
#define SIP_CONTACT_QVALUE_SIZE 16

typedef struct {
  int action;
  char qvalue[SIP_CONTACT_QVALUE_SIZE];  // the q text as written, "" when absent
  uint32_t expires;
  char* expires_gmt;  // owned date text
  uint32_t flags;
} sip_contact_param_t;

typedef struct {
  sip_location_hdr_rec_t* locations[MAX_LOCATIONS];
  sip_contact_param_t params[MAX_LOCATIONS];
  uint16_t num_locations;
} sip_contact_hdr_rec_t;

typedef struct {
  sip_location_hdr_rec_t* locations[MAX_LOCATIONS];
  uint16_t num_locations;
  uint8_t done;  // the whole header was read
} sip_record_route_hdr_rec_t;

typedef struct {
  char* ref_to_str;  // owned copy of the header
  sip_url_rec_t* targetUrl;
  char* sip_replaces_hdr;  // owned, unescaped
  char* sip_acc_cont;      // owned, unescaped
  char* sip_proxy_auth;    // owned, unescaped
} sip_refer_to_hdr_rec_t;

sip_url_rec_t* sippmh_parse_url(char* text, boolean copy);
void sippmh_genurl_free(sip_url_rec_t* url);
boolean sippmh_valid_url(const sip_url_rec_t* url);

sip_location_hdr_rec_t* sippmh_parse_nameaddr_or_addrspec(char* text, char* owner, boolean copy,
                                                          boolean name_addr_required, char** rest);
sip_location_hdr_rec_t* sippmh_parse_from_or_to(char* text, boolean copy);
void sippmh_free_location(sip_location_hdr_rec_t* location);

sip_contact_hdr_rec_t* sippmh_parse_contact(const char* text);
char* sippmh_parse_contact_params(char* text, sip_contact_param_t* params);
void sippmh_free_contact(sip_contact_hdr_rec_t* contact);

sip_record_route_hdr_rec_t* sippmh_parse_record_route(const char* text);
sip_record_route_hdr_rec_t* sippmh_copy_record_route(const sip_record_route_hdr_rec_t* record_route);
void sippmh_free_record_route(sip_record_route_hdr_rec_t* record_route);

sip_refer_to_hdr_rec_t* sippmh_parse_refer_to(const char* text);
/// Splits text at "?" and "&" in place into at most `max` tokens; returns their number, or
/// max + 1 when more tokens follow.
int sippmh_parse_referto_headers(char* text, char* tokens[], int max);
/// 0, 2 (no memory) or 3 (syntax, or a value that unescapes to CR, LF or NUL).
int sippmh_parse_other_headers(char* tokens[], int count, sip_refer_to_hdr_rec_t* refer_to);
void sippmh_free_refer_to(sip_refer_to_hdr_rec_t* refer_to);

/// One URI or header parameter: position after it, or null on a syntax error. *param gets an
/// owned copy of a kept parameter (a value parameter, or the flag lr), else null.
char* parse_other_param(char* text, char** param);
/// After a parameter name: "=" and a quoted or token value; *value gets an owned copy (a
/// quoted value without its quotes). Without "=" the value is "" and the position is
/// returned unchanged; null for a missing or unterminated value.
char* parse_generic_param(char* text, char** value);
int validate_tag(sip_location_hdr_rec_t* location, char* text);
char* parse_display_name(char* text);

// ---- URI text utilities ----
char* sippmh_parse_user(const char* text);
char* sippmh_get_url_from_hdr(char* text);
/// Replaces the reference-counted string by the user part of the SIP URI it holds.
const char* sippmh_parse_displaystr(const char* display);
char* buildUserAndHost(const char* user, const char* host);
int sippmh_cmpURLStrings(const char* a, const char* b, boolean ignore_case);
int sippmh_htoi(char c);
/// Copies `length` characters, decoding %XX. FALSE (and an empty output) when a decoded
/// character would be CR, LF or NUL, or an escape is not two hex digits. The output needs
/// length + 1 bytes.
boolean sippmh_convertEscCharToChar(const char* text, int length, char* out);
int sippmh_converQuotedStrToEscStr(const char* text, int length, char* out, int out_size, boolean terminate);
int sippmh_escapeChars_util(const char* text, int length, const char* allowed, int allowed_count, char* out,
                            int out_size, boolean terminate);
int sippmh_convertURLCharToEscChar(const char* text, int length, char* out, int out_size, boolean terminate);
void trim_ipv6_host(char* text);
void trim_right(char* text);

// ---------------------------------------------------------------------------------------------
// Other headers
// ---------------------------------------------------------------------------------------------

typedef enum {
  sipMethodInvalid = 0,
  sipMethodRegister = 100,
  sipMethodOptions = 101,
  sipMethodInvite = 102,
  sipMethodBye = 103,
  sipMethodCancel = 104,
  sipMethodPrack = 105,
  sipMethodComet = 106,
  sipMethodNotify = 107,
  sipMethodRefer = 108,
  sipMethodAck = 109,
  sipMethodMessage = 110,
  sipMethodSubscribe = 111,
  sipMethodPublish = 112,
  sipMethodUpdate = 113,
  sipMethodResponse = 114,
  sipMethodInfo = 115,
  sipMethodUnknown = 116
} sip_method_id_e;

#define SIP_VIA_FLAG_HIDDEN 0x1

typedef struct {
  char* msg_start;  // owned copy
  char* transport;  // "UDP", "TCP" or "TLS" as written
  char* host;
  char* ttl;
  char* maddr;
  char* recd_host;  // received
  char* branch_param;
  char* more_via;  // the next Via of a combined value, or null
  uint16_t remote_port;
  uint8_t flags;
  uint8_t bracketed_host;
} sip_via_hdr_rec_t;

typedef struct {
  uint32_t number;
  sip_method_id_e method;
} sip_cseq_hdr_rec_t;

typedef struct {
  char* str_start;  // owned copy, or null
  char* callid;
  char* toTag;
  char* fromTag;
  char* scheme;  // owned
} sip_replaces_hdr_rec_t;

typedef struct {
  char* call_id;  // owned
  char* from_tag;
  char* to_tag;
} sip_join_hdr_rec_t;

typedef struct {
  sip_location_hdr_rec_t* loc;
  char* screen;
  char* party;
  char* id_type;
  char* privacy;
  char* np;
} sip_remote_party_id_hdr_rec_t;

typedef struct {
  sip_remote_party_id_hdr_rec_t* rpid[MAX_REMOTE_PARTY_ID_HEADERS];
  uint16_t num_rpid;
} sip_remote_party_id_info_t;

typedef struct {
  sip_location_hdr_rec_t* locationInfo;
  uint32_t limit;
  uint32_t counter;
  char* privacy;
  char* screen;
} sip_diversion_hdr_rec_t;

#define SIP_RP_NETWORK_DOMAIN_SIZE 32
#define SIP_RP_PRECEDENCE_DOMAIN_SIZE 8

typedef struct {
  char network_domain[SIP_RP_NETWORK_DOMAIN_SIZE];
  char precedence_domain[SIP_RP_PRECEDENCE_DOMAIN_SIZE];
  char priority;
} sip_resource_priority_hdr_rec_t;

typedef enum {
  SUBSCRIPTION_STATE_OTHER = 0,
  SUBSCRIPTION_STATE_ACTIVE = 1,
  SUBSCRIPTION_STATE_PENDING = 2,
  SUBSCRIPTION_STATE_TERMINATED = 3
} sip_subscription_state_e;

typedef enum {
  SUBSCRIPTION_REASON_NONE = 0,
  SUBSCRIPTION_REASON_DEACTIVATED,
  SUBSCRIPTION_REASON_PROBATION,
  SUBSCRIPTION_REASON_REJECTED,
  SUBSCRIPTION_REASON_TIMEOUT,
  SUBSCRIPTION_REASON_GIVEUP,
  SUBSCRIPTION_REASON_NORESOURCE
} sip_subscription_reason_e;

typedef struct {
  int state;
  uint32_t expires;
  int reason;
  uint32_t retry_after;
} sip_subscription_state_hdr_rec_t;

typedef struct {
  int disposition;  // sip_content_disposition_e
  uint8_t required_handling;
} sip_content_disposition_hdr_rec_t;

// Option-tag bits of Supported and Require.
#define SIP_OPTION_REPLACES 0x1
#define SIP_OPTION_100REL 0x2
#define SIP_OPTION_EARLY_SESSION 0x4
#define SIP_OPTION_JOIN 0x8
#define SIP_OPTION_PATH 0x10
#define SIP_OPTION_PRECONDITION 0x20
#define SIP_OPTION_PREF 0x40
#define SIP_OPTION_PRIVACY 0x80
#define SIP_OPTION_SEC_AGREE 0x100
#define SIP_OPTION_TIMER 0x200
#define SIP_OPTION_NOREFERSUB 0x400
#define SIP_OPTION_CALLINFO 0x800
#define SIP_OPTION_SRTP_FALLBACK 0x1000
#define SIP_OPTION_EXTENDED_REFER 0x10000
#define SIP_OPTION_SERVICEURI 0x40000
#define SIP_OPTION_ESCAPECODES 0x80000
#define SIP_OPTION_SERVICE_CONTROL 0x100000
#define SIP_OPTION_SDP_ANAT 0x200000
#define SIP_OPTION_RESOURCE_PRIORITY 0x400000
#define SIP_OPTION_UNKNOWN 0x80000000u
/// The option tags a Require may not name (100rel, early-session, path, precondition, pref,
/// privacy, sec-agree, timer and any tag the parser does not know): a request requiring one
/// is refused with 420 Bad Extension.
#define SIP_OPTION_REFUSED_IN_REQUIRE 0xff82e3f6u

// Method bits of Allow.
#define SIP_METHOD_BIT_ACK 0x1
#define SIP_METHOD_BIT_BYE 0x2
#define SIP_METHOD_BIT_CANCEL 0x4
#define SIP_METHOD_BIT_INFO 0x8
#define SIP_METHOD_BIT_INVITE 0x10
#define SIP_METHOD_BIT_MESSAGE 0x20
#define SIP_METHOD_BIT_NOTIFY 0x40
#define SIP_METHOD_BIT_OPTIONS 0x80
#define SIP_METHOD_BIT_PRACK 0x100
#define SIP_METHOD_BIT_PUBLISH 0x200
#define SIP_METHOD_BIT_REFER 0x400
#define SIP_METHOD_BIT_REGISTER 0x800
#define SIP_METHOD_BIT_SUBSCRIBE 0x1000
#define SIP_METHOD_BIT_UPDATE 0x2000

// Accept bits.
#define SIP_ACCEPT_SDP 0x2
#define SIP_ACCEPT_MULTIPART_MIXED 0x1000
#define SIP_ACCEPT_MULTIPART_ALTERNATIVE 0x2000

sip_via_hdr_rec_t* sippmh_parse_via(const char* text);
void sippmh_free_via(sip_via_hdr_rec_t* via);
/// Adds "received" with the source address to the top Via of a received request whose Via
/// host differs from it; a Via that does not parse marks the message incomplete.
void sippmh_process_via_header(sip_message_rec_t* message, const zpr_ip_addr_t* source);

sip_cseq_hdr_rec_t* sippmh_parse_cseq(const char* text);
sip_method_id_e sippmh_get_method_code(const char* method);
int sippmh_add_cseq(sip_message_rec_t* message, const char* method, uint32_t number);

sip_replaces_hdr_rec_t* sippmh_parse_replaces(char* text, boolean copy);
void sippmh_free_replaces(sip_replaces_hdr_rec_t* replaces);
sip_join_hdr_rec_t* sippmh_parse_join_header(const char* text);
int sippmh_add_join_header(sip_message_rec_t* message, const sip_join_hdr_rec_t* join);
void sippmh_free_join_info(sip_join_hdr_rec_t* join);

sip_remote_party_id_hdr_rec_t* sippmh_parse_remote_party_id(const char* text);
int sippmh_parse_remote_party_id_params(char* text, sip_remote_party_id_hdr_rec_t* rpid);
void sippmh_free_remote_party_id(sip_remote_party_id_hdr_rec_t* rpid);
void sippmh_free_remote_party_id_info(sip_remote_party_id_info_t* info);

sip_diversion_hdr_rec_t* sippmh_parse_diversion(const char* text, const char* header_name);
int sippmh_parse_diversion_params(char* text, sip_diversion_hdr_rec_t* diversion);
char* sippmh_parse_counter_params(char* text, sip_diversion_hdr_rec_t* diversion);
char* sippmh_parse_limit_params(char* text, sip_diversion_hdr_rec_t* diversion);
void sippmh_free_diversion(sip_diversion_hdr_rec_t* diversion);

sip_resource_priority_hdr_rec_t* sippmh_parse_resource_priority(const char* text);
void sippmh_free_resource_priority(sip_resource_priority_hdr_rec_t* priority);

int sippmh_parse_subscription_state(sip_subscription_state_hdr_rec_t* state, const char* text);
int sippmh_add_subscription_state(sip_message_rec_t* message, const sip_subscription_state_hdr_rec_t* state);

/// The OR of the option-tag bits; tags this system does not support are appended to
/// *unsupported (allocated on the first, "," between them) when it is given.
uint32_t sippmh_parse_supported_require(const char* text, char** unsupported);
uint32_t sippmh_parse_allow_header(const char* text);
uint32_t sippmh_parse_accept_header(const char* text);
int sippmh_parse_reason_header(const char* text);
int sippmh_parse_max_forwards(const char* text);
sip_content_disposition_hdr_rec_t* sippmh_parse_content_disposition(const char* text);
int sippmh_parse_kpml_event_id_params(char* text, char** call_id, char** from_tag, char** to_tag);

// ---------------------------------------------------------------------------------------------
// Bodies
// ---------------------------------------------------------------------------------------------

typedef enum {
  SERVICE_CONTROL_ACTION_INVALID = 0,
  SERVICE_CONTROL_ACTION_RESET,
  SERVICE_CONTROL_ACTION_RESTART,
  SERVICE_CONTROL_ACTION_CHECK_VERSION,
  SERVICE_CONTROL_ACTION_CALL_PRESERVATION,
  SERVICE_CONTROL_ACTION_APPLY_CONFIG,
  SERVICE_CONTROL_ACTION_TERMINATE
} sip_service_control_action_e;

typedef struct {
  int action;
  char* registerCallID;
  char* configVersionStamp;
  char* dialplanVersionStamp;
  char* softkeyVersionStamp;
  char* fcpVersionStamp;
  char* orvexResult;
  char* loadId;
  char* inactiveLoadId;
  char* loadServer;
  char* logServer;
  uint8_t ppid;
} sip_service_control_body_rec_t;

typedef struct {
  int mesg_waiting_on;
  int type;  // a Voice-Message line was found
  int new_count;
  int old_count;
  int hp_new_count;  // urgent new, -1 when not given
  int hp_old_count;  // urgent old, -1 when not given
} sip_message_summary_body_rec_t;

sip_service_control_body_rec_t* sippmh_parse_service_control_body(const char* text, int length);
int sippmh_free_service_control_info(sip_service_control_body_rec_t* record);
int sippmh_parse_message_summary(const sip_message_rec_t* message, sip_message_summary_body_rec_t* record);
