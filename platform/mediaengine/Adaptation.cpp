#include "platform/mediaengine/Adaptation.h"

#include <algorithm>
#include <cmath>

#include "platform/mediaengine/Conference.h"

namespace Wub {
namespace {
constexpr int kMinimumKbps = 32;
}

int loss_based_rate(int currentKbps, double lossFraction, int ceilingKbps, double increase) {
  if (currentKbps <= 0) return -1;
  double next;
  if (lossFraction > 0.10)
    next = currentKbps * (1.0 - 0.5 * lossFraction);
  else if (lossFraction >= 0.02)
    return -1;
  else
    next = currentKbps * increase + 1.0;
  int rate = static_cast<int>(std::lround(next));
  if (ceilingKbps > 0) rate = std::min(rate, ceilingKbps);
  rate = std::max(rate, std::min(kMinimumKbps, currentKbps));
  return rate == currentKbps ? -1 : rate;
}

int SenderSideBitrateAdaption::on_remote_stats(RefPtr<Zel::AccumulatedSendStats> stats,
                                               RefPtr<Zel::MediaSessionType>, int currentSendBitrate,
                                               int signaledSendRate, long now) {
  if (!stats) return -1;
  if (lastDecision_ >= 0 && now - lastDecision_ < 1) return -1;
  double loss = stats->fractionLost / 256.0;
  if (loss >= 0.02) sawLoss_ = true;
  int rate = loss_based_rate(currentSendBitrate, loss, signaledSendRate, increaseFactor());
  if (rate >= 0) lastDecision_ = now;
  return rate;
}

int ReceiverSideBitrateAdaption::on_local_stats(RefPtr<Zel::AccumulatedStatsList> list,
                                                int signaledReceiveRate, long now) {
  if (!list) return -1;
  long received = 0, lost = 0;
  for (int i = 0; i < list->size(); ++i) {
    received += list->get_at(i)->receivedPackets;
    lost += std::max(0, list->get_at(i)->packetsLost);
  }
  long dReceived = received - lastReceived_, dLost = lost - lastLost_;
  lastReceived_ = received;
  lastLost_ = lost;
  if (dReceived + dLost <= 0 || signaledReceiveRate <= 0) return -1;
  double loss = static_cast<double>(std::max(0L, dLost)) / static_cast<double>(dReceived + dLost);
  return loss_based_rate(signaledReceiveRate, loss, 0, 1.05);
}

}  // namespace Wub

namespace Zel {

MediaResilienceControl::MediaResilienceControl(RefPtr<ConferenceInterfaceTodo> todo, RefPtr<MainPipeline>)
    : todo_(todo) {}

int MediaResilienceControl::get_flux_signaling_bitrate_overhead() { return 0; }

int MediaResilienceControl::get_fec_mode_for_media_type(const std::string& mediaType) {
  std::lock_guard<std::mutex> lock(mutex_);
  return mediaType == "audio" ? audioMode_ : mediaType == "video" ? videoMode_ : -1;
}

void MediaResilienceControl::set_fec_mode_for_media_type(const std::string& mediaType, int mode) {
  RefPtr<ConferenceInterfaceTodo> todo;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    int* slot = mediaType == "audio" ? &audioMode_ : mediaType == "video" ? &videoMode_ : nullptr;
    if (!slot || *slot == mode) return;
    *slot = mode;
    todo = todo_;
  }
  // Outside our lock: the call redistributes its bandwidth and asks us again.
  if (todo) todo->fec_mode_changed();
}

void MediaResilienceControl::close() {
  RefPtr<ConferenceInterfaceTodo> todo;
  std::lock_guard<std::mutex> lock(mutex_);
  todo.swap(todo_);
}

}  // namespace Zel
