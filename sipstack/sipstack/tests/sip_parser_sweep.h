#pragma once
// Runs every parser of the SIP text layer over a message: the start line and its URI, every
// cached and listed header value through every header parser, and every body part through
// the body parsers. Used by the torture-corpus test and the message fuzzer; the results are
// thrown away: what counts is that nothing crashes or leaks.

#include <cstring>
#include <string>
#include <vector>

#include "sipstack/common/zpr_memory.h"
#include "sipstack/sipstack/ccsip_pmh.h"
#include "sipstack/sipstack/httpish.h"
#include "sipstack/sipstack/sip_digest.h"

inline void sweep_header_value(const char* value) {
  if (!value) return;
  std::string copy = value;
  sippmh_genurl_free(sippmh_parse_url(&copy[0], TRUE));
  sippmh_free_location(sippmh_parse_from_or_to(&copy[0], TRUE));
  sippmh_free_contact(sippmh_parse_contact(value));
  sippmh_free_record_route(sippmh_parse_record_route(value));
  sippmh_free_refer_to(sippmh_parse_refer_to(value));
  // Every Via of a combined value, as the send path walks them.
  sip_via_hdr_rec_t* via = sippmh_parse_via(value);
  for (int i = 0; via && i < 64; ++i) {
    std::string more = via->more_via ? via->more_via : "";
    sippmh_free_via(via);
    via = more.empty() ? nullptr : sippmh_parse_via(more.c_str());
  }
  sippmh_free_via(via);
  zpr_free(sippmh_parse_cseq(value));
  sippmh_free_replaces(sippmh_parse_replaces(&copy[0], TRUE));
  sippmh_free_join_info(sippmh_parse_join_header(value));
  sippmh_free_remote_party_id(sippmh_parse_remote_party_id(value));
  sippmh_free_diversion(sippmh_parse_diversion(value, "Diversion"));
  sippmh_free_resource_priority(sippmh_parse_resource_priority(value));
  sip_subscription_state_hdr_rec_t state{};
  sippmh_parse_subscription_state(&state, value);
  char* unsupported = nullptr;
  sippmh_parse_supported_require(value, &unsupported);
  zpr_free(unsupported);
  sippmh_parse_allow_header(value);
  sippmh_parse_accept_header(value);
  sippmh_parse_reason_header(value);
  sippmh_parse_max_forwards(value);
  zpr_free(sippmh_parse_content_disposition(value));
  std::string kpml = copy;
  char* call_id = nullptr;
  char* from_tag = nullptr;
  char* to_tag = nullptr;
  sippmh_parse_kpml_event_id_params(&kpml[0], &call_id, &from_tag, &to_tag);
  zpr_free(call_id);
  zpr_free(from_tag);
  zpr_free(to_tag);
  sippmh_free_authen(sippmh_parse_authenticate(value));
}

inline void sweep_message(const sip_message_rec_t* message) {
  if (!message) return;
  if (sip_req_line_t* request = httpish_msg_get_reqline(message)) {
    sweep_header_value(request->url);
    sippmh_get_method_code(request->method);
    httpish_msg_free_reqline(request);
    zpr_free(request);
  }
  if (sip_resp_line_t* response = httpish_msg_get_respline(message)) {
    httpish_msg_free_respline(response);
    zpr_free(response);
  }
  for (int i = 0; i < HTTPISH_MAX_CACHED_HEADERS; ++i) sweep_header_value(httpish_msg_get_cached_header_val(message, i));
  for (auto* node = reinterpret_cast<const httpish_header_node_t*>(message->headers.head); node; node = node->next) {
    const char* colon = strchr(node->line, ':');
    sweep_header_value(colon ? colon + 1 : node->line);
  }
  get_content_length(message);
  for (int i = 0; i < message->num_body_parts && i < HTTPISH_MAX_BODY_PARTS; ++i) {
    const sip_msg_body_part_t& part = message->body_parts[i];
    if (!part.data) continue;
    sippmh_free_service_control_info(sippmh_parse_service_control_body(part.data, part.length));
  }
  sip_message_summary_body_rec_t summary{};
  sippmh_parse_message_summary(message, &summary);
}
