// Session group lifecycle and sessions: construction, adding, finding, removing and closing
// sessions, closing the group.
#include "media/mavo/src/main/SessionGroupImpl.h"

#include <new>

#include "media/mavo/src/main/ConferenceInterfaceListener.h"
#include "media/mavo/src/main/EngineImpl.h"
#include "media/mavo/src/main/MAVOLogger.h"
#include "media/mavo/src/main/AudioSessionImpl.h"
#include "media/mavo/src/main/VideoSessionImpl.h"
#include "platform/mediaengine/LayerFactory.h"

namespace NUV {
namespace media {
namespace rtp {
namespace {
const char* kFile = "mavo/src/main/SessionGroupImpl";
}

std::atomic<int> SessionGroupImpl::numInstances{0};
const unsigned SessionGroupImpl::DEFAULT_MAX_MEDIA_BANDWIDTH;

SessionGroupImpl::SessionGroupImpl(EngineImpl* engine, RefPtr<Zel::MainPipeline> pipeline,
                                   RefPtr<Zel::MainContextWrapper> mainContext,
                                   RefPtr<Zel::ConnectionManager> connectionManager)
    : engine_(engine) {
  Zel::LayerMakers makers = Zel::LayerFactory::makers();
  localEndpoint_ = RefPtr<Zel::MediaEndpoint>(new Zel::MediaEndpoint());
  remoteEndpoint_ = RefPtr<Zel::MediaEndpoint>(new Zel::MediaEndpoint());
  conferenceListener_ = RefPtr<ConferenceInterfaceListener>(new ConferenceInterfaceListener(this));
  RefPtr<Zel::ConferenceInterfaceTodo> todo(conferenceListener_.get());
  resilienceControl_ = makers.resilience(todo, pipeline);
  sessionManager_ = makers.sessionManager(pipeline, todo, mainContext, connectionManager, flowListener_);
  keyFrameTimer_ = RefPtr<Zel::DefaultTimer>(new Zel::DefaultTimer(mainContext));
  keyFrameTimerListener_ = RefPtr<Zel::TimerListener>(new KeyFrameTimerListener(this));
  statsTimer_ = RefPtr<Zel::DefaultTimer>(new Zel::DefaultTimer(mainContext));
  statsTimerListener_ = RefPtr<Zel::TimerListener>(new LocalStatsTimerListener(this));
  senderAdaptation_ = makers.senderAdaptation(false);
  receiverAdaptation_ = makers.receiverAdaptation();
  ++numInstances;
  localEndpoint_->clear_session_descriptors();
  remoteEndpoint_->clear_session_descriptors();
  localEndpoint_->set_ice_enabled(false);
  remoteEndpoint_->set_ice_enabled(false);
  defaultVolumeLevel_ = engine->getDefaultVolumeLevelWithLock();
  sessionManager_->set_max_media_sessions(10);
  keyFrameIntervalStart_ = g_get_monotonic_time();
  engine->getPortRangeWithLock(MEDIA_TYPE_VIDEO, videoStartPort_, videoEndPort_, nullptr);
  engine->getPortRangeWithLock(MEDIA_TYPE_AUDIO, audioStartPort_, audioEndPort_, nullptr);
  keyFrameTimer_->set_periodic_timeout_seconds(1, keyFrameTimerListener_);
  statsTimer_->set_periodic_timeout_seconds(2, statsTimerListener_);
  senderAdaptationEnabled_ = true;
  receiverAdaptationEnabled_ = true;
}

SessionGroupImpl::~SessionGroupImpl() {
  MAVO_TRACE(5, nullptr, "sessionGroup=%p", static_cast<void*>(this));
  --numInstances;
  MAVO_DEBUG("Session group destroyed");
}

bool SessionGroupImpl::isClosed(MAVOError* error) {
  MAVO_TRACE_NOARGS(6, error);
  if (closed_) {
    MAVO_FAIL(error, MAVO_INVALID_OBJECT, 0, "SessionGroup is no longer valid");
    MAVO_RETURN_TRACE(2, true, "");
    return true;
  }
  return false;
}

void* SessionGroupImpl::getCallReference() {
  MAVO_TRACE_NOARGS(5, nullptr);
  void* ref = callReference_;
  MAVO_RETURN_TRACE(5, static_cast<const void*>(ref), ScopedLog::formatString("sessionGroup=%p", static_cast<void*>(this)));
  return ref;
}

void SessionGroupImpl::setCallReference(void* data) {
  MAVO_TRACE(4, nullptr, "data=%p, sessionGroup=%p", data, static_cast<void*>(this));
  callReference_ = data;
}

RefPtr<Zel::MediaEndpoint> SessionGroupImpl::getLocalEndpoint() { return localEndpoint_; }
RefPtr<Zel::MediaEndpoint> SessionGroupImpl::getRemoteEndpoint() { return remoteEndpoint_; }
RefPtr<Zel::MediaSessionManager> SessionGroupImpl::getSessionManager() { return sessionManager_; }

std::vector<SharedPtr<SessionImpl>> SessionGroupImpl::sessionsSnapshot() {
  std::lock_guard<std::mutex> lock(sessionsSnapshotMutex_);
  return sessions_;
}

void SessionGroupImpl::setSessions(std::vector<SharedPtr<SessionImpl>> sessions) {
  std::lock_guard<std::mutex> lock(sessionsSnapshotMutex_);
  sessions_.swap(sessions);
}

SharedPtr<Session> SessionGroupImpl::addSession(const SessionType& type, MAVOError* error) {
  MAVO_TRACE(4, error, "Adding Session. media_type: %s, label: %s, sessionGroup=%p ", type.getMediaType().c_str(),
             type.getLabel().c_str(), static_cast<void*>(this));
  return addSessionCommon(type, true, SharedPtr<Connection>(), SharedPtr<Connection>(), error);
}

SharedPtr<Session> SessionGroupImpl::addSession(const SessionType& type, SharedPtr<Connection> rtp,
                                                SharedPtr<Connection> rtcp, MAVOError* error) {
  MAVO_TRACE(4, error, "Adding Session. media_type: %s, label: %s, sessionGroup=%p ", type.getMediaType().c_str(),
             type.getLabel().c_str(), static_cast<void*>(this));
  return addSessionCommon(type, false, rtp, rtcp, error);
}

SharedPtr<Session> SessionGroupImpl::addSessionCommon(const SessionType& type, bool allocate, SharedPtr<Connection> rtp,
                                                      SharedPtr<Connection> rtcp, MAVOError* error) {
  ScopedLock lock(apiMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) {
    MAVO_LOG(kFile, "addSession", 3, "Returning %p : ", static_cast<void*>(nullptr));
    return SharedPtr<Session>();
  }
  unsigned start, end;
  if (type.getMediaType() == "audio") {
    start = audioStartPort_;
    end = audioEndPort_;
  } else if (type.getMediaType() == "video") {
    start = videoStartPort_;
    end = videoEndPort_;
  } else {
    MAVO_FAIL(error, MAVO_INVALID_MEDIATYPE, 0, "Invalid session media type [%s]", type.getMediaType().c_str());
    return SharedPtr<Session>();
  }
  SharedPtr<ConnectionFactory> factory;
  SharedPtr<ConnectionGroup> ports;
  if (allocate) {
    MAVO_DEBUG("Allocating ports, start=%d end=%d, sessionGroup=%p", start, end, static_cast<void*>(this));
    factory = ConnectionFactory::create();
    if (factory != SharedPtr<ConnectionFactory>()) ports = factory->createConnectionGroup(2, start, end);
    if (ports == SharedPtr<ConnectionGroup>()) {
      MAVO_FAIL(error, MAVO_PORT_ALLOCATION_FAILURE, 0, "RTP/RTCP ports could not be allocated");
      return SharedPtr<Session>();
    }
    rtp = ports->getConnection(0);
    rtcp = ports->getConnection(1);
  }
  if (rtp == SharedPtr<Connection>() || rtcp == SharedPtr<Connection>()) {
    MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "ConnectionPtr cannot be NULL");
    return SharedPtr<Session>();
  }
  SharedPtr<SessionImpl> session = addSessionWithLock(type, rtp, rtcp, error);
  if (session == SharedPtr<SessionImpl>()) return SharedPtr<Session>();
  MAVO_LOG(kFile, "addSession", 4, "Returning %p : Session id=%d, sessionGroup=%p",
           static_cast<void*>(session.operator->()), session->getSessionId(), static_cast<void*>(this));
  return SharedPtr<Session>(session);
}

SharedPtr<SessionImpl> SessionGroupImpl::addSessionWithLock(const SessionType& type, SharedPtr<Connection> rtp,
                                                            SharedPtr<Connection> rtcp, MAVOError* error) {
  const std::string& mt = type.getMediaType();
  const std::string& label = type.getLabel();
  if (localEndpoint_->get_session_descriptor_for_media_type(mt, label) ||
      remoteEndpoint_->get_session_descriptor_for_media_type(mt, label)) {
    MAVO_FAIL(error, MAVO_SESSION_EXISTS, 0, "A session of this session type already exists");
    return SharedPtr<SessionImpl>();
  }
  MAVO_DEBUG("Adding session descriptors, sessionGroup=%p", static_cast<void*>(this));
  RefPtr<Zel::MediaSessionDescriptor> local(new Zel::MediaSessionDescriptor(mt, label));
  RefPtr<Zel::MediaSessionDescriptor> remote(new Zel::MediaSessionDescriptor(mt, label));
  local->set_hold_mode(0);
  remote->set_hold_mode(0);
  local->set_rtcp_mux(false);
  remote->set_rtcp_mux(false);
  localEndpoint_->add_session_descriptor(local);
  remoteEndpoint_->add_session_descriptor(remote);
  for (SharedPtr<Connection> c : {rtp, rtcp})
    localEndpoint_->set_conn_data(c->getLocalPort(), c->getConnId(), c->getRelayAddr(), c->getReflexAddr(), false);
  update();
  // A failure from here on withdraws the descriptors again, so the type can be added later.
  auto withdraw = [&] {
    localEndpoint_->remove_session_descriptor(local);
    remoteEndpoint_->remove_session_descriptor(remote);
    update();
  };
  for (RefPtr<Zel::MediaSession> ms : sessionManager_->get_media_sessions()) {
    if (!ms->match_media_type(mt, label)) continue;
    SessionImpl* created;
    if (mt == "audio") {
      created = new (std::nothrow) AudioSessionImpl(this, type, ms, rtp, rtcp);
      setVolumeLevel(static_cast<int>(defaultVolumeLevel_));
    } else {
      created = new (std::nothrow) VideoSessionImpl(this, type, ms, rtp, rtcp);
    }
    if (!created) {
      MAVO_FAIL(error, MAVO_NO_MEMORY, 0, "A memory allocation failure has occurred, sessionGroup=%p",
                static_cast<void*>(this));
      withdraw();
      return SharedPtr<SessionImpl>();
    }
    SharedPtr<SessionImpl> session(created);
    created->refreshSnapshot();
    std::vector<SharedPtr<SessionImpl>> sessions = sessionsSnapshot();
    sessions.push_back(session);
    setSessions(sessions);
    for (SessionGroupObserver* o : observers_)
      o->onSessionCreated(SharedPtr<SessionGroup>(this), SharedPtr<Session>(session));
    return session;
  }
  MAVO_FAIL(error, MAVO_INTERNAL_ERROR, 0, "Could not create session, sessionGroup=%p", static_cast<void*>(this));
  withdraw();
  return SharedPtr<SessionImpl>();
}

SharedPtr<SessionImpl> SessionGroupImpl::getSessionWithLock(const SessionType& type) {
  for (auto& s : sessions_)
    if (s->getType() == type) return s;
  return SharedPtr<SessionImpl>();
}

SharedPtr<Session> SessionGroupImpl::getSession(const SessionType& type) {
  MAVO_TRACE(4, nullptr, "Get Session. media_type: %s, label: %s, sessionGroup=%p ", type.getMediaType().c_str(),
             type.getLabel().c_str(), static_cast<void*>(this));
  ScopedLock lock(apiMutex_);
  SharedPtr<SessionImpl> s = getSessionWithLock(type);
  if (s == SharedPtr<SessionImpl>()) {
    MAVO_RETURN_TRACE(2, static_cast<const void*>(nullptr), "");
    return SharedPtr<Session>();
  }
  MAVO_RETURN_TRACE(4, static_cast<const void*>(s.operator->()),
                    ScopedLog::formatString("Session id=%d, sessionGroup=%p", s->getSessionId(), static_cast<void*>(this)));
  return SharedPtr<Session>(s);
}

bool SessionGroupImpl::removeSession(SharedPtr<Session> session, MAVOError* error) {
  SharedPtr<SessionImpl> impl = SharedPtr<SessionImpl>::cast_dynamic(session);
  MAVO_TRACE(4, error, "session=%p, sessionGroup=%p, session_id=%d", static_cast<void*>(session.operator->()),
             static_cast<void*>(this), impl == SharedPtr<SessionImpl>() ? -1 : impl->getSessionId());
  {
    ScopedLock lock(apiMutex_);
    if (MAVO_IS_CLOSED(isClosed(error))) {
      MAVO_RETURN_TRACE(3, false, "");
      return false;
    }
  }
  bool ok = closeSession(session, error);
  if (ok) {
    ScopedLock lock(observerMutex_);
    for (SessionGroupObserver* o : observers_) o->onSessionDestroyed(SharedPtr<SessionGroup>(this), session);
  }
  MAVO_RETURN_TRACE(4, ok, "");
  return ok;
}

bool SessionGroupImpl::closeSession(SharedPtr<Session> session, MAVOError* error) {
  MAVO_TRACE(5, error, "session=%p, sessionGroup=%p", static_cast<void*>(session.operator->()), static_cast<void*>(this));
  SharedPtr<SessionImpl> impl = SharedPtr<SessionImpl>::cast_dynamic(session);
  if (impl == SharedPtr<SessionImpl>()) {
    MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "SessionPtr cannot be NULL");
    MAVO_RETURN_TRACE(2, false, "");
    return false;
  }
  bool ok = impl->close(error);
  MAVO_RETURN_TRACE(5, ok, "");
  return ok;
}

bool SessionGroupImpl::removeSessionWithLock(SharedPtr<SessionImpl> session, MAVOError* error) {
  MAVO_TRACE(5, error, "session=%p, sessionGroup=%p", static_cast<void*>(session.operator->()), static_cast<void*>(this));
  if (sessionManager_) sessionManager_->remove_media_session(session->getMediaSession());
  std::vector<SharedPtr<SessionImpl>> sessions = sessionsSnapshot();
  for (auto it = sessions.begin(); it != sessions.end(); ++it)
    if (*it == session) {
      sessions.erase(it);
      setSessions(sessions);
      distributeMediaBandwidth();
      resetAdaptationBitrates();
      MAVO_RETURN_TRACE(5, true,
                        ScopedLog::formatString("session %p removed, session id=%d, sessionGroup=%p",
                                                static_cast<void*>(session.operator->()), session->getSessionId(),
                                                static_cast<void*>(this)));
      return true;
    }
  MAVO_FAIL(error, MAVO_INTERNAL_ERROR, 0, "failed to remove SessionPtr=%p, session id=%d from sessionGroup=%p",
            static_cast<void*>(session.operator->()), session->getSessionId(), static_cast<void*>(this));
  return false;
}

bool SessionGroupImpl::close(MAVOError* error) {
  MAVO_TRACE(5, error, "sessionGroup=%p", static_cast<void*>(this));
  apiMutex_.lock();
  if (closed_) {
    MAVO_FAIL(error, MAVO_NOT_FOUND, 0, "SessionGroup is already closing.");
    MAVO_RETURN_TRACE(2, false, "");
    apiMutex_.unlock();
    return false;
  }
  closed_ = true;
  MAVO_DEBUG("Closing session group %p", static_cast<void*>(this));
  keyFrameTimer_->cancel_close();
  statsTimer_->cancel_close();
  RefPtr<Zel::TimerListener> dropKeyListener = keyFrameTimerListener_, dropStatsListener = statsTimerListener_;
  keyFrameTimer_.reset();
  statsTimer_.reset();
  statsTimerListener_.reset();
  keyFrameTimerListener_.reset();
  while (!sessions_.empty()) {
    SharedPtr<SessionImpl> oldest = sessions_.front();
    apiMutex_.unlock();
    bool ok = closeSession(SharedPtr<Session>(oldest), nullptr);
    apiMutex_.lock();
    if (!ok) break;
  }
  RefPtr<Zel::MediaSessionManager> manager = sessionManager_;
  if (manager) manager->close();
  {
    std::lock_guard<std::mutex> lock(sessionsSnapshotMutex_);
    sessionManager_.reset();
  }
  localEndpoint_.reset();
  remoteEndpoint_.reset();
  if (resilienceControl_) resilienceControl_->close();
  resilienceControl_.reset();
  RefPtr<ConferenceInterfaceListener> listener = conferenceListener_;
  conferenceListener_.reset();
  flowListener_.reset();
  SharedPtr<EngineImpl> engine = engine_;
  bool ok = engine->removeSessionGroup(SharedPtr<SessionGroupImpl>(this), error);
  {
    std::lock_guard<std::mutex> snapshotLock(sessionsSnapshotMutex_);
    engine_ = SharedPtr<EngineImpl>();
  }
  MAVO_RETURN_TRACE(5, ok, "");
  apiMutex_.unlock();
  // The listeners hold the group: let them go once no lock of ours is held.
  dropKeyListener.reset();
  dropStatsListener.reset();
  listener.reset();
  return ok;
}

bool SessionGroupImpl::isPresentationSessionOn() {
  MAVO_TRACE_NOARGS(5, nullptr);
  if (closed_) return false;
  // A snapshot of the list: the engine asks from the layer's threads while sessions come and go.
  for (auto& s : sessionsSnapshot())
    if (s->isTransmitStarted() && s->getType() == SessionType::Presentation && !s->isMuted()) return true;
  return false;
}

}  // namespace rtp
}  // namespace media
}  // namespace NUV
