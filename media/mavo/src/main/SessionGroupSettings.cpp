// Session group settings: port ranges, default and current volume, mute, default VAD, DTMF,
// renderers, observers and the forwarders to the engine.
#include "media/mavo/src/main/EngineImpl.h"
#include "media/mavo/src/main/MAVOLogger.h"
#include "media/mavo/src/main/SessionGroupImpl.h"

namespace NUV {
namespace media {
namespace rtp {
namespace {
// Validates and stores group-wide defaults under apiMutex_, and hands live controls straight to
// the engine or the session manager. The checked setters trace, lock, refuse a closed group,
// validate and only then write, so a failed call leaves the stored values as they were. The
// forwarders take no lock and skip the call when their target is absent. The observer set has a
// second mutex because send_fur walks it without apiMutex_; where both are taken, apiMutex_ comes
// first.
const char* kFile = "mavo/src/main/SessionGroupImpl";
}

// The range is checked before the media type, so a bad range with an unknown type is reported as a
// parameter error, not as MAVO_INVALID_MEDIATYPE.
bool SessionGroupImpl::setPortRange(MediaType type, unsigned startPort, unsigned endPort, MAVOError* error) {
  MAVO_TRACE(4, error, "mediaType=%d, startPort=%u, endPort=%u, sessionGroup=%p", type, startPort, endPort,
             static_cast<void*>(this));
  ScopedLock lock(apiMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) {
    MAVO_RETURN_TRACE(3, false, "");
    return false;
  }
  // An empty string means the range passed; otherwise the text becomes the error detail.
  std::string problems = portRangeProblems(startPort, endPort);
  if (!problems.empty()) {
    MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "%s", problems.c_str());
    MAVO_RETURN_TRACE(2, false, "");
    return false;
  }
  if (type == MEDIA_TYPE_VIDEO) {
    videoStartPort_ = startPort;
    videoEndPort_ = endPort;
  } else if (type == MEDIA_TYPE_AUDIO) {
    audioStartPort_ = startPort;
    audioEndPort_ = endPort;
  } else {
    MAVO_FAIL(error, MAVO_INVALID_MEDIATYPE, 0, "Unknown media type=%d.", type);
    MAVO_RETURN_TRACE(2, false, "");
    return false;
  }
  MAVO_RETURN_TRACE(4, true, "port range set");
  return true;
}

// The reference arguments are written only on success; a closed group or an unknown type leaves
// the caller's values untouched.
bool SessionGroupImpl::getPortRange(MediaType type, unsigned& startPort, unsigned& endPort, MAVOError* error) {
  MAVO_TRACE(4, error, "mediaType=%d, sessionGroup=%p", type, static_cast<void*>(this));
  ScopedLock lock(apiMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) {
    MAVO_RETURN_TRACE(3, false, "");
    return false;
  }
  if (type == MEDIA_TYPE_VIDEO) {
    startPort = videoStartPort_;
    endPort = videoEndPort_;
  } else if (type == MEDIA_TYPE_AUDIO) {
    startPort = audioStartPort_;
    endPort = audioEndPort_;
  } else {
    MAVO_FAIL(error, MAVO_INVALID_MEDIATYPE, 0, "Unknown media type=%d.", type);
    MAVO_RETURN_TRACE(2, false, "");
    return false;
  }
  MAVO_RETURN_TRACE(4, true,
                    ScopedLog::formatString("startPort=%u, endPort=%u, sessionGroup=%p", startPort, endPort,
                                            static_cast<void*>(this)));
  return true;
}

bool SessionGroupImpl::setDefaultVolumeLevel(unsigned level, MAVOError* error) {
  MAVO_TRACE(4, error, "level=%u, sessionGroup=%p", level, static_cast<void*>(this));
  ScopedLock lock(apiMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) {
    MAVO_RETURN_TRACE(3, false, "");
    return false;
  }
  // 100 is accepted and 101 refused. A caller's -1 converts to 4294967295 and is refused too, so
  // no lower check is needed.
  if (level > 100) {
    MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "Default volume level out of range: %u", level);
    MAVO_RETURN_TRACE(2, false, "");
    return false;
  }
  defaultVolumeLevel_ = level;
  MAVO_RETURN_TRACE(4, true, "default volume level set");
  return true;
}

unsigned SessionGroupImpl::getDefaultVolumeLevel(MAVOError* error) {
  MAVO_TRACE(4, error, "sessionGroup=%p", static_cast<void*>(this));
  ScopedLock lock(apiMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) {
    MAVO_RETURN_TRACE(3, -1, "");
    // The failure value lies far above the limit of 100 in setDefaultVolumeLevel, so it cannot be
    // mistaken for a level set there.
    return 0xFFFFFFFFu;
  }
  MAVO_RETURN_TRACE(4, defaultVolumeLevel_, "default volume level");
  return defaultVolumeLevel_;
}

void SessionGroupImpl::setVolumeLevel(int level) {
  MAVO_TRACE(5, nullptr, "level=%d, sessionGroup=%p", level, static_cast<void*>(this));
  // Stored even without a session manager, so getVolumeLevel reports the last requested level, not
  // one read back from a device.
  volumeLevel_ = level;
  if (sessionManager_) sessionManager_->set_speaker_level(level);
}

int SessionGroupImpl::getVolumeLevel() {
  MAVO_TRACE(5, nullptr, "sessionGroup=%p", static_cast<void*>(this));
  MAVO_RETURN_TRACE(4, volumeLevel_, "volume level");
  return volumeLevel_;
}

// Takes no lock, so the caller must already hold the group lock. Without an engine the request is
// dropped, not remembered.
void SessionGroupImpl::muteWithLock(DeviceType deviceType, bool muteState) {
  MAVO_TRACE(5, nullptr, "deviceType=%d, muteState=%s, sessionGroup=%p", deviceType, muteState ? "true" : "false",
             static_cast<void*>(this));
  if (engine_ != SharedPtr<EngineImpl>()) engine_->mute(deviceType, muteState);
}

bool SessionGroupImpl::getDefaultVadStateWithLock() {
  MAVO_TRACE(5, nullptr, "sessionGroup=%p", static_cast<void*>(this));
  bool state = false;
  if (engine_ != SharedPtr<EngineImpl>()) engine_->getDefaultVadState(state, nullptr);
  MAVO_RETURN_TRACE(5, state, "");
  return state;
}

// The trace shows start but leaves out the digit, so dialled input does not reach the log from
// here.
void SessionGroupImpl::sendDTMF(int digit, bool start) {
  MAVO_TRACE(5, nullptr, "start=%s, sessionGroup=%p", start ? "true" : "false", static_cast<void*>(this));
  if (sessionManager_) sessionManager_->send_dtmf(digit, start);
}

// The SessionImpl constructor registers its renderer under the session id, and its close()
// unregisters by the same id.
void SessionGroupImpl::registerRenderer(int sessionId, RefPtr<MAVORenderer> renderer) {
  MAVO_TRACE(5, nullptr, "session_id=%d, renderer=%p, sessionGroup=%p", sessionId, static_cast<void*>(renderer.get()),
             static_cast<void*>(this));
  if (engine_ != SharedPtr<EngineImpl>()) engine_->registerRenderer(sessionId, renderer);
}

void SessionGroupImpl::unregisterRenderer(int sessionId) {
  MAVO_TRACE(5, nullptr, "session_id=%d, sessionGroup=%p", sessionId, static_cast<void*>(this));
  if (engine_ != SharedPtr<EngineImpl>()) engine_->unregisterRenderer(sessionId);
}

bool SessionGroupImpl::getDeviceList(DeviceType type, std::vector<std::string>& names, MAVOError* error) {
  MAVO_TRACE(5, error, "type=%d, sessionGroup=%p", type, static_cast<void*>(this));
  // The null test and the call share one local reference, so both act on the same engine even if
  // engine_ is replaced meanwhile.
  SharedPtr<EngineImpl> engine = engine_;
  return engine != SharedPtr<EngineImpl>() && engine->getDeviceList(type, names, error);
}

void SessionGroupImpl::dumpPipeline(const char* file) {
  // A null name is replaced for the trace only, where %s needs a string; the engine gets the
  // pointer as given.
  MAVO_TRACE(5, nullptr, "file=%s", file ? file : "");
  SharedPtr<EngineImpl> engine = engine_;
  if (engine != SharedPtr<EngineImpl>()) engine->dumpPipeline(file);
}

bool SessionGroupImpl::addObserver(SessionGroupObserver* observer, MAVOError* error) {
  MAVO_TRACE(4, error, "observer=%p, sessionGroup=%p", static_cast<void*>(observer), static_cast<void*>(this));
  ScopedLock lock(apiMutex_);
  ScopedLock observerLock(observerMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) {
    MAVO_RETURN_TRACE(3, false, "");
    return false;
  }
  if (!observer) {
    MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "SessionGroupObserver cannot be NULL.");
    MAVO_RETURN_TRACE(2, false, "");
    return false;
  }
  // Only the raw pointer is kept and send_fur calls through it, so the observer must stay alive
  // until it is removed.
  observers_.insert(observer);
  MAVO_RETURN_TRACE(4, true, "observer added");
  return true;
}

bool SessionGroupImpl::removeObserver(SessionGroupObserver* observer, MAVOError* error) {
  MAVO_TRACE(4, error, "observer=%p, sessionGroup=%p", static_cast<void*>(observer), static_cast<void*>(this));
  ScopedLock lock(apiMutex_);
  // send_fur holds this mutex during its callbacks, so a removal from another thread waits for a
  // running notification to end.
  ScopedLock observerLock(observerMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) {
    MAVO_RETURN_TRACE(3, false, "");
    return false;
  }
  if (!observer) {
    MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "SessionGroupObserver cannot be NULL.");
    MAVO_RETURN_TRACE(2, false, "");
    return false;
  }
  // erase returns the number removed; 0 means the observer was not registered, which is reported
  // as an error.
  if (observers_.erase(observer) == 0) {
    MAVO_FAIL(error, MAVO_NOT_FOUND, 0, "Session group observer not found and cannot be removed.");
    MAVO_RETURN_TRACE(2, false, "");
    return false;
  }
  MAVO_RETURN_TRACE(4, true, "observer removed");
  return true;
}

}  // namespace rtp
}  // namespace media
}  // namespace NUV
