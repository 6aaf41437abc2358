#pragma once
// A call's BFCP record, filled from the SDP negotiation: the floor, conference and user ids
// the two sides agreed on and whether this side is the floor control server. Copied by value.

#include <cstdint>
#include <ostream>

namespace nuv {
namespace ecc {

struct BfcpCallInfo {
  uint16_t floorId = 0;
  uint32_t confId = 0;
  uint16_t userId = 0;
  bool server = false;                  // this side is the floor control server
  bool presentationMlineValid = false;  // the call has a usable presentation media line
  uint32_t callHandle = 0;
};

/// "Server = 1, CallHandle = 7, FloorId = 2, ConfId = 5, UserId = 3".
std::ostream& operator<<(std::ostream& out, const BfcpCallInfo& info);

}  // namespace ecc
}  // namespace nuv
