#pragma once
// The RTP timestamps of one stream of a call (audio or video of one label), across every send
// chain the call builds for it: at the start, after a hold and a resume, for another codec or a
// re-INVITE. A chain stamps its packets from its own running time, which starts again near 0
// in each new pipeline; the timeline moves them onto the call's one clock. The first chain
// that sends starts at a random value (RFC 3550 section 5.1); each later one goes on from where
// the call's last packet ended, plus the time since it was sent at the new chain's clock rate,
// so the timestamps advance through a hold as through silence and never run backwards within
// the call. SSRC and sequence numbers stay each chain's own: a rebuilt chain is a new source on
// the same timeline.
//
// Units: RTP clock units of the chain's payload; times in monotonic microseconds.
// Threading: any thread. One chain's packets may come from several streaming threads at once
// (speech, telephone events and comfort noise meet in one muxer).

#include <cstdint>
#include <mutex>

#include "platform/mediaengine/RefPtr.h"

namespace Zel {

class RtpTimeline : public vry::ObjectBase {
 public:
  /// The call's first packet goes to a random timestamp.
  RtpTimeline();
  /// The call's first packet goes to `start`.
  explicit RtpTimeline(uint32_t start) : start_(start) {}

  /// A new send chain stamps at `clockRate` Hz from here on; its first packet fixes where it sits.
  void begin_chain(int clockRate);
  /// The call's timestamp for a packet its chain stamped `chainTimestamp`, lasting `durationNs`
  /// (0 when unknown), sent at `nowUs`.
  uint32_t place(uint32_t chainTimestamp, uint64_t durationNs, int64_t nowUs);

 private:
  std::mutex mutex_;
  const uint32_t start_;
  int clockRate_ = 8000;
  bool chainPlaced_ = false;  // the running chain's first packet has fixed shift_
  uint32_t shift_ = 0;        // from the running chain's timestamps to the call's
  bool sent_ = false;         // a packet of the call went out
  uint32_t end_ = 0;          // where the call's latest packet ended: its timestamp plus duration
  int64_t endUs_ = 0;         // when that packet was sent
};

}  // namespace Zel
