/*
 * Ties one audio line to an engine session: the session is added to the call's session group on
 * construction, can be swapped for another on new connections, and is stopped and removed on
 * destruction. Engine calls work on a copy of the session pointer taken through getSession, so
 * m_FieldsMutex is not held while the engine runs. Methods that need a session test that copy for
 * empty, which is the state after a failed re-creation. Transmit settings are only recorded here,
 * for later queries such as the bitrate.
 */
#include "media/src/media/providers/MavoAudioStream.h"

#include "callcontrol/src/common/thread/Timeout.h"
#include "media/src/media/providers/MavoAudioCodecSelector.h"
#include "media/src/media/providers/MavoStreamGroup.h"
#include "media/src/media/providers/ProviderLog.h"

namespace nuv {
namespace ecc {

using namespace providerlog;
using namespace NUV::media::rtp;

namespace {
constexpr int kWatchdogMs = 3000;
}

// The constructor cannot return a failure, so a stream left without a session is detected here.
// Dropping it runs the destructor, which also takes back the observer registration.
std::shared_ptr<MavoAudioStream> MavoAudioStream::create(int streamId, std::shared_ptr<MavoStreamGroup> group,
                                                         ConnectionGroupPtr connections) {
  std::shared_ptr<MavoAudioStream> stream(new MavoAudioStream(streamId, std::move(group), connections));
  if (stream->getSession() == AudioSessionPtr()) return nullptr;
  return stream;
}

MavoAudioStream::MavoAudioStream(int streamId, std::shared_ptr<MavoStreamGroup> group,
                                 ConnectionGroupPtr connections)
    : m_StreamId(streamId), m_StreamGroup(std::move(group)), m_Connections(connections) {
  Timeout watchdog("MavoAudioStream", kWatchdogMs);
  // Leaving early keeps m_Session empty, which create turns into a null result.
  if (!m_StreamGroup || m_StreamGroup->getSessionGroup() == SharedPtr<SessionGroup>()) return;
  m_StreamGroup->getSessionGroup()->addObserver(this, nullptr);
  m_Session = addSession(connections);
}

MavoAudioStream::~MavoAudioStream() {
  Timeout watchdog("~MavoAudioStream", kWatchdogMs);
  AudioSessionPtr session = getSession();
  if (session != AudioSessionPtr()) {
    session->stopMediaTransmit(nullptr);
    session->stopMediaReceive(nullptr);
  }
  if (m_StreamGroup && m_StreamGroup->getSessionGroup() != SharedPtr<SessionGroup>()) {
    SharedPtr<SessionGroup> sessionGroup = m_StreamGroup->getSessionGroup();
    // The group was given a plain pointer to this object, so the registration must end before the
    // object is gone.
    sessionGroup->removeObserver(this, nullptr);
    if (session != AudioSessionPtr()) sessionGroup->removeSession(SharedPtr<Session>(session), nullptr);
  }
  std::lock_guard<std::mutex> lock(m_FieldsMutex);
  m_Session = AudioSessionPtr();
  m_Connections = ConnectionGroupPtr();
}

MavoAudioStream::AudioSessionPtr MavoAudioStream::addSession(ConnectionGroupPtr connections) {
  SharedPtr<SessionGroup> sessionGroup = m_StreamGroup->getSessionGroup();
  SharedPtr<Connection> rtp, rtcp;
  // Connection 0 carries RTP and connection 1 RTCP, the same order alloc reads them in. With fewer
  // than two, both pointers go to the group empty.
  if (connections != ConnectionGroupPtr() && connections->getNumConnections() >= 2) {
    rtp = connections->getConnection(0);
    rtcp = connections->getConnection(1);
  }
  MAVOError error(MAVO_NO_ERROR);
  SharedPtr<Session> session = sessionGroup->addSession(SessionType::Audio, rtp, rtcp, &error);
  if (isSet(error)) {
    NUV_LOGF(ecc(), NUVLogLevel_Error, "%d: %s", error.getCode(), error.getDescription().c_str());
    // A session made despite the error is not kept half-working.
    if (session != SharedPtr<Session>()) sessionGroup->removeSession(session, nullptr);
    return AudioSessionPtr();
  }
  return AudioSessionPtr::cast_dynamic(session);
}

MavoAudioStream::AudioSessionPtr MavoAudioStream::getSession() {
  // The copy is made under the lock and keeps the session alive for the caller, even when reCreate
  // replaces it meanwhile.
  std::lock_guard<std::mutex> lock(m_FieldsMutex);
  return m_Session;
}

int MavoAudioStream::getMaxTxBitrate() {
  return MavoAudioCodecSelector::getMaxBitrate(m_TxPayloadType, m_TxDynamicPayloadType, m_TxPackPeriod);
}

bool MavoAudioStream::setDtmfAvtPayload(int payloadType) {
  // -1 passes as "none". A refused value such as 128 leaves the earlier payload type in place.
  if (payloadType < -1 || payloadType > 127) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Invalid value specified for dtmfAvtPayload: " << payloadType);
    return false;
  }
  m_DtmfPayloadType = payloadType;
  return true;
}

int MavoAudioStream::GetVolume() {
  Timeout watchdog("GetVolume", kWatchdogMs);
  AudioSessionPtr session = getSession();
  if (session == AudioSessionPtr()) return -1;
  MAVOError error(MAVO_NO_ERROR);
  const int level = session->getVolumeLevel(&error);
  if (isSet(error))
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Failed to get volume on MAVO audio media session - " << error.getString());
  return level;
}

bool MavoAudioStream::SetVolume(int volume) {
  Timeout watchdog("SetVolume", kWatchdogMs);
  AudioSessionPtr session = getSession();
  if (session == AudioSessionPtr()) return false;
  MAVOError error(MAVO_NO_ERROR);
  session->setVolumeLevel(static_cast<unsigned>(volume), &error);
  if (isSet(error)) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Failed to set volume on MAVO audio media session - " << error.getString());
    return false;
  }
  return true;
}

bool MavoAudioStream::setMuted(bool muted) {
  // Makes the comparison, the engine call and the update of m_Muted one step for concurrent
  // callers.
  Lock lock(&m_Mutex);
  AudioSessionPtr session = getSession();
  if (session == AudioSessionPtr()) return false;
  if (muted == m_Muted) return true;
  Timeout watchdog("setMuted", kWatchdogMs);
  MAVOError error(MAVO_NO_ERROR);
  if (muted) {
    session->mute(&error);
    if (isSet(error)) {
      MODEL_LOG(ecc(), NUVLogLevel_Error, "Failed mute on MAVO audio media session - " << error.getString());
      return false;
    }
  } else {
    session->unmute(&error);
    if (isSet(error)) {
      MODEL_LOG(ecc(), NUVLogLevel_Error, "Failed unmute on MAVO audio media session - " << error.getString());
      return false;
    }
  }
  // Changed only after the engine accepted, so a failed mute is tried again by the next call
  // instead of being taken for done.
  m_Muted = muted;
  return true;
}

void MavoAudioStream::reCreate(ConnectionGroupPtr connections) {
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "reCreate");
  AudioSessionPtr old;
  {
    // The block ends before GetVolume, which locks the same non-recursive mutex through getSession
    // and would otherwise deadlock.
    std::lock_guard<std::mutex> lock(m_FieldsMutex);
    m_Connections = connections;
    old = m_Session;
  }
  // Read while the old session is still in place; -1 records that there was none.
  const int volume = GetVolume();
  const bool muted = m_Muted;
  SharedPtr<SessionGroup> sessionGroup =
      m_StreamGroup ? m_StreamGroup->getSessionGroup() : SharedPtr<SessionGroup>();
  if (old != AudioSessionPtr()) {
    old->stopMediaTransmit(nullptr);
    old->stopMediaReceive(nullptr);
    if (sessionGroup != SharedPtr<SessionGroup>()) sessionGroup->removeSession(SharedPtr<Session>(old), nullptr);
    std::lock_guard<std::mutex> lock(m_FieldsMutex);
    // From here until the new session is stored, getSession returns empty, and it stays so if
    // addSession fails.
    m_Session = AudioSessionPtr();
  }
  if (sessionGroup == SharedPtr<SessionGroup>()) return;
  AudioSessionPtr fresh = addSession(connections);
  if (fresh == AudioSessionPtr()) return;
  // -1 must not be passed on: cast to a 32-bit unsigned it would become 4294967295.
  if (volume != -1) fresh->setVolumeLevel(static_cast<unsigned>(volume), nullptr);
  // The engine is called directly because m_Muted is already true, and setMuted(true) would return
  // without touching the new session.
  if (muted) fresh->mute(nullptr);
  std::lock_guard<std::mutex> lock(m_FieldsMutex);
  // Stored last, so that no caller of getSession gets the new session before its volume and mute
  // are applied.
  m_Session = fresh;
}

void MavoAudioStream::recordTransmitCodec(int payloadType, int dynamicPayloadType, int packPeriod) {
  m_TxPayloadType = payloadType;
  m_TxDynamicPayloadType = dynamicPayloadType;
  m_TxPackPeriod = packPeriod;
}

void MavoAudioStream::recordRemote(const std::string& remoteAddress, int remotePort) {
  // The lock protects the address string; the port is atomic because its getter reads it without a
  // lock.
  std::lock_guard<std::mutex> lock(m_FieldsMutex);
  m_RemoteAddress = remoteAddress;
  m_RemotePort = remotePort;
}

std::string MavoAudioStream::getRemoteAddress() {
  std::lock_guard<std::mutex> lock(m_FieldsMutex);
  return m_RemoteAddress;
}

}  // namespace ecc
}  // namespace nuv
