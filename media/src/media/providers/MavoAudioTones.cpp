// Local tones, DTMF digits and conference mixing of the audio provider.

#include <atomic>
#include <chrono>
#include <thread>

#include "media/src/media/providers/MavoAudioProvider.h"
#include "media/src/media/providers/MavoAudioStream.h"
#include "media/src/media/providers/PcmPlayerToneOutput.h"
#include "media/src/media/providers/ProviderLog.h"

namespace nuv {
namespace ecc {

using namespace providerlog;
using namespace NUV::media::rtp;

namespace {

// One digit is a telephone event of about this long, with its feedback tone.
std::atomic<int> dtmfDurationMs{200};

// Inbound and outbound mix-channel masks.
constexpr unsigned kPrimaryInbound = 3, kPrimaryOutbound = 5;

}  // namespace

// The value is shared by every provider in the process. sendDtmf loads it once per digit, right
// before its sleep, so a digit already sleeping keeps its old length.
void MavoAudioProvider::setDtmfDurationForTests(int ms) { dtmfDurationMs = ms; }

// Hands out a shared copy so the caller can go on using the output after m_ToneLock is released.
// sendDtmf relies on this: holding the lock through its sleep would block toneStart and toneStop
// for the whole digit. The result can be null, so callers have to check it.
std::shared_ptr<PcmPlayerToneOutput> MavoAudioProvider::toneOutput() {
  Lock lock(&m_ToneLock);
  return m_ToneOutput;
}

// Carries the numeric value over without a range check and returns true for every digit, which is
// why sendDtmf ignores the result.
bool MavoAudioProvider::getDTMFDigit(DTMF::Digit digit, DTMFDigit& out) {
  // The two enumerations share their numbering.
  out = static_cast<DTMFDigit>(static_cast<int>(digit));
  return true;
}

// Holds m_ToneLock from the null check to StartTone, so no other toneStart or toneStop can come
// between setting the volume and starting. The stream is looked up only for its volume: if it is
// missing or reports a negative volume, the tone still starts, without a volume being set here.
bool MavoAudioProvider::toneStart(int groupId, int streamId, ToneType::Tone tone, ToneDirection::Direction direction) {
  MODEL_LOG(termAudio(), NUVLogLevel_Debug,
            "toneStart(" << groupId << ", " << streamId << ", " << ToneType::toString(tone) << ", "
                         << ToneDirection::toString(direction) << ")");
  Lock lock(&m_ToneLock);
  if (!m_ToneOutput) {
    MODEL_LOG(ecc(), NUVLogLevel_Warning, "Cannot start tone, tones == NULL");
    return false;
  }
  if (std::shared_ptr<MavoAudioStream> stream = getStream(streamId)) {
    const int volume = stream->GetVolume();
    if (volume < 0)
      MODEL_LOG(ecc(), NUVLogLevel_Warning,
                "Cannot get volume for streamId, " << streamId << ", so cannot set volume for tones");
    else
      m_ToneOutput->SetToneVolume(volume);
  } else {
    MODEL_LOG(ecc(), NUVLogLevel_Warning, "getStream() returned NULL, cannot find stream for Id, " << streamId);
  }
  if (direction != ToneDirection::PLAY_TONE_TO_EAR)
    MODEL_LOG(termAudio(), NUVLogLevel_Warning,
              "Tone direction " << ToneDirection::toString(direction) << " is unsupported, treating as PLAY_TONE_TO_EAR.");
  return m_ToneOutput->StartTone(tone) == 0;
}

// The stop goes to the one shared output, whichever stream started the tone; the ids are only
// logged and the tone argument is ignored.
bool MavoAudioProvider::toneStop(int groupId, int streamId, ToneType::Tone) {
  MODEL_LOG(termAudio(), NUVLogLevel_Debug, "toneStop(" << groupId << ", " << streamId << ")");
  Lock lock(&m_ToneLock);
  if (!m_ToneOutput) {
    MODEL_LOG(ecc(), NUVLogLevel_Warning, "Cannot stop tone, tones == NULL");
    return false;
  }
  return m_ToneOutput->StopTone() == 0;
}

// Blocks the calling thread for the whole digit, 200 ms by default: mute, start tone and event,
// sleep, stop both, unmute. A stream with a session is required, a tone output is not. The result
// reflects only the engine's event calls, not the feedback tone.
bool MavoAudioProvider::sendDtmf(int groupId, int streamId, DTMF::Digit digit) {
  MODEL_LOG(termAudio(), NUVLogLevel_Debug, "sendDtmf(" << groupId << ", " << streamId << ", ...)");
  std::shared_ptr<MavoAudioStream> stream = getStream(streamId);
  if (!stream) {
    MODEL_LOG(ecc(), NUVLogLevel_Warning,
              "Cannot find stream for Id, " << streamId << ", so cannot set volume for tones");
    return false;
  }
  std::shared_ptr<PcmPlayerToneOutput> tones = toneOutput();
  const int volume = stream->GetVolume();
  if (volume < 0)
    MODEL_LOG(ecc(), NUVLogLevel_Warning,
              "Cannot get volume for streamId, " << streamId << ", so cannot set volume for tones");
  else if (tones)
    tones->SetToneVolume(volume);
  SharedPtr<AudioSession> session = stream->getSession();
  if (session == SharedPtr<AudioSession>()) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Cannot send DTMF, stream " << streamId << " not found");
    return false;
  }
  // Held for the whole digit: a mute the user sets meanwhile waits for the digit's end and then
  // stands, instead of being undone by the unmute below.
  Lock muteLock(&m_MuteLock);
  // Read under m_MuteLock, so no other holder of the lock can change the state between this read
  // and the mute. A stream that was already muted is left muted at the end.
  const bool wasMuted = stream->isMuted();
  if (!wasMuted) stream->setMuted(true);
  if (tones)
    tones->StartTone(digit);
  else
    MODEL_LOG(ecc(), NUVLogLevel_Warning, "Could not generate DTMF feedback tone: tones is NULL");
  // With -1 no telephone event is sent: startDTMF and stopDTMF are both skipped, the feedback tone
  // still lasts the full duration, and the result stays true.
  const int payloadType = stream->getDtmfAvtPayload();
  bool result = true;
  DTMFDigit engineDigit;
  getDTMFDigit(digit, engineDigit);
  if (payloadType != -1) {
    MAVOError error(MAVO_NO_ERROR);
    result = session->startDTMF(engineDigit, &error);
    if (isSet(error))
      MODEL_LOG(ecc(), NUVLogLevel_Error, "Call to ap->startDTMF() returned an error: " << error.getString());
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(dtmfDurationMs.load()));
  // After a failed start there is no event to stop, and skipping the call keeps the false result
  // from being overwritten.
  if (result && payloadType != -1) {
    MAVOError error(MAVO_NO_ERROR);
    result = session->stopDTMF(&error);
    if (isSet(error))
      MODEL_LOG(ecc(), NUVLogLevel_Error, "Call to ap->stopDTMF() returned an error: " << error.getString());
  }
  if (tones)
    tones->StopTone();
  else
    MODEL_LOG(ecc(), NUVLogLevel_Warning, "Could not stop DTMF feedback tone as tones is NULL");
  if (!wasMuted) stream->setMuted(false);
  return result;
}

void MavoAudioProvider::setMixChannels(int streamId, unsigned inbound, unsigned outbound) {
  SharedPtr<AudioSession> session = getSessionForStreamId(streamId);
  if (session != SharedPtr<AudioSession>()) session->setMixChannels(inbound, outbound, nullptr);
}

// m_MixingLock guards the primary id and both stream sets. NO_MIX makes the stream the primary;
// any other known mode needs a primary with a session first, or nothing is recorded. isTx chooses
// only the set, as the masks are the same for both directions.
void MavoAudioProvider::processMixingOnAudioStart(int streamId, MixMode::Mode mode, MixingPartyType::Type party,
                                                  bool isTx) {
  MODEL_LOG(termAudio(), NUVLogLevel_Debug,
            "processMixingOnAudioStart(" << streamId << ", " << MixMode::toString(mode) << ", "
                                         << MixingPartyType::toString(party) << ", isTx=" << (isTx ? "true" : "false")
                                         << ")");
  Lock lock(&m_MixingLock);
  if (getSessionForStreamId(streamId) == SharedPtr<AudioSession>()) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "stream " << streamId << " is not part of an audio session");
    return;
  }
  if (mode == MixMode::NO_MIX) {
    m_PrimaryStreamId = streamId;
    // Mixed streams may outlive the previous primary, so a new one gets its masks at once instead
    // of waiting for another mixed start.
    if (!m_RxMixStreams.empty() || !m_TxMixStreams.empty()) setMixChannels(streamId, kPrimaryInbound, kPrimaryOutbound);
    return;
  }
  if (mode == MixMode::UNKNOWN) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Mix mode is UNKNOWN");
    return;
  }
  if (getSessionForStreamId(m_PrimaryStreamId) == SharedPtr<AudioSession>()) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Can't get primary audio session");
    return;
  }
  setMixChannels(m_PrimaryStreamId, kPrimaryInbound, kPrimaryOutbound);
  (isTx ? m_TxMixStreams : m_RxMixStreams).insert(streamId);
  struct Masks {
    MixMode::Mode mode;
    MixingPartyType::Type party;
    unsigned inbound, outbound;
  } const table[] = {
      {MixMode::RELAY, MixingPartyType::PARTY_REMOTE, 0, 2},
      {MixMode::RELAY, MixingPartyType::PARTY_LOCAL, 0, 5},
      {MixMode::MIX, MixingPartyType::PARTY_TXBOTH_RXNONE, 1, 3},
      {MixMode::MIX, MixingPartyType::PARTY_BOTH, 5, 3},
  };
  // RELAY with PARTY_LOCAL, for example, sets inbound 0 and outbound 5. A pair without a row
  // leaves the stream's masks as they were, though the stream is already in its set.
  for (const Masks& row : table)
    if (row.mode == mode && row.party == party) setMixChannels(streamId, row.inbound, row.outbound);
}

void MavoAudioProvider::processMixingOnAudioStop(int streamId, bool isTx) {
  MODEL_LOG(termAudio(), NUVLogLevel_Debug,
            "processMixingOnAudioStop(" << streamId << ", isTx=" << (isTx ? "true" : "false") << ")");
  Lock lock(&m_MixingLock);
  if (streamId == m_PrimaryStreamId) {
    // The sets are kept, so the next NO_MIX start still sees the remaining mixed streams and sets
    // the masks on the new primary.
    m_PrimaryStreamId = -1;
    return;
  }
  std::set<int>& mixed = isTx ? m_TxMixStreams : m_RxMixStreams;
  // A repeated stop, or one for the other direction, ends here and cannot reset the primary's
  // masks.
  if (mixed.erase(streamId) == 0) return;
  // A stream mixed in both directions needs both stops: after the first, its entry in the other
  // set keeps the primary at 3 and 5.
  if (!m_RxMixStreams.empty() || !m_TxMixStreams.empty()) return;
  if (getSessionForStreamId(m_PrimaryStreamId) == SharedPtr<AudioSession>()) return;
  MODEL_LOG(termAudio(), NUVLogLevel_Debug, "Stopping MAVO mixer.");
  setMixChannels(m_PrimaryStreamId, 0, 0);
}

}  // namespace ecc
}  // namespace nuv
