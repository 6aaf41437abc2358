/*
 * Opens one engine session group per call, hands out the streams that run on it, and carries
 * bandwidth and port settings to it. Starting bandwidths, whether requested directly or through
 * the adaptation policy, first get their fall-back value and then meet in one shared step that
 * sends, stores and reports them. Rate notices from the engine take a shorter way: they go
 * straight to the observers and leave the stored values alone. The constructor registers the
 * object with the session group and the destructor undoes that first, before it tells its own
 * observers and gives the session group back to the engine.
 */
#include "media/src/media/providers/MavoStreamGroup.h"

#include <cstdint>

#include "callcontrol/src/common/thread/Timeout.h"
#include "media/src/media/providers/MavoAudioStream.h"
#include "media/src/media/providers/MavoEngine.h"
#include "media/src/media/providers/MavoVideoStream.h"
#include "media/src/media/providers/ProviderLog.h"

namespace nuv {
namespace ecc {

using namespace providerlog;
using namespace NUV::media::rtp;

namespace {

constexpr int kWatchdogMs = 3000;
constexpr int kFastAdaptationStartBps = 128000;

// bit/s to the session group's kbit/s: truncated, -1 unchanged.
unsigned toKbps(int bps) { return bps == -1 ? static_cast<unsigned>(-1) : static_cast<unsigned>(bps / 1000); }
// Signed twin of toKbps for the observer events: 128999 becomes 128 and 999 becomes 0, while -1
// stays -1 instead of being truncated to 0 by the division.
int kbpsOf(int bps) { return bps == -1 ? -1 : bps / 1000; }

}  // namespace

std::string toString(SenderSideBandwidthAdaptationPolicy policy) {
  // Switching on the integer lets a value outside the two enumerators reach the default branch and
  // still produce a printable name.
  switch (static_cast<int>(policy)) {
    case SENDER_SIDE_DEFAULT_ADAPT: return "SENDER_SIDE_DEFAULT_ADAPT";
    case SENDER_SIDE_RAPID_ADAPT_ON_FIRST_TRANSMIT: return "SENDER_SIDE_RAPID_ADAPT_ON_FIRST_TRANSMIT";
    default: return "Unknown";
  }
}

// A constructor cannot return a failure, so an empty session group serves as its failure sign. The
// half-made group is then destroyed on return, and its destructor skips the session-group steps.
// The constructor is private, hence plain new instead of make_shared.
std::shared_ptr<MavoStreamGroup> MavoStreamGroup::create(int groupId, std::shared_ptr<MavoEngine> engine) {
  std::shared_ptr<MavoStreamGroup> group(new MavoStreamGroup(groupId, std::move(engine)));
  if (group->m_SessionGroup == SessionGroupPtr()) return nullptr;
  return group;
}

MavoStreamGroup::MavoStreamGroup(int groupId, std::shared_ptr<MavoEngine> engine)
    : m_Engine(std::move(engine)), m_GroupId(groupId) {
  Timeout watchdog("MavoStreamGroup", kWatchdogMs);
  SharedPtr<Engine> mediaEngine = m_Engine ? m_Engine->getEngine() : SharedPtr<Engine>();
  // Leaving early keeps m_SessionGroup empty, which create turns into an empty result.
  if (mediaEngine == SharedPtr<Engine>()) return;
  MAVOError error(MAVO_NO_ERROR);
  // The call reference is the group id itself, widened to a pointer.
  m_SessionGroup = mediaEngine->createSessionGroup(reinterpret_cast<void*>(static_cast<intptr_t>(groupId)), &error);
  if (isSet(error)) {
    MODEL_LOG(ecc(), NUVLogLevel_Error,
              "Error creating session group " << error.getCode() << ": " << error.getDescription());
    // A session group that came back together with an error is dropped, so create reports the
    // failure and no observer gets registered on it.
    m_SessionGroup = SessionGroupPtr();
    return;
  }
  // The session group is handed a plain pointer to this object, not a share in it, so the
  // destructor has to take the registration back.
  if (m_SessionGroup != SessionGroupPtr()) m_SessionGroup->addObserver(this, nullptr);
}

// Teardown runs from the outside in: callbacks are unhooked, observers are told, the session group
// is destroyed, and the engine reference goes last because destroying the session group still
// needs it.
MavoStreamGroup::~MavoStreamGroup() {
  if (m_SessionGroup != SessionGroupPtr()) {
    Timeout watchdog("~MavoStreamGroup", kWatchdogMs);
    m_SessionGroup->removeObserver(this, nullptr);
  }
  // Observers get a reference to an object already in its destructor: they may compare it or read
  // its id during the call, but shared_from_this no longer works and the reference must not be
  // kept.
  deliverToObservers(ObservedByImpl<MavoStreamGroupObserver>::observerManager(),
                     [&](MavoStreamGroupObserver* o) { o->onMavoStreamGroupDestroy(m_GroupId, *this); });
  if (m_SessionGroup != SessionGroupPtr() && m_Engine) {
    SharedPtr<Engine> mediaEngine = m_Engine->getEngine();
    if (mediaEngine != SharedPtr<Engine>()) mediaEngine->destroySessionGroup(m_SessionGroup, nullptr);
  }
  m_SessionGroup = SessionGroupPtr();
  m_PresentationStream.reset();
  m_VideoStream.reset();
  m_AudioStream.reset();
  m_Engine.reset();
}

std::shared_ptr<MavoAudioStream> MavoStreamGroup::createAudioStream(int streamId, ConnectionGroupPtr connections) {
  // The lock is held across the lookup and the creation, so two callers at once cannot both find
  // the slot empty and make two audio streams.
  Lock lock(&m_Mutex);
  // A live stream keeps its own id: streamId is used just for a new stream, while the connections
  // reach the live one through reCreate.
  if (std::shared_ptr<MavoAudioStream> live = m_AudioStream.lock()) {
    live->reCreate(connections);
    return live;
  }
  // The stream receives a shared pointer to this group and the group keeps a weak one back, which
  // avoids an ownership cycle. The group must already be owned by a shared_ptr here, as it is
  // after create.
  std::shared_ptr<MavoAudioStream> stream = MavoAudioStream::create(streamId, shared_from_this(), connections);
  m_AudioStream = stream;
  return stream;
}

std::shared_ptr<MavoVideoStream> MavoStreamGroup::createVideoStream(int streamId,
                                                                    VideoStreamTypeEnum::VideoStreamType type,
                                                                    ConnectionGroupPtr connections) {
  Lock lock(&m_Mutex);
  // Main video and presentation have separate slots, so a call can have both alive at once; a type
  // matching neither leaves the slot null and is refused below.
  std::weak_ptr<MavoVideoStream>* slot = nullptr;
  if (type == VideoStreamTypeEnum::Presentation)
    slot = &m_PresentationStream;
  else if (type == VideoStreamTypeEnum::Video)
    slot = &m_VideoStream;
  if (slot == nullptr) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Video stream of unknown type cannot be created");
    return nullptr;
  }
  // For a live stream, both streamId and connections are ignored, unlike the audio case.
  if (std::shared_ptr<MavoVideoStream> live = slot->lock()) return live;
  std::shared_ptr<MavoVideoStream> stream = MavoVideoStream::create(streamId, shared_from_this(), type, connections);
  *slot = stream;
  return stream;
}

std::shared_ptr<MavoAudioStream> MavoStreamGroup::getAudioStream() {
  Lock lock(&m_Mutex);
  return m_AudioStream.lock();
}

void MavoStreamGroup::setTxMaxBandwidth(Units<int, -1> bps) {
  if (m_SessionGroup == SessionGroupPtr()) return;
  MAVOError error(MAVO_NO_ERROR);
  // Both signs must be good, the return value and an unset error; otherwise the former maximum
  // stays stored. The stored value keeps its full precision: 1500999 is sent as 1500 kbit/s and
  // remembered as 1500999.
  if (m_SessionGroup->setMaxMediaBandwidth(toKbps(bps), &error) && !isSet(error)) {
    m_TxMaxBandwidth = bps;
    return;
  }
  MODEL_LOG(ecc(), NUVLogLevel_Error, "Failed to set the Max bandwidth" << errorText(error, "- "));
}

void MavoStreamGroup::setRxMaxBandwidth(Units<int, -1> bps) {
  if (m_SessionGroup == SessionGroupPtr()) return;
  MAVOError error(MAVO_NO_ERROR);
  // Same acceptance rule as for transmit. The value kept here is also what a later receive start
  // of -1 falls back to.
  if (m_SessionGroup->setMaxMediaReceiveBandwidth(toKbps(bps), &error) && !isSet(error)) {
    m_RxMaxBandwidth = bps;
    return;
  }
  MODEL_LOG(ecc(), NUVLogLevel_Error, "Failed to set the Max bandwidth" << errorText(error, "- "));
}

bool MavoStreamGroup::setStartingRxBandwidth(Units<int, -1> requested) {
  int bps = requested;
  MODEL_LOG(ecc(), NUVLogLevel_Info, "Setting (Re)Starting Rx Bandwidth to " << bps << "bps");
  // The fall-back needs an earlier accepted start. With a start of 64000 and a maximum of 512000
  // stored, -1 becomes 512000; on the first call, or with no maximum stored, it stays -1 and
  // applyStarting refuses it.
  if (m_StartingRxBandwidth != -1 && bps == -1) bps = m_RxMaxBandwidth;
  MODEL_LOG(ecc(), NUVLogLevel_Info, "Setting Rx (Re)Starting Bandwidth to (real value of) " << bps << "bps");
  return applyStarting(false, bps);
}

bool MavoStreamGroup::setStartingTxBandwidth(Units<int, -1> requested) {
  int bps = requested;
  MODEL_LOG(ecc(), NUVLogLevel_Info, "Setting Adaptation Bandwidth to " << bps);
  // Fast adaptation wins over the stored maximum and needs no earlier start: -1 becomes 128000,
  // sent as 128 kbit/s. An explicit value is never replaced.
  if (bps == -1) {
    if (m_FastNetworkAdaptation)
      bps = kFastAdaptationStartBps;
    else if (m_StartingTxBandwidth != -1)
      bps = m_TxMaxBandwidth;
  }
  MODEL_LOG(ecc(), NUVLogLevel_Info, "Setting Adaptation Bandwidth to (real value of) " << bps << "bps");
  return applyStarting(true, bps);
}

bool MavoStreamGroup::applyStarting(bool transmit, int bps) {
  // A -1 that found no fall-back ends here, before the conversion would pass it on as "unchanged".
  // Zero is let through.
  if (bps < 0) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Cannot set a negative bandwidth");
    return false;
  }
  if (m_SessionGroup == SessionGroupPtr()) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Unable to get SessionGroup");
    return false;
  }
  MAVOError error(MAVO_NO_ERROR);
  const bool accepted = transmit ? m_SessionGroup->setStartingMediaTransmitBandwidth(toKbps(bps), &error)
                                 : m_SessionGroup->setStartingMediaReceiveBandwidth(toKbps(bps), &error);
  if (!accepted) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Unable to set starting bandwidth - " << error.getString());
    return false;
  }
  (transmit ? m_StartingTxBandwidth : m_StartingRxBandwidth) = bps;
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "Have now Set starting bandwidth to " << bps << " bps");
  // Delivered after the value is stored, so an observer that reads the getter sees the new one.
  // The event carries kbit/s: a start of 128000 is reported as 128.
  deliverToObservers(ObservedByImpl<MediaTerminationObserver>::observerManager(), [&](MediaTerminationObserver* o) {
    if (transmit)
      o->onTxBandwidthChange(m_GroupId, kbpsOf(bps), BandwidthReasonEnum::ClientSpecified);
    else
      o->onRxBandwidthChange(m_GroupId, kbpsOf(bps));
  });
  return true;
}

bool MavoStreamGroup::setFastNetworkAdaptationPolicy(bool enabled, Units<int, -1> bps) {
  const SenderSideBandwidthAdaptationPolicy policy =
      enabled ? SENDER_SIDE_RAPID_ADAPT_ON_FIRST_TRANSMIT : SENDER_SIDE_DEFAULT_ADAPT;
  MODEL_LOG(ecc(), NUVLogLevel_Info, "Setting Adaptation Policy to " << toString(policy));
  MAVOError error(MAVO_NO_ERROR);
  if (m_SessionGroup != SessionGroupPtr() && m_SessionGroup->setSenderSideBandwidthAdaptationPolicy(policy, &error) &&
      !isSet(error)) {
    // The flag must be set before the next call, which reads it to choose the fall-back for -1.
    // The result is that of the starting bandwidth, so false can also mean that the policy was
    // accepted but the start was not.
    m_FastNetworkAdaptation = enabled;
    return setStartingTxBandwidth(bps);
  }
  MODEL_LOG(ecc(), NUVLogLevel_Error,
            "Failed to set MAVO adaptation policy for group " << m_GroupId << " to " << toString(policy)
                                                              << errorText(error));
  return false;
}

void MavoStreamGroup::setRemoteEndPointIsMavoBased(bool value) {
  MODEL_LOG(ecc(), NUVLogLevel_Info, "Setting  remoteEndPointIsMavoBased to:" << (value ? 1 : 0));
  m_RemoteEndPointIsMavoBased = value;
}

bool MavoStreamGroup::setPortRange(MediaType type, unsigned start, unsigned end) {
  if (m_SessionGroup == SessionGroupPtr()) return false;
  // Makes the range end on an odd port, and for video also start on an even one, matching the
  // usual RTP pairing of an even media port with the next odd control port. Video 5001 to 5010
  // becomes 5002 to 5009; for audio the start stays as given.
  if (end % 2 == 0) --end;
  if (type == MEDIA_TYPE_VIDEO && start % 2 == 1) ++start;
  MAVOError error(MAVO_NO_ERROR);
  const bool accepted = m_SessionGroup->setPortRange(type, start, end, &error);
  if (!accepted || isSet(error))
    MODEL_LOG(ecc(), NUVLogLevel_Error,
              (type == MEDIA_TYPE_AUDIO ? "Failed to set Audio port range " : "Failed to set Video port range ")
                  << start << " " << end << " " << errorText(error));
  return accepted;
}

bool MavoStreamGroup::setAudioPortRange(unsigned start, unsigned end) { return setPortRange(MEDIA_TYPE_AUDIO, start, end); }
bool MavoStreamGroup::setVideoPortRange(unsigned start, unsigned end) { return setPortRange(MEDIA_TYPE_VIDEO, start, end); }

void MavoStreamGroup::onBitrateAdaptationChange(SharedPtr<SessionGroup>, BitrateChange change) {
  // The engine's rate is passed on undivided, whereas applyStarting converts its bit/s first.
  const int rate = static_cast<int>(change.newBitRate);
  switch (change.reason) {
    case BITRATE_CHANGE_RECEIVE_DECREASED:
    case BITRATE_CHANGE_RECEIVE_INCREASED:
      deliverToObservers(ObservedByImpl<MediaTerminationObserver>::observerManager(),
                         [&](MediaTerminationObserver* o) { o->onRxBandwidthChange(m_GroupId, rate); });
      break;
    case BITRATE_CHANGE_SEND_DECREASED:
    case BITRATE_CHANGE_SEND_INCREASED:
      deliverToObservers(ObservedByImpl<MediaTerminationObserver>::observerManager(), [&](MediaTerminationObserver* o) {
        // The reason tells observers that the network caused this change; a start set through
        // applyStarting is reported as ClientSpecified instead.
        o->onTxBandwidthChange(m_GroupId, rate, BandwidthReasonEnum::NetworkAdaptation);
      });
      break;
    default:
      break;
  }
}

}  // namespace ecc
}  // namespace nuv
