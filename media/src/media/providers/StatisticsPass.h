#pragma once
// One statistics pass of a provider over its lines: each line's session statistics copied into
// call control's CC_CallStreamStatistics and handed to every MediaTerminationObserver with
// group 0 (the media service finds the call by the stream). Fields 1 to 14 are the session's
// common counters unchanged; video adds the two frame rates; the frame sizes stay 0. A line
// that cannot report is logged and skipped; the others still report.

#include <memory>
#include <utility>
#include <vector>

#include "callcontrol/src/utilities/ObserverManager.h"
#include "media/mavo/src/main/Session.h"
#include "media/src/media/contract/CC_CallStreamStatistics.h"
#include "media/src/media/contract/MediaTerminationObserver.h"

namespace nuv {
namespace ecc {

/// One line of the pass: `present` false for an empty entry of a provider's map.
struct StatisticsLine {
  bool present;
  int streamId;
  NUV::media::rtp::SharedPtr<NUV::media::rtp::Session> session;
};

/// The lines of a provider's streams, each under the id the provider knows it by (a line
/// allocated again for a live audio stream shares the stream made under an earlier id).
template <class Stream>
std::vector<StatisticsLine> statisticsLines(const std::vector<std::pair<int, std::shared_ptr<Stream>>>& streams) {
  std::vector<StatisticsLine> lines;
  for (const auto& entry : streams)
    lines.push_back({static_cast<bool>(entry.second), entry.first,
                     entry.second ? NUV::media::rtp::SharedPtr<NUV::media::rtp::Session>(entry.second->getSession())
                                  : NUV::media::rtp::SharedPtr<NUV::media::rtp::Session>()});
  return lines;
}

/// The record of one session's statistics (video: with the frame rates).
CC_CallStreamStatistics toCallStreamStatistics(const NUV::media::rtp::MediaStatistics& statistics, bool video);

/// `video` picks the statistics kind and the log texts.
void reportStatistics(const std::vector<StatisticsLine>& lines, bool video,
                      ObserverManager<MediaTerminationObserver>& observers);

}  // namespace ecc
}  // namespace nuv
