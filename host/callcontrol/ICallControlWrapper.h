#pragma once
// The host's one interface to call control. Browser tasks call it on the task thread; event
// observers register with it from any thread. Results are ApiReturnCodeEnum values; the slow
// connection work ("authenticate", "connect", "switchMode", "logout") is only queued, and its
// outcome reaches the observers later.

#include <memory>
#include <string>
#include <vector>

#include "callcontrol/src/callcontrol/cc_stack_types.h"
#include "callcontrol/src/callcontrol/enums/CC_CallCapabilityEnum.h"
#include "callcontrol/src/callcontrol/enums/CC_CallEventEnum.h"
#include "callcontrol/src/callcontrol/enums/CallControlModeEnum.h"
#include "callcontrol/src/callcontrol/enums/ServiceStateType.h"
#include "host/ApiReturnCodeEnum.h"
#include "host/ILog.h"
#include "host/callcontrol/MMDevice.h"
#include "host/callcontrol/WrapperObservers.h"

namespace nuv {
namespace ecc {
class CC_CallInfo;
class CC_DeviceInfo;
class CC_LineInfo;
class PhoneInfo;
}  // namespace ecc
}  // namespace nuv

namespace rivez {

class ICallControlWrapper {
 public:
  using Code = ApiReturnCodeEnum::ApiReturnCode;
  using Mode = nuv::ecc::CallControlModeEnum::CallControlMode;

  virtual ~ICallControlWrapper() = default;

  // Connection (outcomes arrive as observer callbacks).
  virtual Code authenticate(const std::string& user, const std::string& password,
                            bool usePlorix) = 0;
  virtual Code connect(Mode mode, const std::string& deviceName, const std::string& lineDN,
                       bool forceRegistration) = 0;

  // Calls, named by the ids the wrapper gives them.
  virtual Code joinCalls(int callId, int otherCallId) = 0;
  virtual Code transferCall(int callId, int toCallId) = 0;
  virtual Code originate(const std::string& number, int& callId,
                         cc_sdp_direction_t videoDirection, void* window) = 0;
  virtual Code addWindowToCall(int callId, void* window) = 0;
  virtual Code removeWindowFromCall(int callId, void* window) = 0;
  virtual Code answerCall(int callId, cc_sdp_direction_t videoDirection, void* window) = 0;
  virtual Code endCall(int callId) = 0;
  virtual Code hold(int callId) = 0;
  virtual Code resume(int callId) = 0;
  virtual Code mute(int callId, bool audio, bool video) = 0;
  virtual Code unmute(int callId, bool audio, bool video) = 0;
  virtual Code setVideoDirection(int callId, cc_sdp_direction_t direction) = 0;
  virtual Code idivert(int callId) = 0;
  virtual Code senddtmf(int callId, cc_digit_t digit) = 0;

  /// Queues the disconnection; always eNoError.
  virtual Code logout() = 0;
  /// Base64 text of the encrypted password; out unchanged on failure.
  virtual Code encryptOrvexPassword(const std::string& password, std::string& out) = 0;
  virtual Code decryptOrvexPassword(const std::string& text, std::string& out) = 0;
  virtual void switchMode(Mode mode, const std::string& deviceName, const std::string& lineDN,
                          bool forceRegistration) = 0;

  // Devices.
  virtual Code getMultimediaDevices(std::vector<std::shared_ptr<MMDevice>>* devices) = 0;
  virtual std::shared_ptr<nuv::ecc::CC_CallInfo> getCall(int callId) = 0;
  virtual std::vector<int> getCallIds() = 0;
  virtual Code setRecordingDevice(const std::string& name) = 0;
  virtual Code setPlayoutDevice(const std::string& name) = 0;
  virtual Code setCaptureDevice(const std::string& name) = 0;

  // Video windows.
  virtual Code addPreviewWindow(void* window) = 0;
  virtual Code removePreviewWindow(void* window) = 0;
  virtual Code showCallInExternalWindow(int callId) = 0;
  virtual Code showPreviewInExternalWindow() = 0;
  virtual Code getExternalWindowState() = 0;
  virtual Code hideExternalWindow() = 0;
  virtual Code setExternalWindowAlwaysOnTop(bool on) = 0;
  virtual Code setExternalWindowShowSelfViewPip(bool on) = 0;
  virtual Code setExternalWindowTitle(const char* title) = 0;

  // Properties ("TftpAddressList", "CtiAddressList", "PlorixAddressList", others kept as given).
  virtual void setProperty(const std::string& name, const std::vector<std::string>& values) = 0;
  virtual std::vector<std::string> getProperty(const std::string& name) = 0;

  // Observers: a null pointer is ignored, a pointer is held once.
  virtual void addConnectionObserver(ConnectionObserver* observer) = 0;
  virtual void removeConnectionObserver(ConnectionObserver* observer) = 0;
  virtual void addCallStateObserver(CallStateObserver* observer) = 0;
  virtual void removeCallStateObserver(CallStateObserver* observer) = 0;
  virtual void addAuthenticationObserver(AuthenticationObserver* observer) = 0;
  virtual void removeAuthenticationObserver(AuthenticationObserver* observer) = 0;
  virtual void addDeviceObserver(MultimediaDeviceObserver* observer) = 0;
  virtual void removeDeviceObserver(MultimediaDeviceObserver* observer) = 0;
  virtual void addCertVerifierObserver(CertVerifierObserver* observer) = 0;
  virtual void removeCertVerifierObserver(CertVerifierObserver* observer) = 0;
  virtual void addExternalWindowObserver(ExternalWindowObserver* observer) = 0;
  virtual void removeExternalWindowObserver(ExternalWindowObserver* observer) = 0;

  /// Accepts every server certificate (logged at warning).
  virtual void disableCertVerification() = 0;
  /// Server certificates are judged by the wrapper's verifier (the state after start-up).
  virtual void enableCertVerification() = 0;

  // Queries.
  virtual std::string getConnectionStatus() = 0;
  virtual std::string getAuthenticationStatus() = 0;
  virtual std::vector<std::shared_ptr<nuv::ecc::PhoneInfo>> getAllPhoneInfos() = 0;
  virtual Mode getCallControlMode() = 0;
  virtual std::shared_ptr<nuv::ecc::PhoneInfo> getPhoneInfo(const std::string& name) = 0;
  virtual std::shared_ptr<nuv::ecc::CC_DeviceInfo> getDevice() = 0;
  virtual std::shared_ptr<nuv::ecc::CC_LineInfo> getLine() = 0;
  virtual std::string getPreferredDevice() = 0;
  virtual std::string getPreferredLine() = 0;
  virtual std::string getLastTFTPServerUsed() = 0;
  virtual std::string getLastPLORIXServerUsed() = 0;
  virtual std::string getLastCTIServerUsed() = 0;
  virtual void setMoveAudioPortOnVideoCallPolicy(bool on) = 0;
  virtual std::string cc_CallCapabilityEnumToString(
      nuv::ecc::CC_CallCapabilityEnum::CC_CallCapability capability) = 0;
  virtual std::string serviceStateTypeToString(nuv::ecc::ServiceStateType::ServiceState state) = 0;
  virtual std::string cc_CallEventEnumToString(nuv::ecc::CC_CallEventEnum::CC_CallEvent event) = 0;

  /// Formats the line (at most 4,095 characters kept), puts "[" pid "] " in front and writes
  /// it to the program log at level info.
  virtual void logInfo(const char* format, ...) const __attribute__((format(printf, 2, 3))) = 0;
  /// logInfo of a host line that names its own call site (file, line, function).
  virtual void logLine(const LogSite& site, const std::string& text) const = 0;
  /// The version text of the call-control layer.
  virtual std::string getECCVersion() const = 0;
  /// Detaches from the system monitor before the wrapper is deleted.
  virtual void disconnect() = 0;
};

}  // namespace rivez
