#pragma once
// PUBLISH (RFC 3903) for the stack's applications: one publication control block (PCB) per
// publication, the SIP-ETag / SIP-If-Match cycle, challenges, refresh before expiry,
// modifications queued behind an outstanding transaction, retransmission, and a result posted
// to the application for every outcome (publish_api.h).
//
// Results: 0 sent, -2 deferred, -1 failed. SIP task only.

#include <cstdint>

#include "sipstack/ccapp/publish_api.h"
#include "sipstack/sipstack/ccsip_subs_record.h"
#include "sipstack/sipstack/httpish.h"
#include "sipstack/sipstack/sip_platform_timers.h"

/// A modification waiting for the outstanding transaction.
typedef struct sip_pcb_queued_t {
  pub_req_msg_t request;
  struct sip_pcb_queued_t* next;
} sip_pcb_queued_t;

typedef struct sip_pcb_rec_t {
  sip_subs_common_t common;  // kind 1, line 1
  int32_t callback_task;
  int32_t callback_msg;
  char* entity_tag;  // owned: the last SIP-ETag, sent as SIP-If-Match
  uint32_t pub_handle;
  uint32_t app_handle;
  char target[PUB_ADDRESS_SIZE];
  char request_uri[MAX_SIP_URL_LENGTH];
  char second_address[PUB_ADDRESS_SIZE];
  uint8_t trx_outstanding;
  sip_msg_timer_rec_t retry;  // "PUBLISH retry timer" (id 13), the kept message and destination
  sip_pcb_queued_t* queued;
  struct sip_pcb_rec_t* next;
} sip_pcb_rec_t;

/// A request of an application (SIP command 111), or an internal refresh.
int publish_handle_ev_app_publish(pub_req_msg_t* request);
/// A response whose method is PUBLISH.
int publish_handle_ev_sip_response(sip_message_rec_t* response);
/// Retransmission timer of the publication `handle` (timer id 13).
int publish_handle_retry_timer_expire(uint32_t handle);
/// The 120-second tick: refreshes publications about to expire.
int publish_handle_periodic_timer_expire();
/// Ends every publication with result 1004 (shutdown, fail-over).
void publish_reset();
/// Builds and sends the PCB's PUBLISH; 1 sent, 0 not.
int sipSPISendPublish(sip_pcb_rec_t* pcb, boolean with_credentials);
/// The publication with this handle, or null.
sip_pcb_rec_t* publish_find_pcb(uint32_t handle);
/// Number of publications.
int publish_pcb_count();
/// Debug show command "sip-publish-statistics".
int show_publish_stats(int argc, const char* argv[]);
