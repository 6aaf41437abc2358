// A session's RTP statistics: the counters the group pushes in, their log lines, and the
// snapshots handed out.
#include <new>

#include "media/mavo/src/main/MAVOLogger.h"
#include "media/mavo/src/main/SessionImpl.h"

namespace NUV {
namespace media {
namespace rtp {
namespace {
const char* kFile = "mavo/src/main/SessionImpl";
const char* upper(bool b) { return b ? "TRUE" : "FALSE"; }
}  // namespace

// The counts are packets: 950 received and 50 lost give 50 * 100 / 1000 = 5.0 percent. The guard
// keeps the division away from a zero total and also answers 0 for a total below zero.
float SessionImpl::cumulativeLoss(int received, int lost) {
  int total = received + lost;
  if (total <= 0) return 0.0f;
  return static_cast<float>(lost) * 100.0f / static_cast<float>(total);
}

// Hands out a copy made under statsMutex_, so a caller can read or format it at leisure while new
// reports arrive. std::mutex is not recursive: a caller must not already hold statsMutex_.
RtpStats SessionImpl::getRtpStats() {
  std::lock_guard<std::mutex> lock(statsMutex_);
  return rtpStats_;
}

// Entry for callers that do not hold the session lock. False means that the session is closed; no
// error is filled, since isClosed() gets a null pointer. True does not prove that numbers were
// stored, as a null report is passed over silently.
bool SessionImpl::setRtpStats(RefPtr<Zel::AccumulatedStats> stats, bool logStats) {
  ScopedLock lock(sessionMutex_);
  if (isClosed(nullptr)) return false;
  setRtpStatsWithLock(stats, logStats);
  return true;
}

// The caller holds the session lock. Each report replaces the stored counters instead of adding to
// them, so it has to carry totals; a null report leaves the last numbers in place.
void SessionImpl::setRtpStatsWithLock(RefPtr<Zel::AccumulatedStats> stats, bool logStats) {
  MAVO_TRACE(4, nullptr, "session_id=%d, logStats=%s", sessionId_, upper(logStats));
  if (!stats) return;
  // Fetched before statsMutex_ is taken, which keeps the call into the media layer out of that
  // small lock.
  RefPtr<Zel::AccumulatedSendStats> send = stats->get_send_stats();
  {
    // The lock covers this block only. setRtpSendStatsWithLock() and, through getRtpStats(),
    // logRtpStatsWithLock() lock statsMutex_ themselves, so holding it any longer would deadlock.
    std::lock_guard<std::mutex> lock(statsMutex_);
    RtpStats& s = rtpStats_;
    s.rx_bytes_recv = stats->receivedOctets;
    s.rx_pkts_recv = stats->receivedPackets;
    s.rx_pkts_lost = stats->packetsLost;
    // The report counts in tenths of a percent: 25 is stored as 2.5.
    s.rx_curr_loss = stats->currentLossTenths / 10.0f;
    // Works from the two fields just written, so it must stay below them.
    s.rx_cum_loss = cumulativeLoss(s.rx_pkts_recv, s.rx_pkts_lost);
    s.rx_bitrate = stats->bitrate;
    s.rx_jitter = static_cast<int>(stats->jitter);
    s.rx_fec_pkts_recv = stats->fecPacketsReceived;
    s.rx_fec_pkts_lost = stats->fecPacketsLost;
    s.rx_fec_curr_loss = stats->fecCurrentLossTenths / 10.0f;
    s.rx_fec_cum_loss = cumulativeLoss(s.rx_fec_pkts_recv, s.rx_fec_pkts_lost);
    // A negative current loss is stored as 0, so readers of the record do not meet one.
    if (s.rx_curr_loss < 0) s.rx_curr_loss = 0;
    if (s.rx_fec_curr_loss < 0) s.rx_fec_curr_loss = 0;
  }
  // The send half is stored with logging off, because the combined line below already prints the
  // tx fields. Without a send record the earlier tx values stay.
  if (send)
    setRtpSendStatsWithLock(send, false);
  else
    MAVO_DEBUG("Could not retrieve RTP send stats for %s/%s session", sessionType_.getMediaType().c_str(),
               sessionType_.getLabel().c_str());
  // Comes after both halves are stored, so that the line shows the rx and tx numbers of the same
  // report.
  if (logStats) logRtpStatsWithLock();
}

// For reports about sending alone: the rx fields keep what the last setRtpStats() stored. Closed
// sessions and null reports are treated as there.
bool SessionImpl::setRtpSendStats(RefPtr<Zel::AccumulatedSendStats> stats, bool logStats) {
  ScopedLock lock(sessionMutex_);
  if (isClosed(nullptr)) return false;
  setRtpSendStatsWithLock(stats, logStats);
  return true;
}

// The caller holds the session lock but not statsMutex_, which is taken here. Also reached from
// setRtpStatsWithLock() for the send half of a full report.
void SessionImpl::setRtpSendStatsWithLock(RefPtr<Zel::AccumulatedSendStats> stats, bool logStats) {
  MAVO_TRACE(4, nullptr, "session_id=%d, logStats=%s", sessionId_, upper(logStats));
  if (!stats) return;
  {
    std::lock_guard<std::mutex> lock(statsMutex_);
    RtpStats& s = rtpStats_;
    s.tx_bytes_sent = stats->octetsSent;
    s.tx_pkts_sent = static_cast<int>(stats->packetsSent);
    s.tx_pkts_recv = stats->packetsReceivedByFarEnd;
    s.tx_pkts_lost = stats->cumulativeLost;
    s.tx_curr_loss = static_cast<float>(stats->currentLossTenths) / 10.0f;
    // Uses the far end's counts, not tx_pkts_sent: 990 received and 10 lost there give 1.0
    // percent, whatever is still on its way.
    s.tx_cum_loss = cumulativeLoss(s.tx_pkts_recv, s.tx_pkts_lost);
    s.tx_bitrate = stats->bitrate;
    s.tx_jitter = static_cast<int>(stats->jitter);
    s.tx_round_trip = static_cast<int>(stats->roundTripMs);
    // A source identifier above 0x7FFFFFFF turns negative in this int field; the log lines cast it
    // back to unsigned, so that %08X prints the original bits.
    s.tx_last_ssrc = static_cast<int>(stats->ssrc);
    s.tx_last_ext_high_seq = static_cast<int>(stats->extHighestSeq);
    s.tx_received_rb = stats->receivedReportBlock ? 1 : 0;
    s.tx_active_sources = stats->activeSources;
    s.tx_total_sources = stats->totalSources;
    if (s.tx_curr_loss < 0) s.tx_curr_loss = 0;
  }
  if (logStats) logRtpSendStatsWithLock();
}

void SessionImpl::logRtpStatsWithLock() {
  if (!gMAVOLogger) return;
  // Works on a copy, so statsMutex_ is free again while the long line is formatted and written.
  RtpStats s = getRtpStats();
  MAVO_DEBUG("RTP STATS,session_id=%d,session_type=%s-%s,rx_bytes_recv=%llu,rx_pkts_recv=%d,rx_pkts_lost=%d,"
             "rx_curr_loss=%.2f%%,rx_cum_loss=%.2f%%,rx_bitrate=%d,rx_jitter=%d,rx_fec_pkts_recv=%d,rx_fec_pkts_lost=%d,"
             "rx_fec_curr_loss=%.2f%%,rx_fec_cum_loss=%.2f%%,tx_bytes_sent=%llu,tx_pkts_sent=%d,tx_pkts_recv=%d,"
             "tx_pkts_lost=%d,tx_curr_loss=%.2f%%,tx_cum_loss=%.2f%%,tx_bitrate=%d,tx_jitter=%d,tx_round_trip=%d,"
             "tx_last_ssrc=%08X,tx_last_ext_high_seq=%d,tx_received_rb=%d,tx_active_sources=%d,tx_total_sources=%d",
             sessionId_, sessionType_.getMediaType().c_str(), sessionType_.getLabel().c_str(), s.rx_bytes_recv,
             s.rx_pkts_recv, s.rx_pkts_lost, s.rx_curr_loss, s.rx_cum_loss, s.rx_bitrate, s.rx_jitter,
             s.rx_fec_pkts_recv, s.rx_fec_pkts_lost, s.rx_fec_curr_loss, s.rx_fec_cum_loss, s.tx_bytes_sent,
             s.tx_pkts_sent, s.tx_pkts_recv, s.tx_pkts_lost, s.tx_curr_loss, s.tx_cum_loss, s.tx_bitrate, s.tx_jitter,
             s.tx_round_trip, static_cast<unsigned>(s.tx_last_ssrc), s.tx_last_ext_high_seq, s.tx_received_rb,
             s.tx_active_sources, s.tx_total_sources);
}

// Prints the tx part of the record alone, for send reports that arrive on their own. A field added
// to the tx part belongs in both log lines, with format and arguments in the same order.
void SessionImpl::logRtpSendStatsWithLock() {
  if (!gMAVOLogger) return;
  RtpStats s = getRtpStats();
  MAVO_DEBUG("RTP SEND STATS,session_id=%d,session_type=%s-%s,tx_bytes_sent=%llu,tx_pkts_sent=%d,tx_pkts_recv=%d,"
             "tx_pkts_lost=%d,tx_curr_loss=%.2f%%,tx_cum_loss=%.2f%%,tx_bitrate=%d,tx_jitter=%d,tx_round_trip=%d,"
             "tx_last_ssrc=%08X,tx_last_ext_high_seq=%d,tx_received_rb=%d,tx_active_sources=%d,tx_total_sources=%d",
             sessionId_, sessionType_.getMediaType().c_str(), sessionType_.getLabel().c_str(), s.tx_bytes_sent,
             s.tx_pkts_sent, s.tx_pkts_recv, s.tx_pkts_lost, s.tx_curr_loss, s.tx_cum_loss, s.tx_bitrate, s.tx_jitter,
             s.tx_round_trip, static_cast<unsigned>(s.tx_last_ssrc), s.tx_last_ext_high_seq, s.tx_received_rb,
             s.tx_active_sources, s.tx_total_sources);
}

// Takes the session lock, then the group lock, and leaves the type-specific work to
// getMediaStatisticsWithLock(). A closed session or group yields an empty holder, which callers
// must compare against before using the result.
SharedPtr<MediaStatistics> SessionImpl::getMediaStatistics(MAVOError* error) {
  const bool audio = sessionType_.getMediaType() == "audio";
  MAVO_TRACE(audio ? 4 : 5, error, "session_id=%d", sessionId_);
  SharedPtr<MediaStatistics> result;
  ScopedLock lock(sessionMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) {
    MAVO_RETURN_TRACE(3, static_cast<const void*>(nullptr), "");
    return result;
  }
  ScopedLock groupLock(sessionGroup_->getLock());
  // The group has a closed state of its own, so it is tested separately, once its lock is held.
  if (sessionGroup_->isClosed(error)) {
    MAVO_RETURN_TRACE(3, static_cast<const void*>(nullptr), "");
    return result;
  }
  result = getMediaStatisticsWithLock(error);
  MAVO_RETURN_TRACE(audio ? 4 : 5, static_cast<const void*>(result.operator->()),
                    audio ? "audioStatistics" : "videoStatistics");
  return result;
}

// Gives the common fields known values before anything is looked up.
// populateCommonMediaStatistics() can leave early, and what it did not reach then reads as zero or
// as an empty codec.
void SessionImpl::initializeCommonStatistics(SharedPtr<MediaStatistics> stats) {
  MediaStatistics& m = *stats.operator->();
  m.rx_codec = SharedPtr<Codec>();
  m.tx_codec = SharedPtr<Codec>();
  m.rx_pkts_recv = m.rx_pkts_lost = 0;
  m.rx_curr_loss = m.rx_cum_loss = 0;
  m.rx_bitrate = m.rx_jitter = 0;
  m.tx_pkts_sent = m.tx_pkts_recv = m.tx_pkts_lost = 0;
  m.tx_curr_loss = m.tx_cum_loss = 0;
  m.tx_bitrate = m.tx_jitter = m.tx_round_trip = 0;
}

// Expects a record that went through initializeCommonStatistics() and a caller that holds the
// session and group locks. False means that the payload type being received matches no receive
// codec; the counters then stay at zero.
bool SessionImpl::populateCommonMediaStatistics(SharedPtr<MediaStatistics> stats, MAVOError* error) {
  MAVO_TRACE(5, error, "mediaStatistics=%p, session_id=%d", static_cast<void*>(stats.operator->()), sessionId_);
  RefPtr<Zel::MediaSessionManager> manager = sessionGroup_->getSessionManager();
  // Asked per stream (media type and label), so that a presentation's payload type is never
  // taken for the main video's.
  int pt = manager ? manager->get_receiving_pn_for_media_type(sessionType_.getMediaType(), sessionType_.getLabel()) : -1;
  // With -1 there is no payload type to look up: rx_codec stays empty and the counters are still
  // filled in.
  if (pt != -1) {
    for (const SharedPtr<Codec>& c : receiveCodecs_)
      if (c->getPayloadType() == pt) {
        stats->rx_codec = c;
        break;
      }
    // An empty holder means "no match" only because rx_codec was cleared beforehand. With receive
    // codecs 96 and 97, payload type 97 picks the second, while 98 ends here.
    if (stats->rx_codec == SharedPtr<Codec>()) {
      MAVO_FAIL(error, MAVO_INTERNAL_ERROR, 0, "No matching codec found with the receive payload type: %d.", pt);
      return false;
    }
  }
  // The codec reported for sending is the first in the transmit list, which is also the one
  // getMinimumRequiredSendBitRate() of the video session asks.
  if (!transmitCodecs_.empty()) stats->tx_codec = transmitCodecs_.front();
  // One copy for all fields below, so that they belong together even if a report arrives
  // meanwhile.
  RtpStats s = getRtpStats();
  MediaStatistics& m = *stats.operator->();
  m.rx_pkts_recv = s.rx_pkts_recv;
  m.rx_pkts_lost = s.rx_pkts_lost;
  m.rx_curr_loss = s.rx_curr_loss;
  m.rx_cum_loss = s.rx_cum_loss;
  m.rx_bitrate = s.rx_bitrate;
  m.rx_jitter = s.rx_jitter;
  m.tx_pkts_sent = s.tx_pkts_sent;
  m.tx_pkts_recv = s.tx_pkts_recv;
  m.tx_pkts_lost = s.tx_pkts_lost;
  m.tx_curr_loss = s.tx_curr_loss;
  m.tx_cum_loss = s.tx_cum_loss;
  m.tx_bitrate = s.tx_bitrate;
  m.tx_jitter = s.tx_jitter;
  m.tx_round_trip = s.tx_round_trip;
  MAVO_RETURN_TRACE(5, true, "statistics populated");
  return true;
}

}  // namespace rtp
}  // namespace media
}  // namespace NUV
