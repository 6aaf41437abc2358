#pragma once
// Rate adaptation of the media layer (namespace Wub).
//
// Sender side: the loss-based rule of the Google congestion control draft
// (draft-ietf-rmcat-gcc-02, section 6): with the fraction of packets lost p reported by the far
// end's receiver report,
//   p > 0.10          -> rate = rate * (1 - 0.5 p)       (decrease)
//   0.02 <= p <= 0.10 -> keep                           (answer -1)
//   p < 0.02          -> rate = 1.05 * rate + 1 kbit/s  (increase)
// never above the signalled rate, never below 32 kbit/s, at most one decision per second. The
// rapid variant increases by 1.5 instead of 1.05 until the first loss above 0.02.
//
// Receiver side: the same rule on the local receive statistics (packets lost against expected
// since the previous call), applied to the signalled receive rate; with nothing signalled yet
// (0) and no loss, no decision.
//
// Rates are kbit/s; -1 means "no decision". Threading: one caller at a time (the session group).

#include "platform/mediaengine/Stats.h"

namespace Wub {

class SenderSideBitrateAdaption : public vry::ObjectBase {
 public:
  virtual ~SenderSideBitrateAdaption() = default;
  virtual int on_remote_stats(RefPtr<Zel::AccumulatedSendStats> stats,
                              RefPtr<Zel::MediaSessionType> type, int currentSendBitrate,
                              int signaledSendRate, long now);

 protected:
  virtual double increaseFactor() const { return 1.05; }
  long lastDecision_ = -1;
  bool sawLoss_ = false;
};

class RapidSenderSideBitrateAdaption : public SenderSideBitrateAdaption {
 protected:
  double increaseFactor() const override { return sawLoss_ ? 1.05 : 1.5; }
};

class ReceiverSideBitrateAdaption : public vry::ObjectBase {
 public:
  virtual ~ReceiverSideBitrateAdaption() = default;
  virtual int on_local_stats(RefPtr<Zel::AccumulatedStatsList> list, int signaledReceiveRate, long now);

 private:
  long lastReceived_ = 0;
  long lastLost_ = 0;
};

/// The rule itself, exposed for tests: the new rate for a loss fraction, or -1 to keep.
int loss_based_rate(int currentKbps, double lossFraction, int ceilingKbps, double increase);

}  // namespace Wub
