// The registration point of the stack's media functions: who may register, what the functions
// answer with nothing registered, forwarding with unchanged arguments, and a withdrawal that
// waits for the calls in progress.

#include <gmock/gmock.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "softphonewrapper/TOVAKVcm.h"
#include "softphonewrapper/tests/fakes/MockTOVAKVcm.h"

namespace {

using nuv::ecc::softphone::TOVAKVcm;
using sptest::MockTOVAKVcm;
using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;

class VcmRegistration : public ::testing::Test {
 protected:
  void TearDown() override {
    TOVAKVcm::unsetAsSingleton(&a);
    TOVAKVcm::unsetAsSingleton(&b);
  }
  NiceMock<MockTOVAKVcm> a;
  NiceMock<MockTOVAKVcm> b;
};

TEST_F(VcmRegistration, OneObjectAtATime) {
  EXPECT_TRUE(TOVAKVcm::setAsSingleton(&a));
  EXPECT_TRUE(TOVAKVcm::setAsSingleton(&a));
  EXPECT_FALSE(TOVAKVcm::setAsSingleton(&b));
  EXPECT_FALSE(TOVAKVcm::unsetAsSingleton(&b));
  EXPECT_TRUE(TOVAKVcm::unsetAsSingleton(&a));
  EXPECT_TRUE(TOVAKVcm::setAsSingleton(&b));
}

TEST_F(VcmRegistration, NothingRegisteredAnswersAHostWithoutMedia) {
  TOVAKVcm::unsetAsSingleton(&a);
  int port = 4242;
  EXPECT_EQ(vcmRxOpen(VCM_AUDIO_1, 1, 1, 0x10001, 0, nullptr, 0, &port), -1);
  EXPECT_EQ(vcmTxOpen(VCM_AUDIO_1, 1, 1, 0x10001), -1);
  vcmRxAllocPort(VCM_AUDIO_1, 1, 1, 0x10001, 1, 0, &port);
  EXPECT_EQ(port, 4242);  // untouched
  EXPECT_EQ(vcmRxStart(VCM_AUDIO_1, 1, 1, 0x10001, 4, nullptr, 20000, VCM_NO_ENCRYPTION, nullptr, nullptr), -1);
  EXPECT_EQ(vcmRxUpdateAudio(VCM_AUDIO_1, 1, 1, 4, VCM_NO_ENCRYPTION, nullptr, nullptr), -1);
  EXPECT_EQ(vcmTxStart(VCM_AUDIO_1, 1, 1, 0x10001, 4, 0, nullptr, 0, nullptr, 0, VCM_NO_ENCRYPTION, nullptr,
                       nullptr),
            -1);
  char rx[256];
  char tx[256];
  EXPECT_EQ(vcmGetRtpStats(VCM_AUDIO_1, 1, 1, 0x10001, rx, tx), -1);
  EXPECT_EQ(vcmDtmfBurst(1, 1, 100), -1);
  EXPECT_EQ(vcmGetILBCMode(), -1);
  EXPECT_EQ(vcmGetAudioCodecList(2), 0);
  EXPECT_EQ(vcmGetVideoCodecList(2), 0);
  EXPECT_FALSE(vcmAllocateBandwidth(0x10001, 64));
  EXPECT_EQ(vcmIsNewPortNeeded(VCM_AUDIO_1, 1, 1, 0x10001, 1), 0);
  EXPECT_EQ(vcmGetBandwidth(VCM_VIDEO_1, 1, nullptr, 1), 0);
  EXPECT_EQ(vcmGetVideoCapability(0, nullptr), 0);
  vcmInit();
  vcmToneStart(VCM_INSIDE_DIAL_TONE, 0, 0x10001, 1, 1, VCM_PLAY_TONE_TO_EAR);
}

TEST_F(VcmRegistration, FunctionsForwardTheirArgumentsUnchanged) {
  ASSERT_TRUE(TOVAKVcm::setAsSingleton(&a));
  EXPECT_CALL(a, vcmRxOpen(VCM_VIDEO_1, 7, 8, 0x20003, 30000, _, 1, _)).WillOnce(Return(5));
  int port = 0;
  EXPECT_EQ(vcmRxOpen(VCM_VIDEO_1, 7, 8, 0x20003, 30000, nullptr, 1, &port), 5);
  EXPECT_CALL(a, vcmToneStart(VCM_BUSY_VERIFY_TONE, 2, 0x10001, 3, 4, 3));
  EXPECT_CALL(a, vcmToneStartWithSpeakerAsBackup(VCM_BUSY_VERIFY_TONE, 2, 0x10001, 3, 4, 3));
  vcmToneStart(VCM_BUSY_VERIFY_TONE, 2, 0x10001, 3, 4, 3);
  vcmToneStartWithSpeakerAsBackup(VCM_BUSY_VERIFY_TONE, 2, 0x10001, 3, 4, 3);
  EXPECT_CALL(a, vcmAllocateBandwidth(0x10001, 64)).WillOnce(Return(true));
  EXPECT_TRUE(vcmAllocateBandwidth(0x10001, 64));
  EXPECT_CALL(a, vcmMediaControl(0x10001, VCM_MEDIA_CONTROL_PICTURE_FAST_UPDATE));
  vcmMediaControl(0x10001, VCM_MEDIA_CONTROL_PICTURE_FAST_UPDATE);
}

TEST_F(VcmRegistration, AWithdrawalWaitsForTheCallsInProgress) {
  ASSERT_TRUE(TOVAKVcm::setAsSingleton(&a));
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool release = false;
  std::atomic<bool> inside{false};
  EXPECT_CALL(a, vcmGetILBCMode()).WillOnce([&] {
    inside = true;
    std::unique_lock<std::mutex> lock(mutex);
    entered = true;
    changed.notify_all();
    changed.wait(lock, [&] { return release; });
    inside = false;
    return 30;
  });
  std::thread stackTask([&] { EXPECT_EQ(vcmGetILBCMode(), 30); });
  {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return entered; });
  }
  std::thread withdrawal([&] {
    EXPECT_TRUE(TOVAKVcm::unsetAsSingleton(&a));
    // Only once the forwarded call has left the object.
    EXPECT_FALSE(inside.load());
  });
  {
    std::lock_guard<std::mutex> lock(mutex);
    release = true;
  }
  changed.notify_all();
  stackTask.join();
  withdrawal.join();
  // Nothing of `a` is entered afterwards.
  EXPECT_EQ(vcmGetILBCMode(), -1);
}

TEST(VcmUnregistered, WithdrawingNothingSucceedsOnlyForNull) {
  // The first test of a fresh registry: no record exists yet in this process only when run
  // alone; either way a null withdrawal of an empty registration is accepted.
  EXPECT_TRUE(TOVAKVcm::unsetAsSingleton(nullptr));
}

}  // namespace
