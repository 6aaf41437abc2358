#pragma once
// The state of the connection to the call-control servers.
// The numbers are part of the interface and are never renumbered; toString gives the name
// that logs show and the browser receives.

#include <string>

namespace nuv {
namespace ecc {

class ConnectionStatusEnum {
 public:
  enum ConnectionStatus {
    eIdle = 0,
    eRegistering = 1,
    eReady = 2,
    eRecoveryPending = 3,
    eAwaitingIpAddress = 4,
    eConnectedButNoDeviceReady = 5,
    eConnectionTerminated = 6,
  };

  /// The value's name; "" for a value outside the enumeration.
  static std::string toString(ConnectionStatus value);
};

}  // namespace ecc
}  // namespace nuv
