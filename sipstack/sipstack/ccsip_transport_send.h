#pragma once
// The send path: every SIP message the stack sends leaves through
// sipTransportCreateSendMessage (a built message) or sipTransportSendMessage (a stored
// text sent again). It chooses the destination (given, the CCB's outbound proxy, or an
// established server connection), the channel (the server's UDP socket, its TCP/TLS
// connection, or a one-time UDP socket) and arms the retransmission timer where the
// transport needs one. Over TCP and TLS only the servers' own connections carry messages.
//
// It also keeps a one-line record of the last request sent or received, which goes with
// the unregistration reason into the out-of-service alarm. SIP task only.

#include <cstdint>

#include "sipstack/common/zpr_ipaddr.h"
#include "sipstack/sipstack/ccsip_ccb.h"
#include "sipstack/sipstack/httpish.h"

/// Diagnostics tap: when set, sees the bytes of every message that went out.
typedef void (*sip_wire_tap_fn)(const char* text, uint32_t length);
extern sip_wire_tap_fn sip_wire_tap;

#define SIP_LAST_MSG_INFO_SIZE 200
extern char info_of_last_sip_msg_xchanged[SIP_LAST_MSG_INFO_SIZE];

/// Sends a built message; the message is freed in every case. 0 or -1.
int sipTransportCreateSendMessage(sip_ccb_rec_t* ccb, sip_message_rec_t* message, int type, zpr_ip_addr_t* dest,
                                  uint16_t port, boolean registration, boolean retransmit, int interval,
                                  void* record, int coupled_index);
/// Sends a text; the destination may be overwritten with the outbound proxy. 0 or -1.
int sipTransportSendMessage(sip_ccb_rec_t* ccb, char* text, uint32_t length, int type, zpr_ip_addr_t* dest,
                            uint16_t port, boolean registration, boolean retransmit, int interval, void* record);
void ccsip_store_send_msg_for_alarm(const sip_message_rec_t* message);
void ccsip_store_rcvd_msg_for_alarm(const sip_message_rec_t* message);
