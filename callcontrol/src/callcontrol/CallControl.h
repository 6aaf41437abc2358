#pragma once
// Root of the call-control manager and of every service: observer registration, the
// connection status and the connected device. Observers are kept by raw pointer and never
// owned; they must be removed before they are destroyed.

#include <memory>

#include "callcontrol/src/callcontrol/enums/ConnectionStatusEnum.h"

namespace nuv {
namespace ecc {

class CC_Device;
class CC_Observer;
class ConnectionStatusObserver;

class CallControl {
 public:
  virtual ~CallControl() {}
  virtual void addCC_Observer(CC_Observer* observer) = 0;
  virtual void removeCC_Observer(CC_Observer* observer) = 0;
  virtual void addConnectionStatusObserver(ConnectionStatusObserver* observer) = 0;
  virtual void removeConnectionStatusObserver(ConnectionStatusObserver* observer) = 0;
  virtual ConnectionStatusEnum::ConnectionStatus getConnectionStatus() = 0;
  /// The connected device; empty when none.
  virtual std::shared_ptr<CC_Device> getActiveDevice() = 0;
};

}  // namespace ecc
}  // namespace nuv
