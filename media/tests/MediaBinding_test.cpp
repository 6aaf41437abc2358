// The media binding: the provider it was built with, its helper, its observers, and the system
// maximum bandwidth read from the video termination's receive capabilities.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "callcontrol/tests/fakes/LogCapture.h"
#include "media/src/media/contract/H264VideoParametersImpl.h"
#include "media/src/media/contract/MediaBindingHelper.h"
#include "media/src/media/model/MediaBinding.h"
#include "media/tests/fakes/MockMediaProvider.h"

namespace {

using namespace nuv::ecc;
using fakes::MockMediaProvider;
using fakes::MockTerminations;
using ::testing::NiceMock;
using ::testing::Return;

// Builds receive capabilities for the cases below. The level is set before max-br because setMaxBr
// normalises against it. At level 3.1 a max-br of 0 leaves the level's own 14000 in force, while
// level 9 has no row and keeps the figure as given.
std::shared_ptr<H264VideoParameters> capabilities(int level, unsigned maxBr) {
  auto p = std::make_shared<H264VideoParametersImpl>();
  p->setLevel(static_cast<H264::LevelType>(level));
  p->setMaxBr(maxBr);
  return p;
}

TEST(MediaBinding, NoProviderMeansNoSystemMaximum) {
  MediaBinding binding(nullptr);
  EXPECT_EQ(nullptr, binding.getMediaProvider());
  // -1 is the unset value of the bandwidth unit, so a missing provider reads as "no maximum" and
  // not as a maximum of zero.
  EXPECT_EQ(-1, binding.getSystemMaxBandwidth().value());
  EXPECT_EQ(nullptr, binding.getMediaBindingHelper());
  EXPECT_EQ(0, binding.getObserverCount());
  EXPECT_TRUE(binding.getDscpEnabled());  // a default media configuration
}

TEST(MediaBinding, SystemMaximumIsTheReceiveMaxBrInBits) {
  struct Case {
    const char* name;
    bool termination;
    std::shared_ptr<H264VideoParameters> caps;
    int expected;
  };
  // Max-br counts units of 1000 bit/s, so 2000 becomes 2,000,000 bit/s. 3,000,000 would become
  // 3,000,000,000, more than an int holds, and is capped at 2,147,483,647. A missing termination,
  // missing capabilities and an all-ones max-br give -1.
  const Case cases[] = {
      {"no video termination", false, nullptr, -1},
      {"no capabilities", true, nullptr, -1},
      {"max-br 2000 at a level outside the table", true, capabilities(9, 2000), 2000000},
      {"level 3.1 says 14000", true, capabilities(31, 0), 14000000},
      {"max-br all ones means none", true, capabilities(9, 0xFFFFFFFFu), -1},
      {"beyond an int saturates", true, capabilities(9, 3000000), 2147483647},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The mocks are new for each case, and their expectations are checked when they go out of
    // scope at the end of the iteration. They are declared before the binding, so they outlive it.
    NiceMock<MockMediaProvider> provider;
    NiceMock<MockTerminations> video;
    ON_CALL(provider, getVideoTermination())
        .WillByDefault(Return(c.termination ? &video : nullptr));
    ON_CALL(video, getRxMaxH264Capabilities(VideoStreamTypeEnum::Video))
        .WillByDefault(Return(c.caps));
    // No action is given here, so the call still returns the capabilities set by ON_CALL. The
    // count demands exactly one query when there is a termination and none otherwise.
    EXPECT_CALL(video, getRxMaxH264Capabilities(VideoStreamTypeEnum::Video))
        .Times(c.termination ? 1 : 0);
    MediaBinding binding(&provider);
    EXPECT_EQ(&provider, binding.getMediaProvider());
    EXPECT_EQ(c.expected, binding.getSystemMaxBandwidth().value());
  }
}

// Implements the helper interface with neutral answers so that it can be instantiated. The test
// compares its address and does not depend on what the methods return.
class NullHelper : public MediaBindingHelper {
 public:
  bool getMediaBindingTxFastAdaptationPolicy(void*) override { return false; }
  Units<int, -1> getMediaBindingTxBandwidth(void*) override { return -1; }
  Units<int, -1> getMediaBindingRxBandwidth(void*) override { return -1; }
  void onMediaBindingTxMaxBandwidth(void*, Units<int, -1>) override {}
  Units<int, -1> getMediaBindingTxMaxBandwidth(void*) override { return -1; }
  int getMediaBindingOfferedVideoDirection(void*) override { return 0; }
  bool isMediaBindingStreamAllowed(void*) override { return true; }
};

// Counts added streams and ignores the other notifications, so the counter shows how often one
// notification round reached this observer.
class CountingObserver : public MediaBindingObserver {
 public:
  void onMediaBindingAddStream(void*, int, int, StreamType, int) override { ++added; }
  void onMediaBindingRemoveStream(void*, int, int) override {}
  void onMediaBindingDtmfBurst(int, int, int) override {}
  void onMediaBindingRingStart(bool) override {}
  void onMediaBindingRingStop() override {}
  void onMediaBindingSendKeyFrame(void*) override {}
  int added = 0;
};

TEST(MediaBinding, KeepsItsHelperAndObservers) {
  LogCapture log;
  MediaBinding binding(nullptr);
  NullHelper helper;
  binding.setMediaBindingHelper(&helper);
  EXPECT_EQ(&helper, binding.getMediaBindingHelper());
  // Setting null detaches the helper, after which the getter returns null again.
  binding.setMediaBindingHelper(nullptr);
  EXPECT_EQ(nullptr, binding.getMediaBindingHelper());

  CountingObserver observer;
  binding.addObserver(&observer);
  // Adding the same observer twice leaves one entry, and the null one is refused with a log
  // message, so three calls give a count of 1.
  binding.addObserver(&observer);
  binding.addObserver(nullptr);
  EXPECT_EQ(1, binding.getObserverCount());
  EXPECT_TRUE(log.contains("Add of NULL nuv::ecc::MediaBindingObserver observer"));
  // Notifies by walking the manager's entries. A doubled registration would call the observer
  // twice and make the counter 2.
  for (auto& entry : binding.observerManager().getObservers()) {
    entry.second.details->observer->onMediaBindingAddStream(nullptr, 1, 1, Audio, 0);
  }
  EXPECT_EQ(1, observer.added);
  // One removal is enough after two adds: registrations are not counted per observer.
  binding.removeObserver(&observer);
  EXPECT_EQ(0, binding.getObserverCount());
}

TEST(MediaBinding, IsTheServicesMediaConfiguration) {
  MediaBinding binding(nullptr);
  // The binding is used through its base type, so a value written by way of MediaConfiguration
  // must be readable from the binding itself.
  MediaConfiguration& configuration = binding;
  configuration.setDefaultTxMaxBandwidth(512000);
  EXPECT_EQ(512000, binding.getDefaultTxMaxBandwidth().value());
}

}  // namespace
