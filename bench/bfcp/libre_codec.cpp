/*
 * Encodes a HelloAck and a FloorRequestStatus with libre into the one buffer the object owns, then
 * parses the same bytes back. Both round trips rewind that buffer first, so a call overwrites the
 * last message, and both end in decode, which supplies the size they return.
 */
#include "bench/bfcp/libre_codec.h"

#include <re.h>

namespace {

// The lists our HelloAck carries.
bfcp_attrib kAttributes[] = {BFCP_FLOOR_ID,          BFCP_FLOOR_REQUEST_ID, BFCP_PRIORITY,
                             BFCP_REQUEST_STATUS,    BFCP_ERROR_CODE,       BFCP_SUPPORTED_ATTRS,
                             BFCP_SUPPORTED_PRIMS,   BFCP_FLOOR_REQ_INFO,   BFCP_FLOOR_REQ_STATUS,
                             BFCP_REQUESTED_BY_INFO};
// At one octet an entry the 16 primitives take 2 + 16 = 18 octets, padded to 20; with the 12-octet
// header and 2 + 10 for the attributes that makes 44.
bfcp_prim kPrimitives[] = {
    BFCP_FLOOR_REQUEST, BFCP_FLOOR_RELEASE, BFCP_FLOOR_REQUEST_STATUS, BFCP_FLOOR_QUERY,
    BFCP_FLOOR_STATUS, BFCP_HELLO, BFCP_HELLO_ACK, BFCP_ERROR, static_cast<bfcp_prim>(14),
    static_cast<bfcp_prim>(15), static_cast<bfcp_prim>(16), static_cast<bfcp_prim>(17),
    static_cast<bfcp_prim>(18), static_cast<bfcp_prim>(91), static_cast<bfcp_prim>(92),
    static_cast<bfcp_prim>(93)};

size_t decode(mbuf* mb) {
  const size_t size = mb->end;
  // Encoding leaves pos behind the last octet written, so parsing has to start again from 0.
  mb->pos = 0;
  bfcp_msg* msg = nullptr;
  if (bfcp_msg_decode(&msg, mb) != 0) return 0;
  mem_deref(msg);
  return size;
}

}  // namespace

LibreCodec::LibreCodec() : buffer_(mbuf_alloc(512)) {}

LibreCodec::~LibreCodec() { mem_deref(buffer_); }

size_t LibreCodec::helloAckRoundTrip() {
  mbuf_rewind(buffer_);
  bfcp_supattr attributes{kAttributes, sizeof kAttributes / sizeof *kAttributes};
  bfcp_supprim primitives{kPrimitives, sizeof kPrimitives / sizeof *kPrimitives};
  if (bfcp_msg_encode(buffer_, 1, true, BFCP_HELLO_ACK, 5, 0, 3, 2, BFCP_SUPPORTED_ATTRS, 0,
                      &attributes, BFCP_SUPPORTED_PRIMS, 0, &primitives) != 0)
    return 0;
  return decode(buffer_);
}

size_t LibreCodec::floorRequestStatusRoundTrip() {
  mbuf_rewind(buffer_);
  uint16_t floorRequestId = 2, floorId = 2, requestedBy = 3;
  bfcp_reqstatus status{BFCP_GRANTED, 0};
  // Each attribute is a type, a count of direct sub-attributes and a value. The 3 covers OVERALL,
  // FLOOR and REQUESTED_BY; REQUEST_STATUS belongs to the 1 of OVERALL.
  if (bfcp_msg_encode(buffer_, 1, true, BFCP_FLOOR_REQUEST_STATUS, 5, 1, 3, 1,
                      BFCP_FLOOR_REQ_INFO, 3, &floorRequestId,
                      BFCP_OVERALL_REQ_STATUS, 1, &floorRequestId,
                      BFCP_REQUEST_STATUS, 0, &status,
                      BFCP_FLOOR_REQ_STATUS, 0, &floorId,
                      BFCP_REQUESTED_BY_INFO, 0, &requestedBy) != 0)
    return 0;
  return decode(buffer_);
}
