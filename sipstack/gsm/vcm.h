#pragma once
// The host's media functions (prefix vcm) as the media negotiation and the line manager call
// them: receive ports, receive and transmit streams with their SRTP keys, tones, the ringer,
// SDP attributes of video and BFCP lines, codec preference, bandwidth and DSCP. The embedding
// softphone service defines them; vcm_host_defaults.cpp holds weak definitions that answer as
// a host with no media registered does (no port, no stream, nothing played).
//
// Call handles carry the line in bits 16-27 and the call's UI id in bits 0-15.
//
// Threading: called on the GSM task.

#include <cstdint>

#include "sipstack/common/zpr_ipaddr.h"
#include "sipstack/common/zpr_types.h"

/// Kind of a stream (the capability index of its media line).
typedef enum {
  VCM_MEDIA_CAP_UNKNOWN = -1,
  VCM_AUDIO_1 = 0,
  VCM_VIDEO_1 = 1,
  VCM_VIDEO_PRESENTATION = 2,
  VCM_APPLICATION_BFCP = 3,
  VCM_MEDIA_CAP_MAX = 4,
} vcm_media_cap_name_t;

/// The codec code in the low 16 bits, a dynamic RTP payload number in the high 16 bits
/// (vcmRtpToMediaPayload).
typedef int32_t vcm_media_payload_type_t;

/// SRTP suite of a stream; the same numbers as the media contract's encryption parameters,
/// so the media knows the tag length.
typedef enum {
  VCM_NO_ENCRYPTION = 0,
  VCM_AES_CM_128_HMAC_SHA1_32 = 1,
  VCM_AES_CM_128_HMAC_SHA1_80 = 2,
  VCM_INVALID_ALGORITHM = 255,
} vcm_crypto_algorithmID;

#define VCM_SRTP_MAX_KEY_SIZE 16
#define VCM_SRTP_MAX_SALT_SIZE 14

/// SRTP master key and salt; a length of 0 means no key.
typedef struct {
  uint8_t key_len;
  uint8_t key[VCM_SRTP_MAX_KEY_SIZE];
  uint8_t salt_len;
  uint8_t salt[VCM_SRTP_MAX_SALT_SIZE];
} vcm_crypto_key_t;

typedef enum { VCM_NO_MIX = 0, VCM_MIX = 1, VCM_RELAY = 2 } vcm_mixing_mode_t;
typedef enum {
  VCM_PARTY_NONE = 0,
  VCM_PARTY_LOCAL = 1,
  VCM_PARTY_REMOTE = 2,
  VCM_PARTY_BOTH = 3,
  VCM_PARTY_TxBOTH_RxNONE = 4,
} vcm_mixing_party_t;

/// Per-stream attributes handed with a receive or transmit start.
typedef struct {
  struct {
    uint16_t packetization_period;  // ms
    int32_t avt_payload_type;       // RFC 2833 telephone-event payload, -1 none
    uint8_t vad;
    vcm_mixing_party_t mixing_party;
    vcm_mixing_mode_t mixing_mode;
  } audio;
  void* video;  // video and presentation: the record vcmCheckAttribs made for the line
  void* bfcp;   // BFCP: the same record for the application line
} vcm_attrs_t;

/// Call-progress tones.
typedef enum {
  VCM_INSIDE_DIAL_TONE = 0,
  VCM_OUTSIDE_DIAL_TONE = 1,
  VCM_DEFAULT_TONE = 1,
  VCM_LINE_BUSY_TONE = 2,
  VCM_ALERTING_TONE = 3,
  VCM_RINGBACK_TONE = 3,  // the alerting tone heard while the far end rings
  VCM_BUSY_VERIFY_TONE = 4,
  VCM_STUTTER_TONE = 5,
  VCM_MSG_WAITING_TONE = 6,
  VCM_REORDER_TONE = 7,
  VCM_CALL_WAITING_TONE = 8,
  VCM_CALL_WAITING_2_TONE = 9,
  VCM_CALL_WAITING_3_TONE = 10,
  VCM_CALL_WAITING_4_TONE = 11,
  VCM_HOLD_TONE = 12,
  VCM_CONFIRMATION_TONE = 13,
  VCM_PERMANENT_SIGNAL_TONE = 14,
  VCM_REMINDER_RING_TONE = 15,
  VCM_NO_TONE = 16,
  VCM_ZIP_ZIP = 17,
  VCM_ZIP = 18,
  VCM_BEEP_BONK = 19,
  VCM_PRECEDENCE_RINGBACK_TONE = 20,  // no name on the host side
  VCM_PREEMPTION_TONE = 21,           // failure tone of a preempted call
  VCM_PRECEDENCE_CALL_WAITING_TONE = 22,
  VCM_RECORDERWARNING_TONE = 23,
  VCM_RECORDERDETECTED_TONE = 24,
  VCM_MONITORWARNING_TONE = 25,
  VCM_SECUREWARNING_TONE = 26,
  VCM_NONSECUREWARNING_TONE = 27,
  VCM_MAX_TONE = 28,
} vcm_tones_t;

/// Printable name of a tone ("VCM_INSIDE_DIAL_TONE" ...), "VCM_UNKNOWN_TONE" for others.
const char* vcm_tone_name(int tone);

/// Kind of the alert-info of a ringing call (also the DCB's tone mode).
typedef enum { ALERTING_NONE = 0, ALERTING_OLD = 1, ALERTING_TONE = 2, ALERTING_RING = 3 } vcm_alert_info_t;

typedef enum {
  VCM_PLAY_TONE_TO_EAR = 1,
  VCM_PLAY_TONE_TO_NET = 2,
  VCM_PLAY_TONE_TO_ALL = 3,
} vcm_play_tone_direction_t;

typedef enum {
  VCM_RING_OFF = 1,
  VCM_INSIDE_RING = 2,
  VCM_OUTSIDE_RING = 3,
  VCM_FEATURE_RING = 4,
  VCM_BELLCORE_DR1 = 5,
  VCM_BELLCORE_DR2 = 6,
  VCM_BELLCORE_DR3 = 7,
  VCM_BELLCORE_DR4 = 8,
  VCM_BELLCORE_DR5 = 9,
  VCM_FLASHONLY_RING = 10,
  VCM_STATION_PRECEDENCE_RING = 11,
  VCM_MAX_RING = 12,
} vcm_ring_mode_t;

/// Printable name of a ring mode ("VCM_RING_OFF" ...).
const char* vcm_ring_mode_name(int mode);

// ---- ports and streams ----
/// Opens a receive port; -1 on failure, the port written through `port_out`.
short vcmRxOpen(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
                uint16_t port_requested, const zpr_ip_addr_t* listen_ip, uint8_t is_multicast, int* port_out);
short vcmTxOpen(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle);
/// Allocates a receive port from the audio-only range (1) or the range of video calls (0);
/// `port_allocated` is written only on success.
void vcmRxAllocPort(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
                    uint8_t audio_only_range, uint16_t port_requested, int* port_allocated);
void vcmRxReleasePort(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
                      int port);
void vcmRxUpdatePacketPeriod(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id,
                             uint32_t call_handle, int port, int packet_period);
/// Starts receiving; -1 on failure. `key` is the peer's key (algorithm 0: none).
int vcmRxStart(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
               vcm_media_payload_type_t payload, const zpr_ip_addr_t* local_addr, uint16_t port,
               vcm_crypto_algorithmID algorithm, const vcm_crypto_key_t* key, const vcm_attrs_t* attrs);
/// Starts transmitting; -1 on failure. `key` is this side's key.
int vcmTxStart(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
               vcm_media_payload_type_t payload, short tos, const zpr_ip_addr_t* local_addr, uint16_t local_port,
               const zpr_ip_addr_t* remote_addr, uint16_t remote_port, vcm_crypto_algorithmID algorithm,
               const vcm_crypto_key_t* key, const vcm_attrs_t* attrs);
void vcmRxClose(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle);
void vcmTxClose(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle);
void vcmRxDestroy(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
                  int port);
void vcmTxDestroy(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
                  int port);
void vcmTxSetAddress(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
                     const zpr_ip_addr_t* remote_addr, uint16_t remote_port);
/// True when the audio stream needs a port of the other range (audio-only 1: the call has no video).
uint8_t vcmIsNewPortNeeded(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id,
                           uint32_t call_handle, uint8_t is_audio_only_call);
/// The far end's new video bandwidth in bit/s: -2 when its line is gone, SDP_MAX_BW_VALUE when
/// the line allows more than any budget holds.
void vcmUpdateVideoTxBandwidth(vcm_media_cap_name_t mcap_id, uint32_t call_handle, int video_bandwidth);
void vcmUpdateVideoAvailable(uint16_t group_id, uint32_t call_handle, uint8_t is_video_call);
void vcmRemoveBandwidth(uint32_t call_handle);
void vcmSetRtcpDscp(uint16_t group_id, int dscp);
void vcmSetRtpTos(uint16_t group_id, int dscp);

// ---- tones and ringer ----
void vcmToneStart(vcm_tones_t tone, short alert_info, uint32_t call_handle, uint16_t group_id, uint16_t stream_id,
                  uint16_t direction);
void vcmToneStartWithSpeakerAsBackup(vcm_tones_t tone, short alert_info, uint32_t call_handle, uint16_t group_id,
                                     uint16_t stream_id, uint16_t direction);
void vcmToneStop(vcm_tones_t tone, uint16_t group_id, uint16_t stream_id, uint32_t call_handle);
void vcmControlRinger(vcm_ring_mode_t ring_mode, short once, uint32_t call_handle);
void vcmEnableSidetone(uint8_t side_tone);

// ---- SDP attributes, codecs and bandwidth ----
/// The iLBC frame mode to offer (20 or 30 ms).
int vcmGetILBCMode();
/// The preferred one of `candidates` (codec numbers), judged against the local list.
int vcmGetPreferredCodecType(const int* candidates, int count, const int* local_list, int local_count);
/// Writes the host's attributes of a video or BFCP line into the pair's local description.
void vcmPopulateAttribs(vcm_media_cap_name_t mcap_id, void* sdp_pair, int level, uint32_t codec,
                        uint16_t payload_number, uint8_t is_offer, int media_interface_type, uint32_t call_handle,
                        const unsigned char* cap_enabled);
/// True when the peer's attributes of the codec at that level are acceptable; the host puts
/// its record of them into `media_attrs` (freed with vcmFreeMediaPtr).
uint8_t vcmCheckAttribs(vcm_media_cap_name_t mcap_id, uint32_t codec, void* sdp_pair, int level, int position,
                        void** media_attrs, int media_interface_type, uint32_t call_handle);
void vcmFreeMediaPtr(void* media_attrs);
/// Bandwidth for the b= line of a capability (the session's when `session_level`); <= 0 none.
int vcmGetBandwidth(vcm_media_cap_name_t mcap_id, uint8_t session_level, int* modifier, int media_interface_type);

// ---- start-up, capabilities, statistics and call bandwidth ----
/// Encoder control asked of the media for a call's video.
typedef enum { VCM_MEDIA_CONTROL_PICTURE_FAST_UPDATE = 0 } vcm_media_control_to_encoder_t;
/// What the codec-list queries ask for.
enum { VCM_DSP_DECODEONLY = 0, VCM_DSP_ENCODEONLY = 1, VCM_DSP_FULLDUPLEX = 2, VCM_DSP_IGNORE = 3 };

/// The media side comes up with the stack and goes with it.
void vcmInit();
void vcmUnload();
/// Bit masks of the codecs the media supports for the request type.
int vcmGetAudioCodecList(int request_type);
int vcmGetVideoCodecList(int request_type);
uint8_t vcmIsNativeSecureVideoSupported();
int vcmGetVideoMaxSupportedPacketizationMode(int media_interface_type);
/// The highest H.264 profile-level-id the media can send, profile in bits 16-23.
int vcmGetVideoMaxSupportedProfile(int media_interface_type);
/// Fills the two adjacent 256-byte RTP statistics texts of a stream; -1 when none.
int vcmGetRtpStats(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
                   char* rx_stats, char* tx_stats);
/// True when the media takes the call's bandwidth; false fails the call's allocation.
boolean vcmAllocateBandwidth(uint32_t call_handle, int bandwidth);
void vcmActivateWlan(boolean on);
/// The current bandwidth of a media capability.
int vcmGetModifiedBandwidthForCall(vcm_media_cap_name_t mcap_id);
void vcmMediaControl(uint32_t call_handle, vcm_media_control_to_encoder_t to_encoder);
/// A DTMF digit played locally: 0-9, 10 '*', 11 '#', 12-15 A-D; the stack passes 100 ms.
int vcmDtmfBurst(int digit, int direction, int duration);
/// Audio receive parameters changed without a restart; -1 on failure.
int vcmRxUpdateAudio(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id,
                     vcm_media_payload_type_t payload, vcm_crypto_algorithmID algorithm, const vcm_crypto_key_t* key,
                     const vcm_attrs_t* attrs);
// Video capability queries and RTCP feedback attributes the stack does not call yet.
int vcmGetVideoCapabilityRange(int, void*);
int vcmGetVideoCapability(int, void*);
uint8_t vcmIsRTCPFeedbackSupported(unsigned char* supported);
void vcmPopulateVideoRtcpCapAttrs(vcm_media_cap_name_t mcap_id, void* sdp_pair, int level, uint16_t payload_number);
uint8_t vcmCheckVideoRtcpCapAttrs(vcm_media_cap_name_t mcap_id, void* sdp_pair, int level, uint16_t payload_number,
                                  uint32_t call_handle);

// ---- platform ----
/// Non-zero when the buffer was filled with `*length` cryptographically random bytes.
int platGenerateCryptoRand(uint8_t* buffer, int* length);
