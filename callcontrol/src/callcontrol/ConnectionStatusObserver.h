#pragma once
// Told when the connection status changes.

#include "callcontrol/src/callcontrol/enums/ConnectionStatusEnum.h"

namespace nuv {
namespace ecc {

class ConnectionStatusObserver {
 public:
  virtual ~ConnectionStatusObserver() {}
  virtual void onConnectionStatusChange(ConnectionStatusEnum::ConnectionStatus status) = 0;
};

}  // namespace ecc
}  // namespace nuv
