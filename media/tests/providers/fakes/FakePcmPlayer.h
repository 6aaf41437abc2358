#pragma once
// A PCM player for the ringer and tone tables: records every session it opens (kind, device,
// source), lets the test pull samples from a session's source, end a session with a reason as
// the player would, or make a session ignore its stop (a player that hangs).

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/qdm/PcmPlayer.h"

namespace fakes {

class FakePcmSession : public nuv::qdm::PcmPlayerSession {
 public:
  FakePcmSession(int kind, std::string device, nuv::qdm::Source* source)
      : kind(kind), device(std::move(device)), source(source) {}
  void stop() override {
    ++stops;
    if (!stuck) playing = false;
  }
  bool isPlaying() const override { return playing; }
  /// The next `samples` 16-bit samples of the source (fewer once it has ended).
  std::vector<int16_t> pull(int samples) {
    std::vector<int16_t> out(static_cast<size_t>(samples));
    const int bytes = source->read(out.data(), samples * 2);
    out.resize(static_cast<size_t>(std::max(bytes, 0) / 2));
    return out;
  }

  const int kind;
  const std::string device;
  nuv::qdm::Source* const source;
  std::atomic<bool> playing{true};
  std::atomic<bool> stuck{false};
  std::atomic<int> stops{0};
};

class FakePcmPlayer : public nuv::qdm::PcmPlayer {
 public:
  void addObserver(nuv::qdm::PcmPlayer_Observer* observer) override {
    std::lock_guard<std::mutex> lock(mutex);
    observers.push_back(observer);
  }
  void removeObserver(nuv::qdm::PcmPlayer_Observer* observer) override {
    std::lock_guard<std::mutex> lock(mutex);
    observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
  }
  std::shared_ptr<nuv::qdm::PcmPlayerSession> openSession(int kind, const std::string& device,
                                                          nuv::qdm::Source* source) override {
    std::lock_guard<std::mutex> lock(mutex);
    if (refuse) return nullptr;
    auto session = std::make_shared<FakePcmSession>(kind, device, source);
    sessions.push_back(session);
    return session;
  }
  /// Ends a session as the player does when the source ran out or the device went away. The
  /// observers are told under the player's lock, so that a removal waits for the call.
  void end(const std::shared_ptr<FakePcmSession>& session, nuv::qdm::PcmPlayerStopReason reason) {
    session->playing = false;
    std::lock_guard<std::mutex> lock(mutex);
    for (auto* o : observers) o->onPlayoutStopped(reason, session);
  }
  std::vector<std::shared_ptr<FakePcmSession>> all() {
    std::lock_guard<std::mutex> lock(mutex);
    return sessions;
  }
  /// Sessions still playing.
  std::vector<std::shared_ptr<FakePcmSession>> playing() {
    std::vector<std::shared_ptr<FakePcmSession>> out;
    for (auto& s : all())
      if (s->isPlaying()) out.push_back(s);
    return out;
  }
  size_t observerCount() {
    std::lock_guard<std::mutex> lock(mutex);
    return observers.size();
  }

  std::mutex mutex;
  std::vector<nuv::qdm::PcmPlayer_Observer*> observers;
  std::vector<std::shared_ptr<FakePcmSession>> sessions;
  bool refuse = false;
};

}  // namespace fakes
