/*
 * Converts between BFCP datagrams and plain structs by way of libre's decoder and encoder.
 * Decoding copies the bytes into an mbuf, lets libre parse them, flattens the resulting attribute
 * tree into one list and takes libre's printed form along, so the result holds no pointer into
 * libre's memory. Encoding goes the other way: header fields and values are cast to libre's types,
 * passed by address to its variadic encoder, and the written bytes are copied out. The functions
 * share no state between calls.
 */
#include "media/tests/bfcp/peers/LibreBfcp.h"

#include <re.h>

#include <cstring>
#include <type_traits>

namespace librebfcp {

namespace {

// A number libre stores in one of its enum types as it came off the wire. Numbers the enum does
// not list (unknown primitives or attributes from the coder under test) are read as the
// underlying integer: reading them through the enum type would be undefined behaviour.
template <typename Enum>
int wireNumber(const Enum& stored) {
  // The copy takes the stored bits unchanged, so a primitive number that is missing from the enum
  // still comes out as that number.
  std::underlying_type_t<Enum> raw;
  static_assert(sizeof raw == sizeof stored, "the enum is stored as its underlying type");
  std::memcpy(&raw, &stored, sizeof raw);
  return static_cast<int>(raw);
}

// Owns one mbuf for the length of a scope, so early returns release it too. It must not be copied,
// as both copies would drop the same reference. The 512 octets are a starting size, since libre
// enlarges the mbuf when a write needs more room.
struct Buffer {
  Buffer() : mb(mbuf_alloc(512)) {}
  ~Buffer() { mem_deref(mb); }
  // Copies from the start of the storage up to the end mark and ignores the read/write position,
  // which stands behind the data after encoding.
  std::vector<uint8_t> bytes() const { return std::vector<uint8_t>(mb->buf, mb->buf + mb->end); }
  mbuf* mb;
};

// Appends the attributes depth first, each parent before its members. For a message from
// encodeFloorRequestInformation with a leading FLOOR-ID and a status text the levels run 0, 0, 1,
// 2, 2, 1: FLOOR-ID, the request information, the overall status with its two members, then the
// floor's status.
void collect(const list* attributes, int level, std::vector<Attribute>& out) {
  for (le* e = list_head(attributes); e != nullptr; e = e->next) {
    const bfcp_attr* a = static_cast<const bfcp_attr*>(e->data);
    Attribute d;
    d.type = wireNumber(a->type);
    d.level = level;
    switch (a->type) {
      case BFCP_BENEFICIARY_ID:
      case BFCP_FLOOR_ID:
      case BFCP_FLOOR_REQUEST_ID:
      case BFCP_BENEFICIARY_INFO:
      case BFCP_FLOOR_REQ_INFO:
      case BFCP_REQUESTED_BY_INFO:
      case BFCP_FLOOR_REQ_STATUS:
      case BFCP_OVERALL_REQ_STATUS:
        d.id = a->v.u16;
        break;
      case BFCP_PRIORITY:
        d.priority = a->v.priority;
        break;
      case BFCP_REQUEST_STATUS:
        d.status = a->v.reqstatus.status;
        d.queuePosition = a->v.reqstatus.qpos;
        break;
      case BFCP_ERROR_CODE:
        d.errorCode = a->v.errcode.code;
        // An ERROR-CODE without details has a null pointer here, and the vector then stays empty.
        if (a->v.errcode.details != nullptr)
          d.errorDetails.assign(a->v.errcode.details, a->v.errcode.details + a->v.errcode.len);
        break;
      case BFCP_SUPPORTED_ATTRS:
        for (size_t i = 0; i < a->v.supattr.attrc; ++i) d.list.push_back(a->v.supattr.attrv[i]);
        break;
      case BFCP_SUPPORTED_PRIMS:
        for (size_t i = 0; i < a->v.supprim.primc; ++i) d.list.push_back(wireNumber(a->v.supprim.primv[i]));
        break;
      default:
        if (a->v.str != nullptr) d.text = a->v.str;
        break;
    }
    out.push_back(d);
    // The recursion ends at attributes whose member list is empty.
    collect(&a->attrl, level + 1, out);
  }
}

// Adapter with the signature that libre's %H format expects: a print handler followed by its
// argument.
int print(struct re_printf* pf, void* arg) {
  return bfcp_msg_print(pf, static_cast<const bfcp_msg*>(arg));
}

}  // namespace

bool decode(const std::vector<uint8_t>& datagram, Message& out) {
  Buffer buffer;
  mbuf_write_mem(buffer.mb, datagram.data(), datagram.size());
  // Writing moved the position to the end and the decoder reads from the position, so without this
  // rewind it would find no data.
  buffer.mb->pos = 0;
  bfcp_msg* msg = nullptr;
  // On rejection `out` keeps whatever the caller had in it.
  if (bfcp_msg_decode(&msg, buffer.mb) != 0) return false;
  // collect() only appends, so a reused Message would otherwise keep its earlier attributes.
  out = Message();
  out.version = msg->ver;
  out.responder = msg->r;
  out.primitive = wireNumber(msg->prim);
  out.confId = msg->confid;
  out.transactionId = msg->tid;
  out.userId = msg->userid;
  collect(&msg->attrl, 0, out.attributes);
  char* printed = nullptr;
  // A failed rendering only leaves the text empty; the decoded message still counts as a success.
  if (re_sdprintf(&printed, "%H", print, msg) == 0 && printed != nullptr) out.printed = printed;
  mem_deref(printed);
  // Released last, because the attribute list and the strings read above belong to the message.
  mem_deref(msg);
  return true;
}

std::vector<uint8_t> encodeFloorRequestInformation(const Header& h, uint16_t floorRequestId,
                                                   int status, int queuePosition,
                                                   uint16_t floorId, const char* statusInfo,
                                                   bool leadingFloorId) {
  Buffer buffer;
  // The encoder takes a pointer to the pair, so both numbers are put into libre's struct first.
  // The queue position is narrowed to 8 bits: 255 is the highest that survives, and 256 would
  // become 0.
  bfcp_reqstatus requestStatus{static_cast<bfcp_reqstat>(status),
                               static_cast<uint8_t>(queuePosition)};
  // libre skips a leaf whose value is null, so an absent STATUS-INFO still counts as a member.
  const unsigned overallMembers = 2;
  // The number after the user id counts top-level attributes only: 2 with the FLOOR-ID, otherwise
  // 1. Each attribute is then a type, its member count and a value pointer, with the members
  // following directly. The request information's 2 covers the overall status and the floor
  // status, while the overall status's own 2 covers the request status and the text. A count that
  // does not match makes the encoder misread the arguments after it.
  if (leadingFloorId)
    bfcp_msg_encode(buffer.mb, 1, h.responder, static_cast<bfcp_prim>(h.primitive), h.confId,
                    h.transactionId, h.userId, 2, BFCP_FLOOR_ID, 0, &floorId,
                    BFCP_FLOOR_REQ_INFO, 2, &floorRequestId,
                    BFCP_OVERALL_REQ_STATUS, overallMembers, &floorRequestId,
                    BFCP_REQUEST_STATUS, 0, &requestStatus,
                    BFCP_STATUS_INFO, 0, statusInfo,
                    BFCP_FLOOR_REQ_STATUS, 0, &floorId);
  else
    bfcp_msg_encode(buffer.mb, 1, h.responder, static_cast<bfcp_prim>(h.primitive), h.confId,
                    h.transactionId, h.userId, 1,
                    BFCP_FLOOR_REQ_INFO, 2, &floorRequestId,
                    BFCP_OVERALL_REQ_STATUS, overallMembers, &floorRequestId,
                    BFCP_REQUEST_STATUS, 0, &requestStatus,
                    BFCP_STATUS_INFO, 0, statusInfo,
                    BFCP_FLOOR_REQ_STATUS, 0, &floorId);
  return buffer.bytes();
}

std::vector<uint8_t> encodeHelloAck(const Header& h, const std::vector<int>& attributes,
                                    const std::vector<int>& primitives) {
  Buffer buffer;
  std::vector<bfcp_attrib> attrv;
  for (int a : attributes) attrv.push_back(static_cast<bfcp_attrib>(a));
  std::vector<bfcp_prim> primv;
  for (int p : primitives) primv.push_back(static_cast<bfcp_prim>(p));
  // These structs only point into the two vectors, which therefore have to live until the encode
  // call returns.
  bfcp_supattr supattr{attrv.data(), attrv.size()};
  bfcp_supprim supprim{primv.data(), primv.size()};
  bfcp_msg_encode(buffer.mb, 1, h.responder, static_cast<bfcp_prim>(h.primitive), h.confId,
                  h.transactionId, h.userId, 2, BFCP_SUPPORTED_ATTRS, 0, &supattr,
                  BFCP_SUPPORTED_PRIMS, 0, &supprim);
  return buffer.bytes();
}

std::vector<uint8_t> encodeError(const Header& h, int code, const std::vector<uint8_t>& details,
                                 const char* errorInfo) {
  Buffer buffer;
  // libre's struct wants a non-const pointer, hence the copy; empty details are passed as null
  // with length 0.
  std::vector<uint8_t> copy = details;
  bfcp_errcode errcode{static_cast<bfcp_err>(code), copy.empty() ? nullptr : copy.data(),
                       copy.size()};
  bfcp_msg_encode(buffer.mb, 1, h.responder, static_cast<bfcp_prim>(h.primitive), h.confId,
                  h.transactionId, h.userId, 2, BFCP_ERROR_CODE, 0, &errcode, BFCP_ERROR_INFO, 0,
                  errorInfo);
  return buffer.bytes();
}

std::vector<uint8_t> encodeFloorRequestWithTexts(const Header& h, uint16_t floorId,
                                                 const char* userUri, const char* displayName,
                                                 const char* providedInfo) {
  Buffer buffer;
  // The count of 4 stays right when a text is null, because the skipped attribute still uses up
  // its place in the argument list: a null display name gives three attributes on the wire.
  bfcp_msg_encode(buffer.mb, 1, h.responder, static_cast<bfcp_prim>(h.primitive), h.confId,
                  h.transactionId, h.userId, 4, BFCP_USER_URI, 0, userUri, BFCP_FLOOR_ID, 0,
                  &floorId, BFCP_USER_DISP_NAME, 0, displayName, BFCP_PART_PROV_INFO, 0,
                  providedInfo);
  return buffer.bytes();
}

std::vector<uint8_t> encodeFloorRequestWithPriority(const Header& h, uint16_t beneficiary,
                                                    uint16_t floorId, int priority) {
  Buffer buffer;
  // The encoder reads the priority through a pointer to its enum type, so the int cannot be passed
  // directly.
  bfcp_priority prio = static_cast<bfcp_priority>(priority);
  bfcp_msg_encode(buffer.mb, 1, h.responder, static_cast<bfcp_prim>(h.primitive), h.confId,
                  h.transactionId, h.userId, 3, BFCP_BENEFICIARY_ID, 0, &beneficiary,
                  BFCP_FLOOR_ID, 0, &floorId, BFCP_PRIORITY, 0, &prio);
  return buffer.bytes();
}

std::vector<uint8_t> encodeBare(const Header& h) {
  Buffer buffer;
  // With a count of 0 no attribute arguments are read, and the datagram is just the 12-octet
  // common header.
  bfcp_msg_encode(buffer.mb, 1, h.responder, static_cast<bfcp_prim>(h.primitive), h.confId,
                  h.transactionId, h.userId, 0);
  return buffer.bytes();
}

}  // namespace librebfcp
