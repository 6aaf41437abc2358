// The media binding's call-progress tones, ringer (one ringing call at a time), DTMF bursts,
// sidetone and encoder control, and the mappings of the stack's enumerations to the media's.

#include "callcontrol/src/common/thread/Timeout.h"
#include "media/src/media/contract/AudioTermination.h"
#include "media/src/media/contract/MediaProvider.h"
#include "media/src/media/contract/Ringer.h"
#include "softphonewrapper/TOVAKLog.h"
#include "softphonewrapper/TOVAKVcmBinding.h"

namespace nuv {
namespace ecc {
namespace softphone {

namespace {

// Carries the stack's vcm requests to the media layer: tones go to the audio termination, ringing
// to the provider's ringer, and DTMF bursts and key-frame requests to the registered observers.
// Tone requests first pass toneTermination, and a null result from it drops the request. Ringing
// is the one part that keeps state here: ringingCall holds the handle of the ringing call, or 0
// for none, and is read and written under ringerMutex. The map_ functions at the end return a
// fallback for values they don't know, so their callers pass the result on unchecked. kGuardMs is
// the limit given to each Timeout guard.
constexpr int kGuardMs = 3000;

// Packs the handle's number into a pointer-shaped argument, so handle 0x10001 becomes the pointer
// value 0x10001. It is not the address of an object and must not be dereferenced. The step through
// uintptr_t widens the 32-bit handle to pointer size before the cast.
void* callPointer(uint32_t callHandle) { return reinterpret_cast<void*>(static_cast<uintptr_t>(callHandle)); }

}  // namespace

// Null means either that streamAllowed refused the call or that audioOrLog had no termination to
// give. The refusal is tested first, so audioOrLog isn't asked on behalf of a refused call.
AudioTermination* TOVAKVcmBinding::toneTermination(uint32_t call_handle) {
  return streamAllowed(call_handle) ? audioOrLog() : nullptr;
}

// Shared by both tone-start entry points. An unknown tone or direction doesn't stop the request:
// toneStart is still called, with NO_TONE or PLAY_TONE_UNKNOWN.
void TOVAKVcmBinding::startTone(vcm_tones_t tone, uint32_t call_handle, uint16_t stream_id, uint16_t direction) {
  if (AudioTermination* audio = toneTermination(call_handle))
    audio->toneStart(static_cast<int>(call_handle), stream_id, map_tone_type(tone), map_tone_direction(direction));
}

void TOVAKVcmBinding::vcmToneStart(vcm_tones_t tone, short alert_info, uint32_t call_handle, uint16_t group_id,
                                   uint16_t stream_id, uint16_t direction) {
  SP_LOG(vcmApiLog(), NUVLogLevel_Debug,
         "tone=" << static_cast<int>(tone) << ", alert_info=" << alert_info << ", call_handle=" << call_handle
                 << ", group_id=" << group_id << ", stream_id=" << stream_id << ", direction=" << direction);
  Timeout guard("vcmToneStart", kGuardMs);
  startTone(tone, call_handle, stream_id, direction);
}

// Takes the same path as vcmToneStart. Here too alert_info and group_id reach only the log, and
// the tone, call, stream and direction decide what is played.
void TOVAKVcmBinding::vcmToneStartWithSpeakerAsBackup(vcm_tones_t tone, short alert_info, uint32_t call_handle,
                                                      uint16_t group_id, uint16_t stream_id, uint16_t direction) {
  SP_LOG(vcmApiLog(), NUVLogLevel_Debug,
         "tone=" << static_cast<int>(tone) << ", alert_info=" << alert_info << ", call_handle=" << call_handle
                 << ", group_id=" << group_id << ", stream_id=" << stream_id << ", direction=" << direction);
  Timeout guard("vcmToneStartWithSpeakerAsBackup", kGuardMs);
  startTone(tone, call_handle, stream_id, direction);
}

void TOVAKVcmBinding::vcmToneStop(vcm_tones_t tone, uint16_t group_id, uint16_t stream_id, uint32_t call_handle) {
  SP_LOG(vcmApiLog(), NUVLogLevel_Debug,
         "tone=" << static_cast<int>(tone) << ", group_id=" << group_id << ", stream_id=" << stream_id
                 << ", call_handle=" << call_handle);
  Timeout guard("vcmToneStop", kGuardMs);
  // The tone goes through the same mapping as at the start, so the media side is asked to stop the
  // tone number it was given then. A change to map_tone_type therefore affects starting and
  // stopping together.
  if (AudioTermination* audio = toneTermination(call_handle))
    audio->toneStop(static_cast<int>(call_handle), stream_id, map_tone_type(tone));
}

void TOVAKVcmBinding::vcmControlRinger(vcm_ring_mode_t ring_mode, short once, uint32_t call_handle) {
  // OFF is spelled out because map_ring_mode has no case of its own for it.
  SP_LOG(vcmApiLog(), NUVLogLevel_Debug,
         "ringMode=" << (ring_mode == VCM_RING_OFF ? std::string("OFF") : RingMode::toString(map_ring_mode(ring_mode)))
                     << ", once=" << (once ? "true" : "false") << ", call_handle=" << call_handle);
  // Built before the lock below, so the guard's lifetime also spans any wait for ringerMutex.
  Timeout guard("vcmControlRinger", kGuardMs);
  MediaProvider* provider = getMediaProvider();
  // Without a provider the request ends here: ringingCall keeps its value and observers hear
  // nothing. A missing ringer is treated differently below, where the notices still go out.
  if (provider == nullptr) {
    SP_LOG(vcmLog(), NUVLogLevel_Error, "getMediaProvider() returned NULL.");
    return;
  }
  Ringer* ringer = provider->getRinger();
  // Held across the ringer and the notices: a second call's request waits and then sees who
  // rings, so only one call rings at a time.
  std::lock_guard<std::mutex> lock(ringerMutex);
  if (ring_mode == VCM_RING_OFF) {
    // Only the call that owns the ringer may stop it. Say call 5 is ringing: a start or stop for
    // call 7 is ignored, a stop for call 5 sets ringingCall back to 0, and from then on call 7 can
    // start.
    if (call_handle == ringingCall) {
      // ringingCall is cleared only once the ringer confirms the stop. After a failure it still
      // names this call, so the same call can ask again, while starts stay refused.
      if (ringer != nullptr && ringer->stopRinger()) {
        ringingCall = 0;
      } else {
        SP_LOG(vcmLog(), NUVLogLevel_Error, "ringer->stopRinger() failed");
      }
      // Sent whether or not the ringer stopped. The mutex is still held and isn't recursive, so an
      // observer must not call vcmControlRinger from inside this notice on the same thread.
      notifyObservers([](MediaBindingObserver* observer) { observer->onMediaBindingRingStop(); });
    } else if (ringingCall != 0) {
      SP_LOG(vcmLog(), NUVLogLevel_Debug,
             "Ignoring request to stop ringer for call " << call_handle
                                                         << " since ringer is currently playing for a different call "
                                                         << ringingCall);
    } else {
      SP_LOG(vcmLog(), NUVLogLevel_Debug,
             "Ignoring request to stop ringer for call " << call_handle << " since ringer not currently playing");
    }
    return;
  }
  // Applies to a repeated start for the ringing call as well: to change its ring mode, the call
  // must be stopped first. No notice is sent for an ignored start.
  if (ringingCall != 0) {
    SP_LOG(vcmLog(), NUVLogLevel_Debug,
           "Ignoring mediaRingStart for call " << call_handle << " since ringer currently playing for call "
                                               << ringingCall);
    return;
  }
  const bool ringOnce = once != 0;
  // Without a ringer nothing plays, but the page still hears that the call rings.
  if (ringer != nullptr && ringer->startRinger(map_ring_mode(ring_mode), ringOnce)) {
    // Recorded only after startRinger succeeds, so a failed start leaves the ringer free for the
    // next call.
    ringingCall = call_handle;
  } else {
    SP_LOG(vcmLog(), NUVLogLevel_Error, "ringer->startRinger() failed");
  }
  notifyObservers([ringOnce](MediaBindingObserver* observer) { observer->onMediaBindingRingStart(ringOnce); });
}

// The burst isn't played here: observers receive the digit, direction and duration unchanged, and
// the stack gets 0 whatever they do with it.
int TOVAKVcmBinding::vcmDtmfBurst(int digit, int direction, int duration) {
  // The digit itself never reaches the log.
  SP_LOG(vcmApiLog(), NUVLogLevel_Debug, "digit=X, direction=" << direction << ", duration=" << duration);
  Timeout guard("vcmDtmfBurst", kGuardMs);
  notifyObservers([&](MediaBindingObserver* observer) { observer->onMediaBindingDtmfBurst(digit, direction, duration); });
  return 0;
}

void TOVAKVcmBinding::vcmEnableSidetone(uint8_t side_tone) {
  SP_LOG(vcmApiLog(), NUVLogLevel_Debug, "side_tone=" << (side_tone ? "true" : "false"));
}

void TOVAKVcmBinding::vcmMediaControl(uint32_t call_handle, vcm_media_control_to_encoder_t to_encoder) {
  SP_LOG(vcmApiLog(), NUVLogLevel_Debug,
         "call_handle=" << call_handle << ", to_encoder=VCM_MEDIA_CONTROL_PICTURE_FAST_UPDATE");
  Timeout guard("vcmMediaControl", kGuardMs);
  // Only a fast picture update asks for a key frame; other control values end here without a
  // notice.
  if (to_encoder != VCM_MEDIA_CONTROL_PICTURE_FAST_UPDATE) return;
  notifyObservers([&](MediaBindingObserver* observer) { observer->onMediaBindingSendKeyFrame(callPointer(call_handle)); });
}

// ---- mappings ----

ToneType::Tone map_tone_type(int tone) {
  // Tones in this range have the same number on both sides, so a plain cast is enough. It holds
  // only while the two enumerations stay in step, and a value inserted into one of them would
  // shift the tones after it.
  if (tone >= VCM_INSIDE_DIAL_TONE && tone <= VCM_BEEP_BONK) return static_cast<ToneType::Tone>(tone);
  // The recorder, monitor and security tones sit three places lower on the media side.
  if (tone >= VCM_RECORDERWARNING_TONE && tone <= VCM_NONSECUREWARNING_TONE)
    return static_cast<ToneType::Tone>(tone - 3);
  SP_LOG(vcmLog(), NUVLogLevel_Debug, "map_tone_type(): WARNING..tone type not mapped.");
  return ToneType::NO_TONE;
}

// Matches by name, so the two enumerations may number their directions differently.
ToneDirection::Direction map_tone_direction(int direction) {
  switch (direction) {
    case VCM_PLAY_TONE_TO_EAR: return ToneDirection::PLAY_TONE_TO_EAR;
    case VCM_PLAY_TONE_TO_NET: return ToneDirection::PLAY_TONE_TO_NET;
    case VCM_PLAY_TONE_TO_ALL: return ToneDirection::PLAY_TONE_TO_ALL;
    default:
      SP_LOG(vcmLog(), NUVLogLevel_Error, "Unrecognised map_tone_direction value : " << direction);
      return ToneDirection::PLAY_TONE_UNKNOWN;
  }
}

RingMode::Mode map_ring_mode(int mode) {
  // Media ring modes count from 0 in the stack's order: VCM_INSIDE_RING becomes 0 and the value
  // one above it becomes 1. Anything outside the range falls back to INSIDE_RING, so a start
  // request with an unknown mode still rings.
  if (mode >= VCM_INSIDE_RING && mode <= VCM_STATION_PRECEDENCE_RING)
    return static_cast<RingMode::Mode>(mode - VCM_INSIDE_RING);
  SP_LOG(vcmLog(), NUVLogLevel_Error, "Unrecognised vcm_ring_mode_t value : " << mode);
  SP_LOG(vcmLog(), NUVLogLevel_Debug, "Returning RingMode::INSIDE_RING");
  return RingMode::INSIDE_RING;
}

MixMode::Mode map_mix_mode(int mode) {
  switch (mode) {
    case VCM_NO_MIX: return MixMode::NO_MIX;
    case VCM_MIX: return MixMode::MIX;
    case VCM_RELAY: return MixMode::RELAY;
    default:
      SP_LOG(vcmLog(), NUVLogLevel_Error, "Unrecognised vcm_mixing_mode_t value : " << mode);
      return MixMode::UNKNOWN;
  }
}

MixingPartyType::Type map_mixing_party_type(int party) {
  // Cast without an offset, unlike the ring modes, so both party enumerations must keep equal
  // numbers across this range. Values outside it count as PARTY_NONE.
  if (party >= VCM_PARTY_NONE && party <= VCM_PARTY_TxBOTH_RxNONE) return static_cast<MixingPartyType::Type>(party);
  SP_LOG(vcmLog(), NUVLogLevel_Error, "Unrecognised map_mixing_party_type value : " << party);
  return MixingPartyType::PARTY_NONE;
}

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv
