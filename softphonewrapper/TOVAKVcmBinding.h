#pragma once
// TOVAKVcmBinding: the softphone's answer to the SIP stack's media requests. The stack calls its
// 48 vcm functions (TOVAKVcm.h forwards each to the registered object); the binding carries them
// out over the media contract: the provider's audio and video terminations for ports and
// streams, tones and DTMF, its ringer, and the BFCP manager for presentation sharing. Stream
// additions and removals, DTMF bursts, ringer changes and key-frame requests go to the
// MediaBindingObservers; policy questions (bandwidths, offered video direction, whether a call
// may have media) go to the MediaBindingHelper, both set up by the owning service.
//
// The media side keys everything by the stack's call handle, which is also the stream group.
//
// Units: bandwidths from the helper in bit/s, -1 unset; the terminations take kbit/s and -1
// passes through every conversion unchanged.
//
// Threads: the stack's tasks call in under the registration's read lock (TOVAKVcm.h), so the
// binding is never torn down during a call; a subclass that answers as helper or observer must
// call withdraw() first in its own destructor. Locks: groupMapMutex guards the primary audio
// stream of each group and ringerMutex the ringing call; neither is held across a call into the
// media side except ringerMutex across the ringer and its notices, which keeps one call ringing.
//
// The operations are split over four files by concern: construction and ports (this pair),
// streams (TOVAKVcmBindingStreams.cpp), session-description attributes and codec lists
// (TOVAKVcmBindingSdp.cpp), tones, ringer and encoder control (TOVAKVcmBindingTones.cpp).

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "media/src/media/contract/AudioPayloadType.h"
#include "media/src/media/contract/MediaCodec.h"
#include "media/src/media/contract/MixMode.h"
#include "media/src/media/contract/MixingPartyType.h"
#include "media/src/media/contract/RingMode.h"
#include "media/src/media/contract/ToneDirection.h"
#include "media/src/media/contract/ToneType.h"
#include "media/src/media/contract/Units.h"
#include "media/src/media/model/MediaBinding.h"
#include "sipstack/sdp/sdp.h"
#include "softphonewrapper/ObserverDelivery.h"
#include "softphonewrapper/TOVAKVcm.h"

namespace nuv {
namespace ecc {

class AudioTermination;
class BfcpManager;
class MediaTermination;
class VideoTermination;
class EncryptionParameters;

namespace softphone {

class TOVAKVcmBinding : public TOVAKVcm, public MediaBinding {
 public:
  /// `provider` (not owned) and `manager` may be empty. Registers as the stack's media
  /// implementation; a refusal (another binding registered) is logged and the object lives on.
  TOVAKVcmBinding(MediaProvider* provider, std::shared_ptr<BfcpManager> manager);
  ~TOVAKVcmBinding() override;
  TOVAKVcmBinding(const TOVAKVcmBinding&) = delete;
  TOVAKVcmBinding& operator=(const TOVAKVcmBinding&) = delete;

  /// The local media address in dotted form for allocations; null stores "".
  void setIpAddress(const char* address);
  std::string getIpAddress() const;
  /// A new reference to the BFCP manager (empty when there is none).
  std::shared_ptr<BfcpManager> getBindingBfcpManager() const { return bindingBfcpManager; }
  /// The provider's audio termination for VCM_AUDIO_1, its video termination for main video and
  /// presentation; null otherwise or when missing.
  MediaTermination* getMediaTermination(vcm_media_cap_name_t mcap_id);
  /// The primary audio stream of a group, -1 when none is recorded (for tests and traces).
  int getPrimaryAudioStream(int group);
  /// The call the ringer plays for, 0 when idle.
  unsigned int getRingingCall();

  // ---- ports (construction and ports) ----
  void vcmInit() override;
  void vcmUnload() override;
  void vcmRxAllocPort(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
                      uint8_t audio_only_range, uint16_t port_requested, int* port_allocated) override;
  uint8_t vcmIsNewPortNeeded(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id,
                             uint32_t call_handle, uint8_t is_audio_only_call) override;
  void vcmRxReleasePort(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
                        int port) override;
  int vcmGetBandwidth(vcm_media_cap_name_t mcap_id, uint8_t session_level, int* modifier,
                      int media_interface_type) override;
  int vcmGetModifiedBandwidthForCall(vcm_media_cap_name_t mcap_id) override;
  void onBfcpRxReleasePort(unsigned int callHandle);
  void onBfcpReleaseCall(unsigned int callHandle);

  // ---- streams ----
  short vcmRxOpen(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
                  uint16_t port_requested, const zpr_ip_addr_t* listen_ip, uint8_t is_multicast,
                  int* port_out) override;
  short vcmTxOpen(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle) override;
  void vcmRxUpdatePacketPeriod(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id,
                               uint32_t call_handle, int port, int packet_period) override;
  int vcmRxStart(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
                 vcm_media_payload_type_t payload, const zpr_ip_addr_t* local_addr, uint16_t port,
                 vcm_crypto_algorithmID algorithm, const vcm_crypto_key_t* key, const vcm_attrs_t* attrs) override;
  int vcmRxUpdateAudio(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id,
                       vcm_media_payload_type_t payload, vcm_crypto_algorithmID algorithm,
                       const vcm_crypto_key_t* key, const vcm_attrs_t* attrs) override;
  int vcmTxStart(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
                 vcm_media_payload_type_t payload, short tos, const zpr_ip_addr_t* local_addr, uint16_t local_port,
                 const zpr_ip_addr_t* remote_addr, uint16_t remote_port, vcm_crypto_algorithmID algorithm,
                 const vcm_crypto_key_t* key, const vcm_attrs_t* attrs) override;
  void vcmRxClose(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle) override;
  void vcmTxClose(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle) override;
  void vcmRxDestroy(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
                    int port) override;
  void vcmTxDestroy(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
                    int port) override;
  void vcmTxSetAddress(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
                       const zpr_ip_addr_t* remote_addr, uint16_t remote_port) override;
  void vcmUpdateVideoTxBandwidth(vcm_media_cap_name_t mcap_id, uint32_t call_handle, int video_bandwidth) override;
  void vcmUpdateVideoAvailable(uint16_t group_id, uint32_t call_handle, uint8_t is_video_call) override;
  /// The service's receive bandwidths for a call's stream group (bit/s, -1 none); the
  /// termination's result.
  bool setMediaStartingRxBandwidth(unsigned int call, int group, Units<int, -1> bandwidth);
  bool setMediaRxMaxBandwidth(unsigned int call, int group, Units<int, -1> bandwidth);
  bool onBfcpTxStart(unsigned int callHandle, const std::string& remoteIp, unsigned short remotePort);

  // ---- session-description attributes and codec capabilities ----
  void vcmPopulateAttribs(vcm_media_cap_name_t mcap_id, void* sdp_pair, int level, uint32_t codec,
                          uint16_t payload_number, uint8_t is_offer, int media_interface_type, uint32_t call_handle,
                          const unsigned char* cap_enabled) override;
  uint8_t vcmCheckAttribs(vcm_media_cap_name_t mcap_id, uint32_t codec, void* sdp_pair, int level, int position,
                          void** media_attrs, int media_interface_type, uint32_t call_handle) override;
  void vcmFreeMediaPtr(void* media_attrs) override;
  int vcmGetPreferredCodecType(const int* candidates, int count, const int* local_list, int local_count) override;
  int vcmGetAudioCodecList(int request_type) override;
  int vcmGetVideoCodecList(int request_type) override;
  int vcmGetVideoMaxSupportedProfile(int media_interface_type) override;
  int vcmGetVideoMaxSupportedPacketizationMode(int media_interface_type) override;
  uint8_t vcmIsRTCPFeedbackSupported(unsigned char* supported) override;
  uint8_t vcmCheckVideoRtcpCapAttrs(vcm_media_cap_name_t mcap_id, void* sdp_pair, int level, uint16_t payload_number,
                                    uint32_t call_handle) override;
  void vcmPopulateVideoRtcpCapAttrs(vcm_media_cap_name_t mcap_id, void* sdp_pair, int level,
                                    uint16_t payload_number) override;
  uint8_t vcmIsNativeSecureVideoSupported() override;
  int vcmGetRtpStats(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
                     char* rx_stats, char* tx_stats) override;
  boolean vcmAllocateBandwidth(uint32_t call_handle, int bandwidth) override;
  void vcmRemoveBandwidth(uint32_t call_handle) override;
  void vcmActivateWlan(boolean on) override;
  void vcmSetRtcpDscp(uint16_t group_id, int dscp) override;
  void vcmSetRtpTos(uint16_t group_id, int dscp) override;
  int vcmGetILBCMode() override;
  int vcmGetVideoCapability(int, void*) override;
  int vcmGetVideoCapabilityRange(int, void*) override;

  // ---- tones, ringer, DTMF and encoder control ----
  void vcmToneStart(vcm_tones_t tone, short alert_info, uint32_t call_handle, uint16_t group_id, uint16_t stream_id,
                    uint16_t direction) override;
  void vcmToneStartWithSpeakerAsBackup(vcm_tones_t tone, short alert_info, uint32_t call_handle, uint16_t group_id,
                                       uint16_t stream_id, uint16_t direction) override;
  void vcmToneStop(vcm_tones_t tone, uint16_t group_id, uint16_t stream_id, uint32_t call_handle) override;
  void vcmControlRinger(vcm_ring_mode_t ring_mode, short once, uint32_t call_handle) override;
  int vcmDtmfBurst(int digit, int direction, int duration) override;
  void vcmEnableSidetone(uint8_t side_tone) override;
  void vcmMediaControl(uint32_t call_handle, vcm_media_control_to_encoder_t to_encoder) override;

 protected:
  /// Withdraws the registration, waiting for forwarded calls in progress; afterwards the stack
  /// reaches nothing here. Idempotent. A subclass calls it first in its destructor, so that no
  /// forwarded call runs into its already destroyed parts.
  void withdraw();
  /// The port ranges in use; a subclass whose ranges change while media runs answers them
  /// under its own lock.
  virtual MediaConfiguration::PortRange audioCallPorts() const { return getAudioCallPortRange(); }
  virtual MediaConfiguration::PortRange videoCallAudioPorts() const { return getVideoCallAudioPortRange(); }
  virtual MediaConfiguration::PortRange videoCallVideoPorts() const { return getVideoCallVideoPortRange(); }

 private:
  /// Each registered MediaBindingObserver, on the caller's thread, under its registration.
  template <class Deliver>
  void notifyObservers(Deliver deliver) {
    deliverToObservers(static_cast<ObservedByImpl<MediaBindingObserver>&>(*this), deliver);
  }
  /// The provider's audio (video) termination; null, after the error line that names what is
  /// missing, without a provider or termination.
  AudioTermination* audioOrLog();
  VideoTermination* videoOrLog();
  /// The audio termination a tone of the call plays on; null when the call's streams are
  /// suppressed or nothing can play.
  AudioTermination* toneTermination(uint32_t call_handle);
  /// The audio termination the service's receive bandwidths go to, logged as missing otherwise.
  AudioTermination* bandwidthTermination();
  void startTone(vcm_tones_t tone, uint32_t call_handle, uint16_t stream_id, uint16_t direction);
  bool streamAllowed(uint32_t call_handle);
  MediaConfiguration::PortRange chooseAudioRange(uint32_t call_handle, uint16_t stream_id, uint8_t audio_only);
  int startAudioTx(uint16_t group_id, uint16_t stream_id, uint32_t call_handle, uint32_t mapped, short tos,
                   const std::string& remoteIp, uint16_t remote_port, const vcm_attrs_t* attrs,
                   const std::shared_ptr<EncryptionParameters>& encryption, bool fastAdaptation, int startingBps);
  int startVideoTx(vcm_media_cap_name_t mcap_id, uint16_t stream_id, uint32_t call_handle, uint32_t mapped,
                   short tos, const std::string& remoteIp, uint16_t remote_port, const vcm_attrs_t* attrs,
                   const std::shared_ptr<EncryptionParameters>& encryption, bool fastAdaptation, int startingBps);
  void applySendMaximum(uint32_t call_handle, const vcm_attrs_t* attrs, MediaTermination* termination);
  void populateH264(vcm_media_cap_name_t mcap_id, void* sdp_pair, int level, uint32_t codec,
                    uint16_t payload_number, uint32_t call_handle, int rxBandwidth);
  void populateBfcp(void* sdp_pair, int level, uint32_t call_handle);
  uint8_t checkBfcpRole(void* sdp_pair, int level, uint32_t call_handle, void** media_attrs);
  uint8_t checkH264(uint32_t codec, void* sdp_pair, int level, int position, void** media_attrs);

  mutable std::mutex addressMutex;
  std::string ipAddress;  // under addressMutex
  std::mutex ringerMutex;
  unsigned int ringingCall = 0;  // under ringerMutex
  const std::shared_ptr<BfcpManager> bindingBfcpManager;
  std::mutex groupMapMutex;
  std::map<int, int> groupPrimaryAudioStreamMap;  // under groupMapMutex
  std::mutex registrationMutex;
  bool registered = false;  // under registrationMutex
};

// ---- mappings shared by the binding's operations ----

/// The stack's payload (codec code low, RTP number high) as the media's: AudioPayloadType in
/// the low 16 bits, the RTP payload number in the high 16 bits for dynamic codecs.
uint32_t map_VCM_Media_Payload_type(vcm_media_payload_type_t payload);
MediaCodec::MediaCodecType payloadToCodec(AudioPayloadType::PayloadType payload);
/// An SDP bandwidth line's value in kbit/s; -1 stays -1.
int bandwidthInKBps(sdp_bw_modifier_e modifier, int value);
bool isTransportIndependent(sdp_bw_modifier_e modifier);
/// bit/s to kbit/s, -1 (unset) kept.
int toKbps(int bitsPerSecond);
ToneType::Tone map_tone_type(int tone);
ToneDirection::Direction map_tone_direction(int direction);
RingMode::Mode map_ring_mode(int mode);
MixMode::Mode map_mix_mode(int mode);
MixingPartyType::Type map_mixing_party_type(int party);
/// An IPv4 address of the stack (first octet in the most significant byte) as dotted text.
std::string dottedAddress(const zpr_ip_addr_t* address);

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv
