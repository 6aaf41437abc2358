// Feeds arbitrary bytes to the BFCP codec as the transaction handler's receive path would:
// decodePacket message after message until the datagram is used up, each decoded header
// rebuilt, encoded and decoded again to the same fields. A second mode (first octet odd) treats
// the bytes as a message record, so that encoding arbitrary attribute lists is covered, and
// runs decodeTlvBody from an arbitrary offset.

#include <cstdint>
#include <cstring>

#include "media/src/bfcp/ECC_BFCPLIB.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

void decodeDatagram(const uint8_t* data, size_t size) {
  ECC_BINPACKET packet;
  ECC_BFCPLIB_clearBinPacket(&packet);
  packet.length = static_cast<int32_t>(size);
  std::memcpy(packet.data, data, size);

  for (int round = 0; round < ECC_BFCP_MAX_PACKET; ++round) {
    ECC_BFCPMSG m;
    ECC_BFCPLIB_initBfcpPacket(&m);
    bool more = false;
    const int32_t before = packet.length;
    if (!ECC_BFCPLIB_decodePacket(&m, &more, &packet)) return;
    check(m.version != 0 && m.payloadLength < 255);
    check(ECC_BFCPLIB_header_has_valid_primitive(static_cast<uint32_t>(m.primitive)));

    // What the client builds from these fields reads back the same.
    ECC_BFCPMSG built;
    ECC_BFCPLIB_create_bfcp_message(&built, static_cast<uint16_t>(m.primitive), m.confId,
                                    m.transactionId, m.userId, m.floorIds[0], m.floorRequestId,
                                    static_cast<uint32_t>(m.requestStatus), m.errorCode,
                                    m.requestedById, (before & 1) != 0);
    ECC_BINPACKET encoded;
    ECC_BFCPLIB_encode(&encoded, &built);
    ECC_BFCPMSG back;
    ECC_BFCPLIB_initBfcpPacket(&back);
    bool backMore = true;
    check(ECC_BFCPLIB_decodePacket(&back, &backMore, &encoded));
    check(!backMore);
    check(back.primitive == built.primitive && back.confId == built.confId &&
          back.transactionId == built.transactionId && back.userId == built.userId);

    if (!more) return;
    check(packet.length > 0 && packet.length < before);  // always moves on
  }
  __builtin_trap();  // more messages than octets
}

void encodeRecord(const uint8_t* data, size_t size) {
  ECC_BFCPMSG m;
  ECC_BFCPLIB_initBfcpPacket(&m);
  std::memcpy(&m, data, size < sizeof m ? size : sizeof m);
  m.responder = (data[0] & 2) != 0;  // a bool must hold 0 or 1
  ECC_BINPACKET packet;
  ECC_BFCPLIB_encode(&packet, &m);
  check(packet.length >= ECC_BFCP_HEADER_SIZE && (packet.length - ECC_BFCP_HEADER_SIZE) % 4 == 0);
  check(((packet.data[2] << 8) | packet.data[3]) == (packet.length - ECC_BFCP_HEADER_SIZE) / 4);

  // The attributes again, read from an offset the input chooses.
  ECC_BFCPMSG read;
  ECC_BFCPLIB_initBfcpPacket(&read);
  read.payloadLength = m.payloadLength;
  const int offset = size > 1 ? data[1] : 0;
  const int end = ECC_BFCPLIB_decodeTlvBody(&read, &packet, offset);
  check(end >= offset && end <= ECC_BFCP_MAX_PACKET);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > ECC_BFCP_MAX_PACKET) return 0;
  decodeDatagram(data, size);
  if (data[0] & 1) encodeRecord(data, size);
  return 0;
}
