#pragma once
// Call control blocks (CCBs): everything the SIP layer knows about one dialog, one line
// registration or one registration to a standby or fallback server, in one static table.
//
// Indexes: 0-50 call CCBs, 51-58 the registration CCBs of lines 1-8, 59 the standby
// server's keep-alive registration (REG_BACKUP_CCB); 60 and above name the fallback CCBs of
// the registration manager, which live outside this table. A call history record per call
// index outlives its CCB so that late messages of a finished call are still recognised.
//
// Tags and Call-IDs keep their wire formats (MAC address, a counter, two random words) but
// the random words come from the kernel's generator, not from a seeded rand().
//
// SIP task only: nothing here locks.

#include <cstdint>

#include "sipstack/common/strlib.h"
#include "sipstack/common/zpr_ipaddr.h"
#include "sipstack/common/zpr_types.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/sipstack/ccsip_pmh.h"
#include "sipstack/sipstack/sip_digest.h"

#define MAX_CCBS 60
#define MAX_CALL_CCBS 51
#define REG_CCB_START 51
#define REG_CCB_END 58
#define REG_BACKUP_CCB 59
#define REG_FALLBACK_CCB_START 60
#define MAX_REG_LINES 8
#define MAX_TRX 3
#define MAX_DIVERSION_HEADERS 25
#define MAX_SIP_CALL_ID 128
#define MAX_SIP_URL_LENGTH 512
#define MAX_SIP_TAG_LENGTH 256
#define MAX_IPADDR_STR_LEN 48

/// CCB types.
#define SIP_CCB_REGISTRATION 1
#define SIP_CCB_CALL 2

/// Bits of a CCB's flags.
#define INCOMING 0x8u
#define FLAGS_BYE_RECEIVED 0x200u
#define FLAGS_PROVISIONAL_RECEIVED 0x20000u
#define FLAGS_CANCEL_PENDING 0x40000u
#define FLAGS_XFER_NOTIFY_SENT 0x80000u
#define FLAGS_REPLACES_JOIN 0x100000u

/// States of the call machine (the machine itself comes later; the names are fixed here
/// because the builders and checks read them).
typedef enum {
  SIP_STATE_NONE = -1,
  SIP_STATE_IDLE = 0,
  SIP_STATE_SENT_INVITE,
  SIP_STATE_SENT_INVITE_CONNECTED,
  SIP_STATE_RECV_INVITE,
  SIP_STATE_RECV_INVITE_PROCEEDING,
  SIP_STATE_RECV_INVITE_ALERTING,
  SIP_STATE_RECV_INVITE_CONNECTED,
  SIP_STATE_ACTIVE,
  SIP_STATE_SENT_MIDCALL_INVITE,
  SIP_STATE_RECV_MIDCALL_INVITE_CCFEATUREACK_PENDING,
  SIP_STATE_RECV_MIDCALL_INVITE_SIPACK_PENDING,
  SIP_STATE_RELEASE,
  SIP_STATE_BLIND_XFER_PENDING,
  SIP_STATE_IDLE_MSG_TIMER_OUTSTANDING,
  SIP_STATE_SENT_OOD_REFER,
  SIP_STATE_RECV_UPDATEMEDIA_CCFEATUREACK_PENDING,
  SIP_STATE_MAX
} sip_sm_state_t;

/// Registration machine state a registration CCB starts in.
#define SIP_REG_STATE_IDLE 1

/// One open transaction (see ccsip_trx.h).
typedef struct {
  string_t text;   // sent: the Via branch; received: the request's Via values
  string_t spare;  // created and released with the slot, otherwise unused
  int32_t method;  // sip_method_id_e, 0 when free
  uint32_t cseq_number;  // 100 marks a free slot
} sip_trx_slot_t;

struct sip_server_rec_t;
struct sip_ccb_rec_t;

typedef struct sip_ccb_rec_t {
  char sip_call_id[MAX_SIP_CALL_ID];
  uint16_t gsm_id;
  uint16_t con_call_id;
  uint16_t blind_xferor_gsm_id;
  int32_t state;
  uint16_t index;
  uint16_t dn_line;
  uint8_t hold_initiated;
  uint32_t retx_counter;
  uint32_t type;
  uint8_t backup_invite_sent;
  uint32_t proxy_selection;
  zpr_ip_addr_t outbound_addr;
  uint32_t outbound_port;
  void* srv_handle;
  void* outbound_srv_handle;
  // Each set once a call has looked its proxy's name up again after the retransmissions ran out:
  // a dead proxy whose name keeps resolving must not restart them for ever.
  uint8_t primary_relookup_done;
  uint8_t outbound_relookup_done;
  uint32_t route_mode;
  sip_contact_hdr_rec_t* contact_info;
  sip_record_route_hdr_rec_t* record_route_info;
  string_t called_name;
  string_t calling_number;
  string_t calling_uri;
  string_t alt_callback_number;
  string_t calling_name;
  string_t called_number;
  string_t orig_called_name;
  string_t orig_called_number;
  string_t orig_called_uri;
  uint32_t user_phone;
  string_t called_uri;
  uint8_t called_presentation;
  uint8_t calling_presentation;
  uint16_t called_number_len;
  uint32_t flags;
  zpr_ip_addr_t src_addr;
  zpr_ip_addr_t dest_sip_addr;
  uint32_t local_port;
  uint32_t dest_sip_port;
  cc_msg_body_info_t local_msg_body;
  char* sdp_session_id;
  char* sdp_version;
  char req_uri[MAX_SIP_URL_LENGTH];
  string_t sent_req_uri;
  string_t from;
  string_t to;
  string_t to_tag;
  string_t from_tag;
  string_t rpid_header;
  string_t requested_by;
  string_t unsupported_require;
  string_t unsupported_tags;
  char* diversion[MAX_DIVERSION_HEADERS];
  sip_trx_slot_t sent_trx[MAX_TRX];
  sip_trx_slot_t recv_trx[MAX_TRX];
  uint32_t last_recv_cseq;
  uint32_t last_recv_method;
  uint32_t cseq;
  uint32_t last_recv_invite_cseq;
  string_t refer_to;
  string_t referred_by;
  string_t also;
  string_t replaces;
  uint8_t replaces_call;
  uint8_t referred_by_set;
  uint32_t notify_code;
  void* diversion_info;
  uint32_t redirect_kind;
  uint16_t redirect_taken;  // Contacts of redirect_contacts tried so far
  sip_remote_party_id_info_t* rpid_info;
  sip_remote_party_id_hdr_rec_t* rpid;
  uint8_t preempted;
  uint8_t preempting;
  char rph_namespace[32];
  char rph_priority[8];
  char rph_level[4];
  sip_message_rec_t* last_recv_request;
  uint32_t pending_feature;
  int32_t dtmf_payload;
  uint32_t registered;
  uint32_t reg_expires;
  uint32_t reg_time;
  char proxy_name[MAX_IPADDR_STR_LEN];
  zpr_ip_addr_t reg_addr;
  uint16_t reg_port;
  uint8_t nat_reregister;
  uint32_t auth_retries;
  uint32_t interval_retries;  // 423 answers of the registration attempt taken (at most 3)
  uint32_t auth_state;
  char* authorization;
  uint32_t auth_code;
  sip_auth_hdr_rec_t* authen;
  char cnonce[12];
  uint32_t nonce_count;
  uint8_t midcall_pending;
  char* refer_proxy_auth;
  sip_contact_hdr_rec_t* redirect_contacts;  // a 3xx's Contact list; its last entry is the target
  uint32_t alert_info_kind;
  void* recv_call_info;
  void* send_call_info;
  uint32_t alert_ring;
  uint32_t alert_tone;
  uint8_t error_ack_pending;
  uint8_t bye_after_ack;
  uint8_t retx_restarted;
  uint8_t cancel_on_release;
  uint8_t redirect_allowed;
  uint32_t cc_type;
  struct sip_server_rec_t* cc_server;
  uint32_t supported_mask;
  uint32_t require_mask;
  uint16_t allow_mask;
  uint32_t sdp_state;
  uint32_t last_resp_code;
  sip_join_hdr_rec_t* join_info;
  char* feature_data;
  uint32_t dup_flags;
  struct sip_ccb_rec_t* mother_ccb;
  char* call_stats;  // receive statistics, then transmit statistics 256 bytes further
  uint8_t send_reason_header;
  uint8_t update_received;
  uint32_t tag_number;
  uint8_t contact_video;
} sip_ccb_rec_t;

typedef sip_ccb_rec_t* ccsipCCB_t;

/// Size of each text of the call statistics.
#define CALL_STATS_TEXT_SIZE 256

typedef struct {
  sip_ccb_rec_t ccbs[MAX_CCBS];
  uint32_t backup_active_count;
} sip_glob_info_t;

extern sip_glob_info_t gGlobInfo;

/// What the SIP layer keeps of a call after its CCB is freed.
typedef struct {
  char last_call_id[MAX_SIP_CALL_ID];
  uint32_t last_bye_cseq_number;
  zpr_ip_addr_t last_bye_dest_ipaddr;
  uint16_t last_bye_dest_port;
  zpr_ip_addr_t last_route_dest_ipaddr;
  uint16_t dn_line;
  char last_bye_also_string[MAX_SIP_URL_LENGTH];
  char last_route[MAX_SIP_URL_LENGTH];
  char last_route_request_uri[MAX_SIP_URL_LENGTH];
  char last_bye_branch[16];
  int32_t last_response_class;  // 1 .. 6
  uint8_t bye_auth_resends;     // challenged BYEs sent again after the call ended (at most 3)
} sip_call_history_t;

extern sip_call_history_t gCallHistory[MAX_CALL_CCBS];

// ---- initialisation ----
int sip_sm_ccb_init(sip_ccb_rec_t* ccb, uint16_t index, uint16_t line, int state);
/// Releases everything a CCB owns (texts, parsed headers, kept messages) without
/// re-initialising it; used at clean-up and shutdown.
void sip_sm_ccb_free_contents(sip_ccb_rec_t* ccb);
sip_ccb_rec_t* create_dupCCB(sip_ccb_rec_t* mother, uint32_t flags);

// ---- lookups ----
sip_ccb_rec_t* sip_sm_get_ccb_by_index(int index);
sip_ccb_rec_t* sip_sm_get_ccb_by_gsm_id(uint16_t gsm_id);
sip_ccb_rec_t* sip_sm_get_ccb_by_callid(const char* call_id);
sip_ccb_rec_t* sip_sm_get_ccb_by_target_call_id(uint16_t gsm_id);
sip_ccb_rec_t* sip_sm_get_target_call_by_con_call_id(uint16_t gsm_id);
sip_ccb_rec_t* sip_sm_get_target_call_by_gsm_id(uint16_t con_call_id);
uint16_t sip_sm_get_blind_xfereror_ccb_by_gsm_id(uint16_t gsm_id);
sip_ccb_rec_t* sip_sm_get_ccb_next_available(uint16_t* index);
int sip_sm_get_num_calls_by_line(uint16_t line);
boolean sip_is_releasing(const sip_ccb_rec_t* ccb);
sip_ccb_rec_t* sip_sm_get_ccb_by_brixa_id_and_index(int server_id, int index);
int sip_sm_is_previous_call_id(const char* call_id, int* index);

// ---- Call-IDs and tags ----
void sip_util_make_tag(char* buffer);
void sip_create_new_sip_call_id(char* buffer, const uint8_t* mac, const char* address);
void sip_util_get_new_call_id(sip_ccb_rec_t* ccb);
char* getPreallocatedSipLocalTag(int line);
char* getPreallocatedSipCallID(int line);
char* ccsip_find_preallocated_sip_local_tag(int line);
char* ccsip_find_preallocated_sip_call_id(int line);
void ccsip_free_preallocated_sip_local_tag(int line);
void ccsip_free_preallocated_sip_call_id(int line);
const char* sip_sm_purify_tag(const char* text);

// ---- small text functions ----
int strcasecmp_ignorewhitespace(const char* a, const char* b);
void sip_sm_dequote_string(char* buffer, int size);
int unescape_UserInfo(const char* text, char* out, int size);

/// Fills buffer with random bytes from the kernel (getrandom); never fails for small sizes.
void sip_random_bytes(void* buffer, size_t size);
/// A random 32-bit word from the kernel, for branches, tags, Call-IDs and cnonces.
uint32_t sip_random_u32();
