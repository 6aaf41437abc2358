// PUBLISH: publications, their messages, answers, refreshes and retransmissions.

#include "sipstack/sipstack/ccsip_publish.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/common/zpr_timer.h"
#include "sipstack/sipstack/ccsip_checks.h"
#include "sipstack/sipstack/ccsip_messaging.h"
#include "sipstack/sipstack/ccsip_subs_event.h"
#include "sipstack/sipstack/ccsip_subs_messages.h"
#include "sipstack/sipstack/ccsip_subsmanager.h"
#include "sipstack/sipstack/ccsip_transport.h"
#include "sipstack/sipstack/ccsip_transport_send.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/src-common/config.h"

namespace {

#define PUB_DEBUG(...)                          \
  do {                                          \
    if (SipDebugMessage) buginf(__VA_ARGS__);   \
  } while (0)

sip_pcb_rec_t* pcb_list = nullptr;
bool list_created = false;
uint32_t next_handle = 0;
uint32_t next_cseq = 0;
uint16_t publish_counter = 0;
uint32_t outgoing_publishes = 0;

int config_int(int id) {
  int value = 0;
  config_get_value(id, &value, sizeof(value));
  return value;
}

void respond(int32_t code, uint32_t pub_handle, uint32_t app_handle, int32_t task, int32_t msg) {
  pub_rsp_msg_t result = {code, static_cast<int32_t>(pub_handle), static_cast<int32_t>(app_handle)};
  if (publish_int_response(&result, task, msg) != 0) {
    err_msg("SIP : %s : Failed to post PUBLISH response to the application", "send_resp_to_app");
  }
}

void respond(const sip_pcb_rec_t* pcb, int32_t code) {
  respond(code, pcb->pub_handle, pcb->app_handle, pcb->callback_task, pcb->callback_msg);
}

void free_pcb(sip_pcb_rec_t* pcb) {
  for (sip_pcb_rec_t** link = &pcb_list; *link; link = &(*link)->next) {
    if (*link == pcb) {
      *link = pcb->next;
      break;
    }
  }
  ccsip_common_util_free_auth(&pcb->common);
  zpr_free(pcb->entity_tag);
  while (sip_pcb_queued_t* node = pcb->queued) {
    pcb->queued = node->next;
    free_event_data(node->request.event_data);
    zpr_free(node);
  }
  sip_platform_msg_timer_subnot_stop(&pcb->retry);
  if (pcb->retry.timer) zprDestroyTimer(pcb->retry.timer);
  free_event_data(pcb->common.event_data);
  zpr_free(pcb);
}

uint32_t new_handle() {
  if (++next_handle == 0) next_handle = 1;
  return next_handle;
}

uint32_t new_cseq() {
  if (++next_cseq == 0) next_cseq = 1;
  return next_cseq;
}

sip_pcb_rec_t* new_pcb(const pub_req_msg_t& request) {
  auto* pcb = static_cast<sip_pcb_rec_t*>(zpr_calloc(1, sizeof(sip_pcb_rec_t)));
  if (!pcb) return nullptr;
  pcb->pub_handle = new_handle();
  sip_subs_common_t& c = pcb->common;
  c.head.kind = SIP_SUBS_KIND_PCB;
  c.head.retry_timer_record = &pcb->retry;
  c.head.publication_handle = reinterpret_cast<void*>(static_cast<uintptr_t>(pcb->pub_handle));
  c.line = 1;
  ccsip_common_util_set_src_ipaddr(&c);
  pcb->retry.timer = zprCreateTimer("PUBLISH retry timer", SIP_PUBLISH_RETRY_TIMER, SIP_TMR_EXPIRED, sip_msgq);
  if (!pcb->retry.timer || !ccsip_common_util_set_dest_ipaddr_port(&c)) {
    if (pcb->retry.timer) zprDestroyTimer(pcb->retry.timer);
    zpr_free(pcb);
    return nullptr;
  }
  pcb->app_handle = static_cast<uint32_t>(request.app_handle);
  sstrncpy(pcb->target, request.target, sizeof(pcb->target));
  sstrncpy(pcb->second_address, request.second_address, sizeof(pcb->second_address));
  c.requested_duration = request.expires;
  c.event_package = static_cast<uint32_t>(request.event_package);
  pcb->callback_task = request.callback_task;
  pcb->callback_msg = request.callback_msg;
  pcb->next = pcb_list;
  pcb_list = pcb;
  list_created = true;
  return pcb;
}

// Sends the PCB's PUBLISH as a new transaction; frees the PCB when it cannot.
int send_new_transaction(sip_pcb_rec_t* pcb) {
  static const char fname[] = "publish_handle_ev_app_publish";
  pcb->common.auth_flags = 0;
  if (!sipSPISendPublish(pcb, FALSE)) {
    err_msg("SIP : %s : Failed to send PUBLISH request\n", fname);
    respond(pcb, PUBLISH_RESULT_SEND_FAILED);
    free_pcb(pcb);
    return -1;
  }
  pcb->trx_outstanding = 1;
  ++outgoing_publishes;
  PUB_DEBUG("TOVAK-%s: %s: PUBLISH request sent successfully\n", "SIP_PUB", fname);
  return 0;
}

std::string local_host(const sip_subs_common_t& c) {
  char text[MAX_IPADDR_STR_LEN] = "";
  ipaddr2dotted(text, &c.local_ip);
  return text;
}

}  // namespace

sip_pcb_rec_t* publish_find_pcb(uint32_t handle) {
  for (sip_pcb_rec_t* pcb = pcb_list; pcb; pcb = pcb->next) {
    if (pcb->pub_handle == handle) return pcb;
  }
  return nullptr;
}

int publish_pcb_count() {
  int count = 0;
  for (const sip_pcb_rec_t* pcb = pcb_list; pcb; pcb = pcb->next) ++count;
  return count;
}

int publish_handle_ev_app_publish(pub_req_msg_t* request) {
  static const char fname[] = "publish_handle_ev_app_publish";
  if (!request) return -1;
  sip_pcb_rec_t* pcb = nullptr;
  if (request->pub_handle == 0) {
    pcb = new_pcb(*request);
    if (!pcb) {
      err_msg("SIP : %s : PCB allocation failed\n", fname);
      respond(PUBLISH_RESULT_NO_RESOURCES, 0, static_cast<uint32_t>(request->app_handle), request->callback_task,
              request->callback_msg);
      free_event_data(request->event_data);
      request->event_data = nullptr;
      return -1;
    }
    pcb->common.event_data = request->event_data;
    request->event_data = nullptr;
    return send_new_transaction(pcb);
  }
  pcb = publish_find_pcb(static_cast<uint32_t>(request->pub_handle));
  if (!pcb) {
    err_msg("SIP : %s : Modification PUBLISH cannot be sent as the PCB is missing\n", fname);
    respond(PUBLISH_RESULT_NO_PCB, static_cast<uint32_t>(request->pub_handle), 0, request->callback_task,
            request->callback_msg);
    free_event_data(request->event_data);
    request->event_data = nullptr;
    return -1;
  }
  if (pcb->trx_outstanding) {
    PUB_DEBUG("TOVAK-%s: %s: deffering as there is an outstanding transaction\n", "SIP_PUB", fname);
    auto* node = static_cast<sip_pcb_queued_t*>(zpr_calloc(1, sizeof(sip_pcb_queued_t)));
    if (!node) {
      err_msg("SIP : %s : Queueing outgoing PUBLISH request failed\n", fname);
      respond(pcb, PUBLISH_RESULT_NO_RESOURCES);
      free_event_data(request->event_data);
      request->event_data = nullptr;
      free_pcb(pcb);
      return -1;
    }
    node->request = *request;
    request->event_data = nullptr;  // the queued copy owns it
    sip_pcb_queued_t** tail = &pcb->queued;
    while (*tail) tail = &(*tail)->next;
    *tail = node;
    return -2;
  }
  free_event_data(pcb->common.event_data);
  pcb->common.event_data = request->event_data;
  request->event_data = nullptr;
  if (!pcb->common.event_data && request->expires == 0) pcb->common.requested_duration = 0;
  return send_new_transaction(pcb);
}

int sipSPISendPublish(sip_pcb_rec_t* pcb, boolean with_credentials) {
  static const char fname[] = "sipSPISendPublish";
  if (!pcb) return 0;
  sip_subs_common_t& c = pcb->common;
  if (!pcb->request_uri[0]) {
    sstrncpy(pcb->request_uri, sm_target_uri(pcb->target, c.dest_ip).c_str(), sizeof(pcb->request_uri));
  }
  uint16_t mac[3];
  ccsip_common_util_mac_words(mac);
  char bare[MAX_IPADDR_STR_LEN] = "";
  ccsip_common_util_local_dotted(&c, bare, sizeof(bare));
  snprintf(c.call_id, sizeof(c.call_id), "%.4x%.4x-%.4x%.4x-%.8x-%.8x@%s", mac[0], mac[1], mac[2], ++publish_counter,
           sip_random_u32(), sip_random_u32(), bare);
  char tag[MAX_SIP_TAG_LENGTH] = "";
  sip_util_make_tag(tag);
  const char* transport = sipTransportGetTransportType(1, TRUE, nullptr);
  char via[160];
  snprintf(via, sizeof(via), "SIP/2.0/%s %s:%d;branch=z9hG4bK%.8x", transport ? transport : "UDP",
           local_host(c).c_str(), static_cast<int>(c.local_port), sip_random_u32());
  char contact[128];
  snprintf(contact, sizeof(contact), "<sip:%.4x%.4x%.4x@%s:%d>", mac[0], mac[1], mac[2], local_host(c).c_str(),
           static_cast<int>(c.local_port));
  std::string to = std::string("<") + pcb->request_uri + ">";
  sip_message_rec_t* message = httpish_msg_create();
  if (!message) return 0;
  bool ok = true;
  auto add = [&](const char* name, const std::string& value) {
    if (ok && httpish_msg_add_text_header(message, name, value.c_str()) != HSTATUS_SUCCESS) {
      ok = false;
      err_msg("SIP : %s : Error in adding %s header\n", fname, name);
    }
  };
  auto add_number = [&](const char* name, int32_t value) {
    if (ok && httpish_msg_add_int_header(message, name, value) != HSTATUS_SUCCESS) {
      ok = false;
      err_msg("SIP : %s : Error in adding %s header\n", fname, name);
    }
  };
  ok = httpish_msg_add_reqline(message, "PUBLISH", pcb->request_uri, SIP_VERSION) == HSTATUS_SUCCESS;
  add("Via", via);
  add("To", to);
  add("From", to + ";tag=" + tag);
  add("Call-ID", c.call_id);
  add("Contact", contact);
  if (ok && sippmh_add_cseq(message, "PUBLISH", new_cseq()) != 0) {
    ok = false;
    err_msg("SIP : %s : Error in adding %s header\n", fname, "CSeq");
  }
  add("User-Agent", sipHeaderUserAgent);
  add("Event", subscriptions_ext_getname(static_cast<int>(c.event_package)));
  if (pcb->entity_tag) add("SIP-If-Match", pcb->entity_tag);
  add_number("Expires", c.requested_duration);
  int max_forwards = config_int(CFGID_MaxRedirects);
  add_number("Max-Forwards", max_forwards ? max_forwards : 70);
  if (ok && with_credentials && ccsip_common_util_add_auth(&c, message) != 0) {
    ok = false;
    err_msg("SIP : %s : Error in adding %s header\n", fname, "Authorization");
  }
  if (ok) {
    ok = c.event_data ? add_content(c.event_data, message, fname) != 0
                      : httpish_msg_add_int_header(message, SIP_HEADER_CONTENT_LENGTH, 0) == HSTATUS_SUCCESS;
  }
  if (!ok) {
    err_msg("SIP : %s : failed to send PUBLISH message\n", fname);
    httpish_msg_free(message);
    return 0;
  }
  int interval = 0;
  ccsip_common_util_set_retry_settings(&c, &interval);
  if (sipTransportCreateSendMessage(nullptr, message, sipMethodPublish, &c.dest_ip, static_cast<uint16_t>(c.dest_port),
                                    FALSE, TRUE, interval, pcb, -1) < 0) {
    err_msg("SIP : %s : failed to send PUBLISH message\n", fname);
    return 0;
  }
  return 1;
}

int publish_handle_ev_sip_response(sip_message_rec_t* response) {
  static const char fname[] = "publish_handle_ev_sip_response";
  if (!response) return -1;
  const char* call_id = httpish_msg_get_cached_header_val(response, CACHED_CALL_ID);
  if (!call_id) {
    err_msg("SIP : %s : Cannot obtain SIP Call ID.\n", fname);
    return -1;
  }
  sip_pcb_rec_t* pcb = nullptr;
  for (sip_pcb_rec_t* candidate = pcb_list; candidate; candidate = candidate->next) {
    if (strncmp(candidate->common.call_id, call_id, 127) == 0) {
      pcb = candidate;
      break;
    }
  }
  if (!pcb) {
    err_msg("SIP : %s : No matching PCB found\n", fname);
    return -1;
  }
  sip_platform_msg_timer_subnot_stop(&pcb->retry);
  pcb->common.head.sent = 0;
  int code = 0;
  sipGetResponseCode(response, &code);
  sip_subs_common_t& c = pcb->common;
  if (code >= 200) pcb->trx_outstanding = 0;
  if (code == 423) {
    const char* min = httpish_msg_get_header_val(response, "Min-Expires", nullptr);
    if (min) {
      int value = atoi(min);
      if (value > c.remaining_duration) {
        c.remaining_duration = value;
        c.requested_duration = value;
      }
      // The longer PUBLISH is a new request: the server's challenge to it is answered again.
      c.auth_flags = 0;
      if (sipSPISendPublish(pcb, FALSE)) {
        PUB_DEBUG("TOVAK-%s: %s: sent request with increased expires\n", "SIP_PUB", fname);
        pcb->trx_outstanding = 1;
        return 0;
      }
    }
    err_msg("SIP : %s : failed to respond to 423\n", fname);
    respond(pcb, PUBLISH_RESULT_SEND_FAILED);
    free_pcb(pcb);
    return -1;
  }
  if (code == 401 || code == 407) {
    PUB_DEBUG("TOVAK-%s: %s: Authentication Required\n", "SIP_PUB", fname);
    if (ccsip_common_util_generate_auth(response, &c, "PUBLISH", code, pcb->request_uri) &&
        sipSPISendPublish(pcb, TRUE)) {
      PUB_DEBUG("TOVAK-%s: %s: sent request with Auth header\n", "SIP_PUB", fname);
      pcb->trx_outstanding = 1;
      return 0;
    }
    err_msg("SIP : %s : failed to respond to auth challenge\n", fname);
    respond(pcb, PUBLISH_RESULT_SEND_FAILED);
    free_pcb(pcb);
    return -1;
  }
  if (code >= 300) {
    respond(pcb, code);
    free_pcb(pcb);
    return 0;
  }
  if (code < 200) {
    PUB_DEBUG("TOVAK-%s: %s: received %d response\n", "SIP_PUB", fname, code);
    return 0;
  }
  if (c.requested_duration <= 0) {
    respond(pcb, code);
    PUB_DEBUG("TOVAK-%s: %s: removed PCB as this was a terminating PUBLISH\n", "SIP_PUB", fname);
    free_pcb(pcb);
    return 0;
  }
  if (const char* expires = httpish_msg_get_header_val(response, "Expires", "x")) c.remaining_duration = atoi(expires);
  if (const char* etag = httpish_msg_get_header_val(response, "SIP-ETag", nullptr)) {
    char* copy = zpr_strdup(etag);
    if (!copy) {
      err_msg("SIP : %s : memory allocation failed\n", fname);
      respond(pcb, PUBLISH_RESULT_NO_RESOURCES);
      free_pcb(pcb);
      return -1;
    }
    zpr_free(pcb->entity_tag);
    pcb->entity_tag = copy;
  }
  if (sip_pcb_queued_t* node = pcb->queued) {
    // The queued modification goes now; its own answer is the one the application hears.
    pcb->queued = node->next;
    pub_req_msg_t request = node->request;
    zpr_free(node);
    publish_handle_ev_app_publish(&request);
    return 0;
  }
  PUB_DEBUG("TOVAK-%s: %s: sent response %d to app\n", "SIP_PUB", fname, code);
  respond(pcb, code);
  return 0;
}

int publish_handle_retry_timer_expire(uint32_t handle) {
  static const char fname[] = "publish_handle_retry_timer_expire";
  sip_pcb_rec_t* pcb = publish_find_pcb(handle);
  if (!pcb || !pcb->common.head.sent) return 0;
  sip_subs_common_t& c = pcb->common;
  if (c.retx_count < ccsip_common_util_max_retx() && pcb->retry.message_buffer) {
    ++c.retx_count;
    PUB_DEBUG("TOVAK-%s: %s: Resending message #%d\n", "SIP_PUB", fname, static_cast<int>(c.retx_count));
    zpr_ip_addr_t ip = pcb->retry.ipaddr;
    if (sipTransportSendMessage(nullptr, pcb->retry.message_buffer, static_cast<uint32_t>(pcb->retry.message_buffer_len),
                                sipMethodPublish, &ip, pcb->retry.port, FALSE, TRUE,
                                ccsip_common_util_retx_interval(c.retx_count), pcb) == 0) {
      return 0;
    }
    err_msg("SIP : %s : failed to send message", fname);
    respond(pcb, PUBLISH_RESULT_SEND_FAILED);
    free_pcb(pcb);
    return -1;
  }
  err_msg("SIP : %s : reached MAX retries", fname);
  respond(pcb, PUBLISH_RESULT_TIMEOUT);
  free_pcb(pcb);
  return 0;
}

int publish_handle_periodic_timer_expire() {
  static const char fname[] = "publish_handle_periodic_timer_expire";
  int delta = config_int(CFGID_timerSubscribeDelta);
  sip_pcb_rec_t* pcb = pcb_list;
  while (pcb) {
    sip_pcb_rec_t* next = pcb->next;  // a refresh that fails frees the PCB
    sip_subs_common_t& c = pcb->common;
    if (!pcb->trx_outstanding) {
      if (c.remaining_duration >= SUBS_TICK_SECONDS) c.remaining_duration -= SUBS_TICK_SECONDS;
      if (c.remaining_duration <= delta + SUBS_TICK_SECONDS) {
        PUB_DEBUG("TOVAK-%s: %s: sending REFRESH PUBLISH", "SIP_PUB", fname);
        pub_req_msg_t refresh = {};
        refresh.pub_handle = static_cast<int32_t>(pcb->pub_handle);
        refresh.expires = c.requested_duration;
        refresh.event_package = static_cast<int32_t>(c.event_package);
        refresh.callback_task = pcb->callback_task;
        refresh.callback_msg = pcb->callback_msg;
        publish_handle_ev_app_publish(&refresh);
      }
    }
    pcb = next;
  }
  return 0;
}

void publish_reset() {
  while (sip_pcb_rec_t* pcb = pcb_list) {
    respond(pcb, PUBLISH_RESULT_ALL_ENDED);
    free_pcb(pcb);
  }
}

int show_publish_stats(int, const char*[]) {
  debugif_printf("------ Current PUBLISH Statistics ------\n");
  debugif_printf("Number of PCBs allocated: %d\n", list_created ? publish_pcb_count() : 0);
  debugif_printf("Total outgoing PUBLISH requests: %d\n", static_cast<int>(outgoing_publishes));
  return 0;
}
