// The engine's defaults and settings: default volume, default VAD, the Flux switch, port ranges,
// observers, the presentation query and the engine logger's level.
#include "media/mavo/src/main/EngineImpl.h"
#include "media/mavo/src/main/MAVOLogger.h"
#include "media/mavo/src/main/SessionGroupImpl.h"

namespace NUV {
namespace media {
namespace rtp {
namespace {
const char* kFile = "mavo/src/main/EngineImpl";
}

// Collects every problem instead of stopping at the first, so one message tells the caller all
// there is to correct. For 70001-70000 all five reasons appear; for the default 21000-21899 none
// does and the result is empty, which is how setPortRange recognises a valid range.
std::string portRangeProblems(unsigned startPort, unsigned endPort) {
  bool startOut = startPort > 65535, endOut = endPort > 65535;
  // The end must be at least one above the start, so the smallest valid range is a single pair
  // such as 21000-21001. For 21000-21000 the test is 21001 > 21000, and both this reason and the
  // even end are reported. A start of 4294967295 wraps to 0 here, but startOut already rejects it.
  bool notGreater = static_cast<unsigned>(startPort + 1) > endPort;
  bool startOdd = startPort & 1u, endEven = !(endPort & 1u);
  if (!startOut && !endOut && !notGreater && !startOdd && !endEven) return "";
  std::string text = ScopedLog::formatString("Invalid input range (%u-%u): ", startPort, endPort);
  if (startOut) text += "Start port out of range. ";
  if (endOut) text += "End port out of range. ";
  if (notGreater) text += "End port must be greater than start port. ";
  if (startOdd) text += "Start port must be even. ";
  if (endEven) text += "End port must be odd.";
  return text;
}

// Stores the default for the engine and then passes it to the groups that exist at that moment. A
// rejected level changes neither.
bool EngineImpl::setDefaultVolumeLevel(unsigned level, MAVOError* error) {
  MAVO_TRACE(4, error, "level=%u", level);
  std::vector<SharedPtr<SessionGroupImpl>> groups;
  {
    // This scope ends before the groups are called. A group's lock comes before apiMutex_ in the
    // lock order, so calling a group with apiMutex_ held could deadlock against a thread that is
    // inside a group and wants the engine.
    ScopedLock lock(apiMutex_);
    if (MAVO_IS_CLOSED(isClosed(error))) {
      MAVO_RETURN_TRACE(3, false, "");
      return false;
    }
    // The level is unsigned, so a caller's -1 arrives as 4294967295 and is refused by the same
    // test.
    if (level > 100) {
      MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "Default volume level out of range: %u", level);
      MAVO_RETURN_TRACE(2, false, "");
      return false;
    }
    defaultVolumeLevel_ = level;
    groups = sessionGroups_;
  }
  // With a null error argument, a group's failure is not passed back: the call still returns true
  // once the default is stored.
  for (auto& g : groups) g->setDefaultVolumeLevel(level, nullptr);
  MAVO_RETURN_TRACE(4, true, "volume level set");
  return true;
}

unsigned EngineImpl::getDefaultVolumeLevel(MAVOError* error) {
  MAVO_TRACE_NOARGS(4, error);
  ScopedLock lock(apiMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) {
    MAVO_RETURN_TRACE(3, 0xFFFFFFFFu, "");
    // No valid level exceeds 100, so this value cannot be mistaken for a volume. Callers must
    // compare against it before using the result.
    return 0xFFFFFFFFu;
  }
  MAVO_RETURN_TRACE(4, defaultVolumeLevel_, "defaultVolumeLevel");
  return defaultVolumeLevel_;
}

bool EngineImpl::setDefaultVadState(bool enabled, MAVOError* error) {
  MAVO_TRACE(4, error, "enabled=%s", enabled ? "true" : "false");
  ScopedLock lock(apiMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) {
    MAVO_RETURN_TRACE(3, false, "");
    return false;
  }
  // Only the stored default changes; unlike the volume setter, this one does not call the existing
  // groups.
  defaultVadState_ = enabled;
  MAVO_RETURN_TRACE(4, true, "default vad state set");
  return true;
}

// The state goes out through the reference so that the return value can signal failure. On a
// closed engine, enabled keeps whatever the caller had in it.
bool EngineImpl::getDefaultVadState(bool& enabled, MAVOError* error) {
  MAVO_TRACE_NOARGS(4, error);
  ScopedLock lock(apiMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) {
    MAVO_RETURN_TRACE(3, false, "");
    return false;
  }
  enabled = defaultVadState_;
  MAVO_RETURN_TRACE(4, true, ScopedLog::formatString("isEnabled=%s", enabled ? "true" : "false"));
  return true;
}

void EngineImpl::setFluxEnabled(bool enabled) {
  MAVO_DEBUG("%s Flux", enabled ? "Enabling" : "Disabling");
  // An atomic store with neither the engine lock nor a closed check, so it can be called while
  // another thread is inside an API call.
  fluxEnabled_ = enabled;
}

bool EngineImpl::getFluxEnabled() {
  MAVO_TRACE_NOARGS(5, nullptr);
  // Atomic, without the engine lock: the media layer's threads ask while API calls hold it.
  bool on = fluxEnabled_;
  MAVO_RETURN_TRACE(5, on, "");
  return on;
}

bool EngineImpl::setPortRange(MediaType type, unsigned startPort, unsigned endPort, MAVOError* error) {
  MAVO_TRACE(4, error, "mediaType=%d, startPort=%u, endPort=%u", type, startPort, endPort);
  std::vector<SharedPtr<SessionGroupImpl>> groups;
  {
    ScopedLock lock(apiMutex_);
    if (MAVO_IS_CLOSED(isClosed(error))) {
      MAVO_RETURN_TRACE(3, false, "");
      return false;
    }
    // The range is checked before the media type, so a call with both wrong reports the range.
    // Nothing is stored until both checks have passed, which keeps start and end a consistent
    // pair.
    std::string problems = portRangeProblems(startPort, endPort);
    if (!problems.empty()) {
      MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "%s", problems.c_str());
      MAVO_RETURN_TRACE(2, false, "");
      return false;
    }
    if (type != MEDIA_TYPE_AUDIO && type != MEDIA_TYPE_VIDEO) {
      MAVO_FAIL(error, MAVO_INVALID_MEDIATYPE, 0, "Invalid media type %d", type);
      MAVO_RETURN_TRACE(2, false, "");
      return false;
    }
    if (type == MEDIA_TYPE_AUDIO) {
      audioStartPort_ = startPort;
      audioEndPort_ = endPort;
    } else {
      videoStartPort_ = startPort;
      videoEndPort_ = endPort;
    }
    groups = sessionGroups_;
  }
  // Runs on the copy with apiMutex_ released, for the same lock order reason as in
  // setDefaultVolumeLevel, and likewise ignores failures of single groups.
  for (auto& g : groups) g->setPortRange(type, startPort, endPort, nullptr);
  MAVO_RETURN_TRACE(4, true, "port range set");
  return true;
}

bool EngineImpl::getPortRange(MediaType type, unsigned& startPort, unsigned& endPort, MAVOError* error) {
  MAVO_TRACE(4, error, "mediaType=%d", type);
  ScopedLock lock(apiMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) {
    MAVO_RETURN_TRACE(3, false, "");
    return false;
  }
  // The lookup leaves both outputs untouched when the type is invalid, so callers may read them
  // only after a true result.
  bool ok = getPortRangeWithLock(type, startPort, endPort, error);
  MAVO_RETURN_TRACE(4, ok, "");
  return ok;
}

bool EngineImpl::getPortRangeWithLock(MediaType type, unsigned& startPort, unsigned& endPort, MAVOError* error) {
  MAVO_TRACE(4, error, "mediaType=%d", type);
  if (type == MEDIA_TYPE_AUDIO) {
    startPort = audioStartPort_;
    endPort = audioEndPort_;
  } else if (type == MEDIA_TYPE_VIDEO) {
    startPort = videoStartPort_;
    endPort = videoEndPort_;
  } else {
    MAVO_FAIL(error, MAVO_INVALID_MEDIATYPE, 0, "Invalid media type %d", type);
    MAVO_RETURN_TRACE(2, false, "");
    return false;
  }
  MAVO_RETURN_TRACE(4, true, ScopedLog::formatString("startPort=%u, endPort=%u.", startPort, endPort));
  return true;
}

bool EngineImpl::isPresentationSessionOn() {
  MAVO_TRACE_NOARGS(5, nullptr);
  std::vector<SharedPtr<SessionGroupImpl>> groups;
  {
    ScopedLock lock(apiMutex_);
    // There is no error object to fill in this callback, so the flag is read directly and a closed
    // engine simply answers false.
    if (closed_) return false;
    groups = sessionGroups_;
  }
  // The first group with a presentation session settles the answer. The groups are asked without
  // apiMutex_, so the answer can be out of date by the time the caller gets it.
  for (auto& g : groups)
    if (g->isPresentationSessionOn()) {
      MAVO_DEBUG("Presentation Session [%p] is ON", static_cast<void*>(g.operator->()));
      return true;
    }
  return false;
}

bool EngineImpl::addObserver(EngineObserver* observer, MAVOError* error) {
  MAVO_TRACE(4, error, "observer=%p, engine=%p", static_cast<void*>(observer), static_cast<void*>(this));
  ScopedLock lock(apiMutex_);
  // Taken after apiMutex_, as the lock order demands. The call waits here while a notification is
  // using the observer set.
  ScopedLock observerLock(observerMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) {
    MAVO_RETURN_TRACE(3, false, "");
    return false;
  }
  if (!observer) {
    MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "EngineObserver cannot be NULL.");
    MAVO_RETURN_TRACE(2, false, "");
    return false;
  }
  // A set ignores duplicates: adding the same observer twice still returns true, and a single
  // removeObserver then takes it out.
  observers_.insert(observer);
  MAVO_RETURN_TRACE(4, true, "observer added");
  return true;
}

bool EngineImpl::removeObserver(EngineObserver* observer, MAVOError* error) {
  MAVO_TRACE(4, error, "observer=%p, engine=%p", static_cast<void*>(observer), static_cast<void*>(this));
  ScopedLock lock(apiMutex_);
  ScopedLock observerLock(observerMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) {
    MAVO_RETURN_TRACE(3, false, "");
    return false;
  }
  if (!observer) {
    MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "EngineObserver cannot be NULL.");
    MAVO_RETURN_TRACE(2, false, "");
    return false;
  }
  // erase returns the number of entries removed, so 0 means the observer was never added or has
  // already been removed, and the caller gets MAVO_NOT_FOUND.
  if (observers_.erase(observer) == 0) {
    MAVO_FAIL(error, MAVO_NOT_FOUND, 0, "Engine observer not found and cannot be removed.");
    MAVO_RETURN_TRACE(2, false, "");
    return false;
  }
  MAVO_RETURN_TRACE(4, true, "observer removed");
  return true;
}

// Touches no engine state, hence no lock and no closed check.
void EngineImpl::setMAVOLogLevel(NUVLogLevel level) { setMAVOLoggerLevel(level); }

}  // namespace rtp
}  // namespace media
}  // namespace NUV
