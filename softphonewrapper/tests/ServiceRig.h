#pragma once
// What the softphone service's unit tests share: a device configuration built from a template,
// an observer that records every call-model event with the snapshot's state, the connection
// statuses, phone events and ringer notices, and a service over the scripted stack that comes
// into service the way the real stack does (configuration request, configuration answer, device
// in service, line registered).

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "callcontrol/src/callcontrol/CC_CallInfo.h"
#include "callcontrol/src/callcontrol/CC_CallServerInfo.h"
#include "callcontrol/src/callcontrol/CC_Device.h"
#include "callcontrol/src/callcontrol/CC_DeviceInfo.h"
#include "callcontrol/src/callcontrol/CC_FeatureInfo.h"
#include "callcontrol/src/callcontrol/CC_Line.h"
#include "callcontrol/src/callcontrol/CC_LineInfo.h"
#include "callcontrol/src/callcontrol/CC_Observer.h"
#include "callcontrol/src/callcontrol/ConnectionStatusObserver.h"
#include "callcontrol/src/callcontrol/Media_Observer.h"
#include "callcontrol/src/callcontrol/Phone_Observer.h"
#include "softphonewrapper/CC_TOVAKCall.h"
#include "softphonewrapper/CC_TOVAKCallInfo.h"
#include "softphonewrapper/CC_TOVAKLine.h"
#include "softphonewrapper/CC_TOVAKService.h"
#include "sipstack/ccapp/ccapi_host.h"
#include "softphonewrapper/ccapi_listeners.h"
#include "softphonewrapper/tests/Recorder.h"
#include "softphonewrapper/tests/fakes/FakeStack.h"

namespace sptest {

using namespace nuv::ecc;
using Service = nuv::ecc::softphone::CC_TOVAKService;
using TOVAKCall = nuv::ecc::softphone::CC_TOVAKCall;
using fakestack::FakeStack;

/// A full device configuration with the given media ports, DSCP values and voicemail pilot.
inline std::string deviceConfig(int startPort = 20000, int stopPort = 20999, int dscpAudio = 184,
                                int dscpVideo = 136, const std::string& pilot = "4999") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<device><fullConfig>true</fullConfig><deviceProtocol>SIP</deviceProtocol>"
         "<devicePool><corvaneGroup><members><member priority=\"0\"><corvane><name>cc1</name>"
         "<ports><sipPort>5060</sipPort></ports><processNodeName>127.0.0.2</processNodeName></corvane>"
         "</member></members></corvaneGroup>"
         "<bocqInfo><sipIpAddr1></sipIpAddr1><sipIpAddr2></sipIpAddr2><sipIpAddr3></sipIpAddr3>"
         "<isBocqEnabled>false</isBocqEnabled></bocqInfo></devicePool>"
         "<sipProfile><startMediaPort>" +
         std::to_string(startPort) + "</startMediaPort><stopMediaPort>" + std::to_string(stopPort) +
         "</stopMediaPort><dscpForAudio>" + std::to_string(dscpAudio) + "</dscpForAudio><dscpVideo>" +
         std::to_string(dscpVideo) +
         "</dscpVideo><sipLines><line button=\"1\" lineIndex=\"1\"><featureID>9</featureID>"
         "<proxy>USECORVANE</proxy><port>5060</port><name>4001</name><authName>alice</authName>"
         "<authPassword>line-secret</authPassword><messagesNumber>" +
         pilot +
         "</messagesNumber></line></sipLines></sipProfile>"
         "<trellAuthMode>0</trellAuthMode><certHash></certHash><encrConfig>false</encrConfig>"
         "<loadInformation>SoftClient-1.0.0</loadInformation></device>";
}

/// The scripted stack, reset, with one registered-to-be directory-number line 1 ("4001").
class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stack().reset();
    fakestack::LineRecord line;
    line.id = 1;
    line.button = 1;
    line.number = "4001";
    line.name = "4001";
    line.capabilities = {CCAPI_CALL_CAP_NEWCALL};
    stack().setLine(line);
    stack().onServiceStop = stopDevice;
  }

  void TearDown() override {
    if (service) destroyService();
    stack().reset();
  }

  static FakeStack& stack() { return FakeStack::get(); }

  /// A service with the recorder as every kind of observer, configured as the manager does up
  /// to init.
  void makeService(const std::string& config = deviceConfig(), MediaProvider* provider = nullptr,
                   cc_sdp_direction_t video = CC_SDP_DIRECTION_NO_PREFERENCE,
                   VideoPolicyEnum::VideoPolicy policy = VideoPolicyEnum::usePhoneConfigSetting) {
    service = std::make_shared<Service>(provider, nullptr, video, policy, false, "", "", "00aabbccddee");
    service->setConfig(config, PhoneConfigStatusEnum::eFetchedConfig);
    service->setDeviceName("SEPTEST");
    service->addCC_Observer(&recorder);
    service->addConnectionStatusObserver(&recorder);
    service->addPhone_Observer(&recorder);
    service->addMedia_Observer(&recorder);
    service->init();
    service->setLocalAddressAndGateway("10.0.0.5", "10.0.0.1");
  }

  /// Makes the fake stack behave as the real one does on start: it asks for its configuration,
  /// and once answered it comes into service and registers line 1.
  void scriptRegistration(bool inService = true) {
    stack().onServiceStart = [] { FakeStack::get().post([] { configFetchReq(0); }); };
    // Only the first answer brings the device into service; later ones change nothing.
    auto first = std::make_shared<std::atomic<bool>>(true);
    stack().onConfigResponse = [inService, first](int, const std::string&) {
      if (!inService || !first->exchange(false)) return;
      FakeStack& fake = FakeStack::get();
      fakestack::LineRecord line;
      line.id = 1;
      line.button = 1;
      line.number = "4001";
      line.name = "4001";
      line.registered = true;
      line.capabilities = {CCAPI_CALL_CAP_NEWCALL};
      fake.post([line] { FakeStack::get().setLine(line); });
      fake.postLineEvent(CCAPI_LINE_EV_REG_STATE, 1);
      fake.postServiceState(CC_STATE_INS, CC_CAUSE_NONE);
    };
    stack().onServiceStop = stopDevice;
  }

  /// Asked to stop, the stack takes the device out of service and reports it.
  static void stopDevice() {
    FakeStack& fake = FakeStack::get();
    fakestack::DeviceRecord device = fake.device();
    device.state = CC_STATE_OOS;
    device.cause = CC_CAUSE_SHUTDOWN;
    fake.setDevice(device);
    fake.postServiceState(CC_STATE_OOS, CC_CAUSE_SHUTDOWN);
  }

  /// makeService, then a start that comes into service.
  void startService(const std::string& config = deviceConfig(), MediaProvider* provider = nullptr) {
    makeService(config, provider);
    scriptRegistration();
    ASSERT_EQ(service->start(), Service::eStarted);
    stack().drain();
  }

  void destroyService() {
    service->stop();
    service->destroy();
    service->removeCC_Observer(&recorder);
    service->removeConnectionStatusObserver(&recorder);
    service->removePhone_Observer(&recorder);
    service->removeMedia_Observer(&recorder);
    service.reset();
  }

  /// A call record of the fake stack on line 1.
  static fakestack::CallRecord callRecord(uint16_t callId, cc_call_state_t state) {
    fakestack::CallRecord call;
    call.handle = fakestack::handleOf(1, callId);
    call.state = state;
    return call;
  }

  /// Sets the record and delivers one call event for it; waits until it has been handled.
  void deliverCall(const fakestack::CallRecord& call, int event = CCAPI_CALL_EV_STATE) {
    stack().setCall(call);
    stack().postCallEvent(event, call.handle);
    stack().drain();
  }

  std::shared_ptr<Service> service;
  Recorder recorder;
};

}  // namespace sptest
