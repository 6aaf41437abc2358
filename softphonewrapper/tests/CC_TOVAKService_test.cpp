// The softphone service's life cycle over the scripted stack: the start results, stop and
// destroy, the settings the manager hands in (local address, MAC address, video preference,
// port ranges), the checks of ports and DSCP values, and the stack's questions for the local
// address and gateway.

#include <atomic>
#include <cstring>
#include <thread>

#include "sipstack/ccapp/ccapi_host.h"
#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "softphonewrapper/tests/ServiceRig.h"

namespace sptest {
namespace {

using Status = ConnectionStatusEnum::ConnectionStatus;

class ServiceLifecycle : public ServiceTest {};

TEST_F(ServiceLifecycle, StartComesIntoServiceAfterTheConfigurationAnswer) {
  makeService();
  scriptRegistration();
  EXPECT_EQ(service->start(), Service::eStarted);
  stack().drain();
  EXPECT_TRUE(service->isStarted());
  EXPECT_TRUE(service->isInService());
  EXPECT_EQ(recorder.statuses(), (std::vector<Status>{ConnectionStatusEnum::eRegistering, ConnectionStatusEnum::eReady}));
  EXPECT_EQ(stack().count("Config_response(0, 1)"), 1);
  EXPECT_EQ(stack().count("Device_setVideoAutoTxPreference(1)"), 1);
  bool found = false;
  for (const auto& event : recorder.phoneEvents()) found |= event.first == PhoneEventType::eFound;
  EXPECT_TRUE(found);
}

struct FailedStart {
  const char* name;
  std::string config;
  std::string deviceName;
  int startResult;        // of CCAPI_Service_start
  int validityResult;     // of CCAPI_Config_checkValidity (0: valid)
  int expected;
  std::vector<Status> statuses;
};

TEST_F(ServiceLifecycle, StartFailuresAnswerOneWithTheirStatuses) {
  const FailedStart cases[] = {
      {"empty configuration", "", "SEPTEST", 0, 0, Service::eStartFailed, {}},
      {"empty device name", deviceConfig(), "", 0, 0, Service::eStartFailed, {}},
      {"ports below 1024", deviceConfig(1000, 2000), "SEPTEST", 0, 0, Service::eStartFailed, {}},
      {"DSCP not a code point", deviceConfig(20000, 20999, 46), "SEPTEST", 0, 0, Service::eStartFailed, {}},
      {"stack refuses to start", deviceConfig(), "SEPTEST", -1, 0, Service::eStartFailed,
       {ConnectionStatusEnum::eRegistering, ConnectionStatusEnum::eIdle}},
      {"stack refuses the configuration", deviceConfig(), "SEPTEST", 0, 1, Service::eStartFailed,
       {ConnectionStatusEnum::eRegistering, ConnectionStatusEnum::eIdle}},
  };
  for (const FailedStart& c : cases) {
    SCOPED_TRACE(c.name);
    stack().reset();
    stack().onServiceStop = stopDevice;
    recorder.clear();
    makeService(c.config);
    service->setDeviceName(c.deviceName);
    stack().setResult("Service_start", c.startResult);
    stack().setResult("Config_checkValidity", c.validityResult);
    EXPECT_EQ(service->start(), c.expected);
    EXPECT_EQ(recorder.statuses(), c.statuses);
    EXPECT_FALSE(service->isStarted());
    destroyService();
  }
}

TEST_F(ServiceLifecycle, NoRegistrationOutcomeTimesOutWithTwoAndStops) {
  makeService();
  scriptRegistration(false);
  Service::Waits waits;
  waits.start = 0;
  waits.stop = 0;
  service->setWaits(waits);
  EXPECT_EQ(service->start(), Service::eStartTimedOut);
  EXPECT_FALSE(service->isStarted());
  EXPECT_EQ(recorder.statuses().back(), ConnectionStatusEnum::eIdle);
  EXPECT_EQ(stack().count("Service_stop("), 1);
  // Stopped for good: a later configuration request is ignored.
  stack().clearRequests();
  configFetchReq(0);
  service->setConfig(deviceConfig(), PhoneConfigStatusEnum::eFetchedConfig);
  stack().drain();
  EXPECT_EQ(stack().count("Config_response("), 0);
}

TEST_F(ServiceLifecycle, RegisteredElsewhereAnswersThree) {
  makeService();
  stack().onServiceStart = [] {
    FakeStack::get().postServiceState(CC_STATE_OOS, CC_CAUSE_REG_REJECT_REG_ELSEWHERE);
    // A not-started report alone would not end the wait: the rejection came first.
    FakeStack::get().postServiceState(CC_STATE_OOS, CC_CAUSE_NOT_STARTED);
  };
  EXPECT_EQ(service->start(), Service::eRegisteredElsewhere);
  EXPECT_FALSE(service->isStarted());
}

TEST_F(ServiceLifecycle, NotStartedWithoutTheRejectionReleasesNothing) {
  makeService();
  Service::Waits waits;
  waits.start = 0;
  service->setWaits(waits);
  stack().onServiceStart = [] { FakeStack::get().postServiceState(CC_STATE_OOS, CC_CAUSE_NOT_STARTED); };
  EXPECT_EQ(service->start(), Service::eStartTimedOut);
}

TEST_F(ServiceLifecycle, StopOnANeverStartedServiceDoesNothing) {
  makeService();
  stack().clearRequests();
  recorder.clear();
  service->stop();
  EXPECT_TRUE(stack().requests().empty());
  EXPECT_TRUE(recorder.statuses().empty());
}

TEST_F(ServiceLifecycle, StopEndsTheCallsItMayEndAndReportsIdle) {
  startService();
  fakestack::CallRecord call = callRecord(1, CONNECTED);
  call.capabilities = {CCAPI_CALL_CAP_ENDCALL};
  deliverCall(call);
  stack().clearRequests();
  // The stack ends the call when asked.
  Service::Waits waits;
  waits.endCall = 0;
  service->setWaits(waits);
  service->stop();
  EXPECT_EQ(stack().count("Call_endCall(0x10001)"), 1);
  EXPECT_EQ(stack().count("Service_stop("), 1);
  EXPECT_EQ(recorder.statuses().back(), ConnectionStatusEnum::eIdle);
  EXPECT_FALSE(service->isStarted());
}

TEST_F(ServiceLifecycle, DestroyTwiceDestroysTheStackOnce) {
  startService();
  service->destroy();
  service->destroy();
  EXPECT_EQ(stack().count("Service_destroy("), 1);
  // Every stack reference the service took is given back once the observers drop theirs.
  recorder.clear();
  EXPECT_EQ(stack().liveSnapshots(), 0);
}

TEST_F(ServiceLifecycle, OnlyTheLiveServiceClearsItsOwnInstance) {
  makeService();
  Service* first = service.get();
  {
    // A second service takes over; its end leaves nobody reachable.
    Service second(nullptr, nullptr, CC_SDP_DIRECTION_NO_PREFERENCE, VideoPolicyEnum::usePhoneConfigSetting, false, "",
                   "", "");
    EXPECT_EQ(Service::self(), &second);
  }
  EXPECT_EQ(Service::self(), nullptr);
  // Without a live service the stack could not call back: init refuses.
  EXPECT_FALSE(first->init());
  // And the first service's end does not clear a service made after it.
  std::shared_ptr<Service> third = std::make_shared<Service>(
      nullptr, nullptr, CC_SDP_DIRECTION_NO_PREFERENCE, VideoPolicyEnum::usePhoneConfigSetting, false, "", "", "");
  destroyService();
  EXPECT_EQ(Service::self(), third.get());
}

TEST_F(ServiceLifecycle, LoggingCategoriesAreSwitchedOnAtOnceAndAgainAtStart) {
  makeService();
  service->setLoggingCategories({CC_DEBUG_CCAPP});
  EXPECT_TRUE(g_CCAppDebug);
  debugSet(CC_DEBUG_CCAPP, 0);
  scriptRegistration();
  EXPECT_EQ(service->start(), Service::eStarted);
  EXPECT_TRUE(g_CCAppDebug);
  debugSet(CC_DEBUG_CCAPP, 0);
}

// ---- local address and gateway ----

struct AddressChange {
  const char* from;
  const char* to;
  std::vector<std::string> updates;
};

TEST_F(ServiceLifecycle, AddressChangesTellTheStackToDropTheOldAddressFirst) {
  auto update = [](const std::string& address) {
    return "Device_IP_Update(" + address + ", , 0, " + address + ", , 0, 0)";
  };
  const AddressChange cases[] = {
      {"10.0.0.1", "10.0.0.2", {update("0.0.0.0"), update("10.0.0.2")}},
      {"0.0.0.0", "10.0.0.2", {update("10.0.0.2")}},
      {"", "10.0.0.2", {update("10.0.0.2")}},
      {"10.0.0.1", "", {update("0.0.0.0")}},
      {"10.0.0.1", "10.0.0.1", {update("10.0.0.1")}},
      {"10.0.0.1", "127.0.0.1", {update("0.0.0.0")}},
  };
  for (const AddressChange& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    Service fresh(nullptr, nullptr, CC_SDP_DIRECTION_NO_PREFERENCE, VideoPolicyEnum::usePhoneConfigSetting, false, "",
                  "", "");
    if (*c.from) fresh.setLocalAddressAndGateway(c.from, "");
    stack().clearRequests();
    fresh.setLocalAddressAndGateway(c.to, "");
    EXPECT_EQ(stack().requests(), c.updates);
  }
}

TEST_F(ServiceLifecycle, TheStackReadsAddressAndGatewayThatStayValid) {
  makeService();
  const char* first = platGetIPAddr();
  EXPECT_STREQ(first, "10.0.0.5");
  service->setLocalAddressAndGateway("10.0.0.6", std::string(600, 'g'));
  // The text handed out earlier is still readable after the change.
  EXPECT_STREQ(first, "10.0.0.5");
  EXPECT_STREQ(platGetIPAddr(), "10.0.0.6");
  char gateway[512];
  std::memset(gateway, 'x', sizeof(gateway));
  platGetDefaultGW(gateway);
  EXPECT_EQ(std::strlen(gateway), 511u);
  platGetDefaultGW(nullptr);  // logged, nothing else
}

TEST_F(ServiceLifecycle, WithoutAServiceTheStackGetsAnEmptyAddressAndAnUntouchedGateway) {
  EXPECT_STREQ(platGetIPAddr(), "");
  char gateway[512] = "untouched";
  platGetDefaultGW(gateway);
  EXPECT_STREQ(gateway, "untouched");
}

// ---- MAC address ----

struct MacCase {
  const char* name;
  std::string text;
  std::string model;
  std::string version;
  std::string address;
  unsigned char mac[6];
};

TEST(ServiceMacAddress, FromTextOrDerivedFromTheClientAndAddress) {
  const MacCase cases[] = {
      {"twelve hexadecimal digits", "00aaBBccDDee", "", "", "", {0x00, 0xaa, 0xbb, 0xcc, 0xdd, 0xee}},
      {"eleven digits, no client", "00aabbccdde", "", "", "10.0.0.5", {0, 0, 0, 0, 0, 0}},
      {"not hexadecimal, no client", "00aabbccddeg", "", "", "10.0.0.5", {0, 0, 0, 0, 0, 0}},
      // md5("ModelX1.2.310.0.0.5")
      {"thirteen digits: derived", "00aabbccddeef", "ModelX", "1.2.3", "10.0.0.5",
       {0x4f, 0x9e, 0x53, 0x44, 0x05, 0x65}},
      // Only the first 56 characters count.
      {"long client texts", "", std::string(30, 'M'), std::string(20, 'V'), "10.0.0.5",
       {0xfc, 0x08, 0x9f, 0xf7, 0x4b, 0x5c}},
      {"same first 56 characters", "", std::string(30, 'M'), std::string(20, 'V'), "10.0.0.99",
       {0xfc, 0x08, 0x9f, 0xf7, 0x4b, 0x5c}},
  };
  for (const MacCase& c : cases) {
    SCOPED_TRACE(c.name);
    unsigned char mac[6];
    Service::deriveMacAddress(c.text, c.model, c.version, c.address, mac);
    EXPECT_EQ(std::memcmp(mac, c.mac, 6), 0);
  }
}

TEST_F(ServiceLifecycle, SetMacAddressHandsTheBytesToTheStack) {
  makeService();
  service->setMacAddress();
  char mac[6];
  platGetMacAddr(mac);
  const unsigned char expected[6] = {0x00, 0xaa, 0xbb, 0xcc, 0xdd, 0xee};
  EXPECT_EQ(std::memcmp(mac, expected, 6), 0);
}

// ---- checks and settings ----

TEST(ServiceChecks, MediaPortRangesAndDscpValues) {
  EXPECT_TRUE(Service::isValidMediaPortRange(1024, 1027));
  EXPECT_FALSE(Service::isValidMediaPortRange(1024, 1026));
  EXPECT_FALSE(Service::isValidMediaPortRange(1023, 2000));
  EXPECT_FALSE(Service::isValidMediaPortRange(1024, 65536));
  for (int valid : {0, 184, 252}) EXPECT_TRUE(Service::isValidDSCPValue(valid)) << valid;
  for (int invalid : {46, 253, 256, -4}) EXPECT_FALSE(Service::isValidDSCPValue(invalid)) << invalid;
}

TEST_F(ServiceLifecycle, DefaultVideoPreferenceRefusesSendOnlyAndNoPreference) {
  makeService();
  stack().clearRequests();
  service->setDefaultVideoPreference(CC_SDP_DIRECTION_SENDONLY);
  service->setDefaultVideoPreference(CC_SDP_DIRECTION_NO_PREFERENCE);
  EXPECT_TRUE(stack().requests().empty());
  service->setDefaultVideoPreference(CC_SDP_DIRECTION_RECVONLY);
  EXPECT_EQ(stack().requests(),
            std::vector<std::string>{"Device_setDefaultVideoCapability(CC_SDP_DIRECTION_RECVONLY)"});
}

TEST_F(ServiceLifecycle, StartTimeDeviceSettingsFollowPreferenceAndPolicy) {
  makeService(deviceConfig(), nullptr, CC_SDP_DIRECTION_RECVONLY, VideoPolicyEnum::disabled);
  service->setPresentationPreference(true);
  stack().setResult("Device_setPresentationPreference", 1);  // the server has no BFCP
  scriptRegistration();
  ASSERT_EQ(service->start(), Service::eStarted);
  EXPECT_FALSE(service->isBfcpEnabled());
  EXPECT_EQ(stack().count("Device_setPresentationPreference(1, 3)"), 1);
  EXPECT_EQ(stack().count("Device_setDefaultVideoCapability(CC_SDP_DIRECTION_RECVONLY)"), 1);
  EXPECT_EQ(stack().count("Device_enableVideo(0)"), 1);
}

TEST_F(ServiceLifecycle, RegistrationTypeGoesToTheStack) {
  makeService();
  service->setRegistrationType(CC_REG_TYPE_DUPLICATE);
  EXPECT_TRUE(stack().requested("Device_setRegistrationType(CC_REG_TYPE_DUPLICATE)"));
}

TEST_F(ServiceLifecycle, PortRangesHandedInOverrideOrFallBackToTheConfiguration) {
  makeService(deviceConfig(20000, 20010));
  EXPECT_TRUE(service->setAudioCallPortRange(30000, 30100));
  EXPECT_EQ(service->getAudioCallPortRange(), (MediaConfiguration::PortRange{30000, 30100}));
  // One end 0: the phone configuration's lower half again.
  EXPECT_TRUE(service->setAudioCallPortRange(0, 20000));
  EXPECT_EQ(service->getAudioCallPortRange(), (MediaConfiguration::PortRange{20000, 20005}));
  EXPECT_TRUE(service->setVideoCallPortRange(0, 1, 2, 3));
  EXPECT_EQ(service->getVideoCallVideoPortRange(), (MediaConfiguration::PortRange{20006, 20009}));
  EXPECT_EQ(service->getVideoCallAudioPortRange(), (MediaConfiguration::PortRange{20006, 20009}));
}

// ---- threads ----

// The stack calls back from its own threads (its configuration request, its questions for
// address, gateway and MAC) and its task delivers events, while the host starts and stops the
// service and hands in new addresses. Run under ThreadSanitizer, this finds any state of the
// service that one of them touches without the others' lock.
TEST_F(ServiceLifecycle, StackCallbacksRaceStartAndStop) {
  makeService();
  scriptRegistration();
  Service::Waits waits;
  waits.start = 500;
  waits.stop = 500;
  waits.endCall = 100;
  service->setWaits(waits);
  std::atomic<bool> done{false};

  std::thread stackThreads([&] {
    uint16_t callId = 1;
    while (!done.load()) {
      configFetchReq(0);
      const std::string address = platGetIPAddr();
      EXPECT_TRUE(address.empty() || address == "10.0.0.5" || address == "10.0.0.6") << address;
      char gateway[512];
      platGetDefaultGW(gateway);
      char mac[6];
      platGetMacAddr(mac);
      FakeStack& fake = FakeStack::get();
      fakestack::CallRecord call = callRecord(callId, CONNECTED);
      fake.setCall(call);
      fake.postCallEvent(CCAPI_CALL_EV_CREATED, call.handle);
      fake.postCallEvent(CCAPI_CALL_EV_STATE, call.handle);
      fake.postLineEvent(CCAPI_LINE_EV_REG_STATE, 1);
      call.state = ONHOOK;
      fake.setCall(call);
      fake.postCallEvent(CCAPI_CALL_EV_STATE, call.handle);
      fake.post([handle = call.handle] { FakeStack::get().removeCall(handle); });
      callId = static_cast<uint16_t>(callId % 50 + 1);
    }
  });
  std::thread addresses([&] {
    for (int i = 0; !done.load(); ++i) {
      service->setLocalAddressAndGateway(i % 2 ? "10.0.0.6" : "10.0.0.5", "10.0.0.1");
      service->setMacAddress();
      std::this_thread::yield();
    }
  });

  const int results[] = {Service::eStarted, Service::eStartFailed, Service::eStartTimedOut};
  for (int round = 0; round < 20; ++round) {
    const int result = service->start();
    EXPECT_NE(std::find(std::begin(results), std::end(results), result), std::end(results)) << result;
    service->stop();
  }
  done = true;
  stackThreads.join();
  addresses.join();
  stack().drain();
  EXPECT_FALSE(service->isStarted());
  destroyService();
  recorder.clear();
  EXPECT_EQ(stack().liveSnapshots(), 0);
}

}  // namespace
}  // namespace sptest
