#pragma once
// An audio provider over the scriptable engine, with a recording termination observer and
// call control's event queue (pumped by the test).

#include "callcontrol/src/utilities/EventQueue.h"
#include "media/src/media/contract/AudioParametersImpl.h"
#include "media/src/media/providers/MavoAudioProvider.h"
#include "media/src/media/providers/MavoAudioStream.h"
#include "media/tests/providers/fakes/ProviderFixture.h"

namespace fakes {

class AudioFixture : public ProviderFixture {
 public:  // table cases prepare the fixture through it
  void SetUp() override {
    ProviderFixture::SetUp();
    queue = std::make_shared<EventQueue>(nullptr);
    provider = nuv::ecc::MavoAudioProvider::create(adapter, queue);
    ASSERT_TRUE(provider);
    provider->addMediaTerminationObserver(&events);
  }
  void TearDown() override {
    if (provider) provider->removeMediaTerminationObserver(&events);
  }
  /// Allocates line `streamId` of call `groupId`; the port it got.
  int alloc(int groupId, int streamId) {
    int port = -1;
    EXPECT_TRUE(provider->alloc(groupId, streamId, 20000, 20999, "127.0.0.1", 0, port));
    return port;
  }
  /// The call's audio session (group n, in order of creation).
  SharedPtr<FakeAudioSession> audio(size_t groupNumber = 1) {
    SharedPtr<FakeSessionGroup> g = group(groupNumber);
    return g == SharedPtr<FakeSessionGroup>() ? SharedPtr<FakeAudioSession>()
                                               : g->session<FakeAudioSession>("audio/main");
  }
  static std::shared_ptr<nuv::ecc::AudioParametersImpl> parameters(
      nuv::ecc::AudioPayloadType::PayloadType type, uint32_t rfc2833 = 101) {
    return std::make_shared<nuv::ecc::AudioParametersImpl>(0, nuv::ecc::MediaCodec::G711, 184, true, type, 20,
                                                           rfc2833, false);
  }
  /// Runs what the provider queued; how many items ran.
  int pump() {
    int n = 0;
    for (std::shared_ptr<WorkItem> item = queue->dequeue(); item; item = queue->dequeue(), ++n) item->run();
    return n;
  }

  std::shared_ptr<EventQueue> queue;
  std::shared_ptr<nuv::ecc::MavoAudioProvider> provider;
  RecordingTerminationObserver events;
};

}  // namespace fakes
