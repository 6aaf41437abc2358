#pragma once
// The leading fields that the three records of the subscription layer share: a subscription
// (sip_scb_rec_t), a publication (sip_pcb_rec_t) and an unsolicited-NOTIFY transaction
// (sip_tcb_rec_t). The transport reads the head to choose the retransmission timer of a sent
// request; the routines below (addresses, retry settings, digest answers) work on all three.
//
// SIP task only.

#include <cstdint>

#include "sipstack/common/zpr_ipaddr.h"
#include "sipstack/common/zpr_types.h"
#include "sipstack/sipstack/ccsip_ccb.h"
#include "sipstack/sipstack/httpish.h"
#include "sipstack/sipstack/sip_digest.h"

struct sip_event_body_rec_t;

/// Record kinds: which retransmission timer the transport starts for a sent request.
enum { SIP_SUBS_KIND_SCB = 0, SIP_SUBS_KIND_PCB = 1, SIP_SUBS_KIND_TCB = 2 };

/// The head the transport reads (ccsip_transport_send.cpp) when it sends a request of the
/// subscription layer: the kind, the retransmission-outstanding flag it sets, and where the
/// timer of each kind is.
typedef struct {
  int32_t kind;  // SIP_SUBS_KIND_*
  uint8_t sent;  // retransmission outstanding: set by the transport when a timer runs
  int32_t subscription_index;         // SCB: index into sipPlatformUISMSubNotTimers
  void* retry_timer_record;           // PCB: its own sip_msg_timer_rec_t
  void* publication_handle;           // PCB: the timer's data
  void* transaction_timer;            // TCB: zprTimer_t of the 64*T1 time-out
  void* transaction_timer_data;       // TCB: the transaction id
} sip_subs_record_head_t;

/// Authentication flag: the line's credentials were tried for the current request.
#define SIP_SUBS_AUTH_TRIED 2u

/// The fields every record of the subscription layer starts with.
typedef struct {
  sip_subs_record_head_t head;
  uint16_t line;
  zpr_ip_addr_t dest_ip;
  uint32_t dest_port;
  zpr_ip_addr_t local_ip;
  uint32_t local_port;
  uint32_t retx_count;
  char call_id[MAX_SIP_CALL_ID];
  uint32_t auth_flags;            // SIP_SUBS_AUTH_TRIED
  char* authorization;            // owned: the Authorization value for the last challenge
  uint32_t auth_code;             // 401 or 407: which header carries it
  sip_auth_hdr_rec_t* challenge;  // owned: the last challenge
  uint32_t nonce_count;
  int32_t requested_duration;
  int32_t remaining_duration;
  struct sip_event_body_rec_t* event_data;  // owned: the body of the next request
  uint32_t event_package;                   // subs_event_package_t
} sip_subs_common_t;

/// Fills the local address (the NAT address when natEnable is set, else the device's) and the
/// listen port of the record's line.
void ccsip_common_util_set_src_ipaddr(sip_subs_common_t* record);
/// When the record has no valid destination: the line's primary server (by name, else the
/// transport's address of the line) and its port. False when no address can be had.
boolean ccsip_common_util_set_dest_ipaddr_port(sip_subs_common_t* record);
/// T1 and the retry count by transport: over UDP count 0 and T1; otherwise the count preset to
/// min(sipRetx, 10) and one timer of 64*T1 (the transaction gives up at its first expiry).
void ccsip_common_util_set_retry_settings(sip_subs_common_t* record, int* time_ms);
/// The highest retransmission count: sipRetx capped at 10.
uint32_t ccsip_common_util_max_retx();
/// The next retransmission interval after `count` resends: min(T2, T1 << count).
int ccsip_common_util_retx_interval(uint32_t count);
/// Answers the challenge of `response` (401 or 407) with the line's credentials for `method`
/// and `request_uri`: keeps the value and the challenge code in the record. Refuses a second
/// try for the same request (the credentials were not accepted). 1 when built, 0 otherwise.
int ccsip_common_util_generate_auth(const sip_message_rec_t* response, sip_subs_common_t* record,
                                    const char* method, int code, const char* request_uri);
/// Adds the kept Authorization (401) or Proxy-Authorization value to a request; 0 when added.
int ccsip_common_util_add_auth(const sip_subs_common_t* record, sip_message_rec_t* message);
/// Releases the authorization value and the challenge.
void ccsip_common_util_free_auth(sip_subs_common_t* record);
/// The MAC address words (three, host order) of the device.
void ccsip_common_util_mac_words(uint16_t words[3]);
/// Dotted local address of the record (IPv6 without brackets).
void ccsip_common_util_local_dotted(const sip_subs_common_t* record, char* out, size_t size);
