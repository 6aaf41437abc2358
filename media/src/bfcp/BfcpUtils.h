#pragma once
// Printable names of BFCP primitives, request statuses, floor events, session errors and the
// codes of Error messages, as
// every BFCP log line shows them, and the mapping between request statuses and floor events.

#include <cstdint>
#include <string>

#include "media/src/bfcp/BfcpErrorType.h"
#include "media/src/bfcp/BfcpEventType.h"
#include "media/src/bfcp/ECC_BFCPLIB.h"

namespace nuv {
namespace ecc {

class BfcpUtils {
 public:
  /// "BFCP_FLOOR_REQUEST" ...; "Unknown primitive: <n>" for a number without a name.
  static std::string getPrimitiveAsString(uint32_t primitive);
  /// "BFCP_GRANTED" ...; "Unknown request status: <n>".
  static std::string getRequestStatusAsString(uint32_t status);
  /// "FLOOR_GRANTED" ...; "Unknown BFCP event: <n>".
  static std::string getBfcpEventAsString(uint32_t event);
  /// "BFCP_TIMEOUT" ...; "Unknown BFCP error: <n>".
  static std::string getBfcpErrorAsString(uint32_t error);
  /// The text of an Error message's code, "Unknown Primitive" ...; "Unknown error code: <n>".
  static std::string getErrorCodeAsString(uint32_t code);

  /// The request status of the same number for events 1-7, else BFCP_UNKNOWN.
  static BFCP_REQUEST_STATUS_VALUES getRequestStatus(BfcpEventType::BfcpEvent event);
  /// The event of the same number as the record's request status for 1-7, else FLOOR_UNKNOWN.
  static BfcpEventType::BfcpEvent getEventType(const ECC_BFCPMSG& message);
};

}  // namespace ecc
}  // namespace nuv
