// Finding the CCB a received message belongs to, checking and storing received requests, and
// copying dialog state (tags, From/To, Contact, Record-Route, SDP version) into the CCB.

#include <cstring>
#include <string>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/sdp/sdp.h"
#include "sipstack/sipstack/ccsip_checks.h"
#include "sipstack/sipstack/ccsip_core.h"
#include "sipstack/sipstack/ccsip_messaging.h"
#include "sipstack/sipstack/ccsip_sdp.h"
#include "sipstack/sipstack/ccsip_trx.h"

namespace {

bool text_empty(const char* text) { return !text || !*text; }

// The tag of a To or From header value, or empty.
std::string header_tag(const char* value) {
  if (!value) return {};
  char* copy = zpr_strdup(value);
  if (!copy) return {};
  std::string tag;
  if (sip_location_hdr_rec_t* location = sippmh_parse_from_or_to(copy, TRUE)) {
    if (location->tag) tag = sip_sm_purify_tag(location->tag);
    sippmh_free_location(location);
  }
  zpr_free(copy);
  return tag;
}

bool header_parses(const char* value) {
  if (!value) return false;
  char* copy = zpr_strdup(value);
  if (!copy) return false;
  sip_location_hdr_rec_t* location = sippmh_parse_from_or_to(copy, TRUE);
  zpr_free(copy);
  if (!location) return false;
  sippmh_free_location(location);
  return true;
}

std::string via_branch(const char* via_text) {
  std::string branch;
  if (sip_via_hdr_rec_t* via = sippmh_parse_via(via_text)) {
    if (via->branch_param) branch = via->branch_param;
    sippmh_free_via(via);
  }
  return branch;
}

// The Request-URI's user part (or the whole user text), at most 511 characters.
std::string request_uri_user(const sip_message_rec_t* message) {
  std::string user;
  sip_req_line_t* line = httpish_msg_get_reqline(message);
  if (!line) return user;
  if (line->url) {
    char* copy = zpr_strdup(line->url);
    if (copy) {
      if (sip_url_rec_t* url = sippmh_parse_url(copy, TRUE)) {
        if (url->schema == URL_TYPE_SIP && url->u.sip.user) user = url->u.sip.user;
        sippmh_genurl_free(url);
      }
      zpr_free(copy);
    }
  }
  httpish_msg_free_reqline(line);
  zpr_free(line);
  if (user.size() > 511) user.resize(511);
  return user;
}

void fail(uint16_t* code, char* reason, const char* text) {
  if (code) *code = 399;
  if (reason) sstrncpy(reason, text, 101);
}

}  // namespace

int sip_sm_cseq_method(const sip_message_rec_t* message) {
  if (!message) return 0;
  uint32_t number = 0;
  int method = 0;
  if (sipGetMessageCSeq(message, &number, &method) != 0) return 0;
  return method;
}

boolean sip_sm_is_bye_or_cancel_response(const sip_message_rec_t* message) {
  int method = sip_sm_cseq_method(message);
  return method == sipMethodBye || method == sipMethodCancel;
}

boolean sip_sm_is_invite_response(const sip_message_rec_t* message) {
  return sip_sm_cseq_method(message) == sipMethodInvite;
}

boolean sip_sm_ccb_match_branch_cseq(const sip_cseq_hdr_rec_t* cseq, const sip_ccb_rec_t* ccb,
                                     const sip_via_hdr_rec_t* via) {
  static const char fname[] = "sip_sm_ccb_match_branch_cseq";
  if (!cseq || !ccb) return FALSE;
  int16_t index = get_method_request_trx_index(ccb, cseq->method, TRUE);
  if (index < 0) {
    err_msg("SIP : %s : Method index not found\n", fname);
    return FALSE;
  }
  const sip_trx_slot_t& slot = ccb->sent_trx[index];
  const char* sent = slot.text ? slot.text : "";
  const char* received = via && via->branch_param ? via->branch_param : "";
  // Only the first 16 characters of the branches are compared.
  if (slot.cseq_number == cseq->number && *sent && strncmp(sent, received, 16) == 0) {
    if (SipDebugState) buginf("TOVAK-%s: %s: Matched branch_id & CSeq\n", "SIP_BRANCH", fname);
    return TRUE;
  }
  err_msg("SIP : %d/%d : %s : Mismatched CSeq or Via's branch parameter in response:ccb=0x%x,%d, "
          "cseq(trx,msg)=(%d,%d),branch(trx,msg)=(%s,%s)\n",
          ccb->dn_line, ccb->gsm_id, fname, static_cast<unsigned>(reinterpret_cast<uintptr_t>(ccb)), ccb->index,
          slot.cseq_number, cseq->number, sent, received);
  return FALSE;
}

int sip_sm_determine_ccb(const char* call_id, const sip_cseq_hdr_rec_t* cseq, sip_message_rec_t* message,
                         boolean is_request, sip_ccb_rec_t** result) {
  static const char fname[] = "sip_sm_determine_ccb";
  *result = nullptr;
  if (!call_id || !cseq || !message) return 400;
  sip_ccb_rec_t* found = nullptr;

  std::string to_tag = header_tag(httpish_msg_get_cached_header_val(message, CACHED_TO));
  if (!to_tag.empty()) {
    for (auto& ccb : gGlobInfo.ccbs) {
      if (strcmp(ccb.sip_call_id, call_id) != 0 || text_empty(ccb.to_tag)) continue;
      if (to_tag == ccb.to_tag) {
        if (SipDebugState) buginf("TOVAK-%s: %s: Matched to_tag\n", "SIP_CALL_ID", fname);
        found = &ccb;
        break;
      }
      if (!text_empty(ccb.from_tag) && to_tag == ccb.from_tag) {
        if (SipDebugState) buginf("TOVAK-%s: %s: Matched from_tag\n", "SIP_CALL_ID", fname);
        found = &ccb;
        break;
      }
    }
  }

  sip_via_hdr_rec_t* via = sippmh_parse_via(httpish_msg_get_cached_header_val(message, CACHED_VIA));
  if (!via) return 400;
  std::string branch = via->branch_param ? via->branch_param : "";

  if (is_request && !found) {
    std::string user = request_uri_user(message);
    if (!user.empty()) {
      for (auto& ccb : gGlobInfo.ccbs) {
        if (strcmp(ccb.sip_call_id, call_id) != 0 || !ccb.req_uri[0]) continue;
        if (user == ccb.req_uri) {
          if (SipDebugState) buginf("TOVAK-%s: %s: Matched reqURI\n", "SIP_CALL_ID", fname);
          found = &ccb;
          break;
        }
      }
    }
  }
  if (is_request && !found) {
    const char* from = httpish_msg_get_cached_header_val(message, CACHED_FROM);
    const char* to = httpish_msg_get_cached_header_val(message, CACHED_TO);
    for (auto& ccb : gGlobInfo.ccbs) {
      if (strcmp(ccb.sip_call_id, call_id) != 0) continue;
      bool early = ccb.state >= SIP_STATE_IDLE && ccb.state <= SIP_STATE_RECV_INVITE_CONNECTED;
      if (cseq->method == sipMethodInvite) {
        if (early) {
          if (SipDebugState) buginf("TOVAK-%s: %s: Matched Call-id - not active.\n", "SIP_CALL_ID", fname);
          found = &ccb;
          break;
        }
        continue;
      }
      bool candidate = (cseq->method == sipMethodCancel && early) ||
                       (cseq->method == sipMethodAck && ccb.state == SIP_STATE_RELEASE);
      if (!candidate) continue;
      int16_t index = get_method_request_trx_index(&ccb, sipMethodInvite, FALSE);
      if (index < 0) continue;
      const sip_trx_slot_t& slot = ccb.recv_trx[index];
      bool from_equal = from && ccb.from && strcmp(from, ccb.from) == 0;
      bool to_prefix = to && ccb.to && strncmp(ccb.to, to, strlen(to)) == 0;
      if (from_equal && to_prefix && slot.cseq_number == cseq->number && slot.text &&
          via_branch(slot.text) == branch) {
        if (SipDebugState) {
          buginf("TOVAK-%s: %s: Matched branch_id & CSeq for CANCEL/ACK\n", "SIP_CALL_ID", fname);
        }
        found = &ccb;
        break;
      }
    }
  }

  int status = 0;
  if (is_request && found) {
    int16_t index = get_method_request_trx_index(found, cseq->method, FALSE);
    if (index >= 0) {
      const sip_trx_slot_t& slot = found->recv_trx[index];
      if (slot.cseq_number == cseq->number && slot.text && via_branch(slot.text) != branch) {
        err_msg("SIP : %s : Found Merged Request\n", fname);
        status = 482;
      }
    }
  }
  if (!is_request) {
    bool by_table = found != nullptr;
    if (!found) {
      for (auto& ccb : gGlobInfo.ccbs) {
        if (strcmp(ccb.sip_call_id, call_id) == 0) {
          found = &ccb;
          by_table = true;
          break;
        }
      }
    }
    if (!found) {
      for (int i = REG_FALLBACK_CCB_START; i < REG_FALLBACK_CCB_START + 3; ++i) {
        sip_ccb_rec_t* fallback = sip_regmgr_get_fallback_ccb_by_index(i);
        if (!fallback) continue;
        if (strcmp(fallback->sip_call_id, call_id) == 0) {
          found = fallback;
          break;
        }
      }
    }
    (void)by_table;
    if (found && !sip_sm_ccb_match_branch_cseq(cseq, found, via)) {
      found = nullptr;
      status = 406;
    }
  }
  sippmh_free_via(via);
  if (status == 0) *result = found;
  return status;
}

int sip_sm_request_check_and_store(sip_ccb_rec_t* ccb, sip_message_rec_t* request, int method, boolean midcall,
                                   uint16_t* code, char* reason, boolean keep) {
  static const char fname[] = "sip_sm_request_check_and_store";
  if (!reason) {
    err_msg("SIP : %s : Input parameter request_check_reason_phrase is NULL\n", fname);
    return -1;
  }
  if (!ccb || !request) {
    fail(code, reason, "Bad Request - 'Callid absent'");
    return -1;
  }
  if (!httpish_msg_get_cached_header_val(request, CACHED_CALL_ID)) {
    err_msg("SIP : %s : Unable to obtain request's Call-ID header.\n", fname);
    fail(code, reason, "Bad Request - 'Callid absent'");
    return -1;
  }
  const char* cseq_text = httpish_msg_get_cached_header_val(request, CACHED_CSEQ);
  if (!cseq_text) {
    err_msg("SIP : %s : Unable to obtain request's CSeq header.\n", fname);
    fail(code, reason, "Bad Request - 'Malformed/Missing VIA OR CSEQ'");
    return -1;
  }
  sip_cseq_hdr_rec_t* cseq = sippmh_parse_cseq(cseq_text);
  if (!cseq) {
    err_msg("SIP : %s : Unable to parse request's CSeq header.\n", fname);
    fail(code, reason, "Bad Request - 'Malformed/Missing VIA OR CSEQ'");
    return -1;
  }
  sip_cseq_hdr_rec_t parsed = *cseq;
  zpr_free(cseq);

  bool uri_ok = false;
  if (sip_req_line_t* line = httpish_msg_get_reqline(request)) {
    if (line->url) {
      char* copy = zpr_strdup(line->url);
      if (copy) {
        if (sip_url_rec_t* url = sippmh_parse_url(copy, TRUE)) {
          uri_ok = url->schema == URL_TYPE_SIP;
          sippmh_genurl_free(url);
        }
        zpr_free(copy);
      }
    }
    httpish_msg_free_reqline(line);
    zpr_free(line);
  }
  if (!uri_ok) {
    err_msg("SIP : %s : Invalid Request URIfailed.\n", fname);
    fail(code, reason, "Bad Request - 'Malformed/Missing REQUEST LINE'");
    return -1;
  }
  if (!header_parses(httpish_msg_get_cached_header_val(request, CACHED_FROM))) {
    fail(code, reason, "Bad Request - 'Malformed/Missing FROM: field'");
    return -1;
  }
  if (!header_parses(httpish_msg_get_cached_header_val(request, CACHED_TO))) {
    fail(code, reason, "Bad Request - 'Malformed/Missing TO: field'");
    return -1;
  }
  const char* via_text = httpish_msg_get_cached_header_val(request, CACHED_VIA);
  sip_via_hdr_rec_t* via = sippmh_parse_via(via_text);
  if (!via) {
    fail(code, reason, "Bad Request - 'Malformed/Missing VIA OR CSEQ'");
    return -1;
  }
  sippmh_free_via(via);

  switch (method) {
    case sipMethodInvite: {
      int32_t announced = httpish_msg_get_content_length(request);
      // The bytes received, never the text's length: a body may hold NUL bytes (binary parts).
      int32_t actual = request->raw_body ? request->content_length : 0;
      if (announced < 0) announced = 0;
      if (announced != actual) {
        err_msg("SIP : %s : \n Mismatched Content length and Actual message body length:%d %d\n", fname, announced,
                actual);
        fail(code, reason, "Bad Request - 'Content length Error'");
        return -1;
      }
      if (midcall && (ccb->last_recv_method == sipMethodInvite || ccb->last_recv_method == sipMethodAck) &&
          ccb->last_recv_invite_cseq >= parsed.number) {
        err_msg("SIP : %s : Error: CSeq (%d) is not greater than previous INVITE (%d).\n", fname, parsed.number,
                ccb->last_recv_invite_cseq);
        fail(code, reason, "Bad Request - 'Error in Cseq field'");
        return -1;
      }
      ccb->last_recv_invite_cseq = parsed.number;
      break;
    }
    case sipMethodBye:
      if ((ccb->flags & INCOMING) && parsed.number <= ccb->last_recv_invite_cseq) {
        err_msg("SIP : %s : Error: CSeq (%d) is not greater than original INVITE (%d).\n", fname, parsed.number,
                ccb->last_recv_invite_cseq);
        fail(code, reason, "Bad Request - 'Error in Cseq field'");
        return -1;
      }
      break;
    case sipMethodCancel:
    case sipMethodAck:
      if (parsed.number != ccb->last_recv_invite_cseq) {
        err_msg("SIP : %s : CSeq (%d) is not the same as original INVITE (%d).\n", fname, parsed.number,
                ccb->last_recv_invite_cseq);
        fail(code, reason, "Bad Request - 'Error in Cseq field'");
        return -1;
      }
      break;
    default:
      break;
  }
  int16_t slot_index = get_next_request_trx_index(ccb, FALSE);
  if (slot_index < 0) {
    fail(code, reason, "Too many Transactions");
    return -2;
  }
  if (!keep && ccb->last_recv_request != request) free_sip_message(ccb->last_recv_request);
  ccb->last_recv_request = request;
  ccb->last_recv_cseq = parsed.number;
  ccb->last_recv_method = static_cast<uint32_t>(parsed.method);
  sip_trx_slot_t& slot = ccb->recv_trx[slot_index];
  slot.cseq_number = parsed.number;
  slot.method = parsed.method;
  slot.text = STRLIB_UPDATE(slot.text, via_text);
  return 0;
}

void sip_sm_update_to_from_on_callsetup_finalresponse(sip_ccb_rec_t* ccb, sip_message_rec_t* response) {
  if (!ccb || !response) return;
  const char* to = httpish_msg_get_cached_header_val(response, CACHED_TO);
  if (to && header_parses(to)) {
    std::string tag = header_tag(to);
    if (tag.empty()) {
      if (SipDebugState) buginf("TOVAK-%s: %s: TO header missing \"tag=\" param\n", "SIP_TAG", __func__);
    } else {
      ccb->to_tag = STRLIB_UPDATE(ccb->to_tag, tag.c_str());
      if (SipDebugState) {
        buginf("TOVAK-%s: %d/%d, %s: %d: Recorded to_tag=<%s>\n", "SIP_TAG", ccb->dn_line, ccb->gsm_id, __func__,
               ccb->index, ccb->to_tag);
      }
    }
    ccb->to = STRLIB_UPDATE(ccb->to, to);
  }
  if (const char* from = httpish_msg_get_cached_header_val(response, CACHED_FROM)) {
    ccb->from = STRLIB_UPDATE(ccb->from, from);
  }
}

void sip_sm_update_contact_recordroute(sip_ccb_rec_t* ccb, sip_message_rec_t* response, int status, boolean keep) {
  if (!ccb || !response) return;
  if (status == 200) {
    if (const char* contact = httpish_msg_get_cached_header_val(response, CACHED_CONTACT)) {
      if (sip_contact_hdr_rec_t* parsed = sippmh_parse_contact(contact)) {
        sippmh_free_contact(ccb->contact_info);
        ccb->contact_info = parsed;
      }
    }
  }
  if (!keep) {
    if (const char* route = httpish_msg_get_cached_header_val(response, CACHED_RECORD_ROUTE)) {
      if (sip_record_route_hdr_rec_t* parsed = sippmh_parse_record_route(route)) {
        sippmh_free_record_route(ccb->record_route_info);
        ccb->record_route_info = parsed;
      }
    }
  }
}

void sip_sm_200and300_update(sip_ccb_rec_t* ccb, sip_message_rec_t* response, int status) {
  if (!ccb || !response) return;
  bool early = ccb->state >= SIP_STATE_IDLE && ccb->state <= SIP_STATE_RECV_INVITE_CONNECTED;
  sip_record_route_hdr_rec_t* route = nullptr;
  if (early) {
    if (const char* text = httpish_msg_get_cached_header_val(response, CACHED_RECORD_ROUTE)) {
      route = sippmh_parse_record_route(text);
    }
    const char* to = httpish_msg_get_cached_header_val(response, CACHED_TO);
    if (to && header_parses(to)) {
      std::string tag = header_tag(to);
      if (tag.empty()) {
        if (SipDebugState) buginf("TOVAK-%s: %s: TO header:missing \"tag=\" param\n", "SIP_TAG", __func__);
      } else {
        ccb->to_tag = STRLIB_UPDATE(ccb->to_tag, tag.c_str());
        if (ccb->tag_number == 0) {
          size_t dash = tag.rfind('-');
          if (dash != std::string::npos) ccb->tag_number = static_cast<uint32_t>(atoi(tag.c_str() + dash + 1));
        }
      }
    }
  }
  if (status == 200) {
    const char* to = httpish_msg_get_cached_header_val(response, CACHED_TO);
    const char* from = httpish_msg_get_cached_header_val(response, CACHED_FROM);
    // The dialog is kept in the direction of its initial request.
    if (ccb->flags & INCOMING) {
      if (from) ccb->to = STRLIB_UPDATE(ccb->to, from);
      if (to) ccb->from = STRLIB_UPDATE(ccb->from, to);
    } else {
      if (to) ccb->to = STRLIB_UPDATE(ccb->to, to);
      if (from) ccb->from = STRLIB_UPDATE(ccb->from, from);
    }
    if (const char* contact = httpish_msg_get_cached_header_val(response, CACHED_CONTACT)) {
      if (sip_contact_hdr_rec_t* parsed = sippmh_parse_contact(contact)) {
        sippmh_free_contact(ccb->contact_info);
        ccb->contact_info = parsed;
      }
    }
  }
  if (route) {
    sippmh_free_record_route(ccb->record_route_info);
    ccb->record_route_info = route;
  }
}

int sip_util_extract_sdp(sip_ccb_rec_t* ccb, sip_message_rec_t* message) {
  static const char fname[] = "sip_util_extract_sdp";
  if (!ccb || !message || message->num_body_parts == 0) {
    if (SipDebugMessage) buginf("TOVAK-%s: %s: \nmultipart/mixed No SDP Found!\n", "SIP_SDP", fname);
    return SIP_SDP_NOT_PRESENT;
  }
  const sip_msg_body_part_t* sdp_part = nullptr;
  for (int i = 0; i < message->num_body_parts; ++i) {
    if (message->body_parts[i].content_type == SIP_CONTENT_TYPE_SDP) {
      sdp_part = &message->body_parts[i];
      break;
    }
  }
  if (!sdp_part || !sdp_part->data || sdp_part->length <= 0) return SIP_SDP_NOT_PRESENT;
  sdp_src_dest_pair_t* pair = nullptr;
  sipsdp_src_dest_create(SIPSDP_BOTH, &pair);
  if (!pair) {
    err_msg("TOVAK-SDP_BUF: %s: Error: sipsdp_src_dest_create() returned null\n", fname);
    return SIP_SDP_ERROR;
  }
  if (!sipsdp_create_from_buf(sdp_part->data, static_cast<uint32_t>(sdp_part->length), pair) || !pair->dest_sdp) {
    err_msg("TOVAK-SDP_PARSE: %s: Error: sdp_parse()\n", fname);
    sipsdp_free(&pair);
    return SIP_SDP_ERROR;
  }
  int result = SIP_SDP_NEW;
  if (sdp_get_num_media_lines(pair->dest_sdp) == 0) {
    result = SIP_SDP_NO_MEDIA;
  } else {
    const char* session = sdp_get_owner_sessionid(pair->dest_sdp);
    const char* version = sdp_get_owner_version(pair->dest_sdp);
    session = session ? session : "";
    version = version ? version : "";
    if (ccb->sdp_session_id && ccb->sdp_version && strcmp(ccb->sdp_session_id, session) == 0 &&
        strcmp(ccb->sdp_version, version) == 0) {
      result = SIP_SDP_SAME;
    }
    zpr_free(ccb->sdp_session_id);
    zpr_free(ccb->sdp_version);
    ccb->sdp_session_id = zpr_strdup(session);
    ccb->sdp_version = zpr_strdup(version);
  }
  sipsdp_free(&pair);
  return result;
}
