// The send path of every SIP message, and the record of the last request exchanged.

#include "sipstack/sipstack/ccsip_transport_send.h"

#include <poll.h>

#include <cstdio>
#include <cstring>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_socket.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/common/zpr_timer.h"
#include "sipstack/sipstack/ccsip_messaging.h"
#include "sipstack/sipstack/ccsip_msg_print.h"
#include "sipstack/sipstack/ccsip_neighbours.h"
#include "sipstack/sipstack/ccsip_reldev.h"
#include "sipstack/sipstack/ccsip_transport.h"
#include "sipstack/sipstack/httpish_writer.h"
#include "sipstack/sipstack/sip_platform_timers.h"
#include "sipstack/sipstack/sip_tcp_conn.h"
#include "sipstack/sipstack/sip_udp_channel.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/sip_config.h"

char info_of_last_sip_msg_xchanged[SIP_LAST_MSG_INFO_SIZE];
sip_wire_tap_fn sip_wire_tap = nullptr;

namespace {

char aOutBuf[SIP_UDP_MESSAGE_SIZE + 1];

int config_int(int id) {
  int value = 0;
  config_get_value(id, &value, sizeof(value));
  return value;
}

// Handle of the server in use for the CCB: the line's proxy, the standby for index 59, the
// CCB's fallback server, else the active server.
int server_handle(const sip_ccb_rec_t* ccb) {
  if (sip_transport_mode() != CC_CONFIG_BRIXA) return DAXO_Config_Table[ccb->dn_line >= 1 && ccb->dn_line <= MAX_REG_LINES ? ccb->dn_line - 1 : 0].handle;
  sip_server_rec_t* server = sipTransportGetServerRecord(ccb->dn_line, ccb->index);
  return server ? server->handle : -1;
}

void store_last(const sip_message_rec_t* message, const char* direction, const char* cseq, const char* call_id) {
  sip_req_line_t* line = httpish_msg_get_reqline(message);
  if (!line) return;
  if (line->method && line->url && line->version) {
    snprintf(info_of_last_sip_msg_xchanged, sizeof(info_of_last_sip_msg_xchanged), "%s%s %s %s %s%s%s%s", direction,
             line->method, line->url, line->version, " Cseq:", cseq ? cseq : "", " CallId:", call_id ? call_id : "");
    if (SipDebugMessage) buginf("TOVAK-%s: %s: %s\n", "SIP_MSG", "ccsip_store_msg_for_alarm", info_of_last_sip_msg_xchanged);
  }
  httpish_msg_free_reqline(line);
  zpr_free(line);
}

}  // namespace

void ccsip_store_send_msg_for_alarm(const sip_message_rec_t* message) {
  if (!message) return;
  store_last(message, "Sent:", httpish_msg_get_header_val(message, "CSeq", nullptr),
             httpish_msg_get_header_val(message, "Call-ID", "i"));
}

void ccsip_store_rcvd_msg_for_alarm(const sip_message_rec_t* message) {
  if (!message) return;
  store_last(message, "Rcvd:", httpish_msg_get_cached_header_val(message, CACHED_CSEQ),
             httpish_msg_get_cached_header_val(message, CACHED_CALL_ID));
}

int sipTransportCreateSendMessage(sip_ccb_rec_t* ccb, sip_message_rec_t* message, int type, zpr_ip_addr_t* dest,
                                  uint16_t port, boolean registration, boolean retransmit, int interval,
                                  void* record, int coupled_index) {
  static const char fname[] = "sipTransportCreateSendMessage";
  if (!message) {
    err_msg("SIP : %s : Args: pSIPMessage is null\n", fname);
    return -1;
  }
  uint32_t length = sipRelDevGetStoredCoupledMessage(coupled_index, aOutBuf, SIP_UDP_MESSAGE_SIZE);
  bool written = true;
  if (length == 0) {
    length = SIP_UDP_MESSAGE_SIZE;
    written = httpish_msg_write(message, aOutBuf, &length) == HSTATUS_SUCCESS;
  }
  ccsip_dump_send_msg_info(message->mesg_line, message, dest, port);
  if (!written) {
    err_msg("TOVAK-FUNC_CALL: LINE %d/%d: %-35s: Error: %s returned error.\n", ccb ? ccb->dn_line : 0,
            ccb ? ccb->index : 0, fname, "sippmh_write()");
    httpish_msg_free(message);
    return -1;
  }
  if (length == 0) {
    err_msg("SIP : %s : sippmh_write() returned empty buffer string\n", fname);
    httpish_msg_free(message);
    return -1;
  }
  aOutBuf[length] = '\0';
  if (sipTransportSendMessage(ccb, aOutBuf, length, type, dest, port, registration, retransmit, interval, record) ==
      0) {
    ccsip_store_send_msg_for_alarm(message);
    httpish_msg_free(message);
    return 0;
  }
  if (ccb) {
    err_msg("TOVAK-ENTRY: LINE %d/%d: %-35s: message not sent of type %s=%d. sipTransportSendMessage() failed.\n",
            ccb->index, ccb->dn_line, fname, type == sipMethodResponse ? "RESPONSE" : sipGetMethodString(type)
                                                                                        ? sipGetMethodString(type)
                                                                                        : "UNKNOWN",
            type);
  } else {
    err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", fname, "sipTransportSendMessage()");
  }
  httpish_msg_free(message);
  return -1;
}

int sipTransportSendMessage(sip_ccb_rec_t* ccb, char* text, uint32_t length, int type, zpr_ip_addr_t* dest,
                            uint16_t port, boolean registration, boolean retransmit, int interval, void* record) {
  static const char fname[] = "sipTransportSendMessage";
  if (!text || !*text || length == 0 || !dest) {
    err_msg("SIP : %s : Args: pOutMessageBuf is empty\n", fname);
    return -1;
  }
  int conn = sipTransportGetConnType(ccb);
  const char* transport = nullptr;
  switch (conn) {
    case CONN_TCP:
    case CONN_TCP_TMP:
      transport = "TCP";
      break;
    case CONN_UDP:
      transport = "UDP";
      break;
    case CONN_TLS:
      transport = "TLS";
      break;
    default:
      if (ccb) {
        err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", fname, "Invalid Connection type returned");
        return -1;
      }
      break;
  }
  bool udp = transport && strcmp(transport, "UDP") == 0;
  bool stream = transport && !udp;

  int handle = -1;
  if (ccb) {
    zpr_ip_addr_t server_ip;
    sipTransportGetServerAddress(&server_ip, ccb->dn_line, ccb->index);
    uint16_t server_port = sipTransportGetServerPort(ccb->dn_line, ccb->index);
    if (sip_transport_mode() != CC_CONFIG_BRIXA) {
      server_ip = DAXO_Config_Table[ccb->dn_line >= 1 && ccb->dn_line <= MAX_REG_LINES ? ccb->dn_line - 1 : 0].ip;
    }
    if (udp && util_compare_ip(dest, &server_ip) && port == server_port) {
      handle = server_handle(ccb);
    } else if (stream && util_compare_ip(dest, &server_ip)) {
      handle = server_handle(ccb);
      if (handle == -1) {
        err_msg("SIP : %s : Invalid socket\n", fname);
        return -1;
      }
    }
  }
  if (config_int(CFGID_natEnable) == 1) handle = -1;

  if (ccb) {
    if (ccb->outbound_port == 0) {
      char outbound[MAX_IPADDR_STR_LEN];
      sipTransportGetOutbProxyAddress(ccb->dn_line, outbound);
      if (outbound[0] && zpr_strcasecmp(outbound, CFG_UNPROVISIONED) != 0 && outbound[0] != '0') {
        zpr_ip_addr_t found = ccb->outbound_addr;
        uint16_t found_port = 0;
        bool had_valid = util_check_if_ip_valid(&ccb->outbound_addr);
        int status = sip_dns_gethostbysrv(outbound, &found, &found_port, &ccb->outbound_srv_handle);
        if (status != 0 && !had_valid) status = dnsGetHostByName(outbound, &found, 100, 1);
        else if (status != 0) status = 1;
        if (status != 0) {
          err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", fname, "dnsGetHostByName() returned error");
          ccb->outbound_addr = ip_addr_invalid;
          ccb->outbound_port = 0;
          return -1;
        }
        util_ntohl(&ccb->outbound_addr, &found);
        ccb->outbound_port = found_port;
      }
    }
    if (util_check_if_ip_valid(&ccb->outbound_addr) && ccb->proxy_selection == 0 && ccb->route_mode != 1 &&
        ccb->index != REG_BACKUP_CCB) {
      if (type == sipMethodResponse || type == sipMethodUnknown) {
        ccb->outbound_port = port;
      } else {
        *dest = ccb->outbound_addr;
        if (ccb->outbound_port == 0) ccb->outbound_port = sipTransportGetOutbProxyPort(ccb->dn_line);
        port = static_cast<uint16_t>(ccb->outbound_port);
      }
      handle = -1;
    }
  }

  if (stream && handle == -1) {
    sip_server_rec_t* active = BRIXA_Active_Standby_Table.active;
    sip_server_rec_t* standby = BRIXA_Active_Standby_Table.standby;
    if (active && util_compare_ip(&active->ip, dest)) {
      handle = active->handle;
    } else if (standby && util_compare_ip(&standby->ip, dest)) {
      handle = standby->handle;
    }
    if (handle == -1) {
      char dotted[MAX_IPADDR_STR_LEN];
      ipaddr2dotted(dotted, dest);
      err_msg("SIP : %s : No connection to ip addr <%s>\n", fname, dotted);
      return -1;
    }
  }

  int send_result = 0;
  if (handle != -1 && udp) {
    if (sip_platform_udp_channel_sendto(handle, text, length, dest, port) != 0) {
      err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", fname, "sip_platform_udp_channel_sendto()");
      return -1;
    }
  } else if (handle != -1) {
    if (length > 0xFFFF) return -1;
    send_result = sip_tcp_channel_send(handle, text, static_cast<uint16_t>(length));
    if (send_result == SIP_TCP_SEND_FAILED) {
      err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", fname, "sip_platform_tcp_channel_send()");
      return -1;
    }
  } else {
    int socket = -1;
    if (sip_platform_udp_channel_create(0, &socket, dest, port) != 0) {
      err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", fname, "sip_platform_udp_channel_create()");
      return -1;
    }
    if (sip_platform_udp_channel_sendto(socket, text, length, dest, port) != 0) {
      err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", fname, "sip_platform_udp_channel_sendto()");
      if (sip_platform_udp_channel_destroy(socket) != 0) {
        err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", fname, "sip_platform_udp_channel_destroy()");
      }
      return -1;
    }
    if (sip_platform_udp_channel_destroy(socket) != 0) {
      err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", fname, "sip_platform_udp_channel_destroy()");
      return -1;
    }
  }
  if (sip_wire_tap) sip_wire_tap(text, length);
  if (SipDebugMessage) {
    buginf("sipio-sent---> ");
    platform_print_sip_msg(text);
  }

  if (ccb) {
    if (ccb->index <= REG_BACKUP_CCB && retransmit) {
      sip_platform_msg_timer_stop(ccb->index);
      if ((interval > 0 && udp) || (transport && strcmp(transport, "TCP") == 0 &&
                                    send_result == SIP_TCP_SEND_NOT_CONNECTED)) {
        ccb->retx_restarted = 1;
        void* data = registration ? static_cast<void*>(ccb)
                                  : reinterpret_cast<void*>(static_cast<intptr_t>(ccb->index));
        if (sip_platform_msg_timer_start(static_cast<uint32_t>(interval), data, ccb->index, text,
                                         static_cast<int>(length), type, dest, port, registration) != 0) {
          err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", fname, "sip_platform_msg_timer_start()");
          ccb->retx_restarted = 0;
        }
      }
    } else if (ccb->index >= REG_FALLBACK_CCB_START && handle != -1 && stream) {
      // A fallback server's connection that does not become writable within 2 s is dropped.
      struct pollfd check = {handle, POLLOUT, 0};
      if (poll(&check, 1, 2000) <= 0 || !(check.revents & POLLOUT)) {
        buginf("fallback ccb socket not connected, marking socket as invalid\n");
        for (auto& server : BRIXA_Device_Specific_Config_Table) {
          if (util_compare_ip(&server.ip, dest) && server.port == port) {
            sip_tcp_purge_entry(sip_tcp_fd_to_connid(handle));
            server.handle = -1;
            server.listen_port = 0;
            break;
          }
        }
      }
    }
    if ((type == sipMethodBye || type == sipMethodCancel) && ccb->index < MAX_CALL_CCBS) {
      gCallHistory[ccb->index].last_bye_dest_ipaddr = *dest;
      gCallHistory[ccb->index].last_bye_dest_port = port;
    }
    return 0;
  }
  if (record) {
    auto* head = static_cast<sip_subs_record_head_t*>(record);
    head->sent = 1;
    sip_msg_timer_rec_t* timer_record = nullptr;
    void* data = nullptr;
    if (head->kind == 0) {
      if (head->subscription_index >= 0 && head->subscription_index < MAX_SCBS) {
        timer_record = &sipPlatformUISMSubNotTimers[head->subscription_index];
      }
      data = reinterpret_cast<void*>(static_cast<intptr_t>(head->subscription_index));
    } else if (head->kind == 1) {
      timer_record = static_cast<sip_msg_timer_rec_t*>(head->retry_timer_record);
      data = head->publication_handle;
    } else {
      int t1 = sip_config_timer_t1();
      auto timer = static_cast<zprTimer_t>(head->transaction_timer);
      if (!timer || zprStartTimer(timer, static_cast<uint32_t>(64 * t1), head->transaction_timer_data) != 0) {
        buginf("SIP : %s : unable to start the transaction timer\n", fname);
      }
      return 0;
    }
    if (interval > 0 && timer_record &&
        sip_platform_msg_timer_subnot_start(static_cast<uint32_t>(interval), timer_record, data, text,
                                            static_cast<int>(length), type, dest, port) != 0) {
      err_msg("SIP : %s : %s failed\n", fname, "sip_platform_msg_timer_subnot_start");
    }
  }
  return 0;
}
