#include "platform/mediaengine/MediaSessionManager.h"

#include "platform/mediaengine/Logger.h"

namespace Zel {
namespace {
std::atomic<int> gNextSessionId{1};
}

MediaSessionManager::MediaSessionManager(RefPtr<MainPipeline> pipeline, RefPtr<ConferenceInterfaceTodo> conference,
                                         RefPtr<MainContextWrapper>, RefPtr<ConnectionManager> connections,
                                         RefPtr<MediaFlowListener>)
    : pipeline_(pipeline), conference_(conference), connections_(connections) {}

MediaSessionManager::~MediaSessionManager() { close(); }

void MediaSessionManager::set_max_media_sessions(int count) {
  std::lock_guard<std::mutex> lock(mutex_);
  maxSessions_ = count;
}

RefPtr<MediaSession> MediaSessionManager::find(const std::string& mediaType, const std::string& label) const {
  for (auto& s : sessions_)
    if (s->match_media_type(mediaType, label)) return s;
  return RefPtr<MediaSession>();
}

RefPtr<RtpTimeline> MediaSessionManager::timelineOf(const std::string& mediaType, const std::string& label) {
  for (auto& t : timelines_)
    if (t.mediaType == mediaType && t.label == label) return t.timeline;
  timelines_.push_back({mediaType, label, RefPtr<RtpTimeline>(new RtpTimeline())});
  return timelines_.back().timeline;
}

void MediaSessionManager::make_and_update_media_sessions(RefPtr<MediaEndpoint> local, RefPtr<MediaEndpoint> remote) {
  if (!local) return;
  std::vector<std::pair<RefPtr<MediaSession>, std::pair<RefPtr<MediaSessionDescriptor>, RefPtr<MediaSessionDescriptor>>>> work;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    for (auto& d : local->descriptors()) {
      RefPtr<MediaSession> s = find(d->get_media_type(), d->get_label());
      if (!s) {
        if (static_cast<int>(sessions_.size()) >= maxSessions_) continue;
        s = RefPtr<MediaSession>(new MediaSession(gNextSessionId++, d->get_media_type(), d->get_label(), pipeline_,
                                                  connections_, conference_,
                                                  timelineOf(d->get_media_type(), d->get_label())));
        s->set_speaker_level(speakerLevel_);
        sessions_.push_back(s);
      }
      RefPtr<MediaSessionDescriptor> r =
          remote ? remote->get_session_descriptor_for_media_type(d->get_media_type(), d->get_label())
                 : RefPtr<MediaSessionDescriptor>();
      work.push_back({s, {d, r}});
    }
  }
  for (auto& w : work) w.first->apply(w.second.first, w.second.second);
}

std::vector<RefPtr<MediaSession>> MediaSessionManager::get_media_sessions() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sessions_;
}

void MediaSessionManager::remove_media_session(RefPtr<MediaSession> session) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = sessions_.begin(); it != sessions_.end(); ++it)
      if (*it == session) {
        sessions_.erase(it);
        break;
      }
  }
  if (session) session->close();
}

void MediaSessionManager::send_dtmf(int digit, bool start) {
  std::vector<RefPtr<MediaSession>> sessions;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    dtmfDigit_ = start ? digit : -1;
    sessions = sessions_;
  }
  for (auto& s : sessions)
    if (s->get_media_type() == "audio" && s->send_dtmf(digit, start)) return;
}

int MediaSessionManager::current_dtmf_digit() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return dtmfDigit_;
}

void MediaSessionManager::set_speaker_level(int level) {
  std::vector<RefPtr<MediaSession>> sessions;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    speakerLevel_ = level;
    sessions = sessions_;
  }
  for (auto& s : sessions)
    if (s->get_media_type() == "audio") s->set_speaker_level(level);
}

int MediaSessionManager::get_speaker_level() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return speakerLevel_;
}

void MediaSessionManager::intra_requested() {
  for (auto& s : get_media_sessions())
    if (s->get_media_type() == "video") s->request_key_frame();
}

RefPtr<AccumulatedStatsList> MediaSessionManager::provide_local_stats_list() {
  RefPtr<AccumulatedStatsList> list(new AccumulatedStatsList());
  for (auto& s : get_media_sessions())
    if (RefPtr<AccumulatedStats> st = s->receive_stats()) list->append(st);
  return list;
}

int MediaSessionManager::get_num_key_frames_for_media_type_and_label(const std::string& mediaType,
                                                                    const std::string& label) {
  std::lock_guard<std::mutex> lock(mutex_);
  RefPtr<MediaSession> s = find(mediaType, label);
  return s ? static_cast<int>(s->key_frames_sent()) : 0;
}

int MediaSessionManager::get_receiving_pn_for_media_type(const std::string& mediaType, const std::string& label) {
  std::lock_guard<std::mutex> lock(mutex_);
  RefPtr<MediaSession> s = find(mediaType, label);
  return s ? s->receiving_payload_type() : -1;
}

std::vector<FormatSpec> MediaSessionManager::get_receiving_video_format_list(const std::string& label) {
  std::vector<FormatSpec> out;
  RefPtr<MediaSession> s;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    s = find("video", label);
  }
  unsigned w, h;
  if (s && s->receiving_video_format(w, h)) out.emplace_back(w, h, 0, 0, std::to_string(w) + "x" + std::to_string(h));
  return out;
}

bool MediaSessionManager::get_transmitting_video_format(const std::string& label, unsigned& width, unsigned& height) {
  RefPtr<MediaSession> s;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    s = find("video", label);
  }
  return s && s->transmitting_video_format(width, height);
}

float MediaSessionManager::get_receiving_video_frame_rate(const std::string& label) {
  RefPtr<MediaSession> s;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    s = find("video", label);
  }
  return s ? s->receiving_frame_rate() : 0.0f;
}

float MediaSessionManager::get_transmitting_video_frame_rate(const std::string& label) {
  RefPtr<MediaSession> s;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    s = find("video", label);
  }
  return s ? s->transmitting_frame_rate() : 0.0f;
}

void MediaSessionManager::close() {
  std::vector<RefPtr<MediaSession>> sessions;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    closed_ = true;
    sessions.swap(sessions_);
  }
  for (auto& s : sessions) s->close();
}

}  // namespace Zel
