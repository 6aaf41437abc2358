#pragma once
// Statistics records of the media layer, filled from rtpbin's RTP sessions.
// AccumulatedStats: what this side received on one media session, with the send side of the
// same session when it sends. AccumulatedSendStats: what this side sent and what the far end
// reported about it in its last RTCP report block.
//
// Units: loss "tenths" are tenths of a percent over the interval since the previous report
// (receive side: since the previous statistics pass); bit rates bit/s; jitter in RTP clock
// units as RTCP carries it; round trip in milliseconds.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mediaengine/MediaEndpoint.h"

namespace Zel {

class AccumulatedSendStats : public vry::ObjectBase {
 public:
  uint32_t ssrc = 0;               // the SSRC the last report block was about (ours)
  uint8_t fractionLost = 0;        // 1/256 units of the last interval
  int32_t cumulativeLost = 0;
  uint32_t extHighestSeq = 0;
  uint32_t jitter = 0;
  uint32_t roundTripMs = 0;
  uint64_t packetsSent = 0;
  uint64_t octetsSent = 0;
  int packetsReceivedByFarEnd = 0;  // from the report block: expected less lost
  int currentLossTenths = 0;        // fractionLost in tenths of a percent
  int bitrate = 0;                  // what we send, bit/s
  bool receivedReportBlock = false;
  int activeSources = 0;            // sources of the RTP session that send
  int totalSources = 0;             // every source the RTP session knows
};

class AccumulatedStats : public vry::ObjectBase {
 public:
  RefPtr<MediaSessionType> get_media_session_type() const { return type_; }
  void set_media_session_type(RefPtr<MediaSessionType> t) { type_ = t; }
  int get_received_packets() const { return receivedPackets; }
  void set_received_packets(int n) { receivedPackets = n; }
  /// The send side of the same session; null when the session does not send.
  RefPtr<AccumulatedSendStats> get_send_stats() const { return sendStats_; }
  void set_send_stats(RefPtr<AccumulatedSendStats> s) { sendStats_ = s; }

  int receivedPackets = 0;
  uint64_t receivedOctets = 0;
  int packetsLost = 0;        // cumulative, as rtpbin counts it
  float currentLossTenths = 0;
  int bitrate = 0;            // what we receive, bit/s
  unsigned jitter = 0;        // RTP clock units
  int fecPacketsReceived = 0;
  int fecPacketsLost = 0;
  float fecCurrentLossTenths = 0;
  uint32_t remoteSsrc = 0;
  // From the far end's last sender report: what it says it sent.
  bool haveSenderReport = false;
  uint32_t senderPacketCount = 0;
  uint32_t senderOctetCount = 0;
  std::string codecName;

 private:
  RefPtr<MediaSessionType> type_;
  RefPtr<AccumulatedSendStats> sendStats_;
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

}  // namespace Zel
