// The host's ringer: forwards under its mutex while attached; once detached every call logs
// "Attempt to use expired Ringer" and fails.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "callcontrol/tests/fakes/LogCapture.h"
#include "media/src/media/model/RingerWrapper.h"
#include "media/tests/fakes/MockMediaProvider.h"

namespace {

using namespace nuv::ecc;
using fakes::MockRinger;
using ::testing::Return;

TEST(RingerWrapper, ForwardsWhileAttached) {
  LogCapture log;
  auto ringer = std::make_shared<MockRinger>();
  RingerWrapper wrapper(ringer);
  // The expectations name exact arguments and one call each, so a wrapper that changed an argument
  // or forwarded twice would fail here.
  EXPECT_CALL(*ringer, startRinger(RingMode::BELLCORE_DR2, true)).WillOnce(Return(true));
  EXPECT_CALL(*ringer, stopRinger()).WillOnce(Return(true));
  EXPECT_CALL(*ringer, setRingerVolume(60)).WillOnce(Return(true));
  EXPECT_CALL(*ringer, getRingerVolume()).WillOnce(Return(60));
  EXPECT_TRUE(wrapper.startRinger(RingMode::BELLCORE_DR2, true));
  EXPECT_TRUE(wrapper.stopRinger());
  EXPECT_TRUE(wrapper.setRingerVolume(60));
  EXPECT_EQ(60, wrapper.getRingerVolume());
  // The start request is logged at Info with the ring mode as its name, not as a number.
  EXPECT_TRUE(log.contains("(ringMode=BELLCORE_DR2, ringOnce=true)", NUVLogLevel_Info));
}

TEST(RingerWrapper, DetachedRingerFailsEveryCallWithAWarning) {
  auto ringer = std::make_shared<MockRinger>();  // strict: nothing may reach it
  RingerWrapper wrapper(ringer);
  wrapper.destroy();
  // The second call shows that detaching an already detached wrapper does no harm.
  wrapper.destroy();
  // Capturing starts after both destroy calls, so the count of four below covers the four ringer
  // calls and nothing logged while detaching.
  LogCapture log;
  EXPECT_FALSE(wrapper.startRinger(RingMode::INSIDE_RING, false));
  EXPECT_FALSE(wrapper.stopRinger());
  EXPECT_FALSE(wrapper.setRingerVolume(50));
  // The failure value is -1, which can't be mistaken for a volume of 0.
  EXPECT_EQ(-1, wrapper.getRingerVolume());
  EXPECT_TRUE(log.contains("(ringMode=INSIDE_RING, ringOnce=false)", NUVLogLevel_Info));
  EXPECT_EQ(4u, log.count("Attempt to use expired Ringer"));
  EXPECT_TRUE(log.contains("Attempt to use expired Ringer", NUVLogLevel_Warning));
}

TEST(RingerWrapper, KeepsTheRingerAliveUntilDetached) {
  auto ringer = std::make_shared<MockRinger>();
  std::weak_ptr<MockRinger> watch = ringer;
  RingerWrapper wrapper(ringer);
  // With the test's own reference gone, the wrapper holds the last strong one, so the weak pointer
  // shows exactly when it lets go.
  ringer.reset();
  EXPECT_FALSE(watch.expired());
  wrapper.destroy();
  EXPECT_TRUE(watch.expired());
}

}  // namespace
