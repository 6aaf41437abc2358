// The video provider as a whole: construction, the line map, the video control (render sinks,
// preview, camera), remote and local windows, key frames, the MediaProviderObserver events and
// the relay of line states, bandwidths and statistics.

#include "media/src/media/providers/MavoVideoProvider.h"

#include "callcontrol/src/common/thread/Timeout.h"
#include "media/src/media/providers/MavoEngine.h"
#include "media/src/media/providers/MavoStreamGroup.h"
#include "media/src/media/providers/MavoVideoStream.h"
#include "media/src/media/providers/ProviderLog.h"
#include "media/src/media/providers/StatisticsPass.h"
#include "media/src/media/providers/VideoRenderer.h"

namespace nuv {
namespace ecc {

using namespace providerlog;
using namespace NUV::media::rtp;

namespace {
constexpr int kWatchdogMs = 3000;
}

std::shared_ptr<MavoVideoProvider> MavoVideoProvider::create(std::shared_ptr<MavoEngine> engine) {
  return std::shared_ptr<MavoVideoProvider>(new MavoVideoProvider(std::move(engine)));
}

// The engine gets a plain pointer to this provider, which the destructor has to withdraw. A null
// engine is allowed: the provider then exists, but the engine-backed calls below return false or
// an empty result.
MavoVideoProvider::MavoVideoProvider(std::shared_ptr<MavoEngine> engine) : m_Engine(std::move(engine)) {
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "entering");
  if (m_Engine)
    m_Engine->ObservedByImpl<MavoEngineLocalVideoObserver>::addObserver(this, "LocalVideoObserver");
}

// The sources of callbacks are cut off one after the other, the engine first, then the stream
// groups, then the streams, before the members are destroyed.
MavoVideoProvider::~MavoVideoProvider() {
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "entering");
  if (m_Engine)
    m_Engine->ObservedByImpl<MavoEngineLocalVideoObserver>::removeObserver(this, "LocalVideoObserver");
  m_Groups.removeAll();
  std::map<int, std::shared_ptr<MavoVideoStream>> streams;
  {
    Lock lock(&m_Mutex);
    // Swapping the map out lets the stream calls below, and the stream destructors if these are
    // the last shares, run without m_Mutex held.
    streams.swap(m_Streams);
  }
  for (auto& entry : streams) {
    entry.second->removeObserver(this, "MavoVideoStreamObserver");
    // The timer is ended explicitly because another holder may keep the stream alive after the
    // provider has gone.
    entry.second->endKeyFrameTimer();
  }
  streams.clear();
}

// ---- Line map ----

void MavoVideoProvider::addStream(int streamId, std::shared_ptr<MavoVideoStream> stream) {
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "Adding MAVO video media session for streamId " << streamId);
  // Declared before the lock on purpose: locals are destroyed in reverse order, so the mutex is
  // released first and a replaced stream that dies here does so outside it.
  std::shared_ptr<MavoVideoStream> replaced;
  Lock lock(&m_Mutex);
  // The index operator creates an empty entry for a new id, so the swap works in both cases:
  // replaced takes over the old stream, or stays empty.
  replaced.swap(m_Streams[streamId]);
  m_Streams[streamId] = std::move(stream);
}

// The entry leaves the map under the lock, and the stream is unhooked after it. From then on
// getStream no longer finds the id, while callers who already hold the stream can finish with it.
// False means the id was unknown and nothing changed.
bool MavoVideoProvider::removeStream(int streamId) {
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "Removing MAVO video media session for streamId " << streamId);
  std::shared_ptr<MavoVideoStream> taken;
  {
    Lock lock(&m_Mutex);
    auto it = m_Streams.find(streamId);
    if (it == m_Streams.end()) {
      MODEL_LOG(ecc(), NUVLogLevel_Error, "cannot find stream " << streamId);
      return false;
    }
    taken = std::move(it->second);
    m_Streams.erase(it);
  }
  taken->removeObserver(this, "MavoVideoStreamObserver");
  // Needed although the map has let go: the call may have other holders of the stream, and its
  // key-frame timer would go on running for them.
  taken->endKeyFrameTimer();
  return true;
}

// Returns a share rather than a reference into the map, so the stream stays valid for the caller
// even if removeStream runs right afterwards.
std::shared_ptr<MavoVideoStream> MavoVideoProvider::getStream(int streamId) {
  Lock lock(&m_Mutex);
  NUV_LOGF(ecc(), NUVLogLevel_Info, "stream: %d ", streamId);
  auto it = m_Streams.find(streamId);
  return it == m_Streams.end() ? nullptr : it->second;
}

// ---- Video control ----

bool MavoVideoProvider::setRenderSinkFactory(RenderSinkFactory* factory) {
  MODEL_LOG(termVideo(), NUVLogLevel_Debug, "setRenderSinkFactory(" << static_cast<void*>(factory) << ")");
  // The factory is set on the renderer class, not on this object, so it is shared by whatever uses
  // VideoRenderer, including other providers. The result is true even for a null factory.
  platform::VideoRenderer::setRenderSinkFactory(factory);
  return true;
}

// Preview windows belong to the engine and not to a stream, so they need no group or stream id and
// work without a call.
bool MavoVideoProvider::addPreviewWindow(void* window, VideoRenderObserver* observer) {
  NUV_LOGF(ecc(), NUVLogLevel_Info, "addPreviewWindow window: %p", window);
  if (!m_Engine) return false;
  const bool result = m_Engine->addPreviewWindow(window, observer);
  NUV_LOGF(ecc(), NUVLogLevel_Info, "addPreviewWindow window: %p done", window);
  return result;
}

bool MavoVideoProvider::removePreviewWindow(void* window) {
  NUV_LOGF(ecc(), NUVLogLevel_Info, "removePreviewWindow window: %p", window);
  if (!m_Engine) return false;
  const bool result = m_Engine->removePreviewWindow(window);
  NUV_LOGF(ecc(), NUVLogLevel_Info, "removePreviewWindow window: %p done", window);
  return result;
}

// Without an engine the request is dropped and not remembered for later.
void MavoVideoProvider::showPreview(bool show) {
  NUV_LOGF(ecc(), NUVLogLevel_Info, "show: %d", show ? 1 : 0);
  if (m_Engine) m_Engine->showPreview(show);
}

// A local window is the same thing as a preview window: one added here can be taken away through
// removePreviewWindow, and the other way round.
bool MavoVideoProvider::addLocalWindow(void* window, VideoRenderObserver* observer) {
  return addPreviewWindow(window, observer);
}

bool MavoVideoProvider::removeLocalWindow(void* window) { return removePreviewWindow(window); }

std::vector<std::string> MavoVideoProvider::getCaptureDevices() {
  // The guard lives to the end of the function, so it covers the engine call and each early
  // return.
  Timeout guard("getCaptureDevices", kWatchdogMs);
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "entering");
  std::vector<std::string> names;
  SharedPtr<Engine> engine = m_Engine ? m_Engine->getEngine() : SharedPtr<Engine>();
  if (engine == SharedPtr<Engine>()) return names;
  MAVOError error(MAVO_NO_ERROR);
  engine->getDeviceList(DEVICE_TYPE_CAMERA, names, &error);
  if (isSet(error)) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Error retrieving list of video capture devices - " << error.getString());
    // Whatever the engine had already put into the list is thrown away, so callers never see a
    // partial one.
    return {};
  }
  return names;
}

// An empty string has several meanings here: no engine, a failed query, or an engine that reports
// no chosen camera. Callers who need to tell whether a camera can be used should ask
// isCameraAvailable, which also looks at the default device.
std::string MavoVideoProvider::getCaptureDevice() {
  Timeout guard("getCaptureDevice", kWatchdogMs);
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "entering");
  SharedPtr<Engine> engine = m_Engine ? m_Engine->getEngine() : SharedPtr<Engine>();
  if (engine == SharedPtr<Engine>()) return "";
  MAVOError error(MAVO_NO_ERROR);
  std::string name = engine->getDevice(DEVICE_TYPE_CAMERA, &error);
  if (isSet(error)) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Error retrieving current video capture device - " << error.getString());
    return "";
  }
  return name;
}

std::string MavoVideoProvider::getDefaultCaptureDevice() {
  Timeout guard("getDefaultCaptureDevice", kWatchdogMs);
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "entering");
  SharedPtr<Engine> engine = m_Engine ? m_Engine->getEngine() : SharedPtr<Engine>();
  if (engine == SharedPtr<Engine>()) return "";
  MAVOError error(MAVO_NO_ERROR);
  std::string name = engine->getDefaultDevice(DEVICE_TYPE_CAMERA, &error);
  // The error decides, not the name: a name returned together with an error is discarded.
  if (isSet(error)) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Error retrieving default video capture device - " << error.getString());
    return "";
  }
  return name;
}

bool MavoVideoProvider::setCaptureDevice(const std::string& name) {
  Timeout guard("setCaptureDevice", kWatchdogMs);
  SharedPtr<Engine> engine = m_Engine ? m_Engine->getEngine() : SharedPtr<Engine>();
  if (engine == SharedPtr<Engine>()) return false;
  MAVOError error(MAVO_NO_ERROR);
  if (!engine->setDevice(DEVICE_TYPE_CAMERA, name, &error)) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Error setting capture device to" << name << ":- " << error.getString());
    return false;
  }
  // Availability is worked out afresh instead of being assumed true, since the engine may accept a
  // name and still report no usable camera. Observers are told after each accepted change, even
  // when the answer is the same as before.
  notifyIsCameraAvailable(isCameraAvailable());
  return true;
}

// A chosen camera is enough; the default device is asked for just when the engine reports an empty
// choice. An empty choice with a default named "cam0" gives true, and an empty choice with an
// empty default gives false. A failed first query gives false at once, without trying the default.
bool MavoVideoProvider::isCameraAvailable() {
  Timeout guard("isCameraAvailable", kWatchdogMs);
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "entering isCameraAvailable");
  SharedPtr<Engine> engine = m_Engine ? m_Engine->getEngine() : SharedPtr<Engine>();
  if (engine == SharedPtr<Engine>()) return false;
  MAVOError error(MAVO_NO_ERROR);
  const std::string chosen = engine->getDevice(DEVICE_TYPE_CAMERA, &error);
  if (isSet(error)) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Error retrieving current video capture device - " << error.getString());
    return false;
  }
  if (!chosen.empty()) return true;
  MAVOError defaultError(MAVO_NO_ERROR);
  const std::string fallback = engine->getDefaultDevice(DEVICE_TYPE_CAMERA, &defaultError);
  // An empty name without an error also counts as no camera, which is why the message prints both
  // the error and the name.
  if (isSet(defaultError) || fallback.empty()) {
    MODEL_LOG(ecc(), NUVLogLevel_Error,
              "Error retrieving default video capture device - " << defaultError.getString() << ", defaultDevice='"
                                                                  << fallback << "'");
    return false;
  }
  return true;
}

void MavoVideoProvider::notifyIsCameraAvailable(bool available) {
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "notifyIsCameraAvailable(" << (available ? 1 : 0) << ")");
  // Runs on the caller's thread and without m_Mutex, so observers may call back into the provider.
  deliverToObservers(ObservedByImpl<MediaProviderObserver>::observerManager(),
                     [&](MediaProviderObserver* o) { o->onCameraAvailableChange(available); });
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "notifyIsCameraAvailable completed");
}

// ---- Windows and key frames ----

bool MavoVideoProvider::addRemoteWindow(int groupId, int streamId, void* window, VideoRenderObserver* observer) {
  MODEL_LOG(termVideo(), NUVLogLevel_Debug, "addRemoteWindow(" << groupId << ", " << streamId << ", " << window << ")");
  // The stream id alone selects the stream; groupId appears just in the log messages and is not
  // checked against the stream's group.
  std::shared_ptr<MavoVideoStream> stream = getStream(streamId);
  if (!stream) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "No such VideoSession");
    return false;
  }
  const bool result = stream->addRemoteWindow(window, observer);
  MODEL_LOG(termVideo(), NUVLogLevel_Debug,
            "addRemoteWindow(" << groupId << ", " << streamId << ", " << window << ") done");
  return result;
}

bool MavoVideoProvider::removeRemoteWindow(int groupId, int streamId, void* window) {
  MODEL_LOG(termVideo(), NUVLogLevel_Debug,
            "removeRemoteWindow(" << groupId << ", " << streamId << ", " << window << ")");
  // Once removeStream has taken the stream out of the map, this returns false even if the stream
  // is still alive elsewhere, so windows should be removed before the stream is.
  std::shared_ptr<MavoVideoStream> stream = getStream(streamId);
  if (!stream) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "No such VideoSession");
    return false;
  }
  const bool result = stream->removeRemoteWindow(window);
  MODEL_LOG(termVideo(), NUVLogLevel_Debug,
            "removeRemoteWindow(" << groupId << ", " << streamId << ", " << window << ") done");
  return result;
}

// Asks the engine to send key frames on the session group of the stream's call. The stream serves
// just to find that session group: sendKeyFrames is given no stream, so the request is not limited
// to this one.
bool MavoVideoProvider::sendIFrame(int groupId, int streamId) {
  MODEL_LOG(termVideo(), NUVLogLevel_Debug, "sendIFrame(" << groupId << ", " << streamId << ")");
  std::shared_ptr<MavoVideoStream> stream = getStream(streamId);
  if (!stream) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "No such VideoSession");
    return false;
  }
  std::shared_ptr<MavoStreamGroup> group = stream->getStreamGroup();
  SharedPtr<SessionGroup> sessionGroup = group ? group->getSessionGroup() : SharedPtr<SessionGroup>();
  MAVOError error(MAVO_NO_ERROR);
  // The tests run from left to right, so a missing session group is never called. It ends in the
  // same failure message, with no error set.
  if (sessionGroup != SharedPtr<SessionGroup>() && sessionGroup->sendKeyFrames(&error) && !isSet(error)) return true;
  // The text is passed as an argument to "%s", so a percent sign in the engine's error text is not
  // read as a format instruction.
  NUV_LOGF(ecc(), NUVLogLevel_Error, "%s", ("Failed sendKeyFrames" + errorText(error)).c_str());
  return false;
}

// ---- Events ----

void MavoVideoProvider::onKeyFrameRequest(std::shared_ptr<MavoVideoStream> stream) {
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "onKeyFrameRequest Send Request for I-frame to signaling stack observers");
  std::shared_ptr<MavoStreamGroup> group = stream->getStreamGroup();
  // The event is still delivered when the stream has no group; observers then see group id -1 and
  // must identify the line by its stream id.
  const int groupId = group ? group->getGroupId() : -1;
  deliverToObservers(ObservedByImpl<MediaProviderObserver>::observerManager(),
                     [&](MediaProviderObserver* o) { o->onKeyFrameRequested(groupId, stream->getStreamId()); });
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "onKeyFrameRequest Send Request for I-frame to signaling stack completed");
}

void MavoVideoProvider::onVideoResolutionChanged(std::shared_ptr<MavoVideoStream> stream, unsigned width,
                                                 unsigned height) {
  MODEL_LOG(ecc(), NUVLogLevel_Debug,
            "onVideoResolutionChanged Notify Video Resolution to signaling stack observers: " << width << "x" << height);
  std::shared_ptr<MavoStreamGroup> group = stream->getStreamGroup();
  const int groupId = group ? group->getGroupId() : -1;
  deliverToObservers(ObservedByImpl<MediaProviderObserver>::observerManager(), [&](MediaProviderObserver* o) {
    o->onRemoteResolutionChange(groupId, stream->getStreamId(), width, height);
  });
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "onVideoResolutionChanged Notify Video Resolution to signaling stack completed");
}

void MavoVideoProvider::onLocalVideoResolutionChanged(unsigned width, unsigned height) {
  MODEL_LOG(ecc(), NUVLogLevel_Debug,
            "onLocalVideoResolutionChanged Notify Local Video Resolution to signaling stack observers: "
                << width << "x" << height);
  // Carries no group or stream id, because the self view is shared by the engine and not tied to a
  // call.
  deliverToObservers(ObservedByImpl<MediaProviderObserver>::observerManager(),
                     [&](MediaProviderObserver* o) { o->onLocalResolutionChange(width, height); });
  MODEL_LOG(ecc(), NUVLogLevel_Debug,
            "onLocalVideoResolutionChanged Notify Local Video Resolution to signaling stack completed");
}

void MavoVideoProvider::addMediaTerminationObserver(MediaTerminationObserver* observer) {
  // This list is separate from the MediaProviderObserver one: states, bandwidths and statistics go
  // here, while camera, resolution and key-frame events go to the other. Naming the base selects
  // the right list.
  ObservedByImpl<MediaTerminationObserver>::addObserver(observer, "MediaTerminationObserver");
}
void MavoVideoProvider::removeMediaTerminationObserver(MediaTerminationObserver* observer) {
  ObservedByImpl<MediaTerminationObserver>::removeObserver(observer, "MediaTerminationObserver");
}

// Common path for both directions. The state is recorded on the stream first and reported
// afterwards, so an observer that looks at the stream finds the new state already there.
void MavoVideoProvider::sendState(bool tx, int groupId, int streamId, MediaState::MediaStateType state,
                                  MediaError::MediaErrorCode error) {
  std::string type = "Video";
  // An unknown stream is no reason to stop: nothing is recorded and the log says "Video", but the
  // observers still hear the state with the ids as given.
  if (std::shared_ptr<MavoVideoStream> stream = getStream(streamId)) {
    type = VideoStreamTypeEnum::toString(stream->getType());
    if (tx)
      stream->setTxState(state);
    else
      stream->setRxState(state);
  }
  MODEL_LOG(ecc(), NUVLogLevel_Info,
            type << (tx ? " TxState: Group: " : " RxState: Group: ") << groupId << " Stream: " << streamId
                 << " State: " << MediaState::toString(state));
  // The error code goes to the observers but is neither stored on the stream nor logged here.
  deliverToObservers(ObservedByImpl<MediaTerminationObserver>::observerManager(), [&](MediaTerminationObserver* o) {
    if (tx)
      o->onTxState(groupId, streamId, state, error);
    else
      o->onRxState(groupId, streamId, state, error);
  });
}

void MavoVideoProvider::onTxState(int groupId, int streamId, MediaState::MediaStateType state,
                                  MediaError::MediaErrorCode error) {
  // The flag picks both the field set on the stream and the observer method: true means transmit,
  // false receive.
  sendState(true, groupId, streamId, state, error);
}

void MavoVideoProvider::onRxState(int groupId, int streamId, MediaState::MediaStateType state,
                                  MediaError::MediaErrorCode error) {
  sendState(false, groupId, streamId, state, error);
}

void MavoVideoProvider::onTxBandwidthChange(int groupId, int kbps, BandwidthReasonEnum::BandwidthReason reason) {
  // The provider is itself a MediaTerminationObserver of its stream groups; this passes their
  // event on to its own observers with the reason intact, so client settings and network
  // adaptation stay distinguishable.
  termination::relayTxBandwidthChange(ObservedByImpl<MediaTerminationObserver>::observerManager(), groupId, kbps, reason);
}

void MavoVideoProvider::onRxBandwidthChange(int groupId, int kbps) {
  termination::relayRxBandwidthChange(ObservedByImpl<MediaTerminationObserver>::observerManager(), groupId, kbps);
}

// Statistics arrive by value and are handed to the relay by reference, so this copy stays valid
// for the whole delivery.
void MavoVideoProvider::onMediaStatisticsUpdated(int groupId, int streamId, CC_CallStreamStatistics statistics) {
  termination::relayStatistics(ObservedByImpl<MediaTerminationObserver>::observerManager(), groupId, streamId,
                               statistics);
}

void MavoVideoProvider::updateStatistics() {
  std::vector<std::pair<int, std::shared_ptr<MavoVideoStream>>> streams;  // alive for the pass
  {
    Lock lock(&m_Mutex);
    // With no streams the pass ends before the log line, so an idle provider does not fill the log
    // on repeated calls.
    if (m_Streams.empty()) return;
    // Copying the shared pointers under the lock allows the slower engine queries and observer
    // calls to run without it. A stream removed in the meantime is still reported in this pass and
    // is released when the copy goes.
    streams.assign(m_Streams.begin(), m_Streams.end());
  }
  MODEL_LOG(term(), NUVLogLevel_Debug, "updateStatistics()");
  reportStatistics(statisticsLines(streams), true, ObservedByImpl<MediaTerminationObserver>::observerManager());
}

}  // namespace ecc
}  // namespace nuv
