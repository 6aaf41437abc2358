// The media binding's construction and registration, its receive ports (allocation, reuse on
// renegotiation, release), the bandwidth answers for SDP and the mappings its stream operations
// share.

#include "softphonewrapper/TOVAKVcmBinding.h"

#include <array>

#include "callcontrol/src/callcontrol/enums/ccapi_names.h"
#include "callcontrol/src/common/thread/Timeout.h"
#include "media/src/bfcp/BfcpManager.h"
#include "media/src/media/contract/AudioTermination.h"
#include "media/src/media/contract/MediaBindingHelper.h"
#include "media/src/media/contract/MediaProvider.h"
#include "media/src/media/contract/VideoTermination.h"
#include "sipstack/gsm/cc_call_types.h"
#include "softphonewrapper/TOVAKLog.h"

namespace nuv {
namespace ecc {
namespace softphone {

namespace {

constexpr int kGuardMs = 3000;

const char* boolText(bool value) { return value ? "true" : "false"; }

bool directionOffersVideo(int direction) {
  return direction == CC_SDP_DIRECTION_SENDONLY || direction == CC_SDP_DIRECTION_RECVONLY ||
         direction == CC_SDP_DIRECTION_SENDRECV;
}

// Carries the call handle as a pointer value for the observer and helper interfaces: handle 7
// becomes the pointer value 7. It is an identifier and must not be dereferenced. Widening through
// uintptr_t first avoids casting a 32-bit integer straight to a pointer of another size.
void* callPointer(uint32_t callHandle) { return reinterpret_cast<void*>(static_cast<uintptr_t>(callHandle)); }

}  // namespace

// `manager` may be null; the BFCP operations test for it. Registration comes after the members are
// built because stack calls can arrive on another thread as soon as it succeeds.
TOVAKVcmBinding::TOVAKVcmBinding(MediaProvider* provider, std::shared_ptr<BfcpManager> manager)
    : MediaBinding(provider), bindingBfcpManager(std::move(manager)) {
  SP_LOG(vcmLog(), NUVLogLevel_Info, "--->");
  std::lock_guard<std::mutex> lock(registrationMutex);
  // Fails while another object is registered. This binding then still exists but gets no stack
  // calls, and the false flag makes withdraw() do nothing.
  registered = TOVAKVcm::setAsSingleton(this);
  if (!registered) {
    SP_LOG(vcmLog(), NUVLogLevel_Error,
           "Unable to register as VCM singleton: Will not receive VCM events from TOVAK");
  }
  SP_LOG(vcmLog(), NUVLogLevel_Info, "<---");
}

// withdraw() runs in the destructor's body, before the members are destroyed, and waits for the
// forwarded calls in progress, so none of them uses a destroyed member.
TOVAKVcmBinding::~TOVAKVcmBinding() {
  SP_LOG(vcmLog(), NUVLogLevel_Info, "--->");
  withdraw();
  SP_LOG(vcmLog(), NUVLogLevel_Info, "<---");
}

void TOVAKVcmBinding::withdraw() {
  // Held until the withdrawal is complete, so a second caller waits here until the first has
  // finished. It then finds the flag cleared and does nothing.
  std::lock_guard<std::mutex> lock(registrationMutex);
  if (!registered) return;
  registered = false;
  if (!TOVAKVcm::unsetAsSingleton(this)) {
    SP_LOG(vcmLog(), NUVLogLevel_Warning, "Unable to deregister as VCM singleton");
  }
}

void TOVAKVcmBinding::setIpAddress(const char* address) {
  std::lock_guard<std::mutex> lock(addressMutex);
  // A null address becomes the empty string, since a std::string cannot be built from null.
  ipAddress = address ? address : "";
}

std::string TOVAKVcmBinding::getIpAddress() const {
  std::lock_guard<std::mutex> lock(addressMutex);
  return ipAddress;
}

// Null covers three cases alike: no provider, no termination of that kind, and a capability other
// than audio or video. VCM_APPLICATION_BFCP is among the last, because BFCP goes through
// bindingBfcpManager instead.
MediaTermination* TOVAKVcmBinding::getMediaTermination(vcm_media_cap_name_t mcap_id) {
  MediaProvider* provider = getMediaProvider();
  if (provider == nullptr) return nullptr;
  switch (mcap_id) {
    case VCM_AUDIO_1: {
      AudioTermination* audio = provider->getAudioTermination();
      return audio ? static_cast<MediaTermination*>(audio) : nullptr;
    }
    case VCM_VIDEO_1:
    case VCM_VIDEO_PRESENTATION: {
      VideoTermination* video = provider->getVideoTermination();
      return video ? static_cast<MediaTermination*>(video) : nullptr;
    }
    default:
      return nullptr;
  }
}

int TOVAKVcmBinding::getPrimaryAudioStream(int group) {
  std::lock_guard<std::mutex> lock(groupMapMutex);
  // operator[] would insert stream 0 for an unknown group and make it look like a primary stream.
  // The -1 cannot clash with the stack's stream ids, which are uint16_t.
  auto it = groupPrimaryAudioStreamMap.find(group);
  return it == groupPrimaryAudioStreamMap.end() ? -1 : it->second;
}

AudioTermination* TOVAKVcmBinding::audioOrLog() {
  MediaProvider* provider = getMediaProvider();
  if (provider == nullptr) {
    SP_LOG(vcmLog(), NUVLogLevel_Error, "getMediaProvider() returned NULL.");
    return nullptr;
  }
  AudioTermination* audio = provider->getAudioTermination();
  if (audio == nullptr) SP_LOG(vcmLog(), NUVLogLevel_Error, "provider->getAudioTermination() returned NULL.");
  return audio;
}

VideoTermination* TOVAKVcmBinding::videoOrLog() {
  MediaProvider* provider = getMediaProvider();
  if (provider == nullptr) {
    SP_LOG(vcmLog(), NUVLogLevel_Error, "getMediaProvider() returned NULL.");
    return nullptr;
  }
  VideoTermination* video = provider->getVideoTermination();
  if (video == nullptr) SP_LOG(vcmLog(), NUVLogLevel_Error, "provider->getVideoTermination() returned NULL.");
  return video;
}

unsigned int TOVAKVcmBinding::getRingingCall() {
  std::lock_guard<std::mutex> lock(ringerMutex);
  return ringingCall;
}

void TOVAKVcmBinding::vcmInit() { SP_LOG(vcmApiLog(), NUVLogLevel_Debug, "vcmInit() called."); }

// Only logs: the binding stays registered. It could not withdraw here, as the forwarded call holds
// the read lock that a withdrawal waits for.
void TOVAKVcmBinding::vcmUnload() { SP_LOG(vcmApiLog(), NUVLogLevel_Debug, "vcmUnload() called."); }

// Picks the range for an audio port. With the policy off, it is the audio-call range. With a port
// already held, the stack's flag decides. For a first port the flag is ignored and the offered
// video direction decides: an offer of CC_SDP_DIRECTION_SENDRECV gives the video-call range even
// when audio_only is 1.
MediaConfiguration::PortRange TOVAKVcmBinding::chooseAudioRange(uint32_t call_handle, uint16_t stream_id,
                                                                 uint8_t audio_only) {
  const MediaConfiguration::PortRange audioOnly = audioCallPorts();
  if (!getMoveAudioPortOnVideoCallPolicy()) return audioOnly;
  MediaProvider* provider = getMediaProvider();
  AudioTermination* audio = provider ? provider->getAudioTermination() : nullptr;
  int held = -1;
  if (audio != nullptr && audio->getPort(static_cast<int>(call_handle), stream_id, held)) {
    // A move during renegotiation: the stack's flag says which kind of call this now is.
    return audio_only == 0 ? videoCallAudioPorts() : audioOnly;
  }
  MediaBindingHelper* helper = getMediaBindingHelper();
  if (helper != nullptr && directionOffersVideo(helper->getMediaBindingOfferedVideoDirection(callPointer(call_handle)))) {
    return videoCallAudioPorts();
  }
  return audioOnly;
}

// Allocates a receive port through a termination or the BFCP manager, then tells the observers,
// then the caller. Each failure returns early with *port_allocated untouched, and since there is
// no result, that is the only sign of failure the stack gets.
void TOVAKVcmBinding::vcmRxAllocPort(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id,
                                     uint32_t call_handle, uint8_t audio_only_range, uint16_t port_requested,
                                     int* port_allocated) {
  SP_LOG(vcmApiLog(), NUVLogLevel_Debug,
         "mcap_id=" << mcapid_getname(mcap_id) << ", group_id=" << group_id << ", stream_id=" << stream_id
                    << ", call_handle=" << call_handle << ", port_requested=" << port_requested);
  Timeout guard("vcmRxAllocPort", kGuardMs);
  MediaProvider* provider = getMediaProvider();
  if (provider == nullptr) {
    SP_LOG(vcmLog(), NUVLogLevel_Error, "getMediaProvider() returned NULL.");
    return;
  }
  const int callId = static_cast<int>(call_handle);
  const std::string address = getIpAddress();
  int port = -1;
  bool allocated = false;
  StreamType type = Audio;
  switch (mcap_id) {
    case VCM_AUDIO_1: {
      AudioTermination* audio = provider->getAudioTermination();
      if (audio == nullptr) {
        SP_LOG(vcmLog(), NUVLogLevel_Error, "provider->getAudioTermination() returned NULL.");
        return;
      }
      const MediaConfiguration::PortRange range = chooseAudioRange(call_handle, stream_id, audio_only_range);
      allocated = audio->alloc(callId, stream_id, range.first, range.second, address, port_requested, port);
      type = Audio;
      break;
    }
    case VCM_VIDEO_1:
    case VCM_VIDEO_PRESENTATION: {
      VideoTermination* video = provider->getVideoTermination();
      if (video == nullptr) {
        SP_LOG(vcmLog(), NUVLogLevel_Error, "provider->getVideoTermination() returned NULL.");
        return;
      }
      // Inside the class this names the member, not the free host function, so the registration is
      // not entered a second time. The port is for receiving, hence the request for decoders.
      if (vcmGetVideoCodecList(VCM_DSP_DECODEONLY) == 0) {
        SP_LOG(vcmLog(), NUVLogLevel_Error, "No video codecs in the whitelist, not advertising video.");
        return;
      }
      // Main video and presentation share the termination and the port range; the stream type
      // tells them apart, both for the termination and for the observers.
      const bool main = mcap_id == VCM_VIDEO_1;
      const MediaConfiguration::PortRange range = videoCallVideoPorts();
      allocated = video->alloc(callId, stream_id, range.first, range.second, address, port_requested, port,
                               main ? VideoStreamTypeEnum::Video : VideoStreamTypeEnum::Presentation);
      type = main ? Video : Presentation;
      break;
    }
    case VCM_APPLICATION_BFCP: {
      if (vcmGetVideoCodecList(VCM_DSP_DECODEONLY) == 0) {
        SP_LOG(vcmLog(), NUVLogLevel_Error, "No video codecs in the whitelist, not advertising BFCP.");
        return;
      }
      if (!bindingBfcpManager) {
        SP_LOG(vcmLog(), NUVLogLevel_Error, "Internal error in TOVAKVcmBinding, BfcpManager is NULL.");
        return;
      }
      allocated = bindingBfcpManager->alloc(call_handle, address, port_requested, port);
      type = BFCP;
      break;
    }
    default:
      SP_LOG(vcmLog(), NUVLogLevel_Error,
             "Unknown VCM media capability: " << mcapid_getname(mcap_id) << " " << static_cast<int>(mcap_id));
      return;
  }
  if (!allocated) {
    // Announcing a stream that was never opened would leave the media side waiting for it
    // (and the call for its end): only successes are told.
    SP_LOG(vcmLog(), NUVLogLevel_Error, "Failed to allocate a port");
    return;
  }
  // The lambda captures locals by reference, so it has to have run by the time this function
  // returns. A forwarded call still holds the registration's read lock here, so an observer must
  // not withdraw the binding.
  notifyObservers([&](MediaBindingObserver* observer) {
    observer->onMediaBindingAddStream(callPointer(call_handle), callId, stream_id, type, port);
  });
  if (port_allocated != nullptr) *port_allocated = port;
  SP_LOG(vcmLog(), NUVLogLevel_Debug, "port_allocated=" << port);
}

// Answers 1 only for audio with the policy on, when no port is held or the held one lies outside
// the range for the kind of call. The flag selects the same range as in chooseAudioRange for a
// held port; the two must stay in step, or a moved port would be reported as misplaced again.
uint8_t TOVAKVcmBinding::vcmIsNewPortNeeded(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id,
                                            uint32_t call_handle, uint8_t is_audio_only_call) {
  SP_LOG(vcmApiLog(), NUVLogLevel_Info,
         "mcap_id=" << mcapid_getname(mcap_id) << ", group_id=" << group_id << ", stream_id=" << stream_id
                    << ", call_handle=" << call_handle
                    << ", is_audio_only_call=" << boolText(is_audio_only_call != 0));
  if (!getMoveAudioPortOnVideoCallPolicy()) return 0;
  if (mcap_id != VCM_AUDIO_1) {
    SP_LOG(vcmLog(), NUVLogLevel_Debug, "Not an audio stream, returning FALSE.");
    return 0;
  }
  MediaProvider* provider = getMediaProvider();
  AudioTermination* audio = provider ? provider->getAudioTermination() : nullptr;
  if (audio == nullptr) return 0;
  int port = -1;
  if (!audio->getPort(static_cast<int>(call_handle), stream_id, port)) {
    SP_LOG(vcmLog(), NUVLogLevel_Debug, "No audio port allocated currently, returning TRUE.");
    return 1;
  }
  // The range end is exclusive here: a held port equal to it counts as outside.
  if (is_audio_only_call != 0) {
    SP_LOG(vcmLog(), NUVLogLevel_Debug, "This is an audio-only call.");
    const MediaConfiguration::PortRange range = audioCallPorts();
    // With a range of 20000 to 20100, for example, a held 20099 passes and 20100 asks for a new
    // port.
    if (!(range.first <= port && port < range.second)) {
      SP_LOG(vcmLog(), NUVLogLevel_Info,
             "This is an audio-only call. Current audio port "
                 << port << " is not within audio-only port range: (" << range.first << ", " << range.second
                 << "). New audio port is needed, returning TRUE.");
      return 1;
    }
  } else {
    SP_LOG(vcmLog(), NUVLogLevel_Debug, "This is a video call.");
    const MediaConfiguration::PortRange range = videoCallAudioPorts();
    if (!(range.first <= port && port < range.second)) {
      SP_LOG(vcmLog(), NUVLogLevel_Info,
             "This is a video call. Current allocated audio port: "
                 << port << ", is not within the audio-in-video call port range: (" << range.first << ", "
                 << range.second << "). New audio port IS needed, returning TRUE.");
      return 1;
    }
  }
  SP_LOG(vcmLog(), NUVLogLevel_Debug,
         "Existing audio port: " << port
                                 << " is in the correct port range for this type call type. New audio port IS NOT "
                                    "needed, returning FALSE.");
  return 0;
}

// Finds the stream by call and stream id; `port` is only logged. The observers are told last,
// after the release.
void TOVAKVcmBinding::vcmRxReleasePort(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id,
                                       uint32_t call_handle, int port) {
  SP_LOG(vcmApiLog(), NUVLogLevel_Debug,
         "mcap_id=" << mcapid_getname(mcap_id) << ", group_id=" << group_id << ", stream_id=" << stream_id
                    << ", call_handle=" << call_handle << ", port=" << port);
  Timeout guard("vcmRxReleasePort", kGuardMs);
  {
    // Done before the provider is looked up, so the entry goes even when there is no provider. The
    // lock is scoped to this block and is not held during the release.
    std::lock_guard<std::mutex> lock(groupMapMutex);
    auto it = groupPrimaryAudioStreamMap.find(group_id);
    // Erased only if the stream being released is the group's primary: with group 1 mapped to
    // stream 2, releasing stream 3 leaves the entry.
    if (it != groupPrimaryAudioStreamMap.end() && it->second == stream_id) groupPrimaryAudioStreamMap.erase(it);
  }
  MediaProvider* provider = getMediaProvider();
  if (provider == nullptr) {
    SP_LOG(vcmLog(), NUVLogLevel_Error, "getMediaProvider() returned NULL.");
    return;
  }
  const int callId = static_cast<int>(call_handle);
  switch (mcap_id) {
    case VCM_APPLICATION_BFCP:
      onBfcpRxReleasePort(call_handle);
      break;
    case VCM_VIDEO_1:
    case VCM_VIDEO_PRESENTATION: {
      VideoTermination* video = provider->getVideoTermination();
      if (video == nullptr) {
        SP_LOG(vcmLog(), NUVLogLevel_Error, "provider->getVideoTermination() returned NULL.");
        return;
      }
      video->release(callId, stream_id);
      break;
    }
    case VCM_AUDIO_1: {
      AudioTermination* audio = provider->getAudioTermination();
      if (audio == nullptr) {
        SP_LOG(vcmLog(), NUVLogLevel_Error, "provider->getAudioTermination() returned NULL.");
        return;
      }
      audio->release(callId, stream_id);
      // The call's audio going away ends its presentation negotiation too.
      onBfcpReleaseCall(call_handle);
      break;
    }
    // An unknown capability releases nothing, yet the observers are still told that the stream is
    // gone; a missing termination returns before that.
    default:
      break;
  }
  notifyObservers([&](MediaBindingObserver* observer) {
    observer->onMediaBindingRemoveStream(callPointer(call_handle), callId, stream_id);
  });
}

void TOVAKVcmBinding::onBfcpRxReleasePort(unsigned int callHandle) {
  Timeout guard("onBfcpRxReleasePort", kGuardMs);
  if (!bindingBfcpManager) {
    SP_LOG(vcmLog(), NUVLogLevel_Error, "Internal error in TOVAKVcmBinding, BfcpManager is NULL.");
    return;
  }
  bindingBfcpManager->release(callHandle);
}

void TOVAKVcmBinding::onBfcpReleaseCall(unsigned int callHandle) {
  if (!bindingBfcpManager) return;
  if (!bindingBfcpManager->removeBfcpCall(callHandle)) {
    SP_LOG(vcmLog(), NUVLogLevel_Error,
           "Cannot remove Bfcp Call with handle " << callHandle << ", not found in BfcpManager");
  }
}

// Gives one figure in two units. With a receive bandwidth of 2000000, the session level answers
// 2000 with the AS modifier, in kbit/s, and a video stream answers 2000000 with TIAS, in bit/s.
// Audio at media level answers 0 and leaves *modifier alone.
int TOVAKVcmBinding::vcmGetBandwidth(vcm_media_cap_name_t mcap_id, uint8_t session_level, int* modifier,
                                     int media_interface_type) {
  SP_LOG(vcmApiLog(), NUVLogLevel_Debug,
         "mcap_id=" << mcapid_getname(mcap_id) << ", session_level=" << boolText(session_level != 0)
                    << ", media_interface_type=" << media_interface_type);
  MediaBindingHelper* helper = getMediaBindingHelper();
  if (helper == nullptr) return 0;
  const int rx = helper->getMediaBindingRxBandwidth(nullptr);
  if (session_level != 0) {
    if (modifier != nullptr) *modifier = SDP_BW_MODIFIER_AS;
    // The helper's -1 stands for no value and becomes 0. The modifier has been set by then, so a 0
    // can come with AS.
    return rx == -1 ? 0 : rx / 1000;
  }
  if (mcap_id == VCM_VIDEO_1 || mcap_id == VCM_VIDEO_PRESENTATION) {
    if (modifier != nullptr) *modifier = SDP_BW_MODIFIER_TIAS;
    return rx == -1 ? 0 : rx;
  }
  return 0;
}

// The helper's figure without the division, and the same for every mcap_id, which is only logged.
int TOVAKVcmBinding::vcmGetModifiedBandwidthForCall(vcm_media_cap_name_t mcap_id) {
  SP_LOG(vcmApiLog(), NUVLogLevel_Debug, "mcap_id=" << mcapid_getname(mcap_id));
  MediaBindingHelper* helper = getMediaBindingHelper();
  if (helper == nullptr) return 0;
  const int rx = helper->getMediaBindingRxBandwidth(nullptr);
  return rx == -1 ? 0 : rx;
}

// ---- mappings ----

uint32_t map_VCM_Media_Payload_type(vcm_media_payload_type_t payload) {
  // The low 16 bits are the stack's codec code and the high 16 the negotiated RTP number. Number
  // 97 with code 34 arrives as 0x00610022.
  const uint32_t value = static_cast<uint32_t>(payload);
  const uint32_t code = value & 0xFFFFu;
  switch (code) {
    // Dynamic codecs keep their negotiated RTP number in the high half.
    case 31:   // H263
    case 39:   // ILBC20
    case 40:   // ILBC30
    case 41:   // ISAC
    case 104:  // G7221_32K
    case 105:  // G7221_24K
      return (value & 0xFFFF0000u) | code;
    case 34:  // H264: the media engine's own H.264 code
      // Only the low half is replaced: 0x00610022 becomes 0x00610061. The high half is still the
      // negotiated number, though both happen to be 97 here.
      return (value & 0xFFFF0000u) | 97u;
    default:
      break;
  }
  // Built once, on the first call. Codes not listed below keep the fill value 1, as do those past
  // the end. The high half is not carried over: code 10 with any number above it gives plain 11.
  static const std::array<uint16_t, 106> table = [] {
    std::array<uint16_t, 106> t{};
    t.fill(1);
    // The stack's G.728 to G.729 annex A/B codes sit one below the media's: the stack's G.729
    // (payload 18) becomes annex A, the only G.729 the media engine selects.
    const std::pair<int, int> rows[] = {{2, 2},   {3, 3},   {4, 4},   {5, 5},   {6, 6},   {7, 7},  {8, 8},
                                        {9, 9},   {10, 11}, {11, 12}, {12, 13}, {13, 14}, {14, 15}, {15, 16},
                                        {16, 1},  {18, 18}, {19, 19}, {20, 20}, {21, 21}, {32, 23}, {33, 24},
                                        {80, 25}, {81, 26}, {82, 27}, {83, 28}, {84, 29}};
    for (const auto& row : rows) t[row.first] = static_cast<uint16_t>(row.second);
    return t;
  }();
  return code < table.size() ? table[code] : 1u;
}

MediaCodec::MediaCodecType payloadToCodec(AudioPayloadType::PayloadType payload) {
  switch (payload) {
    case AudioPayloadType::G711ALAW64K:
    case AudioPayloadType::G711ALAW56K:
    case AudioPayloadType::G711ULAW64K:
    case AudioPayloadType::G711ULAW56K:
      return MediaCodec::G711;
    case AudioPayloadType::G722_64K:
    case AudioPayloadType::G722_56K:
    case AudioPayloadType::G722_48K:
      return MediaCodec::G722;
    case AudioPayloadType::G729:
    case AudioPayloadType::G729ANNEXA:
      // Plain G.729 counts as annex A; the annex B variants, which add silence suppression, are
      // kept apart below.
      return MediaCodec::G729A;
    case AudioPayloadType::G729ANNEXB:
    case AudioPayloadType::G729ANNEXAWANNEXB:
      return MediaCodec::G729B;
    case AudioPayloadType::ILBC20:
    case AudioPayloadType::ILBC30:
      return MediaCodec::iLBC;
    case AudioPayloadType::ISAC:
      return MediaCodec::iSAC;
    case AudioPayloadType::G7221_32K:
      return MediaCodec::G7221_32;
    case AudioPayloadType::G7221_24K:
      return MediaCodec::G7221_24;
    default:
      return MediaCodec::NONE;
  }
}

int bandwidthInKBps(sdp_bw_modifier_e modifier, int value) {
  if (value == -1) return -1;
  switch (static_cast<int>(modifier)) {
    // AS and CT are in kbit/s already, TIAS is in bit/s: AS 64 and TIAS 64000 both give 64. An
    // unknown modifier gives 0, which stays distinct from the -1 for no value.
    case SDP_BW_MODIFIER_AS:
    case SDP_BW_MODIFIER_CT:
      return value;
    case SDP_BW_MODIFIER_TIAS:
    case SDP_MAX_BW_MODIFIER_VAL:
      return value / 1000;
    default:
      return 0;
  }
}

// TIAS leaves out the overhead of the lower transport layers, so its figure does not depend on how
// the media is carried.
bool isTransportIndependent(sdp_bw_modifier_e modifier) { return modifier == SDP_BW_MODIFIER_TIAS; }

// -1 is tested first because integer division would turn it into 0 and lose the meaning of no
// value. Fractions are dropped: 1500 gives 1.
int toKbps(int bitsPerSecond) { return bitsPerSecond == -1 ? -1 : bitsPerSecond / 1000; }

// Null gives an empty string. Only the IPv4 member is read, so the caller must pass an IPv4
// address; its highest byte is printed first.
std::string dottedAddress(const zpr_ip_addr_t* address) {
  if (address == nullptr) return std::string();
  const uint32_t ip = address->u.ip4;
  // Four numbers of up to three digits, three dots and the terminating zero: 12 + 3 + 1 = 16.
  char text[16];
  snprintf(text, sizeof(text), "%u.%u.%u.%u", (ip >> 24) & 0xFFu, (ip >> 16) & 0xFFu, (ip >> 8) & 0xFFu, ip & 0xFFu);
  return text;
}

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv
