#pragma once
// The test engine's connection manager: drops outgoing media packets so that the running share
// of dropped packets stays as close as possible to a set probability (deterministic: with 0.25
// the 3rd, 7th, 11th ... packet goes). Everything else is the ordinary manager's.
//
// Threading: send_data runs on the pipelines' threads, the setter on a test thread; the counters
// and probability are guarded by a small lock, which keeps the pattern of one sending thread.

#include <mutex>

#include "platform/mediaengine/ConnectionManager.h"

namespace NUV {
namespace media {
namespace rtp {

class LossyConnectionManager : public Zoka::ConnectionManager {
 public:
  /// The process-wide manager, a lossy one when none exists yet.
  static RefPtr<Zoka::ConnectionManager> create();
  static void destroy();

  void setTransmitLossProbability(float probability);
  /// The decision for the next packet (counts nothing).
  bool should_drop_transmit();
  void send_data(int connection, RefPtr<Zel::Buffer> buffer) override;
  using Zoka::ConnectionManager::send_data;
  int sentCount();
  int droppedCount();

 private:
  std::mutex mutex_;
  int sentCount_ = 0;
  int droppedCount_ = 0;
  float lossProbability_ = 0.0f;
};

}  // namespace rtp
}  // namespace media
}  // namespace NUV
