// The device configuration exchange with the stack: each configuration answered once, from
// the configuration thread; a repeated request marks it stale; the configured media port
// range split between audio and video.

#include <gmock/gmock.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "config/SoftphoneConfig.h"
#include "media/tests/fakes/MockMediaProvider.h"
#include "sipstack/ccapp/ccapi_host.h"
#include "sipstack/common/plat_api.h"
#include "softphonewrapper/tests/ServiceRig.h"

namespace sptest {
namespace {

using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;

class ConfigExchange : public ServiceTest {
 protected:
  /// A service whose configuration has not been handed in yet.
  void makeBareService() {
    service = std::make_shared<Service>(nullptr, nullptr, CC_SDP_DIRECTION_NO_PREFERENCE,
                                        VideoPolicyEnum::usePhoneConfigSetting, false, "", "", "");
    service->setDeviceName("SEPTEST");
    service->addPhone_Observer(&recorder);
  }

  /// Waits until the configuration thread has answered what was queued.
  void settle() {
    for (int i = 0; i < 2000 && pending(); ++i) usleep(1000);
    stack().drain();
  }
  bool pending() { return expectedAnswers_ > stack().count("Config_response("); }
  void expectAnswers(int answers) {
    expectedAnswers_ = answers;
    settle();
    EXPECT_EQ(stack().count("Config_response("), answers);
  }

  int expectedAnswers_ = 0;
};

bool hasPhoneEvent(Recorder& recorder, PhoneEventType::PhoneEvent wanted) {
  for (const auto& event : recorder.phoneEvents()) {
    if (event.first == wanted) return true;
  }
  return false;
}

TEST_F(ConfigExchange, AFreshConfigurationIsAnsweredOnceOnTheConfigurationThread) {
  makeService();
  // The stack records an answer before it calls back, so the callback can still be running when
  // the count is seen (even after this test's body): what it hands over lives as long as it.
  struct Naming {
    std::mutex lock;
    std::condition_variable named;
    std::string thread;
  };
  auto naming = std::make_shared<Naming>();
  stack().onConfigResponse = [naming](int, const std::string&) {
    char name[32] = "";
    pthread_getname_np(pthread_self(), name, sizeof(name));
    std::lock_guard<std::mutex> guard(naming->lock);
    naming->thread = name;
    naming->named.notify_all();
  };
  configFetchReq(0);
  expectAnswers(1);
  {
    std::unique_lock<std::mutex> guard(naming->lock);
    naming->named.wait_for(guard, std::chrono::seconds(5), [&] { return !naming->thread.empty(); });
    EXPECT_EQ(naming->thread.substr(0, 15), std::string("CC_TOVAKService::configResponseThread").substr(0, 15));
  }
  // Asked again, the same configuration is not sent again: it is stale now.
  configFetchReq(0);
  expectAnswers(1);
  ASSERT_TRUE(service->getPhoneInfo("SEPTEST"));
  EXPECT_EQ(service->getPhoneInfo("SEPTEST")->getConfigStatus(), PhoneConfigStatusEnum::eStaleConfig);
  EXPECT_TRUE(hasPhoneEvent(recorder, PhoneEventType::eUpdated));
  // The manager's new configuration goes to the handle that asked.
  service->setConfig(deviceConfig(), PhoneConfigStatusEnum::eFetchedConfig);
  expectAnswers(2);
}

TEST_F(ConfigExchange, ARequestBeforeAnyConfigurationWaitsForTheFirstOne) {
  makeBareService();
  configCtlFetchReq(7);
  EXPECT_TRUE(hasPhoneEvent(recorder, PhoneEventType::eUpdated));
  EXPECT_EQ(service->getPhoneInfo("SEPTEST")->getConfigStatus(), PhoneConfigStatusEnum::eStaleConfig);
  EXPECT_EQ(stack().count("Config_response("), 0);
  service->setConfig(deviceConfig(), PhoneConfigStatusEnum::eFetchedConfig);
  expectAnswers(1);
  EXPECT_TRUE(stack().requested("Config_response(7, 1)"));
}

TEST_F(ConfigExchange, AQueuedAnswerForAnAnsweredConfigurationDoesNothing) {
  makeService();
  configFetchReq(0);
  expectAnswers(1);
  service->onConfigResponseWorkItem(0);
  EXPECT_EQ(stack().count("Config_response("), 1);
}

TEST_F(ConfigExchange, RequestsAfterStopAreIgnored) {
  startService();
  service->stop();
  stack().clearRequests();
  configFetchReq(0);
  service->setConfig(deviceConfig(), PhoneConfigStatusEnum::eFetchedConfig);
  service->onConfigResponseWorkItem(0);
  EXPECT_EQ(stack().count("Config_response("), 0);
}

TEST_F(ConfigExchange, NoServiceDropsTheRequest) {
  configFetchReq(0);
  EXPECT_EQ(stack().count("Config_response("), 0);
}

TEST_F(ConfigExchange, PolicyAndDialPlanFilesAreNotFetched) {
  char name[] = "dialplan.xml";
  EXPECT_FALSE(fcpFetchReq(0, name));
  EXPECT_FALSE(fcpFetchReq(0, nullptr));
  EXPECT_FALSE(dialPlanFetchReq(0, name));
  EXPECT_FALSE(dialPlanFetchReq(0, nullptr));
}

TEST_F(ConfigExchange, TheVoicemailPilotComesFromTheConfiguration) {
  makeService(deviceConfig(20000, 20999, 184, 136, "4999"));
  EXPECT_TRUE(service->parseConfigAndApplySettings());
  EXPECT_EQ(service->getVoicemailPilotNumber(), "4999");
  EXPECT_TRUE(service->isVoicemailConfigured());
}

// ---- the split of the media port range ----

struct Split {
  int start, end;
  bool usable;
  int bottom, mid, top;
};

TEST(MediaPortSplit, AudioBelowVideoEvenPortsFirst) {
  const Split cases[] = {
      {16384, 32766, true, 16384, 24575, 32765},
      {20000, 20010, true, 20000, 20005, 20009},
      {20010, 20000, true, 20000, 20005, 20009},  // reversed ends
      {1024, 1029, true, 1024, 1027, 1029},
      // One port pair: too few.
      {1025, 1028, false, 0, 0, 0},
      // Two pairs would leave the video half empty (its end below its start).
      {1024, 1027, false, 0, 0, 0},
  };
  for (const Split& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
    int bottom = 0, mid = 0, top = 0;
    ASSERT_EQ(Service::splitMediaPortRange(c.start, c.end, bottom, mid, top), c.usable);
    if (!c.usable) continue;
    EXPECT_EQ(bottom, c.bottom);
    EXPECT_EQ(mid, c.mid);
    EXPECT_EQ(top, c.top);
    EXPECT_LE(mid + 1, top);
  }
}

TEST_F(ConfigExchange, TerminationsGetTheSplitAndExplicitRangesStayInTheBinding) {
  NiceMock<fakes::MockMediaProvider> provider;
  NiceMock<fakes::MockTerminations> terminations;
  ON_CALL(provider, getAudioTermination()).WillByDefault(Return(&terminations));
  ON_CALL(provider, getVideoTermination()).WillByDefault(Return(&terminations));
  EXPECT_CALL(terminations, setPortRange(20000, 20005)).Times(1);
  EXPECT_CALL(terminations, setPortRange(20006, 20009)).Times(1);
  makeService(deviceConfig(20000, 20010), &provider);
  service->setAudioCallPortRange(30000, 30100);
  EXPECT_TRUE(service->parseConfigAndApplySettings());
  EXPECT_EQ(service->getAudioCallPortRange(), (MediaConfiguration::PortRange{30000, 30100}));
  EXPECT_EQ(service->getVideoCallVideoPortRange(), (MediaConfiguration::PortRange{20006, 20009}));
  destroyService();
}

TEST_F(ConfigExchange, TooFewPortsChangeNothing) {
  makeService(deviceConfig(1024, 1027));
  // 1024..1027 passes the range check (end minus start is 3) but cannot be split.
  EXPECT_TRUE(service->parseConfigAndApplySettings());
  EXPECT_EQ(service->getAudioCallPortRange(), (MediaConfiguration::PortRange{0, 0}));
  EXPECT_EQ(service->getVideoCallVideoPortRange(), (MediaConfiguration::PortRange{0, 0}));
}

TEST_F(ConfigExchange, TheCameraFollowsTheVideoTermination) {
  NiceMock<fakes::MockMediaProvider> provider;
  NiceMock<fakes::MockTerminations> terminations;
  ON_CALL(provider, getVideoTermination()).WillByDefault(Return(&terminations));
  ON_CALL(terminations, isCameraAvailable()).WillByDefault(Return(true));
  makeService(deviceConfig(), &provider);
  stack().clearRequests();
  EXPECT_TRUE(service->parseConfigAndApplySettings());
  EXPECT_TRUE(stack().requested("Device_enableCamera(1)"));
  destroyService();
}

}  // namespace
}  // namespace sptest
