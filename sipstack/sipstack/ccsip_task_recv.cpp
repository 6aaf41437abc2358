// The two ways a received message reaches the dispatch: a datagram, and a message framed by
// a TCP or TLS connection. Kept apart from the dispatch so that tests can stand in for them.

#include <arpa/inet.h>

#include <cstring>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_msgq.h"
#include "sipstack/sipstack/ccsip_core.h"
#include "sipstack/sipstack/ccsip_msg_print.h"
#include "sipstack/sipstack/httpish_reader.h"
#include "sipstack/sipstack/sip_task_api.h"

namespace {
// One datagram and its terminator.
char g_udp_buffer[SIP_UDP_MESSAGE_SIZE + 1];

zpr_ip_addr_t source_ip(const struct sockaddr_storage* source) {
  zpr_ip_addr_t ip = ip_addr_invalid;
  if (!source) return ip;
  util_extract_ip(&ip, source);
  if (ip.type == ZPR_IP_ADDR_IPV4) util_ntohl(&ip, &ip);
  return ip;
}
}  // namespace

void SIPTaskProcessUDPMessage(void* buffer, uint16_t length, const struct sockaddr_storage* source) {
  static const char fname[] = "SIPTaskProcessUDPMessage";
  zpr_ip_addr_t sender = source_ip(source);
  uint16_t port = source ? ntohs(util_get_port(source)) : 0;
  if (length > SIP_UDP_MESSAGE_SIZE) {
    char dotted[MAX_IPADDR_STR_LEN] = "";
    ipaddr2dotted(dotted, &sender);
    buginf("TOVAK-%s: %s: UDP Sip message rcv: from <%s>:<%d>: message too big: msg size = %d, max SIP pkt size = %d\n",
           "SIP_TASK", fname, dotted, port, length, SIP_UDP_MESSAGE_SIZE);
    if (buffer) zprReleaseBuffer(buffer);
    return;
  }
  memcpy(g_udp_buffer, buffer, length);
  g_udp_buffer[length] = '\0';
  if (buffer) zprReleaseBuffer(buffer);
  if (sip_regmgr_get_cc_mode() == 0 && SIPTaskCheckSource(source) != 0) {
    err_msg("SIP : %s : SIPTaskCheckSource() failed - Sender not recognized\n", fname);
    return;
  }
  sip_message_rec_t* message = httpish_msg_create();
  if (!message) {
    err_msg("SIP : %s : sippmh_message_create() failed\n", fname);
    return;
  }
  // The datagram's own length bounds the reading, never its text: a body, or a malformed head,
  // may hold NUL bytes. A message left incomplete (a body shorter than its Content-Length, a
  // body without Content-Type) still goes to the dispatch, which answers a request 400.
  uint32_t consumed = length;
  if (httpish_msg_process_network_msg(message, g_udp_buffer, &consumed) != HSTATUS_SUCCESS) {
    err_msg("SIP : %s : sippmh_process_network_message() failed. discarding the message.\n", fname);
    httpish_msg_free(message);
    return;
  }
  sippmh_process_via_header(message, &sender);
  ccsip_dump_recv_msg_info(message, &sender, port);
  sip_dispatch_set_source(&sender);
  SIPTaskProcessSIPMessage(message);
  sip_dispatch_set_source(nullptr);
}

void SIPTaskProcessTCPMessage(sip_message_rec_t* message, const struct sockaddr_storage* source) {
  if (!message) return;
  zpr_ip_addr_t sender = source_ip(source);
  sippmh_process_via_header(message, &sender);
  sip_dispatch_set_source(&sender);
  SIPTaskProcessSIPMessage(message);
  sip_dispatch_set_source(nullptr);
}
