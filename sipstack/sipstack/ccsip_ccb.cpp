// Call control blocks: the static table, initialisation, duplication, lookups, and the
// generation of Call-IDs and tags.

#include "sipstack/sipstack/ccsip_ccb.h"

#include <sys/random.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/sipstack/ccsip_neighbours.h"
#include "sipstack/sipstack/ccsip_transport.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/plat_functions.h"
#include "sipstack/src-common/sip_config.h"

sip_glob_info_t gGlobInfo;
sip_call_history_t gCallHistory[MAX_CALL_CCBS];

namespace {

char* preAllocatedTag[MAX_REG_LINES];
char* preAllocatedSipCallID[MAX_REG_LINES];
uint16_t tag_counter;
uint16_t call_id_counter;

void set_empty(string_t& text) {
  if (text && text != strlib_empty()) strlib_free(text);
  text = strlib_empty();
}

// Every text field of the record, so that initialisation and release walk one list.
string_t sip_ccb_rec_t::*const kTexts[] = {
    &sip_ccb_rec_t::called_name,        &sip_ccb_rec_t::calling_number,  &sip_ccb_rec_t::calling_uri,
    &sip_ccb_rec_t::alt_callback_number, &sip_ccb_rec_t::calling_name,   &sip_ccb_rec_t::called_number,
    &sip_ccb_rec_t::orig_called_name,   &sip_ccb_rec_t::orig_called_number, &sip_ccb_rec_t::orig_called_uri,
    &sip_ccb_rec_t::called_uri,         &sip_ccb_rec_t::sent_req_uri,    &sip_ccb_rec_t::from,
    &sip_ccb_rec_t::to,                 &sip_ccb_rec_t::to_tag,          &sip_ccb_rec_t::from_tag,
    &sip_ccb_rec_t::rpid_header,        &sip_ccb_rec_t::requested_by,    &sip_ccb_rec_t::unsupported_require,
    &sip_ccb_rec_t::unsupported_tags,   &sip_ccb_rec_t::refer_to,        &sip_ccb_rec_t::referred_by,
    &sip_ccb_rec_t::also,               &sip_ccb_rec_t::replaces,
};

void init_trx(sip_trx_slot_t& slot) {
  set_empty(slot.text);
  set_empty(slot.spare);
  slot.method = 0;
  slot.cseq_number = 100;
}

void local_address(zpr_ip_addr_t* out) {
  int nat = 0;
  config_get_value(CFGID_natEnable, &nat, sizeof(nat));
  if (nat) {
    sip_config_get_nat_ipaddr(out);
  } else {
    sip_config_get_net_device_ipaddr(out);
  }
}

}  // namespace

void sip_random_bytes(void* buffer, size_t size) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  while (size > 0) {
    ssize_t got = getrandom(bytes, size, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      // The kernel's generator does not fail for small requests once booted; keep going with
      // zeros rather than leaving stack garbage.
      memset(bytes, 0, size);
      return;
    }
    bytes += got;
    size -= static_cast<size_t>(got);
  }
}

uint32_t sip_random_u32() {
  uint32_t value = 0;
  sip_random_bytes(&value, sizeof(value));
  return value;
}

void sip_sm_ccb_free_contents(sip_ccb_rec_t* ccb) {
  if (!ccb) return;
  for (auto field : kTexts) {
    if (ccb->*field) strlib_free(ccb->*field);
    ccb->*field = strlib_empty();
  }
  for (int i = 0; i < MAX_TRX; ++i) {
    if (ccb->sent_trx[i].text) strlib_free(ccb->sent_trx[i].text);
    if (ccb->sent_trx[i].spare) strlib_free(ccb->sent_trx[i].spare);
    if (ccb->recv_trx[i].text) strlib_free(ccb->recv_trx[i].text);
    if (ccb->recv_trx[i].spare) strlib_free(ccb->recv_trx[i].spare);
    ccb->sent_trx[i] = sip_trx_slot_t{strlib_empty(), strlib_empty(), 0, 100};
    ccb->recv_trx[i] = sip_trx_slot_t{strlib_empty(), strlib_empty(), 0, 100};
  }
  cc_free_msg_body_parts(&ccb->local_msg_body);
  if (ccb->contact_info) sippmh_free_contact(ccb->contact_info);
  ccb->contact_info = nullptr;
  if (ccb->record_route_info) sippmh_free_record_route(ccb->record_route_info);
  ccb->record_route_info = nullptr;
  if (ccb->redirect_contacts) sippmh_free_contact(ccb->redirect_contacts);
  ccb->redirect_contacts = nullptr;
  ccb->redirect_taken = 0;
  if (ccb->last_recv_request) httpish_msg_free(ccb->last_recv_request);
  ccb->last_recv_request = nullptr;
  for (auto& diversion : ccb->diversion) {
    zpr_free(diversion);
    diversion = nullptr;
  }
  if (ccb->rpid_info) sippmh_free_remote_party_id_info(ccb->rpid_info);
  zpr_free(ccb->rpid_info);  // the record itself (ccsip_parse_rpid allocates it)
  ccb->rpid_info = nullptr;
  ccb->rpid = nullptr;
  zpr_free(ccb->diversion_info);  // plain data
  ccb->redirect_kind = 0;
  ccb->diversion_info = nullptr;
  zpr_free(ccb->authorization);
  ccb->authorization = nullptr;
  zpr_free(ccb->refer_proxy_auth);
  ccb->refer_proxy_auth = nullptr;
  if (ccb->authen) sippmh_free_authen(ccb->authen);
  ccb->authen = nullptr;
  zpr_free(ccb->sdp_session_id);
  ccb->sdp_session_id = nullptr;
  zpr_free(ccb->sdp_version);
  ccb->sdp_version = nullptr;
  if (ccb->join_info) sippmh_free_join_info(ccb->join_info);
  ccb->join_info = nullptr;
  zpr_free(ccb->feature_data);
  ccb->feature_data = nullptr;
  ccsip_free_call_info(ccb->recv_call_info);
  ccb->recv_call_info = nullptr;
  ccsip_free_call_info(ccb->send_call_info);
  ccb->send_call_info = nullptr;
}

int sip_sm_ccb_init(sip_ccb_rec_t* ccb, uint16_t index, uint16_t line, int state) {
  if (!ccb) return 0;
  if (index <= MAX_CALL_CCBS - 1) {
    // A record never initialised holds null texts; one in use is released first.
    if (ccb->from) sip_sm_ccb_free_contents(ccb);
    memset(ccb, 0, sizeof(*ccb));
  }
  ccb->dup_flags = 0;
  ccb->mother_ccb = nullptr;
  ccb->state = state;
  ccb->index = index;
  ccb->hold_initiated = 0;
  ccb->replaces_call = 0;
  ccb->preempted = 0;
  ccb->preempting = 0;
  ccb->referred_by_set = 0;
  for (auto field : kTexts) set_empty(ccb->*field);
  ccb->called_presentation = 1;
  ccb->calling_presentation = 1;
  ccb->called_number_len = 0;
  ccb->user_phone = 0;
  ccb->flags = 0;
  ccb->dtmf_payload = -1;
  ccb->alert_info_kind = 0;
  ccb->alert_ring = 2;
  ccb->error_ack_pending = 0;
  ccb->bye_after_ack = 0;
  ccb->retx_restarted = 0;
  ccb->cancel_on_release = 0;
  if (ccb->redirect_contacts) sippmh_free_contact(ccb->redirect_contacts);
  ccb->redirect_contacts = nullptr;
  ccb->proxy_selection = 0;
  ccb->outbound_addr = ip_addr_invalid;
  ccb->outbound_port = 0;
  ccb->primary_relookup_done = 0;
  ccb->outbound_relookup_done = 0;
  ccb->sdp_state = 0;
  ccb->redirect_kind = 0;
  ccb->redirect_taken = 0;
  ccb->cc_server = nullptr;
  ccb->redirect_allowed = 1;

  local_address(&ccb->src_addr);
  int port = 0;
  config_get_value(CFGID_voipControlPort, &port, sizeof(port));
  ccb->local_port = static_cast<uint32_t>(port);

  if (index <= MAX_CALL_CCBS - 1) {
    ccb->type = SIP_CCB_CALL;
    ccb->dn_line = line;
    if (sip.taskInited.load()) {
      sipTransportGetServerAddress(&ccb->dest_sip_addr, line, index);
      ccb->dest_sip_port = sipTransportGetPrimServerPort(line);
    } else {
      ccb->dest_sip_addr = ip_addr_invalid;
      ccb->dest_sip_port = 0;
    }
    ccb->sip_call_id[0] = '\0';
  } else if (index <= REG_CCB_END) {
    ccb->type = SIP_CCB_REGISTRATION;
    ccb->dn_line = static_cast<uint16_t>(index - (REG_CCB_START - 1));
    int mode = 0;
    sip_regmgr_set_cc_info(index, ccb->dn_line, &mode, &ccb->cc_server);
    ccb->cc_type = static_cast<uint32_t>(mode);
    if (ccb->cc_type != CC_CONFIG_BRIXA) {
      ccb->dest_sip_addr = ip_addr_invalid;
    } else {
      sipTransportGetServerAddress(&ccb->dest_sip_addr, ccb->dn_line, index);
    }
    ccb->dest_sip_port = sipTransportGetPrimServerPort(ccb->dn_line);
  } else if (index == REG_BACKUP_CCB) {
    ccb->type = SIP_CCB_REGISTRATION;
    ccb->dn_line = 1;
    int mode = 0;
    sip_regmgr_set_cc_info(index, 1, &mode, &ccb->cc_server);
    ccb->cc_type = static_cast<uint32_t>(mode);
    if (ccb->cc_type != CC_CONFIG_BRIXA) {
      sipTransportGetBkupServerAddress(&ccb->dest_sip_addr, 1, ccb->proxy_name);
      ccb->dest_sip_port = sipTransportGetBkupServerPort(1);
    }
  } else {
    ccb->type = SIP_CCB_REGISTRATION;
    ccb->dn_line = 1;
  }
  ccb->local_port = sipTransportGetListenPort(ccb->dn_line, ccb);

  cc_free_msg_body_parts(&ccb->local_msg_body);
  ccb->pending_feature = 0;
  if (ccb->join_info) sippmh_free_join_info(ccb->join_info);
  ccb->join_info = nullptr;
  zpr_free(ccb->feature_data);
  ccb->feature_data = nullptr;
  for (int i = 0; i < MAX_TRX; ++i) {
    init_trx(ccb->sent_trx[i]);
    init_trx(ccb->recv_trx[i]);
  }
  ccb->last_recv_cseq = 0;
  ccb->last_recv_method = 0;
  // A registration keeps counting across re-initialisations, so a refresh never reuses a
  // CSeq number the registrar has seen.
  if (index <= MAX_CALL_CCBS - 1 || ccb->cseq == 0) ccb->cseq = 100;
  if (ccb->last_recv_request) httpish_msg_free(ccb->last_recv_request);
  ccb->last_recv_request = nullptr;
  ccb->gsm_id = ccb->con_call_id = ccb->blind_xferor_gsm_id = 0;
  ccb->notify_code = 0;
  int payload = -1;
  config_get_value(CFGID_dtmfAvtPayload, &payload, sizeof(payload));
  ccb->dtmf_payload = payload;
  ccb->registered = ccb->reg_expires = ccb->reg_time = 0;
  ccb->nat_reregister = 0;
  ccb->auth_retries = ccb->interval_retries = ccb->auth_state = 0;
  zpr_free(ccb->authorization);
  ccb->authorization = nullptr;
  ccb->auth_code = 0;
  ccb->nonce_count = 0;
  ccb->midcall_pending = 0;
  ccsip_free_call_info(ccb->recv_call_info);
  ccsip_free_call_info(ccb->send_call_info);
  ccb->recv_call_info = ccb->send_call_info = nullptr;
  ccb->tag_number = 0;
  ccb->update_received = 0;
  ccb->contact_video = 0;
  return 0;
}

sip_ccb_rec_t* create_dupCCB(sip_ccb_rec_t* mother, uint32_t flags) {
  uint16_t index = 0;
  sip_ccb_rec_t* ccb = sip_sm_get_ccb_next_available(&index);
  if (!ccb || !mother) {
    err_msg("SIP : %s : sip_sm_get_ccb_next_available() returned null.\n", "dupCCB()");
    return nullptr;
  }
  ccb->dup_flags = flags | 1u;
  ccb->mother_ccb = mother;
  ccb->flags = mother->flags;
  sstrncpy(ccb->sip_call_id, mother->sip_call_id, sizeof(ccb->sip_call_id));
  ccb->gsm_id = mother->gsm_id;
  ccb->con_call_id = mother->con_call_id;
  ccb->blind_xferor_gsm_id = mother->blind_xferor_gsm_id;
  ccb->state = mother->state;
  ccb->dn_line = mother->dn_line;
  ccb->type = mother->type;
  ccb->retx_counter = 0;
  ccb->proxy_selection = mother->proxy_selection;
  ccb->outbound_addr = mother->outbound_addr;
  ccb->outbound_port = mother->outbound_port;
  if (!(flags & 8u)) {
    ccb->srv_handle = nullptr;
    ccb->outbound_srv_handle = nullptr;
  }
  ccb->route_mode = mother->route_mode;
  ccb->contact_info = nullptr;
  if (flags & 2u) {
    ccb->record_route_info = nullptr;
    ccb->sip_call_id[0] = '\0';
    sip_util_get_new_call_id(ccb);
    memcpy(ccb->sip_call_id, "OutOfDialog--", 13);
  } else {
    ccb->record_route_info = sippmh_copy_record_route(mother->record_route_info);
  }
  auto copy = [&](string_t sip_ccb_rec_t::*field) {
    set_empty(ccb->*field);
    ccb->*field = strlib_copy(mother->*field);
  };
  copy(&sip_ccb_rec_t::called_name);
  copy(&sip_ccb_rec_t::calling_number);
  copy(&sip_ccb_rec_t::orig_called_name);
  copy(&sip_ccb_rec_t::orig_called_number);
  copy(&sip_ccb_rec_t::orig_called_uri);
  copy(&sip_ccb_rec_t::calling_name);
  copy(&sip_ccb_rec_t::called_number);
  ccb->called_number_len = mother->called_number_len;
  ccb->src_addr = mother->src_addr;
  ccb->dest_sip_addr = mother->dest_sip_addr;
  ccb->local_port = mother->local_port;
  ccb->dest_sip_port = mother->dest_sip_port;
  sstrncpy(ccb->req_uri, mother->req_uri, sizeof(ccb->req_uri));
  copy(&sip_ccb_rec_t::sent_req_uri);
  copy(&sip_ccb_rec_t::to);
  copy(&sip_ccb_rec_t::from);
  if (flags & 2u) {
    for (string_t sip_ccb_rec_t::*field : {&sip_ccb_rec_t::to, &sip_ccb_rec_t::from}) {
      const char* tag = strstr(ccb->*field, ";tag");
      if (!tag) continue;
      char cut[MAX_SIP_URL_LENGTH];
      sstrncpy(cut, ccb->*field, static_cast<size_t>(tag - ccb->*field) + 1 < sizeof(cut)
                                     ? static_cast<size_t>(tag - ccb->*field) + 1
                                     : sizeof(cut));
      ccb->*field = STRLIB_UPDATE(ccb->*field, cut);
    }
  }
  char tag[MAX_SIP_TAG_LENGTH];
  sip_util_make_tag(tag);
  string_t sip_ccb_rec_t::*local = (ccb->flags & INCOMING) ? &sip_ccb_rec_t::to : &sip_ccb_rec_t::from;
  string_t sip_ccb_rec_t::*local_tag = (ccb->flags & INCOMING) ? &sip_ccb_rec_t::to_tag : &sip_ccb_rec_t::from_tag;
  ccb->*local = STRLIB_APPEND(ccb->*local, ";tag=");
  ccb->*local = STRLIB_APPEND(ccb->*local, tag);
  ccb->*local_tag = STRLIB_UPDATE(ccb->*local_tag, tag);
  ccb->pending_feature = mother->pending_feature;
  if (flags & 16u) {
    zpr_free(ccb->feature_data);
    ccb->feature_data = mother->feature_data;
    mother->feature_data = nullptr;
    ccb->dup_flags |= 0x10u;
    mother->dup_flags |= 0x10u;
  }
  return ccb;
}

sip_ccb_rec_t* sip_sm_get_ccb_by_index(int index) {
  if (index >= 0 && index < MAX_CCBS) return &gGlobInfo.ccbs[index];
  if (sip_ccb_rec_t* fallback = sip_regmgr_get_fallback_ccb_by_index(index)) return fallback;
  err_msg("TOVAK-LINE_NUM: %s: Error: Line number (%d) is invalid\n", "sip_sm_get_ccb_by_index", index);
  return nullptr;
}

sip_ccb_rec_t* sip_sm_get_ccb_by_gsm_id(uint16_t gsm_id) {
  if (gsm_id == 0) return nullptr;
  sip_ccb_rec_t* last_duplicate = nullptr;
  for (auto& ccb : gGlobInfo.ccbs) {
    if (ccb.gsm_id != gsm_id) continue;
    if (!(ccb.dup_flags & 1u)) return &ccb;
    last_duplicate = &ccb;
  }
  return last_duplicate;
}

sip_ccb_rec_t* sip_sm_get_ccb_by_callid(const char* call_id) {
  if (!call_id || !*call_id) return nullptr;
  for (auto& ccb : gGlobInfo.ccbs) {
    if (strcmp(ccb.sip_call_id, call_id) == 0) return &ccb;
  }
  return nullptr;
}

sip_ccb_rec_t* sip_sm_get_ccb_by_target_call_id(uint16_t gsm_id) {
  for (auto& ccb : gGlobInfo.ccbs) {
    if (ccb.gsm_id == gsm_id) return &ccb;
  }
  return nullptr;
}

sip_ccb_rec_t* sip_sm_get_target_call_by_con_call_id(uint16_t gsm_id) {
  return sip_sm_get_ccb_by_target_call_id(gsm_id);
}

sip_ccb_rec_t* sip_sm_get_target_call_by_gsm_id(uint16_t con_call_id) {
  for (auto& ccb : gGlobInfo.ccbs) {
    if (ccb.con_call_id == con_call_id) return &ccb;
  }
  return nullptr;
}

uint16_t sip_sm_get_blind_xfereror_ccb_by_gsm_id(uint16_t gsm_id) {
  for (auto& ccb : gGlobInfo.ccbs) {
    if (ccb.blind_xferor_gsm_id == gsm_id) return ccb.gsm_id;
  }
  return 0;
}

sip_ccb_rec_t* sip_sm_get_ccb_next_available(uint16_t* index) {
  for (uint16_t i = 0; i < MAX_CALL_CCBS; ++i) {
    if (gGlobInfo.ccbs[i].state == SIP_STATE_IDLE) {
      if (index) *index = i;
      return &gGlobInfo.ccbs[i];
    }
  }
  return nullptr;
}

int sip_sm_get_num_calls_by_line(uint16_t line) {
  int count = 0;
  for (int i = 0; i < MAX_CALL_CCBS; ++i) {
    if (gGlobInfo.ccbs[i].dn_line == line && gGlobInfo.ccbs[i].state != SIP_STATE_IDLE) ++count;
  }
  return count;
}

boolean sip_is_releasing(const sip_ccb_rec_t* ccb) { return ccb && ccb->state == SIP_STATE_RELEASE; }

sip_ccb_rec_t* sip_sm_get_ccb_by_brixa_id_and_index(int server_id, int index) {
  static const char fname[] = "sip_sm_get_ccb_by_brixa_id_and_index";
  // A line with a proxy of its own has no server record, so its messages carry no server id;
  // they still belong to the CCB for as long as it registers without a server record.
  const bool proxy_mode = server_id == UNUSED_PARAM;
  if (!proxy_mode && (server_id >= MAX_BRIXA || server_id < 0)) {
    err_msg("TOVAK-%s: %s: invalid brixa_id=%d ccb_index=%d\n", "SIP_REG", fname, server_id, index);
    return nullptr;
  }
  sip_ccb_rec_t* ccb =
      index < MAX_CCBS && index >= 0 ? &gGlobInfo.ccbs[index] : sip_regmgr_get_fallback_ccb_by_index(index);
  if (ccb && proxy_mode && !ccb->cc_server && ccb->cc_type != CC_CONFIG_BRIXA) return ccb;
  if (ccb && !proxy_mode && ccb->cc_server && ccb->cc_server->server_index == server_id) return ccb;
  if (SipDebugRegState) {
    notice_msg("TOVAK-%s: %s: ccb index has moved or cfg_table not initialized for the orvex=%s. index=%d "
               "ccb=%d. Throwing away the msg.\n",
               "SIP_REG", fname, server_id > 5 ? "Unknown" : sip_server_index_name(server_id), index,
               ccb ? ccb->index : -1);
  }
  err_msg("TOVAK-%s: %s: Could not find ccb ccb_index=%d", "SIP_REG", fname, index);
  return nullptr;
}

int sip_sm_is_previous_call_id(const char* call_id, int* index) {
  if (!call_id) return 0;
  for (int i = 0; i < MAX_CALL_CCBS; ++i) {
    if (gCallHistory[i].last_call_id[0] && strcmp(gCallHistory[i].last_call_id, call_id) == 0) {
      if (index) *index = i;
      return 1;
    }
  }
  return 0;
}

void sip_util_make_tag(char* buffer) {
  if (!buffer) {
    err_msg("SIP : %s : Args Check: pTagBuf is null\n", "sip_util_make_tag");
    return;
  }
  uint8_t mac[6] = {};
  platform_get_wired_mac_address(mac);
  ++tag_counter;
  uint32_t r1 = sip_random_u32();
  uint32_t r2 = sip_random_u32();
  snprintf(buffer, MAX_SIP_TAG_LENGTH, "%.4x%.4x%.4x%.4x%.8x-%.8x", (mac[0] << 8) | mac[1], (mac[2] << 8) | mac[3],
           (mac[4] << 8) | mac[5], tag_counter, r2, r1);
}

void sip_create_new_sip_call_id(char* buffer, const uint8_t* mac, const char* address) {
  ++call_id_counter;
  if (!buffer) return;
  uint8_t zero[6] = {};
  if (!mac) mac = zero;
  uint32_t r1 = sip_random_u32();
  uint32_t r2 = sip_random_u32();
  snprintf(buffer, MAX_SIP_CALL_ID, "%.4x%.4x-%.4x%.4x-%.8x-%.8x@%s", (mac[0] << 8) | mac[1], (mac[2] << 8) | mac[3],
           (mac[4] << 8) | mac[5], call_id_counter, r2, r1, address ? address : "");
}

void sip_util_get_new_call_id(sip_ccb_rec_t* ccb) {
  if (!ccb) {
    err_msg("SIP : %s : Args Check: ccb is null\n", "sip_util_get_new_call_id");
    return;
  }
  if (ccb->type == SIP_CCB_REGISTRATION && ccb->sip_call_id[0]) return;
  if (ccb->type == SIP_CCB_CALL) {
    if (ccb->dn_line >= 1 && ccb->dn_line <= MAX_REG_LINES) {
      if (char* preallocated = preAllocatedSipCallID[ccb->dn_line - 1]) {
        sstrncpy(ccb->sip_call_id, preallocated, sizeof(ccb->sip_call_id));
        if (SipDebugState) buginf("TOVAK-%s: %s: using pre allocated call ID\n", "SIP_CALL_ID", "sip_util_get_new_call_id");
        ccsip_free_preallocated_sip_call_id(ccb->dn_line);
        return;
      }
    } else {
      err_msg("SIP : %s : dn_line=%d is greater than %d or less than 1\n", "ccsip_find_preallocated_sip_call_id",
              ccb->dn_line, MAX_REG_LINES);
    }
  }
  uint8_t mac[6] = {};
  platform_get_wired_mac_address(mac);
  char dotted[MAX_IPADDR_STR_LEN];
  ipaddr2dotted(dotted, &ccb->src_addr);
  sip_create_new_sip_call_id(ccb->sip_call_id, mac, dotted);
}

char* getPreallocatedSipLocalTag(int line) {
  if (line < 1 || line > MAX_REG_LINES) {
    err_msg("SIP : %s : dn_line=%d. The valid  range is 1 to %d\n", "getPreallocatedSipLocalTag", line, MAX_REG_LINES);
    return nullptr;
  }
  char*& slot = preAllocatedTag[line - 1];
  if (!slot) {
    slot = static_cast<char*>(zpr_malloc(MAX_SIP_TAG_LENGTH));
    if (!slot) {
      err_msg("SIP : %s : malloc failed\n", "getPreallocatedSipLocalTag");
      return nullptr;
    }
    sip_util_make_tag(slot);
  }
  return slot;
}

char* getPreallocatedSipCallID(int line) {
  if (line < 1 || line > MAX_REG_LINES) {
    err_msg("SIP : %s : dn_line=%d is greater than %d or less than 1", "getPreallocatedSipCallID", line, MAX_REG_LINES);
    return nullptr;
  }
  char*& slot = preAllocatedSipCallID[line - 1];
  if (!slot) {
    slot = static_cast<char*>(zpr_malloc(MAX_SIP_CALL_ID));
    if (!slot) {
      err_msg("SIP : %s : malloc failed", "getPreallocatedSipCallID");
      return nullptr;
    }
    uint8_t mac[6] = {};
    platform_get_wired_mac_address(mac);
    zpr_ip_addr_t address;
    local_address(&address);
    char dotted[MAX_IPADDR_STR_LEN];
    ipaddr2dotted(dotted, &address);
    sip_create_new_sip_call_id(slot, mac, dotted);
  }
  return slot;
}

char* ccsip_find_preallocated_sip_local_tag(int line) {
  return line >= 1 && line <= MAX_REG_LINES ? preAllocatedTag[line - 1] : nullptr;
}

char* ccsip_find_preallocated_sip_call_id(int line) {
  return line >= 1 && line <= MAX_REG_LINES ? preAllocatedSipCallID[line - 1] : nullptr;
}

void ccsip_free_preallocated_sip_local_tag(int line) {
  if (line < 1 || line > MAX_REG_LINES) return;
  zpr_free(preAllocatedTag[line - 1]);
  preAllocatedTag[line - 1] = nullptr;
}

void ccsip_free_preallocated_sip_call_id(int line) {
  if (line < 1 || line > MAX_REG_LINES) return;
  zpr_free(preAllocatedSipCallID[line - 1]);
  preAllocatedSipCallID[line - 1] = nullptr;
}

const char* sip_sm_purify_tag(const char* text) {
  if (!text) return text;
  while (*text == ' ' || *text == '\t' || *text == ';') ++text;
  return text;
}

int strcasecmp_ignorewhitespace(const char* a, const char* b) {
  if (!a || !b) return -1;
  if (zpr_strcasecmp(a, b) == 0) return 0;
  auto trim = [](const char* text, size_t* length) {
    while (*text == ' ' || *text == '\t') ++text;
    size_t n = strlen(text);
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t')) --n;
    *length = n;
    return text;
  };
  size_t la = 0;
  size_t lb = 0;
  const char* ta = trim(a, &la);
  const char* tb = trim(b, &lb);
  if (la != lb) return -1;
  for (size_t i = 0; i < la; ++i) {
    if (ta[i] == ' ' || ta[i] == '\t') return -1;
    if (toupper(static_cast<unsigned char>(ta[i])) != toupper(static_cast<unsigned char>(tb[i]))) return -1;
  }
  return 0;
}

void sip_sm_dequote_string(char* buffer, int size) {
  if (!buffer || size <= 0) return;
  const char* start = buffer;
  while (*start == ' ' || *start == '\t' || *start == '"') ++start;
  size_t length = strcspn(start, "\"");
  memmove(buffer, start, length);
  buffer[length] = '\0';
}

int unescape_UserInfo(const char* text, char* out, int size) {
  if (!text || !out || size <= 0 || !strchr(text, '%')) return 0;
  int written = 0;
  for (const char* cursor = text; *cursor && written < size - 1; ++cursor) {
    if (*cursor == '%' && isxdigit(static_cast<unsigned char>(cursor[1])) &&
        isxdigit(static_cast<unsigned char>(cursor[2]))) {
      out[written++] = static_cast<char>(sippmh_htoi(cursor[1]) * 16 + sippmh_htoi(cursor[2]));
      cursor += 2;
    } else {
      out[written++] = *cursor;
    }
  }
  out[written] = '\0';
  return 1;
}
