#pragma once
// The registration point of the stack's media functions. The SIP stack is procedural: when it
// needs media (ports, streams, tones, the ringer, SDP media attributes, codec lists) it calls
// the 48 free host functions of sipstack/gsm/vcm.h. Each of them finds the one registered
// TOVAKVcm and forwards the call, unchanged, to the operation of the same name; with nothing
// registered it answers what a host without media answers (-1 for the opens and starts, the
// statistics, the DTMF burst and the iLBC mode; 0 or false for the queries; nothing otherwise)
// and leaves its out-arguments alone.
//
// The softphone's media binding registers itself when it is made and withdraws when it goes.
// A forwarded call holds the registration's read lock for its whole duration, so calls on
// different stack tasks run at once and a withdrawal waits until every call in progress has
// returned; afterwards no operation of the withdrawn object is entered. Neither a withdrawal nor
// a registration may be made from inside a forwarded operation (it would wait for itself).

#include <cstdint>

#include "sipstack/gsm/vcm.h"

namespace nuv {
namespace ecc {
namespace softphone {

class TOVAKVcm {
 public:
  virtual ~TOVAKVcm() = default;

  virtual void vcmInit() = 0;
  virtual void vcmUnload() = 0;
  virtual short vcmRxOpen(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
                          uint16_t port_requested, const zpr_ip_addr_t* listen_ip, uint8_t is_multicast,
                          int* port_out) = 0;
  virtual short vcmTxOpen(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id,
                          uint32_t call_handle) = 0;
  virtual void vcmRxAllocPort(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id,
                              uint32_t call_handle, uint8_t audio_only_range, uint16_t port_requested,
                              int* port_allocated) = 0;
  virtual void vcmRxReleasePort(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id,
                                uint32_t call_handle, int port) = 0;
  virtual void vcmRxUpdatePacketPeriod(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id,
                                       uint32_t call_handle, int port, int packet_period) = 0;
  virtual int vcmRxStart(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
                         vcm_media_payload_type_t payload, const zpr_ip_addr_t* local_addr, uint16_t port,
                         vcm_crypto_algorithmID algorithm, const vcm_crypto_key_t* key, const vcm_attrs_t* attrs) = 0;
  virtual int vcmRxUpdateAudio(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id,
                               vcm_media_payload_type_t payload, vcm_crypto_algorithmID algorithm,
                               const vcm_crypto_key_t* key, const vcm_attrs_t* attrs) = 0;
  virtual int vcmTxStart(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
                         vcm_media_payload_type_t payload, short tos, const zpr_ip_addr_t* local_addr,
                         uint16_t local_port, const zpr_ip_addr_t* remote_addr, uint16_t remote_port,
                         vcm_crypto_algorithmID algorithm, const vcm_crypto_key_t* key, const vcm_attrs_t* attrs) = 0;
  virtual void vcmRxClose(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id,
                          uint32_t call_handle) = 0;
  virtual void vcmTxClose(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id,
                          uint32_t call_handle) = 0;
  virtual void vcmEnableSidetone(uint8_t side_tone) = 0;
  virtual void vcmToneStart(vcm_tones_t tone, short alert_info, uint32_t call_handle, uint16_t group_id,
                            uint16_t stream_id, uint16_t direction) = 0;
  virtual void vcmToneStartWithSpeakerAsBackup(vcm_tones_t tone, short alert_info, uint32_t call_handle,
                                               uint16_t group_id, uint16_t stream_id, uint16_t direction) = 0;
  virtual void vcmToneStop(vcm_tones_t tone, uint16_t group_id, uint16_t stream_id, uint32_t call_handle) = 0;
  virtual void vcmControlRinger(vcm_ring_mode_t ring_mode, short once, uint32_t call_handle) = 0;
  virtual int vcmGetAudioCodecList(int request_type) = 0;
  virtual int vcmGetVideoCodecList(int request_type) = 0;
  virtual uint8_t vcmIsNativeSecureVideoSupported() = 0;
  virtual int vcmGetVideoMaxSupportedPacketizationMode(int media_interface_type) = 0;
  virtual int vcmGetVideoMaxSupportedProfile(int media_interface_type) = 0;
  virtual int vcmGetRtpStats(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id,
                             uint32_t call_handle, char* rx_stats, char* tx_stats) = 0;
  virtual boolean vcmAllocateBandwidth(uint32_t call_handle, int bandwidth) = 0;
  virtual void vcmRemoveBandwidth(uint32_t call_handle) = 0;
  virtual void vcmActivateWlan(boolean on) = 0;
  virtual void vcmFreeMediaPtr(void* media_attrs) = 0;
  virtual void vcmMediaControl(uint32_t call_handle, vcm_media_control_to_encoder_t to_encoder) = 0;
  virtual void vcmSetRtcpDscp(uint16_t group_id, int dscp) = 0;
  virtual void vcmSetRtpTos(uint16_t group_id, int dscp) = 0;
  virtual int vcmGetVideoCapabilityRange(int, void*) = 0;
  virtual int vcmGetVideoCapability(int, void*) = 0;
  virtual uint8_t vcmCheckAttribs(vcm_media_cap_name_t mcap_id, uint32_t codec, void* sdp_pair, int level,
                                  int position, void** media_attrs, int media_interface_type,
                                  uint32_t call_handle) = 0;
  virtual int vcmGetPreferredCodecType(const int* candidates, int count, const int* local_list,
                                       int local_count) = 0;
  virtual void vcmPopulateAttribs(vcm_media_cap_name_t mcap_id, void* sdp_pair, int level, uint32_t codec,
                                  uint16_t payload_number, uint8_t is_offer, int media_interface_type,
                                  uint32_t call_handle, const unsigned char* cap_enabled) = 0;
  virtual int vcmDtmfBurst(int digit, int direction, int duration) = 0;
  virtual int vcmGetILBCMode() = 0;
  virtual void vcmRxDestroy(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id,
                            uint32_t call_handle, int port) = 0;
  virtual void vcmTxDestroy(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id,
                            uint32_t call_handle, int port) = 0;
  virtual void vcmUpdateVideoAvailable(uint16_t group_id, uint32_t call_handle, uint8_t is_video_call) = 0;
  virtual int vcmGetBandwidth(vcm_media_cap_name_t mcap_id, uint8_t session_level, int* modifier,
                              int media_interface_type) = 0;
  virtual int vcmGetModifiedBandwidthForCall(vcm_media_cap_name_t mcap_id) = 0;
  virtual uint8_t vcmIsNewPortNeeded(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id,
                                     uint32_t call_handle, uint8_t is_audio_only_call) = 0;
  virtual uint8_t vcmIsRTCPFeedbackSupported(unsigned char* supported) = 0;
  virtual void vcmPopulateVideoRtcpCapAttrs(vcm_media_cap_name_t mcap_id, void* sdp_pair, int level,
                                            uint16_t payload_number) = 0;
  virtual void vcmUpdateVideoTxBandwidth(vcm_media_cap_name_t mcap_id, uint32_t call_handle,
                                         int video_bandwidth) = 0;
  virtual uint8_t vcmCheckVideoRtcpCapAttrs(vcm_media_cap_name_t mcap_id, void* sdp_pair, int level,
                                            uint16_t payload_number, uint32_t call_handle) = 0;
  virtual void vcmTxSetAddress(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id,
                               uint32_t call_handle, const zpr_ip_addr_t* remote_addr, uint16_t remote_port) = 0;

  /// Registers `vcm` (not owned). True when it is now the registered one: registering the
  /// same object again succeeds; another object is refused while one is registered.
  static bool setAsSingleton(TOVAKVcm* vcm);
  /// Withdraws `vcm` once every forwarded call in progress has returned. False when another
  /// object is registered; with nothing ever registered, true only for null.
  static bool unsetAsSingleton(TOVAKVcm* vcm);
};

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv
