/*
 * Formats a call record as one line of text for logs, printing the server flag as 1 or 0.
 */
#include "media/src/bfcp/BfcpCallInfo.h"

namespace nuv {
namespace ecc {

std::ostream& operator<<(std::ostream& out, const BfcpCallInfo& info) {
  return out << "Server = " << (info.server ? 1 : 0) << ", CallHandle = " << info.callHandle
             << ", FloorId = " << info.floorId << ", ConfId = " << info.confId
             << ", UserId = " << info.userId;
}

}  // namespace ecc
}  // namespace nuv
