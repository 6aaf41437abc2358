#pragma once
// What the BFCP transaction handler reports, on its own thread: floor events, and the session
// coming into or going out of service. Implemented by the BFCP manager.

#include <cstdint>
#include <ostream>

#include "media/src/bfcp/BfcpErrorType.h"
#include "media/src/bfcp/BfcpEventType.h"

namespace nuv {
namespace ecc {

/// The floor, conference and user of a received or sent message.
struct BfcpFloorInfo {
  uint16_t floorId = 0;
  uint32_t confId = 0;
  uint16_t userId = 0;
};

/// "FloorId = 2, ConfId = 5, UserId = 3".
std::ostream& operator<<(std::ostream& out, const BfcpFloorInfo& info);

class BfcpProviderObserver {
 public:
  /// `isLocal`: the event concerns this side's own floor request, not the far end's.
  virtual void floorEvent(BfcpEventType::BfcpEvent event, BfcpFloorInfo info, bool isLocal) = 0;
  /// The peer answered Hello (participant) or said Hello (server).
  virtual void inService(unsigned int confId, unsigned short userId) = 0;
  /// The session ended (Goodbye answered), failed (no answer) or lost its socket.
  virtual void outOfService(BfcpErrorType::BfcpError error, unsigned int confId,
                            unsigned short userId) = 0;

 protected:
  // Observers are never deleted through this interface.
  ~BfcpProviderObserver() = default;
};

}  // namespace ecc
}  // namespace nuv
