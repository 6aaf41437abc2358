// Life cycle, queries, properties, observer registration and the MAC address.

#include <gtest/gtest.h>

#include "host/callcontrol/tests/WrapperTestSupport.h"

namespace rivez {
namespace {

using namespace wrapperfakes;

TEST(WrapperLifeTest, InitialisationWiresTheManagerAndTheMedia) {
  WrapperRig rig;
  rig.build();
  EXPECT_EQ(rig.manager->mac, rig.wrapper->macAddress());
  EXPECT_TRUE(rig.manager->video->journal.has("setRenderSinkFactory"));
  EXPECT_TRUE(rig.manager->player) << "the device manager's PCM player";
  EXPECT_EQ(rig.monitor->networkObserverCount(), 1u);
  EXPECT_EQ(rig.devices->monitor->observers().size(), 1u);
  EXPECT_NE(rig.manager->storage, nullptr) << "the device store for the secure configuration road";
}

TEST(WrapperLifeTest, WithoutMediaTheDeviceStepsAreSkipped) {
  WrapperRig rig;
  rig.manager->video.reset();
  rig.manager->audio.reset();
  rig.build();
  EXPECT_EQ(rig.wrapper->addPreviewWindow(&rig), ApiReturnCodeEnum::eNoError);
  EXPECT_EQ(rig.wrapper->removePreviewWindow(&rig), ApiReturnCodeEnum::eNoError);
}

TEST(WrapperLifeTest, MacAddressIsRandomUnicastAndLocallyAdministered) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    const std::string mac = CallControlWrapper::generateRandomMacAddr();
    ASSERT_EQ(mac.size(), 12u);
    ASSERT_EQ(mac.find_first_not_of("0123456789abcdef"), std::string::npos) << mac;
    const int first = std::stoi(mac.substr(0, 2), nullptr, 16);
    EXPECT_EQ(first & 0x01, 0) << "multicast bit clear: " << mac;
    EXPECT_EQ(first & 0x02, 0x02) << "locally administered: " << mac;
    seen.insert(mac);
  }
  EXPECT_GT(seen.size(), 60u);
}

TEST(WrapperLifeTest, DestructionDisconnectsAndGivesTheLockBack) {
  WrapperRig rig;
  rig.build();
  rig.configureServers();
  rig.wrapper->connect(nuv::ecc::CallControlModeEnum::eSoftPhone, "D", "1", false);
  rig.wrapper->drainConnectWorker();
  ASSERT_TRUE(rig.lock->isAcquired());
  rig.wrapper->disconnect();
  rig.wrapper.reset();
  EXPECT_FALSE(rig.lock->isAcquired());
  EXPECT_TRUE(rig.manager->journal.has("disconnect"));
  EXPECT_EQ(rig.manager->verifier, nullptr) << "the manager keeps no pointer into the wrapper";
  EXPECT_EQ(rig.manager->storage, nullptr) << "nor into the wrapper's device store";
}

TEST(WrapperQueriesTest, PropertiesAndManagerQueries) {
  WrapperRig rig;
  rig.build();
  EXPECT_TRUE(rig.wrapper->getProperty("never").empty());
  rig.wrapper->setProperty("x", {"a", "b"});
  rig.wrapper->setProperty("x", {"c"});
  EXPECT_EQ(rig.wrapper->getProperty("x"), (std::vector<std::string>{"c"}));
  EXPECT_EQ(rig.wrapper->getPreferredDevice(), "QNTDEVICE1");
  EXPECT_EQ(rig.wrapper->getPreferredLine(), "1000");
  EXPECT_EQ(rig.wrapper->getLastTFTPServerUsed(), "192.0.2.50");
  EXPECT_EQ(rig.wrapper->getDevice(), nullptr);
  EXPECT_EQ(rig.wrapper->getLine(), nullptr);
  EXPECT_EQ(rig.wrapper->getECCVersion(), "3.5.8.4 (184720)");
  EXPECT_EQ(rig.wrapper->cc_CallEventEnumToString(nuv::ecc::CC_CallEventEnum::evCreated), "evCreated");
  rig.wrapper->setMoveAudioPortOnVideoCallPolicy(true);
  EXPECT_TRUE(rig.manager->journal.has("setMoveAudioPortOnVideoCallPolicy(1)"));
}

TEST(WrapperObserverRuleTest, NullIgnoredTwiceKeptOnceAbsentRemovalHarmless) {
  WrapperRig rig;
  rig.build();
  Observers extra;
  rig.wrapper->addConnectionObserver(nullptr);
  rig.wrapper->addConnectionObserver(&extra);
  rig.wrapper->addConnectionObserver(&extra);
  rig.wrapper->onConnectionStatusChange(nuv::ecc::ConnectionStatusEnum::eRegistering);
  EXPECT_EQ(extra.journal.count("status eRegistering"), 1u);
  rig.wrapper->removeConnectionObserver(&extra);
  rig.wrapper->removeConnectionObserver(&extra);
  rig.wrapper->onConnectionStatusChange(nuv::ecc::ConnectionStatusEnum::eIdle);
  EXPECT_FALSE(extra.journal.has("status eIdle"));
}

}  // namespace
}  // namespace rivez
