#pragma once
// A video provider over the scriptable engine, with recording termination and provider
// observers.

#include "media/src/media/contract/H264VideoParametersImpl.h"
#include "media/src/media/providers/MavoVideoProvider.h"
#include "media/src/media/providers/MavoVideoStream.h"
#include "media/tests/providers/fakes/ProviderFixture.h"

namespace fakes {

class VideoFixture : public ProviderFixture {
 public:  // table cases prepare the fixture through it
  void SetUp() override {
    ProviderFixture::SetUp();
    Engine::setCPUScore(-1, nullptr);
    provider = nuv::ecc::MavoVideoProvider::create(adapter);
    ASSERT_TRUE(provider);
    provider->addMediaTerminationObserver(&events);
    provider->providerObservers()->addObserver(&providerEvents);
  }
  void TearDown() override {
    nuv::ecc::MavoVideoStream::setClockForTests(nullptr);
    Engine::setCPUScore(-1, nullptr);
    if (provider) {
      provider->removeMediaTerminationObserver(&events);
      provider->providerObservers()->removeObserver(&providerEvents);
    }
  }
  int alloc(int groupId, int streamId,
            nuv::ecc::VideoStreamTypeEnum::VideoStreamType type = nuv::ecc::VideoStreamTypeEnum::Video) {
    int port = -1;
    EXPECT_TRUE(provider->alloc(groupId, streamId, 30000, 30999, "127.0.0.1", 0, port, type));
    return port;
  }
  /// A call's video session: group n in order of creation, 0 the latest.
  SharedPtr<FakeVideoSession> video(size_t groupNumber = 0, const char* key = "video/main") {
    SharedPtr<FakeSessionGroup> g = group(groupNumber);
    return g == SharedPtr<FakeSessionGroup>() ? SharedPtr<FakeVideoSession>() : g->session<FakeVideoSession>(key);
  }
  /// A far end's H.264 request of a level with nothing beyond it.
  static std::shared_ptr<nuv::ecc::H264VideoParametersImpl> request(int level, uint32_t bw = 0, int mode = 0,
                                                                    int nalu = 0) {
    auto p = std::make_shared<nuv::ecc::H264VideoParametersImpl>();
    p->setPayloadType(97);
    p->setLevel(static_cast<nuv::ecc::H264::LevelType>(level));
    p->setBw(bw);
    p->setPacketizationMode(mode);
    p->setMaxRcmdNaluSize(nalu);
    return p;
  }
  /// Gives call `groupId` a transmit maximum so that a video budget exists.
  void budget(int groupId, int kbps) { provider->setTxMaxBandwidth(groupId, kbps); }

  std::shared_ptr<nuv::ecc::MavoVideoProvider> provider;
  RecordingTerminationObserver events;
  RecordingProviderObserver providerEvents;
};

}  // namespace fakes
