#pragma once
// A call-control wrapper that records each operation as one text line ("hold 7",
// "originate [555] 3 0x0") and answers with a scripted code, so task tests see exactly what
// reached the wrapper. Not thread-safe beyond its own mutex around the journal.

#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "callcontrol/src/callcontrol/PhoneInfo.h"
#include "callcontrol/src/callcontrol/enums/CC_CallEventEnum.h"
#include "callcontrol/src/callcontrol/enums/ServiceStateType.h"
#include "host/callcontrol/ICallControlWrapper.h"
#include "host/callcontrol/MMDevice.h"
#include "host/callcontrol/WrapperObservers.h"

namespace rivez {
namespace testing {

class FakeCallControlWrapper : public ICallControlWrapper {
 public:
  /// The code an operation answers (by its journal word); eNoError unless scripted.
  void answerWith(const std::string& op, Code code) { codes_[op] = code; }
  int nextCallId = 1;

  // What the getters answer; tests fill them.
  std::vector<std::pair<int, std::shared_ptr<nuv::ecc::CC_CallInfo>>> calls;
  std::vector<std::shared_ptr<nuv::ecc::PhoneInfo>> phones;
  std::shared_ptr<nuv::ecc::CC_DeviceInfo> device;
  std::shared_ptr<nuv::ecc::CC_LineInfo> line;
  std::vector<std::shared_ptr<MMDevice>> multimediaDevices;
  Mode mode = nuv::ecc::CallControlModeEnum::eSoftPhone;
  std::string connectionStatus = "eIdle";
  std::string preferredDevice, preferredLine, lastTftp, lastCti;

  // The observers registered now (null when none).
  ConnectionObserver* connectionObserver = nullptr;
  CallStateObserver* callStateObserver = nullptr;
  AuthenticationObserver* authenticationObserver = nullptr;
  MultimediaDeviceObserver* deviceObserver = nullptr;
  ExternalWindowObserver* externalWindowObserver = nullptr;
  std::vector<std::string> journal() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return journal_;
  }

  Code authenticate(const std::string& user, const std::string&, bool usePlorix) override {
    return note("authenticate", user + " " + flag(usePlorix));
  }
  Code connect(Mode mode, const std::string& device, const std::string& line, bool force) override {
    return note("connect", std::to_string(mode) + " [" + device + "] [" + line + "] " + flag(force));
  }
  Code joinCalls(int a, int b) override { return note("joinCalls", ids(a, b)); }
  Code transferCall(int a, int b) override { return note("transferCall", ids(a, b)); }
  Code originate(const std::string& number, int& callId, cc_sdp_direction_t direction,
                 void* window) override {
    const Code code = note("originate", "[" + number + "] " + std::to_string(direction) + " " + ptr(window));
    if (code == ApiReturnCodeEnum::eNoError) callId = nextCallId++;
    return code;
  }
  Code addWindowToCall(int callId, void* window) override {
    return note("addWindowToCall", std::to_string(callId) + " " + ptr(window));
  }
  Code removeWindowFromCall(int callId, void* window) override {
    return note("removeWindowFromCall", std::to_string(callId) + " " + ptr(window));
  }
  Code answerCall(int callId, cc_sdp_direction_t direction, void* window) override {
    return note("answerCall", std::to_string(callId) + " " + std::to_string(direction) + " " + ptr(window));
  }
  Code endCall(int callId) override { return note("endCall", std::to_string(callId)); }
  Code hold(int callId) override { return note("hold", std::to_string(callId)); }
  Code resume(int callId) override { return note("resume", std::to_string(callId)); }
  Code mute(int callId, bool a, bool v) override {
    return note("mute", std::to_string(callId) + " " + flag(a) + " " + flag(v));
  }
  Code unmute(int callId, bool a, bool v) override {
    return note("unmute", std::to_string(callId) + " " + flag(a) + " " + flag(v));
  }
  Code setVideoDirection(int callId, cc_sdp_direction_t d) override {
    return note("setVideoDirection", std::to_string(callId) + " " + std::to_string(d));
  }
  Code idivert(int callId) override { return note("idivert", std::to_string(callId)); }
  Code senddtmf(int callId, cc_digit_t digit) override {
    return note("senddtmf", std::to_string(callId) + " " + std::to_string(static_cast<int>(digit)));
  }
  Code logout() override { return note("logout", ""); }
  Code encryptOrvexPassword(const std::string&, std::string& out) override {
    const Code code = note("encryptOrvexPassword", "");
    if (code == ApiReturnCodeEnum::eNoError) out = "c2VjcmV0";
    return code;
  }
  Code decryptOrvexPassword(const std::string&, std::string&) override {
    return note("decryptOrvexPassword", "");
  }
  void switchMode(Mode mode, const std::string& device, const std::string& line, bool force) override {
    note("switchMode", std::to_string(mode) + " [" + device + "] [" + line + "] " + flag(force));
  }
  Code getMultimediaDevices(std::vector<std::shared_ptr<MMDevice>>* out) override {
    const Code code = note("getMultimediaDevices", "");
    if (code == ApiReturnCodeEnum::eNoError && out) *out = multimediaDevices;
    return code;
  }
  std::shared_ptr<nuv::ecc::CC_CallInfo> getCall(int callId) override {
    for (const auto& c : calls)
      if (c.first == callId) return c.second;
    return nullptr;
  }
  std::vector<int> getCallIds() override {
    std::vector<int> ids;
    for (const auto& c : calls) ids.push_back(c.first);
    return ids;
  }
  Code setRecordingDevice(const std::string& n) override { return note("setRecordingDevice", n); }
  Code setPlayoutDevice(const std::string& n) override { return note("setPlayoutDevice", n); }
  Code setCaptureDevice(const std::string& n) override { return note("setCaptureDevice", n); }
  Code addPreviewWindow(void* w) override { return note("addPreviewWindow", ptr(w)); }
  Code removePreviewWindow(void* w) override { return note("removePreviewWindow", ptr(w)); }
  Code showCallInExternalWindow(int callId) override {
    return note("showCallInExternalWindow", std::to_string(callId));
  }
  Code showPreviewInExternalWindow() override { return note("showPreviewInExternalWindow", ""); }
  Code getExternalWindowState() override { return note("getExternalWindowState", ""); }
  Code hideExternalWindow() override { return note("hideExternalWindow", ""); }
  Code setExternalWindowAlwaysOnTop(bool on) override {
    return note("setExternalWindowAlwaysOnTop", flag(on));
  }
  Code setExternalWindowShowSelfViewPip(bool on) override {
    return note("setExternalWindowShowSelfViewPip", flag(on));
  }
  Code setExternalWindowTitle(const char* title) override {
    return note("setExternalWindowTitle", title ? title : "(null)");
  }
  void setProperty(const std::string& name, const std::vector<std::string>& values) override {
    std::string all;
    for (const auto& v : values) all += " " + v;
    note("setProperty", name + all);
    std::lock_guard<std::mutex> lock(mutex_);
    properties_[name] = values;
  }
  std::vector<std::string> getProperty(const std::string& name) override {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = properties_.find(name);
    return it == properties_.end() ? std::vector<std::string>() : it->second;
  }
  void addConnectionObserver(ConnectionObserver* o) override { connectionObserver = o; }
  void removeConnectionObserver(ConnectionObserver* o) override { drop(connectionObserver, o); }
  void addCallStateObserver(CallStateObserver* o) override { callStateObserver = o; }
  void removeCallStateObserver(CallStateObserver* o) override { drop(callStateObserver, o); }
  void addAuthenticationObserver(AuthenticationObserver* o) override { authenticationObserver = o; }
  void removeAuthenticationObserver(AuthenticationObserver* o) override { drop(authenticationObserver, o); }
  void addDeviceObserver(MultimediaDeviceObserver* o) override { deviceObserver = o; }
  void removeDeviceObserver(MultimediaDeviceObserver* o) override { drop(deviceObserver, o); }
  void addCertVerifierObserver(CertVerifierObserver*) override {}
  void removeCertVerifierObserver(CertVerifierObserver*) override {}
  void addExternalWindowObserver(ExternalWindowObserver* o) override { externalWindowObserver = o; }
  void removeExternalWindowObserver(ExternalWindowObserver* o) override { drop(externalWindowObserver, o); }
  void disableCertVerification() override { note("disableCertVerification", ""); }
  void enableCertVerification() override { note("enableCertVerification", ""); }
  std::string getConnectionStatus() override { return connectionStatus; }
  std::string getAuthenticationStatus() override { return "eNotAuthenticated"; }
  std::vector<std::shared_ptr<nuv::ecc::PhoneInfo>> getAllPhoneInfos() override { return phones; }
  Mode getCallControlMode() override { return mode; }
  std::shared_ptr<nuv::ecc::PhoneInfo> getPhoneInfo(const std::string& name) override {
    for (const auto& p : phones)
      if (p && p->getName() == name) return p;
    return nullptr;
  }
  std::shared_ptr<nuv::ecc::CC_DeviceInfo> getDevice() override { return device; }
  std::shared_ptr<nuv::ecc::CC_LineInfo> getLine() override { return line; }
  std::string getPreferredDevice() override { return preferredDevice; }
  std::string getPreferredLine() override { return preferredLine; }
  std::string getLastTFTPServerUsed() override { return lastTftp; }
  std::string getLastPLORIXServerUsed() override { return ""; }
  std::string getLastCTIServerUsed() override { return lastCti; }
  void setMoveAudioPortOnVideoCallPolicy(bool on) override {
    note("setMoveAudioPortOnVideoCallPolicy", flag(on));
  }
  std::string cc_CallCapabilityEnumToString(nuv::ecc::CC_CallCapabilityEnum::CC_CallCapability) override {
    return "";
  }
  std::string serviceStateTypeToString(nuv::ecc::ServiceStateType::ServiceState state) override {
    return nuv::ecc::ServiceStateType::toString(state);
  }
  std::string cc_CallEventEnumToString(nuv::ecc::CC_CallEventEnum::CC_CallEvent event) override {
    return nuv::ecc::CC_CallEventEnum::toString(event);
  }
  void logInfo(const char*, ...) const override {}
  void logLine(const LogSite&, const std::string&) const override {}
  std::string getECCVersion() const override { return "0.0.0.1 (1)"; }
  void disconnect() override {}

 private:
  static std::string flag(bool b) { return b ? "true" : "false"; }
  template <typename T>
  static void drop(T*& held, T* o) {
    if (held == o) held = nullptr;
  }
  static std::string ids(int a, int b) { return std::to_string(a) + " " + std::to_string(b); }
  static std::string ptr(void* p) {
    std::ostringstream out;
    out << "0x" << std::hex << reinterpret_cast<std::uintptr_t>(p);
    return out.str();
  }
  Code note(const std::string& op, const std::string& args) {
    std::lock_guard<std::mutex> lock(mutex_);
    journal_.push_back(args.empty() ? op : op + " " + args);
    auto it = codes_.find(op);
    return it == codes_.end() ? ApiReturnCodeEnum::eNoError : it->second;
  }

  mutable std::mutex mutex_;
  std::vector<std::string> journal_;
  std::map<std::string, Code> codes_;
  std::map<std::string, std::vector<std::string>> properties_;
};

}  // namespace testing
}  // namespace rivez
