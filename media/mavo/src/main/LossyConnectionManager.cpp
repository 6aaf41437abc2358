/*
 * Simulates packet loss by discarding outgoing buffers so that the dropped share stays close to a
 * set probability; send_data asks should_drop_transmit, then counts the outcome that steers the
 * next decision.
 */
#include "media/mavo/src/main/LossyConnectionManager.h"

#include <cmath>

namespace NUV {
namespace media {
namespace rtp {

RefPtr<Zoka::ConnectionManager> LossyConnectionManager::create() {
  std::lock_guard<std::mutex> lock(Zoka::ConnectionManager::global_mutex);
  if (!global_instance) global_instance = RefPtr<Zoka::ConnectionManager>(new LossyConnectionManager());
  if (global_instance) ++global_instance_use_count;
  return global_instance;
}

void LossyConnectionManager::destroy() { Zoka::ConnectionManager::destroy(); }

void LossyConnectionManager::setTransmitLossProbability(float probability) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Restarting the counts keeps traffic under the old probability from skewing the new ratio.
  sentCount_ = 0;
  droppedCount_ = 0;
  lossProbability_ = probability;
}

// Not random: it picks whichever outcome brings the dropped share closer to the target, and a tie
// sends. At 0.25 from fresh counts, the first two buffers go out and the third is dropped, as 1/3
// is nearer than 0.
bool LossyConnectionManager::should_drop_transmit() {
  std::lock_guard<std::mutex> lock(mutex_);
  float total = static_cast<float>(sentCount_ + droppedCount_ + 1);
  float keepShare = static_cast<float>(droppedCount_) / total;
  float dropShare = static_cast<float>(droppedCount_ + 1) / total;
  return std::fabs(keepShare - lossProbability_) > std::fabs(dropShare - lossProbability_);
}

void LossyConnectionManager::send_data(int connection, RefPtr<Zel::Buffer> buffer) {
  if (should_drop_transmit()) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++droppedCount_;
    return;
  }
  // Called without mutex_, so a slow send does not block the counters.
  Zoka::ConnectionManager::send_data(connection, RefPtr<Zel::Buffer>(buffer));
  std::lock_guard<std::mutex> lock(mutex_);
  ++sentCount_;
}

int LossyConnectionManager::sentCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return sentCount_;
}

int LossyConnectionManager::droppedCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return droppedCount_;
}

}  // namespace rtp
}  // namespace media
}  // namespace NUV
