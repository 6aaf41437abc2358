#pragma once
// The desk-phone login's vocabulary: the connection state the service sees, why a login
// failed, and the receiver of both (the desk-phone service).

namespace nuv {
namespace ecc {

struct ProviderStateEnum {
  enum ProviderState {
    Ready = 0,
    Registering = 1,
    AwaitingIpAddress = 2,
    Idle = 3,
    RecoveryPending = 4,
    Connected = 5,
    ConnectionTerminated = 6,
  };
  /// "Ready" ... "Connected"; "<unknown>" for anything else (ConnectionTerminated included).
  static const char* toString(int state);
};

struct LoginErrorStatusEnum {
  enum LoginErrorStatus {
    eNone = 0,
    eOutOfService = 1,
    eNoServersSet = 2,
    eNoDevicesFound = 3,
    eUsernameEmpty = 4,
    eInvalidCredentials = 5,
    eNoServerReachable = 6,
    ePreferredDeviceNotFound = 7,
    ePreferredLineNotFound = 8,
    eOpenDeviceFailed = 9,
    eOpenLineFailed = 10,
    eActivateRemoteDestinationFailed = 11,
    eNoRemoteDestination = 12,
    /// The chosen line opened but did not come into service in time during the first login
    /// (without this wait's own limit a start() would never return).
    eLineInServiceTimedOut = 13,
    /// The server refused the provider log-in for a reason other than the credentials (the
    /// provider logs the server's reason code and text).
    eLoginRefused = 14,
  };
};

/// What the connection context reports to; called on whichever thread made the decision.
class DeskPhoneWrapper {
 public:
  virtual ~DeskPhoneWrapper() = default;
  virtual void raiseLoginFailure(LoginErrorStatusEnum::LoginErrorStatus status) = 0;
  virtual void raiseProviderStateChange(ProviderStateEnum::ProviderState state) = 0;
};

}  // namespace ecc
}  // namespace nuv
