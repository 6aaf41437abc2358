#pragma once
// The media of one call: one engine session group made for the call's group id, and the call's
// streams on it (at most one audio, one main video and one presentation stream, held weakly).
// It carries the call's bandwidth settings (maximum, starting, fast adaptation) to the session
// group, keeps whether the far end runs the same engine, and turns the session group's bit-rate
// adaptation notices into bandwidth events for the MediaTerminationObservers registered here
// (the provider that made the group).
//
// Bandwidths are bit/s as Units<int, -1> (-1: not set); the session group takes kbit/s, the
// value / 1000 truncated, -1 passed unchanged. A value is stored only once the session group
// accepted it.
//
// Lifetime: made by the engine adapter's createStreamGroup, held by the call's streams (and by
// the providers while they work on it); the destructor destroys the session group and tells the
// adapter. Threading: the mutex guards the three stream pointers only; the bandwidth values are
// written through the providers' termination calls. Session-group callbacks arrive on the
// engine's thread.

#include <atomic>
#include <memory>
#include <string>

#include "callcontrol/src/common/thread/Mutex.h"
#include "callcontrol/src/utilities/ObservedByImpl.h"
#include "media/mavo/src/main/Connection.h"
#include "media/mavo/src/main/SessionGroup.h"
#include "media/src/media/contract/MediaTerminationObserver.h"
#include "media/src/media/contract/Units.h"
#include "media/src/media/contract/VideoStreamTypeEnum.h"
#include "media/src/media/providers/LoggingSessionObserver.h"
#include "media/src/media/providers/MavoStreamGroupObserver.h"

namespace nuv {
namespace ecc {

class MavoAudioStream;
class MavoEngine;
class MavoVideoStream;

/// "SENDER_SIDE_DEFAULT_ADAPT", "SENDER_SIDE_RAPID_ADAPT_ON_FIRST_TRANSMIT", else "Unknown".
std::string toString(NUV::media::rtp::SenderSideBandwidthAdaptationPolicy policy);

class MavoStreamGroup : public LoggingSessionObserver,
                        public std::enable_shared_from_this<MavoStreamGroup>,
                        public ObservedByImpl<MavoStreamGroupObserver>,
                        public ObservedByImpl<MediaTerminationObserver> {
 public:
  using ConnectionGroupPtr = NUV::media::rtp::SharedPtr<NUV::media::rtp::ConnectionGroup>;
  using SessionGroupPtr = NUV::media::rtp::SharedPtr<NUV::media::rtp::SessionGroup>;

  /// Empty when no session group could be made (no engine, or the engine refused).
  static std::shared_ptr<MavoStreamGroup> create(int groupId, std::shared_ptr<MavoEngine> engine);
  ~MavoStreamGroup() override;
  MavoStreamGroup(const MavoStreamGroup&) = delete;
  MavoStreamGroup& operator=(const MavoStreamGroup&) = delete;

  /// The live audio stream re-created on the new connections, or a new one; empty on failure.
  std::shared_ptr<MavoAudioStream> createAudioStream(int streamId, ConnectionGroupPtr connections);
  /// The live stream of the type (unchanged), or a new one; empty on failure or unknown type.
  std::shared_ptr<MavoVideoStream> createVideoStream(int streamId, VideoStreamTypeEnum::VideoStreamType type,
                                                     ConnectionGroupPtr connections);
  /// The live audio stream, or empty.
  std::shared_ptr<MavoAudioStream> getAudioStream();

  void setTxMaxBandwidth(Units<int, -1> bps);
  void setRxMaxBandwidth(Units<int, -1> bps);
  int getTxMaxBandwidth() const { return m_TxMaxBandwidth; }
  int getRxMaxBandwidth() const { return m_RxMaxBandwidth; }
  int getStartingTxBandwidth() const { return m_StartingTxBandwidth; }
  int getStartingRxBandwidth() const { return m_StartingRxBandwidth; }
  bool isFastNetworkAdaptation() const { return m_FastNetworkAdaptation; }
  /// -1 falls back to the stored maximum once a starting value was accepted (transmit: to
  /// 128 kbit/s while fast adaptation is on); false when refused or still negative.
  bool setStartingTxBandwidth(Units<int, -1> bps);
  bool setStartingRxBandwidth(Units<int, -1> bps);
  bool setFastNetworkAdaptationPolicy(bool enabled, Units<int, -1> bps);
  void setRemoteEndPointIsMavoBased(bool value);
  bool isRemoteEndPointIsMavoBased() const { return m_RemoteEndPointIsMavoBased; }
  /// Not used by the providers: they set the engine's port ranges.
  bool setAudioPortRange(unsigned start, unsigned end);
  bool setVideoPortRange(unsigned start, unsigned end);

  int getGroupId() const { return m_GroupId; }
  /// Fixed once create has returned.
  SessionGroupPtr getSessionGroup() const { return m_SessionGroup; }

  // SessionGroupObserver: bit-rate notices as bandwidth events (the rest only logs).
  void onBitrateAdaptationChange(NUV::media::rtp::SharedPtr<NUV::media::rtp::SessionGroup> group,
                                 NUV::media::rtp::BitrateChange change) override;

 private:
  MavoStreamGroup(int groupId, std::shared_ptr<MavoEngine> engine);
  bool setPortRange(NUV::media::rtp::MediaType type, unsigned start, unsigned end);
  /// A starting bandwidth, once its fall-back is applied: to the session group, stored and
  /// reported when accepted.
  bool applyStarting(bool transmit, int bps);

  std::shared_ptr<MavoEngine> m_Engine;
  ::Mutex m_Mutex;
  std::weak_ptr<MavoAudioStream> m_AudioStream;
  std::weak_ptr<MavoVideoStream> m_VideoStream;
  std::weak_ptr<MavoVideoStream> m_PresentationStream;
  SessionGroupPtr m_SessionGroup;
  const int m_GroupId;
  // Written by the providers' calls on their callers' threads, read by others: atomic.
  std::atomic<int> m_TxMaxBandwidth{-1};
  std::atomic<int> m_StartingTxBandwidth{-1};
  std::atomic<int> m_RxMaxBandwidth{-1};
  std::atomic<int> m_StartingRxBandwidth{-1};
  std::atomic<bool> m_FastNetworkAdaptation{false};
  std::atomic<bool> m_RemoteEndPointIsMavoBased{false};
};

}  // namespace ecc
}  // namespace nuv
