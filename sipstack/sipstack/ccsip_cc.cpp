// The SIP side's layer over the CC message builders: every message goes from SIP to GSM,
// and the body parts of a received SIP message move into SETUP, ALERTING, CONNECTED and
// CONNECTED_ACK without a copy.

#include <cstring>

#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/sipstack/ccsip_core.h"
#include "sipstack/sipstack/ccsip_messaging.h"
#include "sipstack/sipstack/httpish.h"

namespace {

// An OPTIONS CC message owns the SIP request that waits for its answer.
void free_pending_sip_request(void* request) { httpish_msg_free(static_cast<sip_message_rec_t*>(request)); }

struct PendingRequestFreeInstaller {
  PendingRequestFreeInstaller() { cc_free_pending_request = free_pending_sip_request; }
} g_installer;

}  // namespace

void sip_cc_mv_msg_body_to_cc_msg(cc_msg_body_info_t* block, sip_message_rec_t* message) {
  if (!block) return;
  memset(block, 0, sizeof(*block));
  if (!message) return;
  uint32_t count = 0;
  // Only the first three parts are looked at, even when one of them is skipped.
  for (int i = 0; i < CC_MAX_BODY_PARTS && i < message->num_body_parts; ++i) {
    sip_msg_body_part_t& part = message->body_parts[i];
    if (!part.data || part.length <= 0) continue;
    cc_msg_body_t& entry = block->parts[count++];
    entry.content_type = sip2cctype(part.content_type);
    entry.content_disposition.disposition = static_cast<uint32_t>(sip2ccdisp(part.disposition));
    entry.content_disposition.required_handling = part.required_handling;
    entry.body_length = static_cast<uint32_t>(part.length);
    entry.body = part.data;
    entry.content_id = part.content_id;
    part.data = nullptr;
    part.content_id = nullptr;
    part.length = 0;
  }
  block->num_parts = count;
}

int sip_cc_create_cc_msg_body_from_sip_msg(cc_msg_body_info_t* block, const sip_message_rec_t* message) {
  if (!block) return 0;
  memset(block, 0, sizeof(*block));
  if (!message) return 0;
  uint32_t count = 0;
  for (int i = 0; i < CC_MAX_BODY_PARTS && i < message->num_body_parts; ++i) {
    const sip_msg_body_part_t& part = message->body_parts[i];
    if (!part.data || part.length <= 0) continue;
    cc_msg_body_t& entry = block->parts[count];
    entry.content_type = sip2cctype(part.content_type);
    entry.content_disposition.disposition = static_cast<uint32_t>(sip2ccdisp(part.disposition));
    entry.content_disposition.required_handling = part.required_handling;
    entry.body_length = static_cast<uint32_t>(part.length);
    entry.body = static_cast<char*>(zpr_malloc(static_cast<size_t>(part.length) + 1));
    if (entry.body) {
      memcpy(entry.body, part.data, static_cast<size_t>(part.length));
      entry.body[part.length] = '\0';
    }
    entry.content_id = part.content_id ? zpr_strdup(part.content_id) : nullptr;
    ++count;
    if (!entry.body || (part.content_id && !entry.content_id)) {
      block->num_parts = count;
      cc_free_msg_body_parts(block);
      return 0;
    }
  }
  block->num_parts = count;
  return 1;
}

int sip_cc_setup(uint16_t call_id, uint16_t line, const cc_caller_id_t* caller_id, uint32_t alert_info,
                 uint32_t alerting_ring, uint32_t alerting_tone, const cc_call_info_t* call_info, boolean replaces,
                 boolean preempt, const char* recv_info_list, sip_message_rec_t* message) {
  cc_msg_body_info_t body;
  sip_cc_mv_msg_body_to_cc_msg(&body, message);
  return cc_int_setup(CC_SRC_SIP, CC_SRC_GSM, call_id, line, caller_id, alert_info, alerting_ring, alerting_tone,
                      nullptr, call_info, replaces, recv_info_list, &body, preempt);
}

int sip_cc_proceeding(uint16_t call_id, uint16_t line) {
  return cc_int_proceeding(CC_SRC_SIP, CC_SRC_GSM, call_id, line, nullptr);
}

int sip_cc_alerting(uint16_t call_id, uint16_t line, sip_message_rec_t* message, boolean inband, uint32_t cause) {
  cc_msg_body_info_t body;
  sip_cc_mv_msg_body_to_cc_msg(&body, message);
  return cc_int_alerting(CC_SRC_SIP, CC_SRC_GSM, call_id, line, nullptr, &body, inband, cause);
}

int sip_cc_connected(uint16_t call_id, uint16_t line, const char* recv_info_list, sip_message_rec_t* message) {
  cc_msg_body_info_t body;
  sip_cc_mv_msg_body_to_cc_msg(&body, message);
  return cc_int_connected(CC_SRC_SIP, CC_SRC_GSM, call_id, line, nullptr, recv_info_list, &body);
}

int sip_cc_connected_ack(uint16_t call_id, uint16_t line, sip_message_rec_t* message) {
  cc_msg_body_info_t body;
  sip_cc_mv_msg_body_to_cc_msg(&body, message);
  return cc_int_connected_ack(CC_SRC_SIP, CC_SRC_GSM, call_id, line, nullptr, &body);
}

int sip_cc_release(uint16_t call_id, uint16_t line, uint32_t cause, const char* dialstring) {
  return cc_int_release(CC_SRC_SIP, CC_SRC_GSM, call_id, line, cause, dialstring, nullptr);
}

int sip_cc_release_complete(uint16_t call_id, uint16_t line, uint32_t cause) {
  return cc_int_release_complete(CC_SRC_SIP, CC_SRC_GSM, call_id, line, cause, nullptr);
}

int sip_cc_feature(uint16_t call_id, uint16_t line, uint32_t feature, cc_feature_data_t* data) {
  return cc_int_feature(CC_SRC_SIP, CC_SRC_GSM, call_id, line, feature, data);
}

int sip_cc_feature_ack(uint16_t call_id, uint16_t line, uint32_t feature, cc_feature_data_t* data, uint32_t cause) {
  return cc_int_feature_ack(CC_SRC_SIP, CC_SRC_GSM, call_id, line, feature, data, cause);
}

int sip_cc_mwi(uint16_t call_id, uint16_t line, boolean waiting, uint32_t type, uint32_t new_count,
               uint32_t old_count, uint32_t new_urgent, uint32_t old_urgent) {
  return cc_int_mwi(CC_SRC_SIP, CC_SRC_GSM, call_id, line, waiting, type, new_count, old_count, new_urgent,
                    old_urgent);
}

int sip_cc_options(uint16_t call_id, uint16_t line, sip_message_rec_t* message) {
  return cc_int_options_sdp_req(CC_SRC_SIP, CC_SRC_GSM, call_id, line, message);
}

int sip_cc_audit(uint16_t call_id, uint16_t line, boolean apply_ringout) {
  return cc_int_audit_sdp_req(CC_SRC_SIP, CC_SRC_GSM, call_id, line, apply_ringout);
}
