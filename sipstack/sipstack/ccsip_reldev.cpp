// Reliable delivery of coupled messages.

#include "sipstack/sipstack/ccsip_reldev.h"

#include <cstring>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/sipstack/ccsip_ccb.h"
#include "sipstack/sipstack/ccsip_checks.h"
#include "sipstack/sipstack/ccsip_messaging.h"
#include "sipstack/sipstack/ccsip_transport_send.h"
#include "sipstack/sipstack/httpish_writer.h"

// Keeps a ring of recently received messages, together with the exact bytes sent in answer to
// each, so that a retransmission can be answered without processing it again. A message is first
// stored with its identity; the answer is attached later by searching for that identity, and a
// duplicate check then yields the slot from which the answer can be sent or copied. The order
// matters: attaching an answer fails when the message was not stored before or has been
// overwritten since. Everything lives in this one array, where an empty call_id marks a free slot.
sip_rel_dev_rec_t gSIPRRList[MAX_RR_ENTRIES];
boolean SipRelDevEnabled = TRUE;

namespace {

// The slot to be written next. It may stand one past the end between calls and is wrapped when the
// next record is stored.
int next_slot = 0;

// Tags are compared without regard to case and white space, while the Call-ID, users and host must
// match exactly.
bool same_identity(const sip_rel_dev_rec_t& stored, const sip_rel_dev_rec_t& record) {
  return strcmp(stored.call_id, record.call_id) == 0 && stored.cseq == record.cseq && stored.method == record.method &&
         strcasecmp_ignorewhitespace(stored.to_tag, record.to_tag) == 0 &&
         strcmp(stored.from_user, record.from_user) == 0 && strcmp(stored.from_host, record.from_host) == 0 &&
         strcmp(stored.to_user, record.to_user) == 0;
}

}  // namespace

void sipRelDevMessageStore(const sip_rel_dev_rec_t* record) {
  if (!record) return;
  if (next_slot > MAX_RR_ENTRIES - 1) next_slot = 0;
  // The oldest entry is overwritten without notice once the ring is full: after 51 stores
  // next_slot is 51, and the next record goes to slot 0. The copied valid flag is cleared because
  // no answer belongs to this record yet.
  gSIPRRList[next_slot] = *record;
  gSIPRRList[next_slot].coupled_valid = 0;
  ++next_slot;
}

boolean sipRelDevMessageIsDuplicate(const sip_rel_dev_rec_t* record, int* index) {
  if (index) *index = -1;
  if (!record) return FALSE;
  for (int i = 0; i < MAX_RR_ENTRIES; ++i) {
    const sip_rel_dev_rec_t& stored = gSIPRRList[i];
    if (!stored.call_id[0] || !same_identity(stored, *record)) continue;
    // Responses to one request share the same identity, so their codes are compared too: a 200 is
    // not taken for a repeat of an earlier 180. Requests skip this comparison.
    if (!record->is_request && stored.code != record->code) continue;
    if (index) *index = i;
    return TRUE;
  }
  return FALSE;
}

// Returns the slot that took the answer, or -1. The To tag can be left out of the comparison,
// which is needed when a request arrived without a tag and the answer has added one.
int sipRelDevCoupledMessageStore(const sip_message_rec_t* message, const char* call_id, uint32_t cseq,
                                 uint32_t method, boolean match_code, uint32_t code, const zpr_ip_addr_t* dest,
                                 uint16_t port, boolean ignore_to_tag) {
  static const char fname[] = "sipRelDevCoupledMessageStore";
  if (!message || !call_id) return -1;
  char to_tag[MAX_SIP_TAG_LENGTH];
  sipGetMessageToTag(message, to_tag, sizeof(to_tag));
  for (int i = 0; i < MAX_RR_ENTRIES; ++i) {
    sip_rel_dev_rec_t& stored = gSIPRRList[i];
    if (!stored.call_id[0] || strcmp(stored.call_id, call_id) != 0 || stored.cseq != cseq || stored.method != method) {
      continue;
    }
    if (!ignore_to_tag && strcasecmp_ignorewhitespace(stored.to_tag, to_tag) != 0) continue;
    if (match_code && stored.code != code) continue;
    // On entry this is the room in the buffer, and after the write it is the number of bytes used.
    uint32_t length = SIP_UDP_MESSAGE_SIZE;
    if (httpish_msg_write(message, stored.coupled_msg, &length) != HSTATUS_SUCCESS) {
      err_msg("SIP : %s : sippmh_write() failed.\n", fname);
      return -1;
    }
    if (length == 0) {
      err_msg("SIP : %s : sippmh_write() returned empty buffer string.\n", fname);
      return -1;
    }
    stored.coupled_len = length;
    stored.dest_addr = dest ? *dest : ip_addr_invalid;
    stored.dest_port = port;
    // The flag is set last, once bytes, length and destination are all in place, because the
    // senders look at it before using them.
    stored.coupled_valid = 1;
    if (SipDebugMessage) {
      buginf("TOVAK-%s: %s: Storing for reTx (cseq=%d, method=%s, to_tag=<%s>)\n", "SIP_STORE", fname, cseq,
             sipGetMethodString(static_cast<int>(method)) ? sipGetMethodString(static_cast<int>(method)) : "",
             to_tag);
    }
    return i;
  }
  return -1;
}

int sipRelDevCoupledMessageSend(int index) {
  static const char fname[] = "sipRelDevCoupledMessageSend";
  if (index < 0 || index > MAX_RR_ENTRIES - 1) {
    err_msg("SIP : %s : Argument Check: idx (=%d) out of bounds.\n", fname, index);
    return -1;
  }
  sip_rel_dev_rec_t& stored = gSIPRRList[index];
  if (!stored.coupled_valid) {
    err_msg("SIP : %s : Duplicate message detected but failed to find valid coupled message. Stored message not "
            "sent.\n",
            fname);
    return -1;
  }
  // The stored bytes are sent from a copy: the send path writes its own buffer.
  char text[SIP_UDP_MESSAGE_SIZE + 1];
  memcpy(text, stored.coupled_msg, stored.coupled_len);
  // The array has one byte more than the largest stored message, so the terminator fits even at
  // full length.
  text[stored.coupled_len] = '\0';
  zpr_ip_addr_t dest = stored.dest_addr;
  if (sipTransportSendMessage(nullptr, text, stored.coupled_len, 0, &dest, stored.dest_port, FALSE, TRUE, 0,
                              nullptr) != 0) {
    err_msg("SIP : %s : sipTransportChannelSend() failed. Stored message not sent.\n", fname);
    return -1;
  }
  return 0;
}

uint32_t sipRelDevGetStoredCoupledMessage(int index, char* buffer, uint32_t size) {
  if (!buffer || index < 0 || index > MAX_RR_ENTRIES - 1) return 0;
  const sip_rel_dev_rec_t& stored = gSIPRRList[index];
  // A buffer that is too small yields 0 instead of a shortened message. The copied bytes are not
  // null-terminated, so the caller must use the returned length.
  if (!stored.coupled_valid || stored.coupled_len == 0 || stored.coupled_len > size) return 0;
  memcpy(buffer, stored.coupled_msg, stored.coupled_len);
  return stored.coupled_len;
}

// Removes each entry of one call, whatever its method, sequence number or tag. The write position
// stays where it is, so the freed slots are filled only when the ring comes round to them.
void sipRelDevMessagesClear(const char* call_id, const char* from_user, const char* from_host, const char* to_user) {
  if (!call_id || !from_user || !from_host || !to_user) return;
  for (auto& stored : gSIPRRList) {
    if (strcmp(stored.call_id, call_id) == 0 && strcmp(stored.from_user, from_user) == 0 &&
        strcmp(stored.from_host, from_host) == 0 && strcmp(stored.to_user, to_user) == 0) {
      memset(&stored, 0, sizeof(stored));
    }
  }
}

void sipRelDevAllMessagesClear() {
  memset(gSIPRRList, 0, sizeof(gSIPRRList));
  next_slot = 0;
}
