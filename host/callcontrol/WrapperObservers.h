#pragma once
// The host observers of the call-control wrapper. The wrapper never owns them: an observer is
// removed before it is destroyed. Each is called on the thread that brought the event, with the
// wrapper's mutex of that observer kind held, so a callback must not add or remove observers of
// its own kind.

#include <memory>
#include <string>

#include "callcontrol/src/callcontrol/enums/CC_CallEventEnum.h"
#include "callcontrol/src/callcontrol/enums/CallControlModeEnum.h"

namespace nuv {
namespace ecc {
class CC_CallInfo;
}  // namespace ecc
}  // namespace nuv

namespace rivez {

struct ExternalWindowState;

class ConnectionObserver {
 public:
  /// Texts are the names of the call-control enumerations ("eReady", "eUnknownFailure", ...).
  virtual void onConnectionStatusChange(const std::string& status) = 0;
  virtual void onConnectionFailure(const std::string& code) = 0;
  virtual void onAuthenticationStatusChange(const std::string& status) = 0;
  virtual void onCallControlModeChange(nuv::ecc::CallControlModeEnum::CallControlMode mode,
                                       const std::string& deviceName,
                                       const std::string& lineDN) = 0;

 protected:
  ~ConnectionObserver() = default;
};

class CallStateObserver {
 public:
  /// callId is -1 for a call that has no id; callInfo is empty when the call is gone.
  virtual void onCallStateChange(nuv::ecc::CC_CallEventEnum::CC_CallEvent event,
                                 std::shared_ptr<nuv::ecc::CC_CallInfo> callInfo, int callId) = 0;
  virtual void onCallVideoResolutionChange(unsigned width, unsigned height, int callId) = 0;

 protected:
  ~CallStateObserver() = default;
};

class AuthenticationObserver {
 public:
  /// The authentication failure code's name; "eNoError" on success.
  virtual void onAuthenticationUpdate(const std::string& result) = 0;

 protected:
  ~AuthenticationObserver() = default;
};

class ExternalWindowObserver {
 public:
  /// state lives for the call; copy what is kept.
  virtual void onExternalWindowEvent(const ExternalWindowState* state) = 0;

 protected:
  ~ExternalWindowObserver() = default;
};

class MultimediaDeviceObserver {
 public:
  virtual void onMultimediaDeviceChange() = 0;

 protected:
  ~MultimediaDeviceObserver() = default;
};

class CertVerifierObserver {
 public:
  /// The status text of a server certificate that was refused.
  virtual void onCertVerificationFailure(const std::string& statusText) = 0;

 protected:
  ~CertVerifierObserver() = default;
};

}  // namespace rivez
