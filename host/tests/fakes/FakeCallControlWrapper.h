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

#include "host/callcontrol/ICallControlWrapper.h"

namespace rivez {
namespace testing {

class FakeCallControlWrapper : public ICallControlWrapper {
 public:
  /// The code an operation answers (by its journal word); eNoError unless scripted.
  void answerWith(const std::string& op, Code code) { codes_[op] = code; }
  int nextCallId = 1;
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
  Code getMultimediaDevices(std::vector<std::shared_ptr<MMDevice>>*) override {
    return note("getMultimediaDevices", "");
  }
  std::shared_ptr<nuv::ecc::CC_CallInfo> getCall(int) override { return nullptr; }
  std::vector<int> getCallIds() override { return {}; }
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
  void addConnectionObserver(ConnectionObserver*) override {}
  void removeConnectionObserver(ConnectionObserver*) override {}
  void addCallStateObserver(CallStateObserver*) override {}
  void removeCallStateObserver(CallStateObserver*) override {}
  void addAuthenticationObserver(AuthenticationObserver*) override {}
  void removeAuthenticationObserver(AuthenticationObserver*) override {}
  void addDeviceObserver(MultimediaDeviceObserver*) override {}
  void removeDeviceObserver(MultimediaDeviceObserver*) override {}
  void addCertVerifierObserver(CertVerifierObserver*) override {}
  void removeCertVerifierObserver(CertVerifierObserver*) override {}
  void addExternalWindowObserver(ExternalWindowObserver*) override {}
  void removeExternalWindowObserver(ExternalWindowObserver*) override {}
  void disableCertVerification() override { note("disableCertVerification", ""); }
  void enableCertVerification() override { note("enableCertVerification", ""); }
  std::string getConnectionStatus() override { return "eIdle"; }
  std::string getAuthenticationStatus() override { return "eNotAuthenticated"; }
  std::vector<std::shared_ptr<nuv::ecc::PhoneInfo>> getAllPhoneInfos() override { return {}; }
  Mode getCallControlMode() override { return nuv::ecc::CallControlModeEnum::eSoftPhone; }
  std::shared_ptr<nuv::ecc::PhoneInfo> getPhoneInfo(const std::string&) override { return nullptr; }
  std::shared_ptr<nuv::ecc::CC_DeviceInfo> getDevice() override { return nullptr; }
  std::shared_ptr<nuv::ecc::CC_LineInfo> getLine() override { return nullptr; }
  std::string getPreferredDevice() override { return ""; }
  std::string getPreferredLine() override { return ""; }
  std::string getLastTFTPServerUsed() override { return ""; }
  std::string getLastPLORIXServerUsed() override { return ""; }
  std::string getLastCTIServerUsed() override { return ""; }
  void setMoveAudioPortOnVideoCallPolicy(bool on) override {
    note("setMoveAudioPortOnVideoCallPolicy", flag(on));
  }
  std::string cc_CallCapabilityEnumToString(nuv::ecc::CC_CallCapabilityEnum::CC_CallCapability) override {
    return "";
  }
  std::string serviceStateTypeToString(nuv::ecc::ServiceStateType::ServiceState) override { return ""; }
  std::string cc_CallEventEnumToString(nuv::ecc::CC_CallEventEnum::CC_CallEvent) override { return ""; }
  void logInfo(const char*, ...) const override {}
  void logLine(const LogSite&, const std::string&) const override {}
  std::string getECCVersion() const override { return "0.0.0.1 (1)"; }
  void disconnect() override {}

 private:
  static std::string flag(bool b) { return b ? "true" : "false"; }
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
