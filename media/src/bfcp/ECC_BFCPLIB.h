#pragma once
// BFCP message codec (RFC 4582, version 1, with the acknowledgements over UDP): an in-memory
// message record and the octets of one message, both ways. Covers the primitives and
// attributes the floor-control client sends and understands; not a general BFCP library.
//
// Common header, 12 octets, big-endian:
//
//    0                   1                   2                   3
//    0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1
//   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
//   | Ver |R| Res   |  Primitive    |        Payload Length         |
//   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
//   |                         Conference ID                         |
//   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
//   |         Transaction ID        |            User ID            |
//   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
//
// Payload Length counts the 4-octet words after the header. Each attribute is
//   | Type (7 bits) |M|    Length     |  value ... padding to a word  |
// where Length counts the two header octets and the value, not the padding. Attributes
// 15-18 are grouped: their value is a 16-bit id followed by sub-attributes.
//
// The functions hold no state, allocate nothing and take no locks; any thread may call them.
// The records hold no pointers, so they may be copied between threads as plain bytes.

#include <cstdint>

/// Octets a packet buffer holds; every message this client builds or accepts fits.
enum { ECC_BFCP_MAX_PACKET = 4096 };
/// Size of the common header.
enum { ECC_BFCP_HEADER_SIZE = 12 };
/// Capacities of the record's lists.
enum { ECC_BFCP_MAX_FLOOR_IDS = 3, ECC_BFCP_MAX_ATTRIBUTES = 19, ECC_BFCP_MAX_PRIMITIVES = 22 };

/// Primitive numbers. 14-18 are those of the drafts of RFC 4582's revision (14
/// FloorRequestStatusAck, 15 ErrorAck, 16 FloorStatusAck, 17 Goodbye, 18 GoodbyeAck), which
/// the peers of this client speak; RFC 8855 as published has no ErrorAck and numbers 15-17
/// FloorStatusAck, Goodbye, GoodbyeAck, so only 14 means the same there. 91-93 (the numbering
/// this client sends) name the same three acknowledgements as 14-16.
enum BFCP_PRIMITIVE : int32_t {
  BFCP_UNDEF_PRIM = 0,
  BFCP_FLOOR_REQUEST = 1,
  BFCP_FLOOR_RELEASE = 2,
  BFCP_FLOOR_REQUEST_QUERY = 3,
  BFCP_FLOOR_REQUEST_STATUS = 4,
  BFCP_USER_QUERY = 5,
  BFCP_USER_STATUS = 6,
  BFCP_FLOOR_QUERY = 7,
  BFCP_FLOOR_STATUS = 8,
  BFCP_CHAIR_ACTION = 9,
  BFCP_CHAIR_ACTION_ACK = 10,
  BFCP_HELLO = 11,
  BFCP_HELLO_ACK = 12,
  BFCP_ERROR = 13,
  BFCP_NEW_FLOOR_REQ_STATUS_ACK = 14,
  BFCP_NEW_ERROR_ACK = 15,
  BFCP_NEW_FLOOR_STATUS_ACK = 16,
  BFCP_GOODBYE = 17,
  BFCP_GOODBYE_ACK = 18,
  BFCP_FLOOR_REQ_STATUS_ACK = 91,
  BFCP_ERROR_ACK = 92,
  BFCP_FLOOR_STATUS_ACK = 93,
};

/// REQUEST-STATUS values; the floor events (BfcpEventType) use the same numbers.
enum BFCP_REQUEST_STATUS_VALUES : int32_t {
  BFCP_UNKNOWN = 0,
  BFCP_PENDING = 1,
  BFCP_ACCEPTED = 2,
  BFCP_GRANTED = 3,
  BFCP_DENIED = 4,
  BFCP_CANCELLED = 5,
  BFCP_RELEASED = 6,
  BFCP_REVOKED = 7,
};

/// Attribute kinds (RFC 4582 section 5.2) as they appear in the record's `attributes` list.
enum BFCP_ATTRIBUTE : uint8_t {
  BFCP_ATTR_END = 0,
  BFCP_ATTR_BENEFICIARY_ID = 1,
  BFCP_ATTR_FLOOR_ID = 2,
  BFCP_ATTR_FLOOR_REQUEST_ID = 3,
  BFCP_ATTR_PRIORITY = 4,
  BFCP_ATTR_REQUEST_STATUS = 5,
  BFCP_ATTR_ERROR_CODE = 6,
  BFCP_ATTR_ERROR_INFO = 7,
  BFCP_ATTR_PARTICIPANT_PROVIDED_INFO = 8,
  BFCP_ATTR_STATUS_INFO = 9,
  BFCP_ATTR_SUPPORTED_ATTRIBUTES = 10,
  BFCP_ATTR_SUPPORTED_PRIMITIVES = 11,
  BFCP_ATTR_USER_DISPLAY_NAME = 12,
  BFCP_ATTR_USER_URI = 13,
  BFCP_ATTR_BENEFICIARY_INFORMATION = 14,
  BFCP_ATTR_FLOOR_REQUEST_INFORMATION = 15,
  BFCP_ATTR_REQUESTED_BY_INFORMATION = 16,
  BFCP_ATTR_FLOOR_REQUEST_STATUS = 17,
  BFCP_ATTR_OVERALL_REQUEST_STATUS = 18,
};

/// A packet buffer: `length` valid octets of `data`.
struct ECC_BINPACKET {
  int32_t length;
  uint8_t data[ECC_BFCP_MAX_PACKET];
};

/// One message in decoded form.
struct ECC_BFCPMSG {
  uint8_t version;                   // 1 in every message built here
  BFCP_PRIMITIVE primitive;
  uint16_t payloadLength;            // words after the header, as received; unused to encode
  uint32_t confId;
  uint16_t transactionId;
  uint16_t userId;
  uint16_t floorIds[ECC_BFCP_MAX_FLOOR_IDS];  // 0: slot carries no floor id
  uint16_t floorRequestId;
  uint32_t priority;                 // 0-7
  BFCP_REQUEST_STATUS_VALUES requestStatus;
  uint8_t queuePosition;
  uint32_t errorCode;
  uint8_t attributes[ECC_BFCP_MAX_ATTRIBUTES];  // kinds to encode, in order; 0 ends the list
  uint8_t supportedAttributes[ECC_BFCP_MAX_ATTRIBUTES];  // from a received SUPPORTED-ATTRIBUTES
  uint8_t supportedPrimitives[ECC_BFCP_MAX_PRIMITIVES];  // from a received SUPPORTED-PRIMITIVES
  uint16_t beneficiaryId;
  uint16_t requestedById;
  bool responder;                    // the R bit: set on every message a floor control server sends
};

/// Clears the record, then fills version 1, the header, `responder` and the fields and
/// attribute list of the primitive: FloorRequest and FloorQuery carry FLOOR-ID; FloorRelease
/// FLOOR-REQUEST-ID and FLOOR-ID; FloorRequestStatus FLOOR-REQUEST-INFORMATION; FloorStatus
/// FLOOR-ID and FLOOR-REQUEST-INFORMATION; HelloAck SUPPORTED-ATTRIBUTES and
/// SUPPORTED-PRIMITIVES; Error ERROR-CODE; every other primitive nothing. Returns 1.
int ECC_BFCPLIB_create_bfcp_message(ECC_BFCPMSG* message, uint16_t primitive, uint32_t confId,
                                    uint16_t transactionId, uint16_t userId, uint16_t floorId,
                                    uint16_t floorRequestId, uint32_t requestStatus,
                                    uint32_t errorCode, uint16_t requestedById, bool responder);

/// Clears the packet and writes the message into it. Returns 1 when the message has a
/// payload, 0 for a header-only message. Attribute kinds the encoder does not know are
/// skipped, so encoding cannot fail.
int ECC_BFCPLIB_encode(ECC_BINPACKET* packet, const ECC_BFCPMSG* message);

/// Validates and decodes the first message of the packet into `message` (which the caller
/// clears). False, with `message` untouched, for a packet under 12 octets; false, with the
/// header fields filled in, for version 0, a payload of 255 words or more, a primitive outside
/// 0-18 and 91-93, or a payload that runs past the packet. On success, when octets follow the
/// message they are moved to the front of the packet and `more` is set.
bool ECC_BFCPLIB_decodePacket(ECC_BFCPMSG* message, bool* more, ECC_BINPACKET* packet);

/// Reads the header fields as decodePacket does, without checking them. False when the
/// packet is shorter than a header.
bool ECC_BFCPLIB_decodeHeader(ECC_BFCPMSG* message, const ECC_BINPACKET* packet);

/// Decodes the attributes of `message->payloadLength` words from `offset` on, never past the
/// packet. Returns the offset just after the last attribute read (the payload's end for a
/// well-formed message).
int ECC_BFCPLIB_decodeTlvBody(ECC_BFCPMSG* message, const ECC_BINPACKET* packet, int offset);

/// Drops the first `count` octets of the packet (all of them when `count` is larger).
void ECC_BFCPLIB_popDecodedPacket(ECC_BINPACKET* packet, int count);

/// Transaction id of an encoded message (octets 8 and 9); 0 for a packet under 10 octets.
uint16_t ECC_BFCPLIB_get_transid(const ECC_BINPACKET* packet);

/// True for the primitives a received header may carry: 0-18, 91, 92 and 93.
bool ECC_BFCPLIB_header_has_valid_primitive(uint32_t primitive);

void ECC_BFCPLIB_clearBinPacket(ECC_BINPACKET* packet);
void ECC_BFCPLIB_initBfcpPacket(ECC_BFCPMSG* message);

/// Kept for callers that trace messages; does nothing (messages are logged by the callers).
void ECC_BFCPLIB_dumpMsg();
