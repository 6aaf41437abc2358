#include "callcontrol/tests/fakes/FakeDefaultMediaProvider.h"

#include <mutex>

namespace fakes {

namespace {

std::mutex& nextMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<FakeDefaultMediaProvider>& next() {
  static std::shared_ptr<FakeDefaultMediaProvider> provider;
  return provider;
}

std::atomic<int> aliveCount{0};

}  // namespace

FakeDefaultMediaProvider::FakeDefaultMediaProvider() {
  ++aliveCount;
  ON_CALL(audio, getCodecList())
      .WillByDefault(testing::Return(std::vector<MediaCodec::MediaCodecType>{MediaCodec::G711, MediaCodec::G722}));
  ON_CALL(video, getCodecList())
      .WillByDefault(testing::Return(std::vector<MediaCodec::MediaCodecType>{MediaCodec::H264}));
}

FakeDefaultMediaProvider::~FakeDefaultMediaProvider() { --aliveCount; }

void FakeDefaultMediaProvider::prepareNext(std::shared_ptr<FakeDefaultMediaProvider> provider) {
  std::lock_guard<std::mutex> lock(nextMutex());
  next() = std::move(provider);
}

int FakeDefaultMediaProvider::alive() { return aliveCount; }

std::shared_ptr<DefaultMediaProvider> FakeDefaultMediaProvider::takeNext(std::shared_ptr<EventQueue> eventQueue) {
  std::shared_ptr<FakeDefaultMediaProvider> provider;
  {
    std::lock_guard<std::mutex> lock(nextMutex());
    provider.swap(next());
  }
  if (!provider) return std::shared_ptr<DefaultMediaProvider>();
  provider->eventQueue = eventQueue;
  if (provider->eventDuringCreate) eventQueue->enqueue(provider->eventDuringCreate);
  return provider;
}

}  // namespace fakes
