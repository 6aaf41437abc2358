#pragma once
// Statistics records of the media layer, filled from rtpbin's RTP sessions.
// AccumulatedStats: what this side received on one media session. AccumulatedSendStats: what
// the far end reported (RTCP receiver report block) about what this side sent.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mediaengine/MediaEndpoint.h"

namespace Zel {

class AccumulatedStats : public vry::ObjectBase {
 public:
  RefPtr<MediaSessionType> get_media_session_type() const { return type_; }
  void set_media_session_type(RefPtr<MediaSessionType> t) { type_ = t; }
  int get_received_packets() const { return receivedPackets; }
  void set_received_packets(int n) { receivedPackets = n; }

  int receivedPackets = 0;
  uint64_t receivedOctets = 0;
  int packetsLost = 0;        // cumulative, as rtpbin counts it
  unsigned jitter = 0;        // RTP clock units
  uint32_t remoteSsrc = 0;
  // From the far end's last sender report: what it says it sent.
  bool haveSenderReport = false;
  uint32_t senderPacketCount = 0;
  uint32_t senderOctetCount = 0;
  std::string codecName;

 private:
  RefPtr<MediaSessionType> type_;
};

class AccumulatedStatsList : public vry::ObjectBase {
 public:
  int size() const { return static_cast<int>(entries_.size()); }
  RefPtr<AccumulatedStats> get_at(int index) const {
    return index >= 0 && index < size() ? entries_[index] : RefPtr<AccumulatedStats>();
  }
  void append(RefPtr<AccumulatedStats> entry) { entries_.push_back(entry); }
  void remove(RefPtr<AccumulatedStats> entry) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (*it == entry) {
        entries_.erase(it);
        return;
      }
  }

 private:
  std::vector<RefPtr<AccumulatedStats>> entries_;
};

class AccumulatedSendStats : public vry::ObjectBase {
 public:
  uint32_t ssrc = 0;
  uint8_t fractionLost = 0;     // 1/256 units of the last interval
  int32_t cumulativeLost = 0;
  uint32_t extHighestSeq = 0;
  uint32_t jitter = 0;
  uint32_t roundTripMs = 0;
  uint64_t packetsSent = 0;
  uint64_t octetsSent = 0;
};

}  // namespace Zel
