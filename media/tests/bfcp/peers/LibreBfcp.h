#pragma once
// libre's BFCP module (re_bfcp.h) behind a plain interface, so that tests can compare it with
// our codec without its names meeting ours in one file: decode any datagram with
// bfcp_msg_decode, and build messages with bfcp_msg_encode.

#include <cstdint>
#include <string>
#include <vector>

namespace librebfcp {

/// One attribute as libre decoded it; grouped attributes are followed by their members, one
/// level deeper.
struct Attribute {
  int type = 0;  // RFC 4582 attribute kind
  int level = 0;
  uint16_t id = 0;  // the 16-bit value of id attributes and the leading id of grouped ones
  int status = 0;   // REQUEST-STATUS
  int queuePosition = 0;
  int priority = 0;
  int errorCode = 0;
  std::vector<uint8_t> errorDetails;
  std::string text;       // ERROR-INFO, STATUS-INFO, USER-URI, USER-DISPLAY-NAME ...
  std::vector<int> list;  // SUPPORTED-ATTRIBUTES / SUPPORTED-PRIMITIVES entries
};

struct Message {
  int version = 0;
  bool responder = false;
  int primitive = 0;
  uint32_t confId = 0;
  uint16_t transactionId = 0;
  uint16_t userId = 0;
  std::vector<Attribute> attributes;  // depth first
  std::string printed;                // libre's own rendering, for failure messages
};

/// Decodes one datagram; false when libre rejects it.
bool decode(const std::vector<uint8_t>& datagram, Message& out);

/// The attribute kinds (RFC 4582 numbers).
enum {
  BENEFICIARY_ID = 1, FLOOR_ID = 2, FLOOR_REQUEST_ID = 3, PRIORITY = 4, REQUEST_STATUS = 5,
  ERROR_CODE = 6, ERROR_INFO = 7, PARTICIPANT_PROVIDED_INFO = 8, STATUS_INFO = 9,
  SUPPORTED_ATTRIBUTES = 10, SUPPORTED_PRIMITIVES = 11, USER_DISPLAY_NAME = 12, USER_URI = 13,
  BENEFICIARY_INFORMATION = 14, FLOOR_REQUEST_INFORMATION = 15,
  REQUESTED_BY_INFORMATION = 16, FLOOR_REQUEST_STATUS = 17, OVERALL_REQUEST_STATUS = 18,
};

/// Messages built by libre's encoder (header fields as given; version 1).
struct Header {
  bool responder;
  int primitive;
  uint32_t confId;
  uint16_t transactionId;
  uint16_t userId;
};

/// FLOOR-REQUEST-INFORMATION(frid){ OVERALL-REQUEST-STATUS(frid){ REQUEST-STATUS,
/// STATUS-INFO when given }, FLOOR-REQUEST-STATUS(floor) }, after a FLOOR-ID when
/// `leadingFloorId` is set (FloorStatus).
std::vector<uint8_t> encodeFloorRequestInformation(const Header& header, uint16_t floorRequestId,
                                                   int status, int queuePosition,
                                                   uint16_t floorId, const char* statusInfo,
                                                   bool leadingFloorId);
/// SUPPORTED-ATTRIBUTES and SUPPORTED-PRIMITIVES with the given entries.
std::vector<uint8_t> encodeHelloAck(const Header& header, const std::vector<int>& attributes,
                                    const std::vector<int>& primitives);
/// ERROR-CODE with details, then ERROR-INFO.
std::vector<uint8_t> encodeError(const Header& header, int code,
                                 const std::vector<uint8_t>& details, const char* errorInfo);
/// USER-URI, USER-DISPLAY-NAME and PARTICIPANT-PROVIDED-INFO texts around a FLOOR-ID.
std::vector<uint8_t> encodeFloorRequestWithTexts(const Header& header, uint16_t floorId,
                                                 const char* userUri, const char* displayName,
                                                 const char* providedInfo);
/// BENEFICIARY-ID, FLOOR-ID and PRIORITY.
std::vector<uint8_t> encodeFloorRequestWithPriority(const Header& header, uint16_t beneficiary,
                                                    uint16_t floorId, int priority);
/// No attributes.
std::vector<uint8_t> encodeBare(const Header& header);

}  // namespace librebfcp
