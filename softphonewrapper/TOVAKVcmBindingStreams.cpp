// The media binding's receive and transmit streams: open, start with codec, SRTP and bandwidth
// parameters, address and bandwidth updates, close and destroy. Audio and main video run on the
// provider's terminations; presentation is prepared here and started by the BFCP manager when
// the floor moves.

#include <memory>
#include <string>

#include "callcontrol/src/callcontrol/enums/ccapi_names.h"
#include "callcontrol/src/common/thread/Timeout.h"
#include "media/src/bfcp/BfcpCallInfo.h"
#include "media/src/bfcp/BfcpManager.h"
#include "media/src/bfcp/PresentationRxParameters.h"
#include "media/src/bfcp/PresentationTxParameters.h"
#include "media/src/media/contract/AudioParametersImpl.h"
#include "media/src/media/contract/AudioTermination.h"
#include "media/src/media/contract/EncryptionParametersImpl.h"
#include "media/src/media/contract/H264VideoParametersImpl.h"
#include "media/src/media/contract/MediaBindingHelper.h"
#include "media/src/media/contract/MediaProvider.h"
#include "media/src/media/contract/Units.h"
#include "media/src/media/contract/VideoTermination.h"
#include "softphonewrapper/NegotiatedH264Attrs.h"
#include "softphonewrapper/TOVAKLog.h"
#include "softphonewrapper/TOVAKVcmBinding.h"

namespace nuv {
namespace ecc {
namespace softphone {

namespace {

// Turns the call stack's stream requests into calls on the provider's terminations. The start
// calls check their input, ask streamAllowed, build encryption and codec parameters and then call
// rxStart or txStart, or park the parameters in bindingBfcpManager. vcmTxStart also settles fast
// adaptation and the starting bandwidth before handing over to startAudioTx or startVideoTx. They
// return 0 on success and -1 on failure, and a suppressed stream also counts as 0. Transmit starts
// share groupPrimaryAudioStreamMap, guarded by groupMapMutex, so a group's unmixed audio stream
// has to start before its mixed ones.
constexpr int kGuardMs = 3000;

// Used for log text only. It takes an int, so a value outside the enum can be passed too and reads
// as NONE, as does a suite that is not listed here.
const char* algorithmName(int algorithm) {
  switch (algorithm) {
    case VCM_NO_ENCRYPTION: return "NONE";
    case VCM_AES_CM_128_HMAC_SHA1_32: return "AES_CM_128_HMAC_SHA1_32";
    case VCM_AES_CM_128_HMAC_SHA1_80: return "AES_CM_128_HMAC_SHA1_80";
    default: return "NONE";
  }
}

// Decides whether buildEncryption demands a key. A suite added to the enum must be added here and
// in algorithmName as well; until then its streams would be started with NONE and its key would
// not be looked at.
bool isSrtp(vcm_crypto_algorithmID algorithm) {
  return algorithm == VCM_AES_CM_128_HMAC_SHA1_32 || algorithm == VCM_AES_CM_128_HMAC_SHA1_80;
}

/// The encryption of a stream start: AES_128_COUNTER carrying the suite id (so the media knows
/// the tag length) for either SRTP suite, NONE otherwise. Empty, with the reason logged, when
/// an SRTP suite comes without a usable key: a master key of 16 bytes and a salt of 14, the
/// only sizes the suites define and all the stack's record can hold.
std::shared_ptr<EncryptionParameters> buildEncryption(vcm_crypto_algorithmID algorithm, const vcm_crypto_key_t* key) {
  // The default-constructed object stands for no encryption. It is deliberately not a null
  // pointer, because the callers take null as a failed start and return -1.
  if (!isSrtp(algorithm)) return std::make_shared<EncryptionParametersImpl>();
  if (key == nullptr) {
    SP_LOG(vcmLog(), NUVLogLevel_Debug, "No key for algorithm ID: " << "AES_128_COUNTER");
    return nullptr;
  }
  // Both lengths must match exactly; a shorter key is refused as well as a longer one. A key of 16
  // with a salt of 12, for example, is logged and ends the start with -1 rather than going on
  // unencrypted.
  if (key->key_len != VCM_SRTP_MAX_KEY_SIZE || key->salt_len != VCM_SRTP_MAX_SALT_SIZE) {
    SP_LOG(vcmLog(), NUVLogLevel_Error,
           "Unusable SRTP key for " << algorithmName(algorithm) << ": key length " << int(key->key_len)
                                    << ", salt length " << int(key->salt_len) << " (16 and 14 expected)");
    return nullptr;
  }
  // The cipher is the same for both suites, so the suite id goes along as the last argument to
  // tell them apart: the _32 suite has a 4-byte authentication tag, the _80 suite one of 10 bytes.
  return std::make_shared<EncryptionParametersImpl>(Encryption::AES_128_COUNTER, key->key, key->key_len, key->salt,
                                                    key->salt_len, static_cast<int>(algorithm));
}

/// The far end's video-line bandwidth as the termination takes it: kbit/s, 0 for no line. A line
/// that allows less than 1 kbit/s (0, or TIAS below 1000) goes as 1, which leaves video no room,
/// so that it is never taken for no line at all.
uint32_t farEndVideoKbps(const NegotiatedH264Attrs& negotiated) {
  // The cast to unsigned folds two tests into one: a negative modifier becomes a very large number
  // and is caught by the same comparison as one past the end of the enum. Either means that no
  // usable bandwidth line was negotiated.
  if (static_cast<unsigned>(negotiated.bw_modifier) >= SDP_MAX_BW_MODIFIER_VAL) return 0;
  const int kbps = bandwidthInKBps(negotiated.bw_modifier, negotiated.bw);
  return kbps < 1 ? 1u : static_cast<uint32_t>(kbps);
}

/// H.264 transmit parameters from the peer's negotiated attributes.
std::shared_ptr<H264VideoParametersImpl> buildH264Tx(uint32_t mapped, short tos, bool dscpEnabled,
                                                     const NegotiatedH264Attrs* negotiated) {
  // Without negotiated attributes only DSCP, payload type and codec are set, and the level,
  // packetization mode and limits keep the defaults of the parameter object.
  auto parameters = std::make_shared<H264VideoParametersImpl>();
  parameters->setDscpEnabled(dscpEnabled);
  parameters->setDscpTos(static_cast<uint16_t>(tos));
  // The mapped value packs two numbers: the RTP payload type in the upper 16 bits and the media
  // payload id in the lower 16. With 0x00610000 the shift gives 97.
  parameters->setPayloadType(mapped >> 16);
  parameters->setCodecType(MediaCodec::H264);
  if (negotiated != nullptr) {
    // The level first: the limits are judged against it as they are set.
    parameters->setLevel(static_cast<H264::LevelType>(negotiated->profile_level_id & 0xFF));
    parameters->setPacketizationMode(negotiated->pack_mode);
    parameters->setMaxBr(static_cast<uint32_t>(negotiated->max_br));
    parameters->setMaxMbps(static_cast<uint32_t>(negotiated->max_mbps));
    parameters->setMaxFs(static_cast<uint32_t>(negotiated->max_fs));
    parameters->setMaxRcmdNaluSize(negotiated->max_rcmd_nalu_size);
    // Passes a limit for the video line alone. The session-wide limit takes another path, through
    // applySendMaximum to the termination.
    parameters->setBw(farEndVideoKbps(*negotiated));
  }
  return parameters;
}

// The cast is unchecked, so whoever fills attrs->video must have put a NegotiatedH264Attrs there.
// The result is null both for null attrs and for attrs without a video record, and buildH264Tx and
// applySendMaximum accept that null as nothing negotiated.
const NegotiatedH264Attrs* negotiatedOf(const vcm_attrs_t* attrs) {
  return attrs ? static_cast<const NegotiatedH264Attrs*>(attrs->video) : nullptr;
}

}  // namespace

bool TOVAKVcmBinding::streamAllowed(uint32_t call_handle) {
  // Without a helper there is nobody to object and the stream is allowed. The helper knows calls
  // by an opaque pointer that is really the handle's number; the step through uintptr_t widens it
  // to pointer size first. The pointer must not be dereferenced.
  MediaBindingHelper* helper = getMediaBindingHelper();
  if (helper == nullptr || helper->isMediaBindingStreamAllowed(reinterpret_cast<void*>(static_cast<uintptr_t>(call_handle))))
    return true;
  SP_LOG(vcmLog(), NUVLogLevel_Debug, "Suppressing stream");
  return false;
}

// Opening for receive only reports a port; the media starts in vcmRxStart. Audio and video ask
// their termination for the port, while BFCP answers from port_requested without touching the
// termination.
short TOVAKVcmBinding::vcmRxOpen(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id,
                                 uint32_t call_handle, uint16_t port_requested, const zpr_ip_addr_t* listen_ip,
                                 uint8_t is_multicast, int* port_out) {
  // The multicast flag goes through int because a uint8_t would be streamed as a character instead
  // of a number.
  SP_LOG(vcmApiLog(), NUVLogLevel_Debug,
         "mcap_id=" << mcapid_getname(mcap_id) << ", group_id=" << group_id << ", stream_id=" << stream_id
                    << ", call_handle=" << call_handle << ", port_requested=" << port_requested
                    << ", is_multicast=" << int(is_multicast));
  Timeout guard("vcmRxOpen", kGuardMs);
  if (listen_ip != nullptr) SP_LOG(vcmLog(), NUVLogLevel_Debug, "listen_ip=" << dottedAddress(listen_ip));
  MediaProvider* provider = getMediaProvider();
  if (provider == nullptr) {
    SP_LOG(vcmLog(), NUVLogLevel_Error, "getMediaProvider() returned NULL.");
    return -1;
  }
  // Starts at -1 so that a port the termination does not fill in shows up as -1 in port_out
  // instead of as a random value.
  int port = -1;
  switch (mcap_id) {
    case VCM_AUDIO_1: {
      SP_LOG(vcmLog(), NUVLogLevel_Debug, "audio stream");
      AudioTermination* audio = provider->getAudioTermination();
      if (audio == nullptr) {
        SP_LOG(vcmLog(), NUVLogLevel_Error, "provider->getAudioTermination() returned NULL.");
        return -1;
      }
      // The outcome is read from port, which getPort fills by reference. The return value of 0
      // says only that a termination was there to ask.
      audio->getPort(static_cast<int>(call_handle), stream_id, port);
      if (port_out != nullptr) *port_out = port;
      return 0;
    }
    case VCM_VIDEO_1:
    case VCM_VIDEO_PRESENTATION: {
      SP_LOG(vcmLog(), NUVLogLevel_Debug, (mcap_id == VCM_VIDEO_1 ? "video stream" : "presentation stream"));
      VideoTermination* video = provider->getVideoTermination();
      if (video == nullptr) {
        SP_LOG(vcmLog(), NUVLogLevel_Error, "provider->getVideoTermination() returned NULL.");
        return -1;
      }
      video->getPort(static_cast<int>(call_handle), stream_id, port);
      if (port_out != nullptr) *port_out = port;
      return 0;
    }
    case VCM_APPLICATION_BFCP:
      // A request for port 0 means no preference and gets the manager's default; any other number
      // is handed back as it came. Nothing is bound at this point.
      if (port_out != nullptr) *port_out = port_requested == 0 ? BfcpManager::kDefaultPort : port_requested;
      return 0;
    default:
      // Other capabilities succeed without writing port_out, so the caller's variable keeps the
      // value it had.
      return 0;
  }
}

// Nothing is reserved for sending, so the only test is for a real call handle, 0 meaning no call.
// The termination is first involved in vcmTxStart.
short TOVAKVcmBinding::vcmTxOpen(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id,
                                 uint32_t call_handle) {
  SP_LOG(vcmApiLog(), NUVLogLevel_Debug,
         "mcap_id=" << mcapid_getname(mcap_id) << ", group_id=" << group_id << ", stream_id=" << stream_id
                    << ", call_handle=" << call_handle);
  Timeout guard("vcmTxOpen", kGuardMs);
  return call_handle != 0 ? 0 : -1;
}

// Writes a log entry and changes no stream. The packet period that receiving uses is the one
// vcmRxStart takes from the attributes.
void TOVAKVcmBinding::vcmRxUpdatePacketPeriod(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id,
                                              uint32_t call_handle, int port, int packet_period) {
  SP_LOG(vcmApiLog(), NUVLogLevel_Debug,
         "mcap_id=" << mcapid_getname(mcap_id) << ", group_id=" << group_id << ", stream_id=" << stream_id
                    << ", call_handle=" << call_handle << ", port=" << port << ", packet_period=" << packet_period);
}

// Receives audio and main video at once, and parks presentation for later. The order of the checks
// shapes the result: a suppressed stream returns 0 before attrs and the handle are looked at, so
// it reports success even when those would have failed.
int TOVAKVcmBinding::vcmRxStart(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id,
                                uint32_t call_handle, vcm_media_payload_type_t payload,
                                const zpr_ip_addr_t* local_addr, uint16_t port, vcm_crypto_algorithmID algorithm,
                                const vcm_crypto_key_t* key, const vcm_attrs_t* attrs) {
  SP_LOG(vcmApiLog(), NUVLogLevel_Debug,
         "mcap_id=" << mcapid_getname(mcap_id) << ", group_id=" << group_id << ", stream_id=" << stream_id
                    << ", call_handle=" << call_handle << ", payload=" << payload
                    << ", local_addr=" << dottedAddress(local_addr) << ", port=" << port
                    << ", algorithmID=" << algorithmName(algorithm));
  Timeout guard("vcmRxStart", kGuardMs);
  // Reports success on purpose of the return code: 0 tells the stack that nothing failed, although
  // no termination has been started.
  if (!streamAllowed(call_handle)) return 0;
  if (attrs == nullptr) {
    SP_LOG(vcmLog(), NUVLogLevel_Error, "Internal error in TOVAKVcmBinding, attrs is NULL.");
    return -1;
  }
  if (call_handle == 0) return -1;
  MediaProvider* provider = getMediaProvider();
  if (provider == nullptr) {
    SP_LOG(vcmLog(), NUVLogLevel_Error, "getMediaProvider() returned NULL.");
    return -1;
  }
  // Built before the switch, so every capability needs valid encryption input, BFCP included. An
  // SRTP suite with a bad key stops the start here, before any termination is touched.
  std::shared_ptr<EncryptionParameters> encryption = buildEncryption(algorithm, key);
  if (!encryption) return -1;
  const uint32_t mapped = map_VCM_Media_Payload_type(payload);
  // Relies on the capability enum being ordered from VCM_AUDIO_1 to VCM_APPLICATION_BFCP. Values
  // outside that range fail with -1, whereas one inside it that has no case below ends in the
  // default branch with 0.
  if (mcap_id < VCM_AUDIO_1 || mcap_id > VCM_APPLICATION_BFCP) return -1;
  const int callId = static_cast<int>(call_handle);
  switch (mcap_id) {
    case VCM_AUDIO_1: {
      AudioTermination* audio = provider->getAudioTermination();
      if (audio == nullptr) {
        SP_LOG(vcmLog(), NUVLogLevel_Error, "provider->getAudioTermination() returned NULL.");
        return -1;
      }
      auto parameters = std::make_shared<AudioParametersImpl>();
      // The lower half of the mapped value picks the codec, the upper half is the number seen in
      // the RTP header. For 0x00650004 the codec id is 4 and the payload type is 101.
      const auto audioPayload = static_cast<AudioPayloadType::PayloadType>(mapped & 0xFFFFu);
      parameters->setAudioPayloadType(audioPayload);
      parameters->setPayloadType(mapped >> 16);
      parameters->setPackPeriod(attrs->audio.packetization_period);
      // The payload type for telephone events (DTMF digits sent as RTP packets), which differs
      // from that of the voice codec set above.
      parameters->setRfc2833PayloadType(static_cast<uint32_t>(attrs->audio.avt_payload_type));
      parameters->setMixMode(map_mix_mode(attrs->audio.mixing_mode));
      parameters->setMixingPartyType(map_mixing_party_type(attrs->audio.mixing_party));
      SP_LOG(vcmLog(), NUVLogLevel_Debug,
             "audioPayloadType=" << AudioPayloadType::toString(audioPayload) << ", payload=" << (mapped >> 16));
      return audio->rxStart(callId, stream_id, parameters, encryption) ? 0 : -1;
    }
    case VCM_VIDEO_1:
    case VCM_VIDEO_PRESENTATION: {
      VideoTermination* video = provider->getVideoTermination();
      if (video == nullptr) {
        SP_LOG(vcmLog(), NUVLogLevel_Error, "provider->getVideoTermination() returned NULL.");
        // A missing video termination fails main video but not presentation, which returns 0 so
        // that the stack does not see the extra stream as an error. startVideoTx makes the same
        // distinction.
        return mcap_id == VCM_VIDEO_1 ? -1 : 0;
      }
      auto parameters = std::make_shared<H264VideoParametersImpl>();
      // Only the payload type and codec are set for receiving. The negotiated limits in
      // attrs->video describe what the far end accepts and are applied on the transmit side, in
      // buildH264Tx.
      parameters->setPayloadType(mapped >> 16);
      parameters->setCodecType(MediaCodec::H264);
      if (mcap_id == VCM_VIDEO_1) return video->rxStart(callId, stream_id, parameters, encryption) ? 0 : -1;
      // Presentation is received once the far end holds the floor; the manager starts it.
      if (!bindingBfcpManager) {
        SP_LOG(vcmLog(), NUVLogLevel_Error, "Internal error in TOVAKVcmBinding, BfcpManager is NULL.");
        return 0;
      }
      // Holds everything a later rxStart needs, as shared pointers, so the parameters and the key
      // outlive this call until the manager lets go of them.
      auto pending = std::make_shared<PresentationRxParameters>();
      pending->callId = call_handle;
      pending->streamId = stream_id;
      pending->mediaParameters = parameters;
      pending->encryptionParameters = encryption;
      bindingBfcpManager->setPresentationRxParameters(pending);
      return 0;
    }
    default:
      return 0;  // BFCP: nothing to receive
  }
}

// Turns down every request with -1 and leaves the running stream as it is. The key and attributes
// are unnamed because they are not read.
int TOVAKVcmBinding::vcmRxUpdateAudio(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id,
                                      vcm_media_payload_type_t payload, vcm_crypto_algorithmID algorithm,
                                      const vcm_crypto_key_t*, const vcm_attrs_t*) {
  SP_LOG(vcmApiLog(), NUVLogLevel_Debug,
         "mcap_id=" << mcapid_getname(mcap_id) << ", group_id=" << group_id << ", stream_id=" << stream_id
                    << ", payload=" << payload << ", algorithmID=" << algorithmName(algorithm));
  SP_LOG(vcmApiLog(), NUVLogLevel_Error, "vcmRxUpdateAudio() is NOT supported in ECC at present. Expect audio issues.");
  return -1;
}

// Prepares what the transmit kinds have in common, then branches by capability. Unlike vcmRxStart
// it checks attrs and the handle before asking streamAllowed, so those errors give -1 even for a
// stream that would be suppressed.
int TOVAKVcmBinding::vcmTxStart(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id,
                                uint32_t call_handle, vcm_media_payload_type_t payload, short tos,
                                const zpr_ip_addr_t* local_addr, uint16_t local_port,
                                const zpr_ip_addr_t* remote_addr, uint16_t remote_port,
                                vcm_crypto_algorithmID algorithm, const vcm_crypto_key_t* key,
                                const vcm_attrs_t* attrs) {
  SP_LOG(vcmApiLog(), NUVLogLevel_Debug,
         "mcap_id=" << mcapid_getname(mcap_id) << ", group_id=" << group_id << ", stream_id=" << stream_id
                    << ", call_handle=" << call_handle << ", payload=" << payload << ", tos=" << tos
                    << ", local_addr=" << dottedAddress(local_addr) << ", local_port=" << local_port
                    << ", remote_addr=" << dottedAddress(remote_addr) << ", remote_port=" << remote_port
                    << ", algorithmID=" << algorithmName(algorithm));
  Timeout guard("vcmTxStart", kGuardMs);
  if (attrs == nullptr) {
    SP_LOG(vcmLog(), NUVLogLevel_Error, "Internal error in TOVAKVcmBinding, attrs is NULL.");
    return -1;
  }
  const std::string remoteIp = dottedAddress(remote_addr);
  if (call_handle == 0) return -1;
  if (!streamAllowed(call_handle)) return 0;
  MediaProvider* provider = getMediaProvider();
  if (provider == nullptr) {
    SP_LOG(vcmLog(), NUVLogLevel_Error, "getMediaProvider() returned NULL.");
    return -1;
  }
  // Comes before the branch, so an SRTP suite without a usable key also stops BFCP and
  // presentation, with nothing set on a termination yet.
  std::shared_ptr<EncryptionParameters> encryption = buildEncryption(algorithm, key);
  if (!encryption) return -1;
  const uint32_t mapped = map_VCM_Media_Payload_type(payload);
  MediaBindingHelper* helper = getMediaBindingHelper();
  // Sending cannot do without the helper, since the bandwidth decisions below come from it.
  // Receiving can: streamAllowed takes a missing helper as permission.
  if (helper == nullptr) {
    SP_LOG(vcmLog(), NUVLogLevel_Error, "No bandwidth helper set, cannot determine what to signal");
    return -1;
  }
  void* call = reinterpret_cast<void*>(static_cast<uintptr_t>(call_handle));
  // Both have to agree: the binding's own policy and the helper's policy for this call. When the
  // first is off, the helper is not asked.
  const bool fastAdaptation = getFastNetworkAdaptationPolicy() && helper->getMediaBindingTxFastAdaptationPolicy(call);
  int startingBps = helper->getMediaBindingTxBandwidth(call);
  // -1 means that the call has no starting bandwidth of its own, so the configured one is used.
  // That may be -1 too, which is why startAudioTx and startVideoTx test for it again.
  if (startingBps == -1) startingBps = getFastNetworkAdaptationBandwidth();
  switch (mcap_id) {
    case VCM_AUDIO_1:
      return startAudioTx(group_id, stream_id, call_handle, mapped, tos, remoteIp, remote_port, attrs, encryption,
                          fastAdaptation, startingBps);
    case VCM_VIDEO_1:
    case VCM_VIDEO_PRESENTATION:
      return startVideoTx(mcap_id, stream_id, call_handle, mapped, tos, remoteIp, remote_port, attrs, encryption,
                          fastAdaptation, startingBps);
    case VCM_APPLICATION_BFCP: {
      if (!bindingBfcpManager) {
        SP_LOG(vcmLog(), NUVLogLevel_Error, "Internal error in VcmTOVAKBinding, BfcpManager is NULL.");
        return 0;
      }
      BfcpCallInfo info;
      // The call must already be known to the manager. Without its record there is no telling
      // whether a presentation line was agreed, so BFCP is left out and the call goes on.
      if (!bindingBfcpManager->getBfcpCallInfo(call_handle, info)) {
        SP_LOG(vcmLog(), NUVLogLevel_Error, "No BfcpCallInfo for call " << call_handle);
        return 0;
      }
      // BFCP controls who may present, so its session is started only when the call has a valid
      // presentation line to control.
      if (info.presentationMlineValid) {
        // The result is not passed on. Once this case is reached, the stack gets 0 whether or not
        // the floor control session came up, and a failure appears only in the log.
        onBfcpTxStart(call_handle, remoteIp, remote_port);
      } else {
        SP_LOG(vcmLog(), NUVLogLevel_Error,
               "BFCP not started because a valid PRESENTATION m-line was not present for call " << call_handle);
      }
      return 0;
    }
    default:
      return -1;
  }
}

// Sets the call's bandwidth policy, records or looks up the group's primary stream, fills the
// parameters and starts sending. It relies on vcmTxStart for a non-null provider, non-null attrs
// and a non-zero handle.
int TOVAKVcmBinding::startAudioTx(uint16_t group_id, uint16_t stream_id, uint32_t call_handle, uint32_t mapped,
                                  short tos, const std::string& remoteIp, uint16_t remote_port,
                                  const vcm_attrs_t* attrs, const std::shared_ptr<EncryptionParameters>& encryption,
                                  bool fastAdaptation, int startingBps) {
  SP_LOG(vcmLog(), NUVLogLevel_Debug, "audio stream");
  MediaProvider* provider = getMediaProvider();
  AudioTermination* audio = provider->getAudioTermination();
  if (audio == nullptr) {
    SP_LOG(vcmLog(), NUVLogLevel_Error, "provider->getAudioTermination() returned NULL.");
    return -1;
  }
  const int callId = static_cast<int>(call_handle);
  audio->setFastNetworkAdaptationPolicy(callId, fastAdaptation, toKbps(startingBps));
  // An unmixed stream becomes its group's primary, replacing an earlier one. If stream 1 starts
  // unmixed in group 3, the map holds 3 to 1, and a mixed stream 2 started later in that group
  // gets primary stream id 1.
  if (attrs->audio.mixing_mode == VCM_NO_MIX) {
    std::lock_guard<std::mutex> lock(groupMapMutex);
    groupPrimaryAudioStreamMap[group_id] = stream_id;
  }
  auto parameters = std::make_shared<AudioParametersImpl>();
  parameters->setPackPeriod(attrs->audio.packetization_period);
  parameters->setRfc2833PayloadType(static_cast<uint32_t>(attrs->audio.avt_payload_type));
  parameters->setVad(attrs->audio.vad != 0);
  SP_LOG(vcmLog(), NUVLogLevel_Debug, "audio this->dscpEnabled " << getDscpEnabled());
  parameters->setDscpEnabled(getDscpEnabled());
  parameters->setDscpTos(static_cast<uint16_t>(tos));
  parameters->setMixMode(map_mix_mode(attrs->audio.mixing_mode));
  parameters->setMixingPartyType(map_mixing_party_type(attrs->audio.mixing_party));
  {
    // The lock is taken a second time instead of being held since the insert above. std::mutex is
    // not recursive, so the two scopes must stay separate and must not be nested.
    std::lock_guard<std::mutex> lock(groupMapMutex);
    auto it = groupPrimaryAudioStreamMap.find(group_id);
    if (it == groupPrimaryAudioStreamMap.end()) {
      SP_LOG(vcmLog(), NUVLogLevel_Error,
             "No group " << group_id << " in the groupPrimaryAudioStreamMap, cannot set primary audio stream.");
      // Reached by a mixed stream whose group has had no unmixed stream yet; an unmixed one has
      // just entered itself. The start fails because there is no primary stream to name.
      return -1;
    }
    parameters->setPrimaryStreamId(it->second);
  }
  const auto audioPayload = static_cast<AudioPayloadType::PayloadType>(mapped & 0xFFFFu);
  parameters->setPayloadType(mapped >> 16);
  parameters->setAudioPayloadType(audioPayload);
  SP_LOG(vcmLog(), NUVLogLevel_Debug, "pt " << mapped << " payload param " << (mapped & 0xFFFFu));
  // Derived from the same lower 16 bits as the audio payload type, so the codec and the payload id
  // cannot disagree.
  parameters->setCodecType(payloadToCodec(audioPayload));
  SP_LOG(vcmLog(), NUVLogLevel_Error, " mtobs is NULL Flowgrid not enabled ");
  // The test keeps the unset value away from the division: -1 / 1000 is 0 in C++, which would ask
  // for a start at 0 kbit/s. A real value such as 64500 goes on as 64, the remainder being
  // dropped.
  if (startingBps != -1) {
    if (audio->setStartingTxBandwidth(callId, startingBps / 1000)) {
      SP_LOG(vcmLog(), NUVLogLevel_Debug, "Successfully set starting bandwidth to " << startingBps);
    } else {
      // Not fatal: the stream is still started, only without the requested starting bandwidth.
      SP_LOG(vcmLog(), NUVLogLevel_Error, "Failed to set starting bandwidth to " << startingBps);
    }
  }
  // Passes null attributes, so no session bandwidth is reported for audio. Only the maximum the
  // helper already holds for the call is applied, and nothing is set when that is -1.
  applySendMaximum(call_handle, nullptr, audio);
  return audio->txStart(callId, stream_id, remoteIp, remote_port, parameters, encryption) ? 0 : -1;
}

// Reports the far end's session limit to the helper, if there is one, then reads back the
// effective maximum and gives it to the termination. Called before txStart, so that the limit is
// in place when sending begins.
void TOVAKVcmBinding::applySendMaximum(uint32_t call_handle, const vcm_attrs_t* attrs, MediaTermination* termination) {
  MediaBindingHelper* helper = getMediaBindingHelper();
  if (helper == nullptr) return;
  void* call = reinterpret_cast<void*>(static_cast<uintptr_t>(call_handle));
  const NegotiatedH264Attrs* negotiated = negotiatedOf(attrs);
  // A session bandwidth of 0 counts as no line, the same as missing attributes.
  const bool signalled = negotiated != nullptr && negotiated->session_bw != 0;
  if (signalled) {
    const int kbps = bandwidthInKBps(negotiated->session_bw_modifier, negotiated->session_bw);
    // Must come before getMediaBindingTxMaxBandwidth below, so that the helper can take the new
    // limit into account in its answer. The helper works in bit/s and the termination in kbit/s,
    // hence the conversions in both directions.
    helper->onMediaBindingTxMaxBandwidth(call, kbpsToBps(kbps));
  }
  // The service decides the effective maximum. Without a session bandwidth line it is still the
  // configured one: left unset, the call's video would be given nothing beyond the audio.
  const int effective = helper->getMediaBindingTxMaxBandwidth(call);
  // With a session line the helper's answer is applied whatever it is. Without one, -1 means that
  // no maximum is configured, and the termination's setting is left alone.
  if (signalled || effective != -1) termination->setTxMaxBandwidth(static_cast<int>(call_handle), toKbps(effective));
}

// Main video and presentation share the building of parameters and the send maximum, then part:
// main video is started here, presentation is stored for the manager. Expects vcmTxStart to have
// checked the provider.
int TOVAKVcmBinding::startVideoTx(vcm_media_cap_name_t mcap_id, uint16_t stream_id, uint32_t call_handle,
                                  uint32_t mapped, short tos, const std::string& remoteIp, uint16_t remote_port,
                                  const vcm_attrs_t* attrs, const std::shared_ptr<EncryptionParameters>& encryption,
                                  bool fastAdaptation, int startingBps) {
  const bool main = mcap_id == VCM_VIDEO_1;
  SP_LOG(vcmLog(), NUVLogLevel_Debug, (main ? "video stream" : "presentation stream"));
  VideoTermination* video = getMediaProvider()->getVideoTermination();
  if (video == nullptr) {
    SP_LOG(vcmLog(), NUVLogLevel_Error, "provider->getVideoTermination() returned NULL.");
    return main ? -1 : 0;
  }
  const int callId = static_cast<int>(call_handle);
  video->setFastNetworkAdaptationPolicy(callId, fastAdaptation, toKbps(startingBps));
  SP_LOG(vcmLog(), NUVLogLevel_Debug, "video this->dscpEnabled " << getDscpEnabled());
  std::shared_ptr<H264VideoParametersImpl> parameters = buildH264Tx(mapped, tos, getDscpEnabled(), negotiatedOf(attrs));
  std::shared_ptr<H264VideoParameters> limited;
  if (main) {
    // Set before getLimitedH264Codec runs, since that function works from these parameters and has
    // to see the permitted resolutions.
    parameters->setResolutionWhitelist(getTxResolutionWhitelistMain(*parameters));
    // Needs the negotiated values already filled in by buildH264Tx. Mode 1 allows a picture slice
    // to be split over several RTP packets; mode 0 does not.
    if (parameters->getPacketizationMode() != 1 && parameters->isRemoteEndpointMavoBased()) {
      // A far end on the same engine takes mode 1 even when it advertised mode 0.
      parameters->setPacketizationMode(1);
      // Replaces the size negotiated by the peer, and only in this case; a peer that already
      // offered mode 1 keeps its own value. Both changes precede getLimitedH264Codec, so the
      // limited copy is based on them.
      parameters->setMaxRcmdNaluSize(32000);
      SP_LOG(vcmLog(), NUVLogLevel_Info, "Setting packetization mode to 1; max_fs = " << parameters->getMaxFs());
    }
    limited = getLimitedH264Codec(false, VideoStreamTypeEnum::Video, *parameters);
  } else {
    // For presentation, whether the far end runs the same engine is asked of the termination by
    // call id, not read from the parameters as for main video.
    parameters->setResolutionWhitelist(
        getTxResolutionWhitelistPresentation(*parameters, video->isRemoteEndPointMavoBased(callId)));
    limited = getLimitedH264Codec(false, VideoStreamTypeEnum::Presentation, *parameters);
  }
  // A null result means that there is nothing to restrict, so the full parameters are used. From
  // here on limited is never null.
  if (!limited) limited = parameters;
  if (main) SP_LOG(vcmLog(), NUVLogLevel_Error, " mtobs is NULL Flowgrid not enabled ");
  // Runs before presentation branches off, so a session limit that came with the presentation line
  // is applied to the call straight away, even though its stream starts later or not at all.
  applySendMaximum(call_handle, attrs, video);
  if (!main) {
    // Sent once this side holds the floor; the manager starts it.
    if (!bindingBfcpManager) {
      SP_LOG(vcmLog(), NUVLogLevel_Error, "Internal error in TOVAKVcmBinding, BfcpManager is NULL.");
      return 0;
    }
    // Carries the far end's address and port as well, because txStart needs them and they will no
    // longer be at hand when the floor is granted.
    auto pending = std::make_shared<PresentationTxParameters>();
    pending->callId = call_handle;
    pending->streamId = stream_id;
    pending->remoteAddress = remoteIp;
    pending->remotePort = remote_port;
    pending->mediaParameters = limited;
    pending->encryptionParameters = encryption;
    bindingBfcpManager->setPresentationTxParameters(pending);
    return 0;
  }
  // Reached by main video only. As for audio, -1 must not get into the division, and a refused
  // value is logged without stopping the start.
  if (startingBps != -1) {
    if (video->setStartingTxBandwidth(callId, startingBps / 1000)) {
      SP_LOG(vcmLog(), NUVLogLevel_Debug, "Successfully set starting bandwidth to " << startingBps);
    } else {
      SP_LOG(vcmLog(), NUVLogLevel_Error, "Failed to set starting bandwidth to " << startingBps);
    }
  }
  return video->txStart(callId, stream_id, remoteIp, remote_port, limited, encryption) ? 0 : -1;
}

// Starts floor control for a call the manager already knows. Each failure is logged and gives
// false; vcmTxStart drops that result.
bool TOVAKVcmBinding::onBfcpTxStart(unsigned int callHandle, const std::string& remoteIp, unsigned short remotePort) {
  if (!bindingBfcpManager) {
    SP_LOG(vcmLog(), NUVLogLevel_Error, "Internal error in TOVAKVcmBinding, BfcpManager is NULL.");
    return false;
  }
  // The client name and version are set before startBfcpSession, so that the manager has them when
  // the session begins.
  bindingBfcpManager->setFlowgridClientName(getFlowGridClientModel());
  bindingBfcpManager->setFlowgridClientVersion(getFlowGridClientVersion());
  // Looked up again, although vcmTxStart has just done so, because this method receives only the
  // handle and needs the server field for the session.
  BfcpCallInfo info;
  if (!bindingBfcpManager->getBfcpCallInfo(callHandle, info)) {
    SP_LOG(vcmLog(), NUVLogLevel_Error, "No BfcpCallInfo for call " << callHandle);
    return false;
  }
  if (!bindingBfcpManager->startBfcpSession(callHandle, info.server, remoteIp, remotePort)) {
    SP_LOG(vcmLog(), NUVLogLevel_Error, "startBfcpSession() failed");
    return false;
  }
  return true;
}

// Stops receiving for audio, main video and presentation; other capabilities, BFCP among them,
// need no action here. A handle of 0 or a suppressed stream returns before any stop, matching a
// start that never reached the termination.
void TOVAKVcmBinding::vcmRxClose(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id,
                                 uint32_t call_handle) {
  SP_LOG(vcmApiLog(), NUVLogLevel_Debug,
         "mcap_id=" << mcapid_getname(mcap_id) << ", group_id=" << group_id << ", stream_id=" << stream_id
                    << ", call_handle=" << call_handle);
  Timeout guard("vcmRxClose", kGuardMs);
  if (call_handle == 0) {
    SP_LOG(vcmLog(), NUVLogLevel_Debug, "No CALL ID");
    return;
  }
  if (!streamAllowed(call_handle)) return;
  // Fetched only to end early with a clear log entry; the termination itself comes from videoOrLog
  // or audioOrLog below.
  MediaProvider* provider = getMediaProvider();
  if (provider == nullptr) {
    SP_LOG(vcmLog(), NUVLogLevel_Error, "getMediaProvider() returned NULL.");
    return;
  }
  const int callId = static_cast<int>(call_handle);
  // Presentation is stopped directly on the termination here, although the manager started it.
  // Sending differs: vcmTxClose leaves presentation alone.
  if (mcap_id == VCM_VIDEO_1 || mcap_id == VCM_VIDEO_PRESENTATION) {
    if (VideoTermination* video = videoOrLog()) video->rxStop(callId, stream_id);
  } else if (mcap_id == VCM_AUDIO_1) {
    if (AudioTermination* audio = audioOrLog()) audio->rxStop(callId, stream_id);
  }
}

// Stops audio and main video on their terminations and BFCP through the manager. There is no
// result to return, so a failed BFCP stop is only logged.
void TOVAKVcmBinding::vcmTxClose(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id,
                                 uint32_t call_handle) {
  SP_LOG(vcmApiLog(), NUVLogLevel_Debug,
         "mcap_id=" << mcapid_getname(mcap_id) << ", group_id=" << group_id << ", stream_id=" << stream_id
                    << ", call_handle=" << call_handle);
  Timeout guard("vcmTxClose", kGuardMs);
  if (!streamAllowed(call_handle)) return;
  MediaProvider* provider = getMediaProvider();
  if (provider == nullptr) {
    SP_LOG(vcmLog(), NUVLogLevel_Error, "getMediaProvider() returned NULL.");
    return;
  }
  if (call_handle == 0) return;
  const int callId = static_cast<int>(call_handle);
  switch (mcap_id) {
    case VCM_APPLICATION_BFCP:
      if (!bindingBfcpManager) {
        SP_LOG(vcmLog(), NUVLogLevel_Error, "Internal error in TOVAKVcmBinding, BfcpManager is NULL.");
      } else if (!bindingBfcpManager->stopBfcpSession(call_handle)) {
        SP_LOG(vcmLog(), NUVLogLevel_Error, "stopBfcpSession() failed");
      }
      break;
    case VCM_VIDEO_1:
      SP_LOG(vcmLog(), NUVLogLevel_Debug, "video stream");
      if (VideoTermination* video = videoOrLog()) video->txStop(callId, stream_id);
      break;
    case VCM_AUDIO_1:
      SP_LOG(vcmLog(), NUVLogLevel_Debug, "audio stream");
      if (AudioTermination* audio = audioOrLog()) audio->txStop(callId, stream_id);
      break;
    default:
      break;  // presentation stops with the floor or the BFCP session
  }
}

// Does the same as closing; the port is only logged. Destroying a stream that was closed before
// therefore sends a second rxStop for the same call and stream.
void TOVAKVcmBinding::vcmRxDestroy(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id,
                                   uint32_t call_handle, int port) {
  SP_LOG(vcmApiLog(), NUVLogLevel_Info,
         "mcap_id=" << mcapid_getname(mcap_id) << ", group_id=" << group_id << ", stream_id=" << stream_id
                    << ", call_handle=" << call_handle << ", port=" << port);
  vcmRxClose(mcap_id, group_id, stream_id, call_handle);
}

void TOVAKVcmBinding::vcmTxDestroy(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id,
                                   uint32_t call_handle, int port) {
  SP_LOG(vcmApiLog(), NUVLogLevel_Info,
         "mcap_id=" << mcapid_getname(mcap_id) << ", group_id=" << group_id << ", stream_id=" << stream_id
                    << ", call_handle=" << call_handle << ", port=" << port);
  // All the checks of vcmTxClose apply, so a suppressed stream or a handle of 0 is skipped here
  // too.
  vcmTxClose(mcap_id, group_id, stream_id, call_handle);
}

// Redirects a transmit stream to a new far-end address, identified by call and stream id, without
// building new codec or encryption parameters.
void TOVAKVcmBinding::vcmTxSetAddress(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id,
                                      uint32_t call_handle, const zpr_ip_addr_t* remote_addr, uint16_t remote_port) {
  if (remote_port == 0 || remote_addr == nullptr || remote_addr->u.ip4 == 0) return;
  MediaTermination* termination = getMediaTermination(mcap_id);
  if (termination == nullptr) return;
  const std::string remoteIp = dottedAddress(remote_addr);
  SP_LOG(vcmApiLog(), NUVLogLevel_Info,
         "mcap_id=" << mcapid_getname(mcap_id) << ", group_id=" << group_id << ", stream_id=" << stream_id
                    << ", call_handle=" << call_handle << ", remote_addr=" << remoteIp
                    << ", remote_port=" << remote_port);
  termination->setTxAddress(static_cast<int>(call_handle), stream_id, remoteIp, remote_port);
}

// Changes the send maximum of a running call. The value arrives in bit/s and the termination takes
// kbit/s, so 512000 is set as 512.
void TOVAKVcmBinding::vcmUpdateVideoTxBandwidth(vcm_media_cap_name_t mcap_id, uint32_t call_handle,
                                                int video_bandwidth) {
  SP_LOG(vcmApiLog(), NUVLogLevel_Info,
         "mcap_id=" << mcapid_getname(mcap_id) << ", call_handle=" << call_handle
                    << ", video_bandwidth=" << video_bandwidth);
  MediaProvider* provider = getMediaProvider();
  if (provider == nullptr) {
    SP_LOG(vcmLog(), NUVLogLevel_Error, "mediaProvider is null - returning without updating video Tx bandwidth");
    return;
  }
  VideoTermination* video = provider->getVideoTermination();
  if (video == nullptr) {
    SP_LOG(vcmLog(), NUVLogLevel_Error, "videoTermination is null - returning without updating video Tx bandwidth");
    return;
  }
  // 0 lies inside the range and is passed on as a real limit, not as unset. The upper bound is
  // exclusive: SDP_MAX_BW_VALUE itself already takes the fallback below.
  if (video_bandwidth >= 0 && video_bandwidth < SDP_MAX_BW_VALUE) {
    video->setTxMaxBandwidth(static_cast<int>(call_handle), toKbps(video_bandwidth));
    return;
  }
  // Unset (-1), a far end that dropped its bandwidth line (-2) or one whose line allows more than
  // any budget holds: the far end no longer caps the call, which goes back to the maximum a
  // transmit start without a line gives. Dividing -1 or -2 would cap the video at 0 kbit/s.
  MediaBindingHelper* helper = getMediaBindingHelper();
  void* call = reinterpret_cast<void*>(static_cast<uintptr_t>(call_handle));
  // Without a helper the value is -1, the mark for no maximum, so the termination is still told
  // that the far end's former cap is gone.
  const int effective = helper != nullptr ? static_cast<int>(helper->getMediaBindingTxMaxBandwidth(call)) : -1;
  video->setTxMaxBandwidth(static_cast<int>(call_handle), toKbps(effective));
}

// Only logs the change; the video streams themselves are controlled by their own start and close
// calls.
void TOVAKVcmBinding::vcmUpdateVideoAvailable(uint16_t group_id, uint32_t call_handle, uint8_t is_video_call) {
  SP_LOG(vcmApiLog(), NUVLogLevel_Info,
         "group_id=" << group_id << ", call_handle=" << call_handle
                     << ", is_video_call=" << (is_video_call ? "true" : "false"));
}

// Shared lookup for the two receive bandwidth setters. It logs which part is missing, so they can
// return false without a further message.
AudioTermination* TOVAKVcmBinding::bandwidthTermination() {
  MediaProvider* provider = getMediaProvider();
  if (provider == nullptr) {
    SP_LOG(vcmLog(), NUVLogLevel_Error, "NULL MediaProvider.");
    return nullptr;
  }
  AudioTermination* audio = provider->getAudioTermination();
  if (audio == nullptr) SP_LOG(vcmLog(), NUVLogLevel_Error, "NULL AudioTermination.");
  return audio;
}

// Both receive bandwidths go to the audio termination whatever the stream: the media side
// applies them to the call's stream group.
bool TOVAKVcmBinding::setMediaStartingRxBandwidth(unsigned int, int group, Units<int, -1> bandwidth) {
  AudioTermination* audio = bandwidthTermination();
  if (audio == nullptr) return false;
  SP_LOG(vcmLog(), NUVLogLevel_Info, "Setting StartingRxBandwidth for group " << group << " to " << bandwidth << "bps");
  // Returns the termination's own verdict, so false can mean a missing termination or a refused
  // value. The call id parameter is unnamed because the group alone selects the target.
  return audio->setStartingRxBandwidth(group, toKbps(bandwidth));
}

bool TOVAKVcmBinding::setMediaRxMaxBandwidth(unsigned int, int group, Units<int, -1> bandwidth) {
  AudioTermination* audio = bandwidthTermination();
  if (audio == nullptr) return false;
  SP_LOG(vcmLog(), NUVLogLevel_Info, "Setting RxMaxBandwidth for group " << group << " to " << bandwidth << "bps");
  audio->setRxMaxBandwidth(group, toKbps(bandwidth));
  // True means only that a termination was there to take the value; unlike the starting bandwidth,
  // no result of the setter is passed on.
  return true;
}

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv
