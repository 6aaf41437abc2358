// Every interface header of the call model and the host helpers stands on its own, and a
// service can implement the whole service contract.

#include <gtest/gtest.h>

#include <type_traits>

#include "callcontrol/src/callcontrol/CC_BandwidthHelper.h"
#include "callcontrol/src/callcontrol/CC_CallServerInfo.h"
#include "callcontrol/src/callcontrol/CC_DPServiceConfigHelper.h"
#include "callcontrol/src/callcontrol/CC_FeatureInfo.h"
#include "callcontrol/src/callcontrol/CC_Line.h"
#include "callcontrol/src/callcontrol/CC_LineInfo.h"
#include "callcontrol/src/callcontrol/CC_Observer.h"
#include "callcontrol/src/callcontrol/CC_ParticipantInfo.h"
#include "callcontrol/src/callcontrol/CC_Service.h"
#include "callcontrol/src/callcontrol/CallControlManager.h"
#include "callcontrol/src/callcontrol/CapiLoadHelper.h"
#include "callcontrol/src/callcontrol/ConnectionStatusObserver.h"
#include "callcontrol/src/callcontrol/CredentialsHelper.h"
#include "callcontrol/src/callcontrol/EventHandler.h"
#include "callcontrol/src/callcontrol/EventPump.h"
#include "callcontrol/src/callcontrol/HttpSsoHelper.h"
#include "callcontrol/src/callcontrol/PhoneInfoImpl.h"
#include "callcontrol/src/callcontrol/StaleConfigWorkItem.h"
#include "callcontrol/src/callcontrol/StorageHelper.h"
#include "callcontrol/src/utilities/ObservedByImpl.h"
#include "callcontrol/tests/fakes/FakeCallControlManager.h"
#include "media/src/media/contract/VideoRenderObserver.h"

using namespace nuv::ecc;

namespace {

// A service over the observer registries, as the softphone and desk-phone services build one.
class MiniService : public CC_Service {
 public:
  void addCC_Observer(CC_Observer* o) override { cc_.addObserver(o); }
  void removeCC_Observer(CC_Observer* o) override { cc_.removeObserver(o); }
  void addConnectionStatusObserver(ConnectionStatusObserver* o) override { status_.addObserver(o); }
  void removeConnectionStatusObserver(ConnectionStatusObserver* o) override {
    status_.removeObserver(o);
  }
  ConnectionStatusEnum::ConnectionStatus getConnectionStatus() override {
    return started_ ? ConnectionStatusEnum::eReady : ConnectionStatusEnum::eIdle;
  }
  std::shared_ptr<CC_Device> getActiveDevice() override { return nullptr; }
  void addMedia_Observer(Media_Observer*) override {}
  void removeMedia_Observer(Media_Observer*) override {}
  void addPhone_Observer(Phone_Observer*) override {}
  void removePhone_Observer(Phone_Observer*) override {}
  bool init() override { return true; }
  void destroy() override {}
  int start() override {
    started_ = true;
    return 0;
  }
  void stop() override { started_ = false; }
  bool isStarted() override { return started_; }
  std::shared_ptr<PhoneInfoList> getAllPhoneInfos() override {
    auto list = std::make_shared<PhoneInfoList>();
    list->push_back(std::make_shared<PhoneInfoImpl>());
    return list;
  }
  std::shared_ptr<PhoneInfo> getPhoneInfo(const std::string&) override { return nullptr; }

  ObservedByImpl<CC_Observer> cc_;
  ObservedByImpl<ConnectionStatusObserver> status_;
  bool started_ = false;
};

TEST(InterfacesTest, ServiceLifecycleThroughTheContract) {
  MiniService service;
  CC_Service& s = service;
  EXPECT_TRUE(s.init());
  EXPECT_EQ(0, s.start());
  EXPECT_TRUE(s.isStarted());
  EXPECT_EQ(ConnectionStatusEnum::eReady, s.getConnectionStatus());
  EXPECT_EQ(1u, s.getAllPhoneInfos()->size());
  EXPECT_FALSE(s.getPhoneInfo("QNT1"));
  s.stop();
  EXPECT_EQ(ConnectionStatusEnum::eIdle, s.getConnectionStatus());
}

class RecordingManager : public StaleConfigListener {
 public:
  void onStaleConfigWorkItem(const std::string& name) override { names.push_back(name); }
  std::vector<std::string> names;
};

TEST(InterfacesTest, StaleConfigItemTellsTheManager) {
  RecordingManager manager;
  StaleConfigWorkItem("QNT001122334455.cnf.xml", &manager).run();
  StaleConfigWorkItem("ignored", nullptr).run();
  EXPECT_EQ(std::vector<std::string>{"QNT001122334455.cnf.xml"}, manager.names);
}

// The facade is CallControl first and EventPump second; implementations derive from it
// virtually, as the manager's own class does, and are deleted through the facade.
static_assert(std::is_abstract<CallControlManager>::value, "the facade is an interface");
static_assert(std::is_base_of<CallControl, CallControlManager>::value, "CallControl base");
static_assert(std::is_base_of<EventPump, CallControlManager>::value, "EventPump base");
static_assert(std::has_virtual_destructor<CallControlManager>::value, "deleted through facade");
static_assert(std::is_same<decltype(&CallControlManager::create),
                           std::shared_ptr<CallControlManager> (*)(MediaProvider*)>::value,
              "create takes the optional media provider");

TEST(InterfacesTest, ManagerFacadeServesAHostThroughBothBases) {
  auto manager = std::make_shared<fakes::FakeCallControlManager>();
  std::shared_ptr<CallControlManager> facade = manager;
  CallControl& root = *facade;
  EventPump& pump = *facade;

  facade->setPlorixServers(std::vector<std::string>{"a.example", "b.example"});
  facade->setPlorixServers("a.example");
  facade->setAuthenticationCredentials("alice", "secret");
  facade->authenticate();
  facade->connect(CallControlModeEnum::CallControlMode(0), "QNT001122334455", "1000", false,
                  nullptr);
  EXPECT_EQ(ConnectionStatusEnum::eIdle, root.getConnectionStatus());
  EXPECT_TRUE(pump.syncEvent());
  EXPECT_TRUE(facade->setVideoCallPortRange(20000, 20100));
  facade->setTxResolutionWhitelistMain(Resolution(640, 360));
  EXPECT_EQ(std::vector<Resolution>{Resolution(640, 360)}, manager->mainWhitelist);
  EXPECT_EQ(-1, facade->getDefaultRxMaxBandwidthKbps());
  facade->disconnect();
  facade->destroy();
  EXPECT_EQ((std::vector<std::string>{"setPlorixServers(list)", "setPlorixServers(one)",
                                      "setAuthenticationCredentials", "authenticate",
                                      "connect(QNT001122334455)", "setVideoCallPortRange(4)",
                                      "disconnect", "destroy"}),
            manager->calls);
}

}  // namespace
