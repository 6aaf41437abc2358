#pragma once
// The media layer's per-call session manager: makes one MediaSession per (media type, label) of
// the local endpoint and brings every session in line with the endpoints it is handed
// (make_and_update_media_sessions). It answers the call's statistics and picture queries and
// carries DTMF, speaker level and key-frame requests to the sessions. It keeps each stream's RTP
// timeline for the whole call, so a session the call removes and makes anew (new ports within
// the call) goes on with the timestamps of the one before.
//
// Threading: every operation may be called from any thread; sessions are kept under a lock,
// and calls into sessions are made on a copy of the list.

#include <mutex>
#include <string>
#include <vector>

#include "platform/mediaengine/MainPipeline.h"
#include "platform/mediaengine/MediaSession.h"
#include "platform/mediaengine/RtpTimeline.h"

namespace Zel {

class MediaSessionManager : public vry::ObjectBase {
 public:
  MediaSessionManager(RefPtr<MainPipeline> pipeline, RefPtr<ConferenceInterfaceTodo> conference,
                      RefPtr<MainContextWrapper> mainContext, RefPtr<ConnectionManager> connections,
                      RefPtr<MediaFlowListener> flowListener);
  ~MediaSessionManager() override;

  /// Most sessions one call may have.
  void set_max_media_sessions(int count);
  void make_and_update_media_sessions(RefPtr<MediaEndpoint> local, RefPtr<MediaEndpoint> remote);
  std::vector<RefPtr<MediaSession>> get_media_sessions() const;
  void remove_media_session(RefPtr<MediaSession> session);

  /// Starts (start true) or ends the telephone event `digit` on the call's sending audio
  /// session; (0, false) ends the running one.
  virtual void send_dtmf(int digit, bool start);
  /// The digit being sent, -1 when none.
  int current_dtmf_digit() const;
  virtual void set_speaker_level(int level);
  int get_speaker_level() const;
  /// Asks every transmitting video session for an IDR picture.
  virtual void intra_requested();
  virtual RefPtr<AccumulatedStatsList> provide_local_stats_list();
  virtual int get_num_key_frames_for_media_type_and_label(const std::string& mediaType, const std::string& label);
  /// The payload type the stream receives now, -1 when it receives nothing.
  virtual int get_receiving_pn_for_media_type(const std::string& mediaType, const std::string& label);
  virtual std::vector<FormatSpec> get_receiving_video_format_list(const std::string& label);
  virtual bool get_transmitting_video_format(const std::string& label, unsigned& width, unsigned& height);
  virtual float get_receiving_video_frame_rate(const std::string& label);
  virtual float get_transmitting_video_frame_rate(const std::string& label);
  void close();

 private:
  RefPtr<MediaSession> find(const std::string& mediaType, const std::string& label) const;
  /// The call's timeline of a stream, made at its first session. Caller holds mutex_.
  RefPtr<RtpTimeline> timelineOf(const std::string& mediaType, const std::string& label);

  RefPtr<MainPipeline> pipeline_;
  RefPtr<ConferenceInterfaceTodo> conference_;
  RefPtr<ConnectionManager> connections_;
  mutable std::mutex mutex_;
  std::vector<RefPtr<MediaSession>> sessions_;
  struct StreamTimeline {
    std::string mediaType, label;
    RefPtr<RtpTimeline> timeline;
  };
  std::vector<StreamTimeline> timelines_;
  int maxSessions_ = 10;
  int speakerLevel_ = 45;
  int dtmfDigit_ = -1;
  bool closed_ = false;
};

}  // namespace Zel
