#include "security/trell_msg.h"

#include <algorithm>
#include <cstring>

#include "security/sec_glue.h"
#include "security/sec_log.h"
#include "security/trell_clnt_private.h"

namespace {

const char* const TrellMsgNames[TRELL_MSG_MAX] = {
    "NONE",          "AUTH_REQ",       "AUTH_RES",       "KEY_GEN_REQ",    "KEY_GEN_RES",   "ENCRYPT_REQ",
    "ENCRYPT_RES",   "DECRYPT_REQ",    "DECRYPT_RES",    "STORE_CERT_REQ", "STORE_CERT_RES", "FETCH_CERT_REQ",
    "FETCH_CERT_RES", "DEL_CERT_REQ",  "DEL_CERT_RES",   "END_SESSION",    "RETRY_LATER",   "REQ_IN_PROGRESS",
    "STATUS_ENQUIRY", "STATUS",        "ABORT_REQ",      "ABORT_RES",
};
static_assert(sizeof(TrellMsgNames) / sizeof(TrellMsgNames[0]) == TRELL_MSG_MAX, "one name per message type");

// The event each message type raises (messages the client sends or does not know raise NONE).
int eventOf(uint8_t type) {
  switch (type) {
    case TRELL_MSG_AUTH_REQ: return TRELL_S_AUTH_REQ;
    case TRELL_MSG_KEY_GEN_REQ: return TRELL_S_KEYGEN_REQ;
    case TRELL_MSG_ENCRYPT_REQ: return TRELL_S_ENCRYPT_REQ;
    case TRELL_MSG_DECRYPT_REQ: return TRELL_S_DECRYPT_REQ;
    case TRELL_MSG_STORE_CERT_REQ: return TRELL_S_STORE_CERT_REQ;
    case TRELL_MSG_FETCH_CERT_REQ: return TRELL_S_FETCH_CERT_REQ;
    case TRELL_MSG_DEL_CERT_REQ: return TRELL_S_DELETE_CERT_REQ;
    case TRELL_MSG_END_SESSION: return TRELL_S_END_SESSION_CMD;
    case TRELL_MSG_RETRY_LATER: return TRELL_S_TRELL_RETRY;
    case TRELL_MSG_STATUS_ENQUIRY: return TRELL_STATUS_INQ;
    case TRELL_MSG_ABORT_REQ: return TRELL_S_ABORT_REQ;
    default: return TRELL_S_NONE;
  }
}

TrellIE* newNode(uint16_t tag) {
  TrellIE* node = static_cast<TrellIE*>(zprMalloc(sizeof(TrellIE)));
  if (node) node->tag = tag;
  return node;
}

TrellIE* first(TrellIE** list, TrellIE* node) {
  if (node && list) *list = node;
  return node;
}

TrellIE* append(TrellIE* after, TrellIE* node) {
  if (node == nullptr) return nullptr;
  if (after) {
    node->next = after->next;
    after->next = node;
  }
  return node;
}

TrellIE* inlineNode(uint16_t tag, const uint8_t* bytes, uint16_t length) {
  TrellIE* node = newNode(tag);
  if (node == nullptr) return nullptr;
  std::memcpy(node->inlineValue, bytes, length);
  node->value = node->inlineValue;
  node->length = length;
  return node;
}

TrellIE* referenceNode(uint16_t tag, const void* bytes, uint16_t length) {
  if (bytes == nullptr || length == 0) return nullptr;
  TrellIE* node = newNode(tag);
  if (node == nullptr) return nullptr;
  node->value = static_cast<const uint8_t*>(bytes);
  node->length = length;
  return node;
}

TrellIE* ownedNode(uint16_t tag, uint8_t* buffer, uint16_t length) {
  if (buffer == nullptr) return nullptr;
  TrellIE* node = newNode(tag);
  if (node == nullptr) {
    zprFree(buffer);
    return nullptr;
  }
  node->value = buffer;
  node->length = length;
  node->owned = 1;
  return node;
}

int referenceGetter(const uint8_t* items, uint16_t length, uint8_t tag, uint8_t** value, uint16_t* valueLength,
                    int flags) {
  if (value == nullptr || valueLength == nullptr) return 0;
  *value = nullptr;
  *valueLength = 0;
  return trellGetIEGeneric(items, length, tag, 0, nullptr, value, valueLength, flags);
}

void resetReassembly(TrellScb* s) {
  zprFree(s->body);
  s->body = nullptr;
  s->bodyLength = 0;
  s->bodyCount = 0;
  s->headerCount = 0;
}

}  // namespace

const char* trellMsgName(unsigned type) { return type < TRELL_MSG_MAX ? TrellMsgNames[type] : "?"; }

uint16_t trellGetU16(const uint8_t* bytes) { return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]); }
uint32_t trellGetU32(const uint8_t* bytes) {
  return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
         (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
}
void trellPutU16(uint8_t* bytes, uint16_t value) {
  bytes[0] = static_cast<uint8_t>(value >> 8);
  bytes[1] = static_cast<uint8_t>(value);
}
void trellPutU32(uint8_t* bytes, uint32_t value) {
  bytes[0] = static_cast<uint8_t>(value >> 24);
  bytes[1] = static_cast<uint8_t>(value >> 16);
  bytes[2] = static_cast<uint8_t>(value >> 8);
  bytes[3] = static_cast<uint8_t>(value);
}

TrellIE* trellBldVersion(TrellIE** list, uint8_t version) { return first(list, inlineNode(TRELL_IE_VERSION, &version, 1)); }
TrellIE* trellBldAuthType(TrellIE** list, uint8_t authType) {
  return first(list, inlineNode(TRELL_IE_AUTH_TYPE, &authType, 1));
}
TrellIE* trellBldCertType(TrellIE** list, uint8_t certType) {
  return first(list, inlineNode(TRELL_IE_CERT_TYPE, &certType, 1));
}
TrellIE* trellBldPubKey(TrellIE** list, const uint8_t* key, uint16_t length) {
  return first(list, referenceNode(TRELL_IE_PUB_KEY, key, length));
}
TrellIE* trellBldDelay(TrellIE** list, uint16_t seconds) {
  uint8_t value[2];
  trellPutU16(value, seconds);
  return first(list, inlineNode(TRELL_IE_DELAY, value, 2));
}
TrellIE* trellBldKeySize(TrellIE** list, uint16_t bits) {
  uint8_t value[2];
  trellPutU16(value, bits);
  return first(list, inlineNode(TRELL_IE_KEY_SIZE, value, 2));
}

TrellIE* trellBldCertID(TrellIE** list, const uint8_t* a, uint16_t aLength, const uint8_t* b, uint16_t bLength) {
  if (a == nullptr || b == nullptr || aLength < 2 || aLength > 512 || bLength < 2 || bLength > 512) return nullptr;
  const uint16_t size = static_cast<uint16_t>(aLength + bLength + 4);
  uint8_t* value = static_cast<uint8_t*>(zprMalloc(size));
  if (value == nullptr) return nullptr;
  trellPutU16(value, aLength);
  std::memcpy(value + 2, a, aLength);
  trellPutU16(value + 2 + aLength, bLength);
  std::memcpy(value + 4 + aLength, b, bLength);
  return first(list, ownedNode(TRELL_IE_CERT_ID, value, size));
}

TrellIE* trellBldCert(TrellIE** list, const uint8_t* certificate, uint16_t length, uint8_t type) {
  if (certificate == nullptr || length == 0 || length > 0xFFFF - 5) return nullptr;
  const uint16_t size = static_cast<uint16_t>(length + 5);
  uint8_t* value = static_cast<uint8_t*>(zprMalloc(size));
  if (value == nullptr) return nullptr;
  value[0] = 1;
  trellPutU16(value + 1, static_cast<uint16_t>(length + 2));
  value[3] = 0;
  value[4] = type;
  std::memcpy(value + 5, certificate, length);
  return first(list, ownedNode(TRELL_IE_CERT, value, size));
}

TrellIE* trellBldReason(TrellIE* after, uint8_t reason) { return append(after, inlineNode(TRELL_IE_REASON, &reason, 1)); }
TrellIE* trellBldDeviceID(TrellIE* after, const char* text, uint16_t lengthWithZero) {
  return append(after, referenceNode(TRELL_IE_DEVICE_ID, text, lengthWithZero));
}
TrellIE* trellBldAuthString(TrellIE* after, const char* text, uint16_t lengthWithZero) {
  return append(after, referenceNode(TRELL_IE_AUTH_STRING, text, lengthWithZero));
}
TrellIE* trellBldDataBlk(TrellIE* after, const uint8_t* bytes, uint16_t length) {
  return append(after, referenceNode(TRELL_IE_DATA_BLK, bytes, length));
}
TrellIE* trellBldReasonInfo(TrellIE* after, const char* text, uint16_t lengthWithZero) {
  return append(after, referenceNode(TRELL_IE_REASON_INFO, text, lengthWithZero));
}

TrellIE* trellBldNEMB(TrellIE* after, const uint8_t* certificate, uint16_t certificateLength, const uint8_t* signature,
                      uint16_t signatureLength) {
  if (certificate == nullptr || certificateLength == 0 || (signatureLength && signature == nullptr) ||
      static_cast<unsigned>(certificateLength) + signatureLength + 6 > 0xFFFF)
    return nullptr;
  const uint16_t size = static_cast<uint16_t>(certificateLength + signatureLength + 6);
  uint8_t* value = static_cast<uint8_t*>(zprMalloc(size));
  if (value == nullptr) return nullptr;
  value[0] = 0;
  trellPutU16(value + 1, certificateLength);
  std::memcpy(value + 3, certificate, certificateLength);
  value[3 + certificateLength] = 0;
  trellPutU16(value + 4 + certificateLength, signatureLength);
  if (signatureLength) std::memcpy(value + 6 + certificateLength, signature, signatureLength);
  return append(after, ownedNode(TRELL_IE_NEMB, value, size));
}

int trellAddCert(TrellIE* node, const uint8_t* certificate, uint16_t length, uint8_t type) {
  if (node == nullptr || node->tag != TRELL_IE_CERT || certificate == nullptr || length == 0 || node->length == 0)
    return 0;
  const unsigned size = static_cast<unsigned>(node->length) + length + 4;
  if (size > 0xFFFF) return 0;
  uint8_t* value = static_cast<uint8_t*>(zprMalloc(size));
  if (value == nullptr) return 0;
  std::memcpy(value, node->value, node->length);
  value[0] = static_cast<uint8_t>(value[0] + 1);
  uint8_t* p = value + node->length;
  trellPutU16(p, static_cast<uint16_t>(length + 2));
  p[2] = 0;
  p[3] = type;
  std::memcpy(p + 4, certificate, length);
  if (node->owned) zprFree(const_cast<uint8_t*>(node->value));
  node->value = value;
  node->length = static_cast<uint16_t>(size);
  node->owned = 1;
  return 1;
}

void trellFreeGenericIEBuff(TrellIE* list) {
  while (list) {
    TrellIE* next = list->next;
    if (list->owned) zprFree(const_cast<uint8_t*>(list->value));
    zprFree(list);
    list = next;
  }
}

void trellBldMsg(uint8_t type, uint32_t sessionId, const TrellIE* firstNode, uint8_t** bytes, uint16_t* size) {
  if (bytes == nullptr || size == nullptr) return;
  *bytes = nullptr;
  *size = 0;
  unsigned total = TRELL_HEADER_SIZE;
  for (const TrellIE* n = firstNode; n; n = n->next) {
    if (n->length == 0) return;
    total += 3u + n->length;
  }
  if (total > 0xFFFF) return;
  uint8_t* frame = static_cast<uint8_t*>(zprMalloc(total));
  if (frame == nullptr) return;
  frame[0] = TRELL_PROTOCOL_BYTE;
  frame[1] = type;
  trellPutU32(frame + 2, sessionId);
  trellPutU16(frame + 6, static_cast<uint16_t>(total - TRELL_HEADER_SIZE));
  uint8_t* p = frame + TRELL_HEADER_SIZE;
  for (const TrellIE* n = firstNode; n; n = n->next) {
    p[0] = static_cast<uint8_t>(n->tag);
    trellPutU16(p + 1, n->length);
    std::memcpy(p + 3, n->value, n->length);
    p += 3 + n->length;
  }
  *bytes = frame;
  *size = static_cast<uint16_t>(total);
}

int trellGetIEGeneric(const uint8_t* items, uint16_t length, uint8_t tag, int fixedSize, uint8_t* fixed,
                      uint8_t** value, uint16_t* valueLength, int flags) {
  if (items == nullptr) return 0;
  // An item area that does not hold whole items is not searched at all.
  for (unsigned check = 0; check < length;) {
    if (length - check < 3) return 0;
    const uint16_t n = trellGetU16(items + check + 1);
    if (n > length - check - 3) return 0;
    check += 3u + n;
  }
  unsigned pos = 0;
  while (pos < length) {
    if (length - pos < 3) return 0;
    const uint8_t itemTag = items[pos];
    const uint16_t itemLength = trellGetU16(items + pos + 1);
    if (itemLength > length - pos - 3) return 0;
    const uint8_t* itemValue = items + pos + 3;
    if (itemTag == tag) {
      if (fixedSize == 1 || fixedSize == 2) {
        if (fixed == nullptr || itemLength > fixedSize) return 0;
        std::memcpy(fixed, itemValue, itemLength);
        return 1;
      }
      if (value == nullptr || valueLength == nullptr) return 0;
      *valueLength = itemLength;
      if (flags & TRELL_GET_COPY) {
        uint8_t* copy = static_cast<uint8_t*>(zprMalloc(itemLength ? itemLength : 1));
        if (copy == nullptr) return 0;
        std::memcpy(copy, itemValue, itemLength);
        *value = copy;
      } else {
        *value = const_cast<uint8_t*>(itemValue);
      }
      return 1;
    }
    pos += 3u + itemLength;
  }
  return 0;
}

int trellGetReason(const uint8_t* items, uint16_t length, uint8_t* reason) {
  return trellGetIEGeneric(items, length, TRELL_IE_REASON, 1, reason, nullptr, nullptr, 0);
}
int trellGetVersion(const uint8_t* items, uint16_t length, uint8_t* version) {
  return trellGetIEGeneric(items, length, TRELL_IE_VERSION, 1, version, nullptr, nullptr, 0);
}
int trellGetAuthType(const uint8_t* items, uint16_t length, uint8_t* authType) {
  return trellGetIEGeneric(items, length, TRELL_IE_AUTH_TYPE, 1, authType, nullptr, nullptr, 0);
}
int trellGetCertType(const uint8_t* items, uint16_t length, uint8_t* certType) {
  return trellGetIEGeneric(items, length, TRELL_IE_CERT_TYPE, 1, certType, nullptr, nullptr, 0);
}

namespace {
int getU16Item(const uint8_t* items, uint16_t length, uint8_t tag, uint16_t* out) {
  uint8_t raw[2] = {0, 0};
  uint8_t* value = nullptr;
  uint16_t valueLength = 0;
  // A 1-byte value is refused as well: the number is two bytes on the wire.
  if (!trellGetIEGeneric(items, length, tag, 0, nullptr, &value, &valueLength, 0) || valueLength != 2) return 0;
  std::memcpy(raw, value, 2);
  *out = trellGetU16(raw);
  return 1;
}
}  // namespace

int trellGetDelay(const uint8_t* items, uint16_t length, uint16_t* seconds) {
  return seconds ? getU16Item(items, length, TRELL_IE_DELAY, seconds) : 0;
}
int trellGetKeySize(const uint8_t* items, uint16_t length, uint16_t* bits) {
  return bits ? getU16Item(items, length, TRELL_IE_KEY_SIZE, bits) : 0;
}
int trellGetReasonInfo(const uint8_t* items, uint16_t length, uint8_t** value, uint16_t* valueLength, int flags) {
  return referenceGetter(items, length, TRELL_IE_REASON_INFO, value, valueLength, flags);
}
int trellGetDeviceID(const uint8_t* items, uint16_t length, uint8_t** value, uint16_t* valueLength, int flags) {
  return referenceGetter(items, length, TRELL_IE_DEVICE_ID, value, valueLength, flags);
}
int trellGetAuthString(const uint8_t* items, uint16_t length, uint8_t** value, uint16_t* valueLength, int flags) {
  return referenceGetter(items, length, TRELL_IE_AUTH_STRING, value, valueLength, flags);
}
int trellGetPubKey(const uint8_t* items, uint16_t length, uint8_t** value, uint16_t* valueLength, int flags) {
  return referenceGetter(items, length, TRELL_IE_PUB_KEY, value, valueLength, flags);
}
int trellGetDataBlk(const uint8_t* items, uint16_t length, uint8_t** value, uint16_t* valueLength, int flags) {
  return referenceGetter(items, length, TRELL_IE_DATA_BLK, value, valueLength, flags);
}

int trellGetNumCert(const uint8_t* items, uint16_t length) {
  uint8_t* value = nullptr;
  uint16_t valueLength = 0;
  if (!trellGetIEGeneric(items, length, TRELL_IE_CERT, 0, nullptr, &value, &valueLength, 0) || valueLength == 0) return 0;
  return value[0];
}

int trellGetCert(const uint8_t* items, uint16_t length, uint8_t** certificate, uint16_t* certificateLength,
                 uint8_t* type, int index, int flags) {
  if (certificate == nullptr || certificateLength == nullptr || type == nullptr || index < 0) return 0;
  uint8_t* value = nullptr;
  uint16_t valueLength = 0;
  if (!trellGetIEGeneric(items, length, TRELL_IE_CERT, 0, nullptr, &value, &valueLength, 0) || valueLength == 0)
    return 0;
  if (value[0] < index + 1) return 0;
  unsigned pos = 1;
  for (int i = 0;; ++i) {
    if (valueLength - pos < 2) return 0;
    const uint16_t entry = trellGetU16(value + pos);
    if (entry <= 2 || static_cast<unsigned>(entry) + 2 > valueLength - pos) return 0;
    if (i == index) {
      *type = value[pos + 3];
      const uint16_t n = static_cast<uint16_t>(entry - 2);
      const uint8_t* der = value + pos + 4;
      if (flags & TRELL_GET_COPY) {
        uint8_t* copy = static_cast<uint8_t*>(zprMalloc(n));
        if (copy == nullptr) return 0;
        std::memcpy(copy, der, n);
        *certificate = copy;
      } else {
        *certificate = const_cast<uint8_t*>(der);
      }
      *certificateLength = n;
      return 1;
    }
    pos += entry + 2u;
  }
}

int trellGetCertID(const uint8_t* items, uint16_t length, uint8_t** a, uint8_t** b, int flags) {
  if (a == nullptr || b == nullptr) return 0;
  uint8_t* value = nullptr;
  uint16_t valueLength = 0;
  if (!trellGetIEGeneric(items, length, TRELL_IE_CERT_ID, 0, nullptr, &value, &valueLength, 0) || valueLength < 2)
    return 0;
  const uint16_t aLength = trellGetU16(value);
  if (static_cast<unsigned>(aLength) + 4 >= valueLength) return 0;
  const uint16_t bLength = trellGetU16(value + 2 + aLength);
  if (static_cast<unsigned>(aLength) + bLength + 4 > valueLength) return 0;
  if (flags & TRELL_GET_COPY) {
    uint8_t* first = static_cast<uint8_t*>(zprMalloc(aLength ? aLength : 1));
    if (first == nullptr) return 0;
    uint8_t* second = static_cast<uint8_t*>(zprMalloc(bLength ? bLength : 1));
    if (second == nullptr) {
      zprFree(first);
      return 0;
    }
    std::memcpy(first, value + 2, aLength);
    std::memcpy(second, value + 4 + aLength, bLength);
    *a = first;
    *b = second;
  } else {
    *a = value + 2;
    *b = value + 4 + aLength;
  }
  return 1;
}

void trell_clnt_rx_msg(const uint8_t* bytes, uint16_t length) {
  if (bytes == nullptr || length == 0) return;
  unsigned pos = 0;
  while (pos < length) {
    TrellScb* s = scb;
    if (s == nullptr) {
      if (TrellDebug) SEC_DEBUG("TRELL Clnt:trell_clnt_rx_msg, ** no session **\n");
      return;
    }
    if (s->headerCount < TRELL_HEADER_SIZE) {
      const unsigned take = std::min<unsigned>(TRELL_HEADER_SIZE - s->headerCount, length - pos);
      std::memcpy(s->header + s->headerCount, bytes + pos, take);
      s->headerCount = static_cast<uint16_t>(s->headerCount + take);
      pos += take;
      if (s->headerCount < TRELL_HEADER_SIZE) break;
      const uint16_t itemLength = trellGetU16(s->header + 6);
      const bool badProtocol = s->header[0] != TRELL_PROTOCOL_BYTE;
      const bool tooBig = itemLength > TRELL_MAX_ITEMS;
      if (badProtocol || tooBig) {
        resetReassembly(s);
        if (badProtocol) SEC_ERR("TRELL Clnt:bad Msg. proto %d (need %d)\n", s->header[0], TRELL_PROTOCOL_BYTE);
        if (tooBig) SEC_ERR("TRELL Clnt:Msg. %d bytes is too big\n", itemLength);
        trell_clnt_trell_conn_lost_notify();
        return;
      }
      s->bodyCount = 0;
      s->bodyLength = itemLength;
      if (itemLength > 0) {
        s->body = static_cast<uint8_t*>(zprMalloc(itemLength));
        if (s->body == nullptr) {
          resetReassembly(s);
          SEC_ERR("TRELL Clnt:No memory for %d bytes msg.\n", itemLength);
          trell_clnt_trell_conn_lost_notify();
          return;
        }
      }
    }
    if (s->bodyCount < s->bodyLength) {
      const unsigned take = std::min<unsigned>(s->bodyLength - s->bodyCount, length - pos);
      std::memcpy(s->body + s->bodyCount, bytes + pos, take);
      s->bodyCount = static_cast<uint16_t>(s->bodyCount + take);
      pos += take;
      if (s->bodyCount < s->bodyLength) break;
    }
    // One whole message: its event goes to the client.
    TrellEvent event;
    std::memset(&event, 0, sizeof(event));
    event.event = eventOf(s->header[1]);
    event.sessionId = trellGetU32(s->header + 2);
    event.items = s->body;
    event.itemsLength = s->bodyLength;
    if (s->header[1] == TRELL_MSG_END_SESSION) s->flags |= TRELL_FLAG_END_SESSION_RCVD;
    uint8_t* body = s->body;
    s->body = nullptr;  // the client reads it through the event; freed after dispatch
    s->headerCount = 0;
    s->bodyCount = 0;
    s->bodyLength = 0;
    trell_clnt_fsm(&event);
    zprFree(body);
    if (scb == nullptr) return;
  }
  if (scb != nullptr && (scb->headerCount != 0 || scb->bodyCount != 0)) trell_clnt_read_trell_msg();
}
