#pragma once
// One audio media line of a call as the audio provider sees it: owns the line's engine audio
// session (made in the call's session group over an RTP and an RTCP connection), keeps what the
// provider's transmit start recorded (payload types, packet period, remote address, telephone-
// event payload type), mutes and sets the volume of the session, and re-creates the session on
// new connections when the call's audio line is allocated again, keeping volume and mute. Its
// destruction stops the session and removes it from the session group.
//
// Made only by the stream group (create); held by the provider's stream map; the stream holds
// its group. Threading: setMuted is serialised by the stream's mutex; the provider writes the
// recorded fields from its own serialised start calls. Session-group callbacks only log
// (LoggingSessionObserver).

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "callcontrol/src/common/thread/Mutex.h"
#include "media/mavo/src/main/Connection.h"
#include "media/mavo/src/main/SessionGroup.h"
#include "media/src/media/providers/LoggingSessionObserver.h"

namespace nuv {
namespace ecc {

class MavoStreamGroup;

class MavoAudioStream : public LoggingSessionObserver,
                        public std::enable_shared_from_this<MavoAudioStream> {
 public:
  using ConnectionGroupPtr = NUV::media::rtp::SharedPtr<NUV::media::rtp::ConnectionGroup>;
  using AudioSessionPtr = NUV::media::rtp::SharedPtr<NUV::media::rtp::AudioSession>;

  /// Empty when no session could be made.
  static std::shared_ptr<MavoAudioStream> create(int streamId, std::shared_ptr<MavoStreamGroup> group,
                                                 ConnectionGroupPtr connections);
  ~MavoAudioStream() override;
  MavoAudioStream(const MavoAudioStream&) = delete;
  MavoAudioStream& operator=(const MavoAudioStream&) = delete;

  /// kbit/s of the recorded transmit payload type (64 before the first transmit start).
  int getMaxTxBitrate();
  /// Records -1 (none) to 127; anything else is refused and logged.
  bool setDtmfAvtPayload(int payloadType);
  int getDtmfAvtPayload() const { return m_DtmfPayloadType; }
  /// The session's volume, -1 without a session.
  int GetVolume();
  /// false without a session or when the session refuses.
  bool SetVolume(int volume);
  /// Mutes or unmutes the session's sending; a state it already has is not sent again.
  bool setMuted(bool muted);
  bool isMuted() const { return m_Muted; }
  /// Replaces the session by a new, unstarted one over `connections`, keeping volume and mute.
  void reCreate(ConnectionGroupPtr connections);

  int getStreamId() const { return m_StreamId; }
  /// The session, or empty (a re-creation failed).
  AudioSessionPtr getSession();
  std::shared_ptr<MavoStreamGroup> getStreamGroup() const { return m_StreamGroup; }

  /// What the provider's transmit start records: the codec choice, then the far end.
  void recordTransmitCodec(int payloadType, int dynamicPayloadType, int packPeriod);
  void recordRemote(const std::string& remoteAddress, int remotePort);
  std::string getRemoteAddress();
  int getRemotePort() const { return m_RemotePort; }

 private:
  MavoAudioStream(int streamId, std::shared_ptr<MavoStreamGroup> group, ConnectionGroupPtr connections);
  /// A new session over the connection group's first two connections; logs a refusal.
  AudioSessionPtr addSession(ConnectionGroupPtr connections);
  void stopAndRemove(AudioSessionPtr session);

  ::Mutex m_Mutex;
  std::atomic<bool> m_Muted{false};
  const int m_StreamId;
  std::mutex m_FieldsMutex;  // the session pointer, connections and remote address
  std::string m_RemoteAddress;
  std::atomic<int> m_RemotePort{0};
  std::atomic<int> m_DtmfPayloadType{-1};
  std::shared_ptr<MavoStreamGroup> m_StreamGroup;
  AudioSessionPtr m_Session;
  std::atomic<int> m_TxPayloadType{4};  // G711ULAW64K
  std::atomic<int> m_TxDynamicPayloadType{-1};
  std::atomic<int> m_TxPackPeriod{20};
  ConnectionGroupPtr m_Connections;
};

}  // namespace ecc
}  // namespace nuv
