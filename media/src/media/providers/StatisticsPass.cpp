/*
 * Takes each line through the same steps: query the session, check that the record is of the
 * wanted kind, copy it, deliver the copy to the observers. A step that fails logs its reason and
 * goes on to the next line. The `video` flag has to match the sessions, since a record of the
 * other kind is handled like a missing one.
 */
#include "media/src/media/providers/StatisticsPass.h"

#include "media/src/media/providers/ProviderLog.h"

namespace nuv {
namespace ecc {

using namespace providerlog;
using namespace NUV::media::rtp;

CC_CallStreamStatistics toCallStreamStatistics(const MediaStatistics& s, bool video) {
  CC_CallStreamStatistics r;
  r.receivedPackets = s.rx_pkts_recv;
  r.receivePacketsLost = s.rx_pkts_lost;
  r.receivePercentLost = s.rx_curr_loss;
  r.receiveCumPercentLost = s.rx_cum_loss;
  r.receiveBitrate = s.rx_bitrate;
  r.receiveJitter = s.rx_jitter;
  r.sentPackets = s.tx_pkts_sent;
  r.transmitPacketsReceived = s.tx_pkts_recv;
  r.transmitPacketsLost = s.tx_pkts_lost;
  r.transmitPercentLost = s.tx_curr_loss;
  r.transmitCumPercentLost = s.tx_cum_loss;
  r.transmitBitrate = s.tx_bitrate;
  r.transmitJitter = s.tx_jitter;
  r.transmitRoundTrip = s.tx_round_trip;
  if (video) {
    // A caller may pass `video` with a record of another kind; the cast then gives null and the
    // frame rates are left untouched.
    if (const auto* v = dynamic_cast<const VideoStatistics*>(&s)) {
      r.transmittedFramesPerSecond = v->tx_frame_rate;
      r.receivedFramesPerSecond = v->rx_frame_rate;
    }
  }
  return r;
}

void reportStatistics(const std::vector<StatisticsLine>& lines, bool video,
                      ObserverManager<MediaTerminationObserver>& observers) {
  for (const StatisticsLine& line : lines) {
    // Comes before the session test because statisticsLines gives an empty entry a null session
    // too; in the other order it would be logged as a stream that was not found.
    if (!line.present) {
      MODEL_LOG(ecc(), NUVLogLevel_Error, (video ? "No such VideoSession" : "No such AudioSession"));
      continue;
    }
    if (line.session == SharedPtr<Session>()) {
      MODEL_LOG(ecc(), NUVLogLevel_Warning, "Cannot get statistics, stream " << line.streamId << " not found");
      continue;
    }
    // Made anew for each line, so one session's failure cannot count against the next.
    MAVOError error(MAVO_NO_ERROR);
    SharedPtr<MediaStatistics> statistics = line.session->getMediaStatistics(&error);
    // The kind is tested first: a failed query without a record reports the missing record.
    const bool rightKind = video ? SharedPtr<VideoStatistics>::cast_dynamic(statistics) != SharedPtr<VideoStatistics>()
                                 : SharedPtr<AudioStatistics>::cast_dynamic(statistics) != SharedPtr<AudioStatistics>();
    if (!rightKind) {
      MODEL_LOG(ecc(), NUVLogLevel_Warning,
                (video ? "Video Statistics object is NULL for stream: " : "Audio Statistics object is NULL for stream: ")
                    << line.streamId);
      continue;
    }
    if (error != MAVOError::MAVO_CONST_ERRORS(MAVO_NO_ERROR)) {
      MODEL_LOG(ecc(), NUVLogLevel_Error, (video ? "Failed to get video statistics" : "Failed to get audio statistics"));
      continue;
    }
    // The kind check has ruled out a null record, so it can be dereferenced here. The copy is made
    // once and serves all observers of this line.
    const CC_CallStreamStatistics record = toCallStreamStatistics(*statistics.operator->(), video);
    deliverToObservers(observers,
                       [&](MediaTerminationObserver* o) { o->onMediaStatisticsUpdated(0, line.streamId, record); });
  }
}

}  // namespace ecc
}  // namespace nuv
