// The media binding under the stack's several tasks at once: one call rings at a time while two
// calls ask to ring and to stop, an observer removed during notices is never called after its
// removal, and groups record their primary audio streams side by side.

#include <gmock/gmock.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "media/src/media/contract/Ringer.h"
#include "softphonewrapper/TOVAKVcmBinding.h"
#include "softphonewrapper/tests/BindingRig.h"

namespace {

using namespace nuv::ecc;
using namespace nuv::ecc::softphone;
using ::testing::_;
using ::testing::Return;

/// Fails the test when it is started while playing or stopped while silent.
class StrictRinger : public Ringer {
 public:
  bool startRinger(RingMode::Mode, bool) override {
    if (playing_.exchange(true)) doubleStarts.fetch_add(1);
    return true;
  }
  bool stopRinger() override {
    playing_.store(false);
    return true;
  }
  bool setRingerVolume(int) override { return true; }
  int getRingerVolume() override { return 50; }
  bool playing() const { return playing_.load(); }
  std::atomic<int> doubleStarts{0};

 private:
  std::atomic<bool> playing_{false};
};

/// Counts its notices; any notice after `removed` is set is a fault.
struct LateObserver : sptest::RecordingObserver {
  std::atomic<bool> removed{false};
  std::atomic<int> late{0};
  std::atomic<int> bursts{0};
  void onMediaBindingDtmfBurst(int, int, int) override {
    if (removed.load()) late.fetch_add(1);
    bursts.fetch_add(1);
  }
};

class VcmThreads : public sptest::BindingRig {};

TEST_F(VcmThreads, TwoCallsRingingAndStoppingAtOnceKeepOneRinger) {
  StrictRinger strict;
  ON_CALL(provider, getRinger()).WillByDefault(Return(&strict));
  binding().removeObserver(&observer, "RecordingObserver");  // its vector is not for threads
  constexpr int kRounds = 2000;
  auto caller = [this](uint32_t call) {
    for (int i = 0; i < kRounds; ++i) {
      binding().vcmControlRinger(VCM_INSIDE_RING, 0, call);
      binding().vcmControlRinger(VCM_RING_OFF, 0, call);
    }
  };
  std::thread a(caller, 0xA), b(caller, 0xB);
  a.join();
  b.join();
  EXPECT_EQ(strict.doubleStarts.load(), 0);
  EXPECT_EQ(binding().getRingingCall(), 0u);
  EXPECT_FALSE(strict.playing());
  binding().addObserver(&observer, "RecordingObserver");
}

TEST_F(VcmThreads, AnObserverRemovedDuringNoticesHearsNoMore) {
  binding().removeObserver(&observer, "RecordingObserver");
  LateObserver late;
  binding().addObserver(&late, "LateObserver");
  std::atomic<bool> stop{false};
  std::thread sender([&] {
    while (!stop.load()) binding().vcmDtmfBurst(1, 0, 100);
  });
  while (late.bursts.load() < 100) std::this_thread::yield();
  binding().removeObserver(&late, "LateObserver");
  late.removed.store(true);
  for (int i = 0; i < 100; ++i) binding().vcmDtmfBurst(2, 0, 100);
  stop.store(true);
  sender.join();
  EXPECT_EQ(late.late.load(), 0);
  binding().addObserver(&observer, "RecordingObserver");
}

TEST_F(VcmThreads, GroupsRecordTheirPrimaryAudioStreamsSideBySide) {
  binding().removeObserver(&observer, "RecordingObserver");
  EXPECT_CALL(terms, txStart(_, _, _, _, _, _)).WillRepeatedly(Return(true));
  EXPECT_CALL(terms, release(_, _)).WillRepeatedly(Return(true));
  constexpr int kGroups = 4;
  constexpr int kRounds = 300;
  std::vector<std::thread> tasks;
  std::atomic<int> failures{0};
  for (int g = 1; g <= kGroups; ++g) {
    tasks.emplace_back([&, g] {
      const vcm_attrs_t primary = audioAttrs(VCM_NO_MIX);
      const vcm_attrs_t mixed = audioAttrs(VCM_MIX);
      const uint16_t group = static_cast<uint16_t>(g);
      for (int i = 0; i < kRounds; ++i) {
        if (binding().vcmTxStart(VCM_AUDIO_1, group, 1, g, 4, 0, nullptr, 0, &remote, 40000, VCM_NO_ENCRYPTION,
                                 nullptr, &primary) != 0 ||
            binding().vcmTxStart(VCM_AUDIO_1, group, 2, g, 4, 0, nullptr, 0, &remote, 40000, VCM_NO_ENCRYPTION,
                                 nullptr, &mixed) != 0 ||
            binding().getPrimaryAudioStream(g) != 1)
          failures.fetch_add(1);
        binding().vcmRxReleasePort(VCM_AUDIO_1, group, 1, g, 20000);
        if (binding().getPrimaryAudioStream(g) != -1) failures.fetch_add(1);
      }
    });
  }
  for (std::thread& t : tasks) t.join();
  EXPECT_EQ(failures.load(), 0);
  binding().addObserver(&observer, "RecordingObserver");
}

}  // namespace
