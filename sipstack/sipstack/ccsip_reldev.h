#pragma once
// Reliable delivery of coupled messages: for the last 51 received requests and responses,
// what identifies each and the message the stack sent in answer (its coupled message: the
// response to a request, or the ACK to a response). A retransmission of a finished
// transaction is not processed again but answered with exactly the same bytes.
// Fixed array, linear scans, nothing allocated. SIP task only.

#include <cstdint>

#include "sipstack/common/zpr_ipaddr.h"
#include "sipstack/common/zpr_types.h"
#include "sipstack/sipstack/httpish.h"

#define MAX_RR_ENTRIES 51

typedef struct {
  uint8_t is_request;
  char call_id[128];
  uint32_t cseq;
  uint32_t method;
  char to_tag[256];
  char from_user[64];
  char from_host[64];
  char to_user[64];
  uint32_t code;
  char coupled_msg[SIP_UDP_MESSAGE_SIZE];
  uint32_t coupled_len;
  zpr_ip_addr_t dest_addr;
  uint16_t dest_port;
  uint8_t coupled_valid;
} sip_rel_dev_rec_t;

extern sip_rel_dev_rec_t gSIPRRList[MAX_RR_ENTRIES];
/// Always on; the checks consult the store only while it is set.
extern boolean SipRelDevEnabled;

void sipRelDevMessageStore(const sip_rel_dev_rec_t* record);
boolean sipRelDevMessageIsDuplicate(const sip_rel_dev_rec_t* record, int* index);
int sipRelDevCoupledMessageStore(const sip_message_rec_t* message, const char* call_id, uint32_t cseq,
                                 uint32_t method, boolean match_code, uint32_t code, const zpr_ip_addr_t* dest,
                                 uint16_t port, boolean ignore_to_tag);
int sipRelDevCoupledMessageSend(int index);
uint32_t sipRelDevGetStoredCoupledMessage(int index, char* buffer, uint32_t size);
void sipRelDevMessagesClear(const char* call_id, const char* from_user, const char* from_host, const char* to_user);
void sipRelDevAllMessagesClear();
