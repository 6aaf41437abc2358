#include "media/src/bfcp/ECC_BFCPLIB.h"

#include <algorithm>
#include <cstring>

// Attributes written, per kind (first octet is kind << 1 with the M bit clear):
//   BENEFICIARY-ID          02 04 id16
//   FLOOR-ID                04 04 id16              once per non-zero floorIds slot
//   FLOOR-REQUEST-ID        06 04 id16
//   PRIORITY                08 04 prio<<5 00
//   REQUEST-STATUS          0A 04 status qpos
//   ERROR-CODE              0C 04 code 00
//   SUPPORTED-ATTRIBUTES    14 0C 04 06 08 0A 0C 14 16 1E 22 20
//   SUPPORTED-PRIMITIVES    16 12 01 02 04 07 08 0B 0C 0D 0E 0F 10 11 12 5B 5C 5D 00 00
//   FLOOR-REQUEST-INFORMATION  1E 14 frid
//                              24 08 frid  0A 04 status qpos     (OVERALL-REQUEST-STATUS)
//                              22 04 floorIds[0]                 (FLOOR-REQUEST-STATUS)
//                              20 04 requestedById               (REQUESTED-BY-INFORMATION)
//   FLOOR-REQUEST-STATUS    22 04 floorIds[0]
// Every attribute is a whole number of words, so the payload length is always exact.

namespace {

// The kinds this client understands, announced in HelloAck (kind << 1).
const uint8_t kSupportedAttributes[] = {0x04, 0x06, 0x08, 0x0A, 0x0C, 0x14, 0x16, 0x1E, 0x22, 0x20};
// The primitives it understands, both numberings of the acknowledgements included.
const uint8_t kSupportedPrimitives[] = {1,  2,  4,  7,  8,  11, 12, 13,
                                        14, 15, 16, 17, 18, 91, 92, 93};

uint8_t typeOctet(BFCP_ATTRIBUTE kind) { return static_cast<uint8_t>(kind << 1); }

// Appends to a packet whose capacity the callers never exceed: the largest message built
// here is 44 octets.
class Writer {
 public:
  explicit Writer(ECC_BINPACKET* packet) : packet_(packet) {}
  void u8(uint32_t v) { packet_->data[packet_->length++] = static_cast<uint8_t>(v); }
  void u16(uint32_t v) {
    u8(v >> 8);
    u8(v);
  }
  void u32(uint32_t v) {
    u16(v >> 16);
    u16(v);
  }
  // An attribute whose value is one 16-bit field: kind, length 4, value.
  void attr16(BFCP_ATTRIBUTE kind, uint16_t v) {
    u8(typeOctet(kind));
    u8(4);
    u16(v);
  }
  // An attribute whose value is two octets.
  void attr8x2(BFCP_ATTRIBUTE kind, uint32_t first, uint32_t second) {
    u8(typeOctet(kind));
    u8(4);
    u8(first);
    u8(second);
  }
  void bytes(const uint8_t* p, size_t n) {
    std::memcpy(packet_->data + packet_->length, p, n);
    packet_->length += static_cast<int32_t>(n);
  }
  void patch16(int at, uint32_t v) {
    packet_->data[at] = static_cast<uint8_t>(v >> 8);
    packet_->data[at + 1] = static_cast<uint8_t>(v);
  }

 private:
  ECC_BINPACKET* packet_;
};

void encodeAttribute(Writer& out, const ECC_BFCPMSG& m, uint8_t kind) {
  switch (kind) {
    case BFCP_ATTR_BENEFICIARY_ID:
      out.attr16(BFCP_ATTR_BENEFICIARY_ID, m.beneficiaryId);
      break;
    case BFCP_ATTR_FLOOR_ID:
      for (uint16_t floorId : m.floorIds)
        if (floorId != 0) out.attr16(BFCP_ATTR_FLOOR_ID, floorId);
      break;
    case BFCP_ATTR_FLOOR_REQUEST_ID:
      out.attr16(BFCP_ATTR_FLOOR_REQUEST_ID, m.floorRequestId);
      break;
    case BFCP_ATTR_PRIORITY:
      out.attr8x2(BFCP_ATTR_PRIORITY, (m.priority << 5) & 0xFF, 0);
      break;
    case BFCP_ATTR_REQUEST_STATUS:
      out.attr8x2(BFCP_ATTR_REQUEST_STATUS, static_cast<uint32_t>(m.requestStatus) & 0xFF,
                  m.queuePosition);
      break;
    case BFCP_ATTR_ERROR_CODE:
      out.attr8x2(BFCP_ATTR_ERROR_CODE, m.errorCode & 0xFF, 0);
      break;
    case BFCP_ATTR_SUPPORTED_ATTRIBUTES:
      out.u8(typeOctet(BFCP_ATTR_SUPPORTED_ATTRIBUTES));
      out.u8(2 + sizeof kSupportedAttributes);
      out.bytes(kSupportedAttributes, sizeof kSupportedAttributes);
      break;
    case BFCP_ATTR_SUPPORTED_PRIMITIVES:
      out.u8(typeOctet(BFCP_ATTR_SUPPORTED_PRIMITIVES));
      out.u8(2 + sizeof kSupportedPrimitives);
      out.bytes(kSupportedPrimitives, sizeof kSupportedPrimitives);
      out.u16(0);  // padding to a word
      break;
    case BFCP_ATTR_FLOOR_REQUEST_INFORMATION:
      out.u8(typeOctet(BFCP_ATTR_FLOOR_REQUEST_INFORMATION));
      out.u8(20);
      out.u16(m.floorRequestId);
      out.u8(typeOctet(BFCP_ATTR_OVERALL_REQUEST_STATUS));
      out.u8(8);
      out.u16(m.floorRequestId);
      out.attr8x2(BFCP_ATTR_REQUEST_STATUS, static_cast<uint32_t>(m.requestStatus) & 0xFF,
                  m.queuePosition);
      out.attr16(BFCP_ATTR_FLOOR_REQUEST_STATUS, m.floorIds[0]);
      out.attr16(BFCP_ATTR_REQUESTED_BY_INFORMATION, m.requestedById);
      break;
    case BFCP_ATTR_FLOOR_REQUEST_STATUS:
      out.attr16(BFCP_ATTR_FLOOR_REQUEST_STATUS, m.floorIds[0]);
      break;
    default:
      break;  // not sent by this client
  }
}

uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

uint32_t read32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

int validLength(const ECC_BINPACKET* packet) {
  return std::min<int32_t>(std::max<int32_t>(packet->length, 0), ECC_BFCP_MAX_PACKET);
}

void readHeader(ECC_BFCPMSG* m, const uint8_t* d) {
  m->version = static_cast<uint8_t>(d[0] >> 5);
  m->primitive = static_cast<BFCP_PRIMITIVE>(d[1]);
  m->payloadLength = read16(d + 2);
  m->confId = read32(d + 4);
  m->transactionId = read16(d + 8);
  m->userId = read16(d + 10);
  m->responder = false;  // the R bit is not needed by the receive path
}

// SUPPORTED-ATTRIBUTES: one octet per kind (kind << 1), or, from older peers, 16-bit entries
// whose first octet is zero.
void decodeSupportedAttributes(ECC_BFCPMSG* m, const uint8_t* value, int valueLength, int L) {
  if (valueLength <= 0) return;
  int stored = 0;
  if (value[0] != 0) {
    for (int i = 0; i < valueLength && stored < ECC_BFCP_MAX_ATTRIBUTES; ++i)
      m->supportedAttributes[stored++] = static_cast<uint8_t>(value[i] >> 1);
    return;
  }
  const int entries = L >= 3 ? (L - 3) / 2 : 0;
  for (int i = 0; i < entries && stored < ECC_BFCP_MAX_ATTRIBUTES && 2 * i + 1 < valueLength; ++i)
    m->supportedAttributes[stored++] = value[2 * i + 1];
}

int alignUp(int offset) { return (offset + 3) & ~3; }

}  // namespace

int ECC_BFCPLIB_create_bfcp_message(ECC_BFCPMSG* m, uint16_t primitive, uint32_t confId,
                                    uint16_t transactionId, uint16_t userId, uint16_t floorId,
                                    uint16_t floorRequestId, uint32_t requestStatus,
                                    uint32_t errorCode, uint16_t requestedById, bool responder) {
  ECC_BFCPLIB_initBfcpPacket(m);
  m->version = 1;
  m->primitive = static_cast<BFCP_PRIMITIVE>(primitive);
  m->confId = confId;
  m->transactionId = transactionId;
  m->userId = userId;
  m->responder = responder;

  auto attributes = [m](std::initializer_list<BFCP_ATTRIBUTE> kinds) {
    int i = 0;
    for (BFCP_ATTRIBUTE kind : kinds) m->attributes[i++] = kind;
  };
  auto floorRequestInformation = [&] {
    m->floorIds[0] = floorId;
    m->floorRequestId = floorRequestId;
    m->requestStatus = static_cast<BFCP_REQUEST_STATUS_VALUES>(requestStatus);
    m->queuePosition = 0;
    m->requestedById = requestedById;
  };

  switch (primitive) {
    case BFCP_FLOOR_REQUEST:
    case BFCP_FLOOR_QUERY:
      m->floorIds[0] = floorId;
      attributes({BFCP_ATTR_FLOOR_ID});
      break;
    case BFCP_FLOOR_RELEASE:
      m->floorIds[0] = floorId;
      m->floorRequestId = floorRequestId;
      attributes({BFCP_ATTR_FLOOR_REQUEST_ID, BFCP_ATTR_FLOOR_ID});
      break;
    case BFCP_FLOOR_REQUEST_STATUS:
      floorRequestInformation();
      attributes({BFCP_ATTR_FLOOR_REQUEST_INFORMATION});
      break;
    case BFCP_FLOOR_STATUS:
      floorRequestInformation();
      attributes({BFCP_ATTR_FLOOR_ID, BFCP_ATTR_FLOOR_REQUEST_INFORMATION});
      break;
    case BFCP_HELLO_ACK:
      attributes({BFCP_ATTR_SUPPORTED_ATTRIBUTES, BFCP_ATTR_SUPPORTED_PRIMITIVES});
      break;
    case BFCP_ERROR:
      m->errorCode = errorCode;
      attributes({BFCP_ATTR_ERROR_CODE});
      break;
    default:
      break;  // header only
  }
  return 1;
}

int ECC_BFCPLIB_encode(ECC_BINPACKET* packet, const ECC_BFCPMSG* m) {
  ECC_BFCPLIB_clearBinPacket(packet);
  Writer out(packet);
  out.u8(((m->version & 0x07u) << 5) | (m->responder ? 0x10u : 0u));
  out.u8(static_cast<uint32_t>(m->primitive) & 0xFF);
  out.u16(0);  // payload length, filled in below
  out.u32(m->confId);
  out.u16(m->transactionId);
  out.u16(m->userId);
  for (uint8_t kind : m->attributes) {
    if (kind == BFCP_ATTR_END) break;
    encodeAttribute(out, *m, kind);
  }
  const int payload = packet->length - ECC_BFCP_HEADER_SIZE;
  out.patch16(2, static_cast<uint32_t>(payload / 4));
  return payload > 0 ? 1 : 0;
}

bool ECC_BFCPLIB_decodeHeader(ECC_BFCPMSG* m, const ECC_BINPACKET* packet) {
  if (validLength(packet) < ECC_BFCP_HEADER_SIZE) return false;
  readHeader(m, packet->data);
  return true;
}

bool ECC_BFCPLIB_decodePacket(ECC_BFCPMSG* m, bool* more, ECC_BINPACKET* packet) {
  *more = false;
  if (packet->length < ECC_BFCP_HEADER_SIZE || packet->length > ECC_BFCP_MAX_PACKET) return false;
  readHeader(m, packet->data);
  if (m->version == 0 || m->payloadLength >= 255 ||
      !ECC_BFCPLIB_header_has_valid_primitive(static_cast<uint32_t>(m->primitive)) ||
      packet->length < ECC_BFCP_HEADER_SIZE + 4 * m->payloadLength)
    return false;
  const int end = ECC_BFCPLIB_decodeTlvBody(m, packet, ECC_BFCP_HEADER_SIZE);
  if (end != packet->length) {
    ECC_BFCPLIB_popDecodedPacket(packet, end);
    *more = true;
  }
  return true;
}

int ECC_BFCPLIB_decodeTlvBody(ECC_BFCPMSG* m, const ECC_BINPACKET* packet, int offset) {
  const int span = static_cast<uint16_t>(m->payloadLength * 4);
  if (span == 0 || offset < 0 || offset >= validLength(packet)) return offset;
  // Never past the payload the header announces, nor past the packet.
  const int end = std::min(offset + span, validLength(packet));
  const uint8_t* d = packet->data;
  int floorSlot = 0;
  int pos = offset;
  while (pos < end) {
    const int available = end - pos;
    if (available < 2) {
      pos = end;  // a stray octet cannot start an attribute
      break;
    }
    const int kind = d[pos] >> 1;
    const int L = d[pos + 1];
    // A field is read only when both the attribute and the payload hold it.
    auto holds = [&](int octets) { return L >= octets && available >= octets; };
    // Attributes are skipped by their padded length, never by less than one word, so the
    // offset always moves forward and lengths that lie cannot turn values into attributes.
    int next = alignUp(pos + std::max(L, 4));
    switch (kind) {
      case BFCP_ATTR_FLOOR_ID:
        if (holds(4) && floorSlot < ECC_BFCP_MAX_FLOOR_IDS) m->floorIds[floorSlot++] = read16(d + pos + 2);
        break;
      case BFCP_ATTR_FLOOR_REQUEST_ID:
        if (holds(4)) m->floorRequestId = read16(d + pos + 2);
        break;
      case BFCP_ATTR_PRIORITY:
        if (holds(3)) m->priority = d[pos + 2] >> 5;
        break;
      case BFCP_ATTR_REQUEST_STATUS:
        if (holds(4)) {
          m->requestStatus = static_cast<BFCP_REQUEST_STATUS_VALUES>(d[pos + 2]);
          m->queuePosition = d[pos + 3];
        }
        break;
      case BFCP_ATTR_ERROR_CODE:
        if (holds(3)) m->errorCode = d[pos + 2];  // error details are not used
        break;
      case BFCP_ATTR_SUPPORTED_ATTRIBUTES:
        decodeSupportedAttributes(m, d + pos + 2, std::min(L, available) - 2, L);
        break;
      case BFCP_ATTR_SUPPORTED_PRIMITIVES: {
        const int count = std::min(std::min(L, available) - 2, int{ECC_BFCP_MAX_PRIMITIVES});
        for (int i = 0; i < count; ++i) m->supportedPrimitives[i] = d[pos + 2 + i];
        break;
      }
      // Grouped attributes: their leading id is taken and decoding continues with their
      // sub-attributes, so REQUEST-STATUS and FLOOR-REQUEST-STATUS inside a
      // FLOOR-REQUEST-INFORMATION reach the record.
      case BFCP_ATTR_FLOOR_REQUEST_INFORMATION:
      case BFCP_ATTR_OVERALL_REQUEST_STATUS:
        if (holds(4)) m->floorRequestId = read16(d + pos + 2);
        next = pos + 4;
        break;
      case BFCP_ATTR_FLOOR_REQUEST_STATUS:
        if (holds(4) && floorSlot < ECC_BFCP_MAX_FLOOR_IDS) m->floorIds[floorSlot++] = read16(d + pos + 2);
        next = pos + 4;
        break;
      case BFCP_ATTR_REQUESTED_BY_INFORMATION:
        if (holds(4)) m->requestedById = read16(d + pos + 2);
        next = pos + 4;
        break;
      default:
        break;  // STATUS-INFO, texts and kinds this client does not use
    }
    pos = next;
  }
  return std::min(pos, end);
}

void ECC_BFCPLIB_popDecodedPacket(ECC_BINPACKET* packet, int count) {
  const int length = validLength(packet);
  count = std::min(std::max(count, 0), length);
  std::memmove(packet->data, packet->data + count, static_cast<size_t>(length - count));
  packet->length = length - count;
}

uint16_t ECC_BFCPLIB_get_transid(const ECC_BINPACKET* packet) {
  if (validLength(packet) < 10) return 0;
  return static_cast<uint16_t>((packet->data[8] << 8) + packet->data[9]);
}

bool ECC_BFCPLIB_header_has_valid_primitive(uint32_t primitive) {
  return primitive <= BFCP_GOODBYE_ACK || (primitive >= BFCP_FLOOR_REQ_STATUS_ACK &&
                                           primitive <= BFCP_FLOOR_STATUS_ACK);
}

void ECC_BFCPLIB_clearBinPacket(ECC_BINPACKET* packet) { std::memset(packet, 0, sizeof *packet); }

void ECC_BFCPLIB_initBfcpPacket(ECC_BFCPMSG* m) { std::memset(m, 0, sizeof *m); }

void ECC_BFCPLIB_dumpMsg() {}
