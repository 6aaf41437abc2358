#pragma once
// The device's media capability table: which media the device offers (audio, main video,
// presentation video, the BFCP application), whether each is enabled, its direction and
// security support, and whether video goes over the desk phone's video association link.
// The platform, the application layer and the SIP layer change and read it through the
// cc_media_ functions; every change bumps the table's counter and, while the stack is in
// service, asks the calls to renegotiate (feature UPD_MEDIA_CAP). Each call keeps a copy
// (taken by the media negotiation, cc_media_get_table) in which the call machines mark
// bandwidth and update requests.
//
// Threading: the setters and queries run on any thread (host threads, the application and
// SIP tasks); one lock keeps the table, its switches and the association link's values
// consistent. The per-call copies belong to the GSM task.

#include <cstdint>

#include "sipstack/common/zpr_ipaddr.h"
#include "sipstack/common/zpr_types.h"

/// Capability ids (also the index of a capability in the table).
enum { CC_AUDIO_1 = 0, CC_VIDEO_1 = 1, CC_VIDEO_PRESENTATION = 2, CC_APPLICATION_BFCP = 3 };
#define CC_MAX_MEDIA_CAP 4
/// Capability index of a media entry without a capability.
#define CC_NO_MEDIA_CAP 4

/// Change reasons of a capability (marked in a call's copy).
enum { CC_MEDIA_CAP_NO_CHANGE = 0, CC_MEDIA_CAP_BANDWIDTH_CHANGED = 1, CC_MEDIA_CAP_UPDATE_REQUESTED = 2 };

/// One capability (a stream the device can carry).
typedef struct {
  uint32_t name;              // capability id
  int32_t type;               // SDP media type: 0 audio, 1 video, 2 application
  uint8_t enabled;
  uint8_t support_security;   // may run over SRTP
  int32_t support_direction;  // cc_sdp_direction_t; 4 no preference
  uint32_t vurl;              // carried by the desk phone's video association link
  int32_t update_reason;      // CC_MEDIA_CAP_* (0 or -1: none)
  uint32_t bandwidth;         // with reason 1: the new bandwidth, bit/s
} cc_media_cap_t;

/// The capability table: a change counter (1 at start), then the capabilities by id.
typedef struct {
  uint32_t id;
  cc_media_cap_t cap[CC_MAX_MEDIA_CAP];
} cc_media_cap_table_t;

/// One H.264 capability of the associated desk phone's camera.
typedef struct {
  uint32_t bitrate;
  uint32_t profile_level;
  uint32_t packetization_mode;
  int32_t direction;  // cc_sdp_direction_t
} cc_vurl_h264_cap_t;

/// The video association link's values.
typedef struct {
  uint8_t enabled;
  zpr_ip_addr_t address;
  uint16_t port;
  int32_t count;                 // H.264 capabilities reported
  cc_vurl_h264_cap_t caps[2];
  uint32_t offer_bitrate;        // bit/s of the first capability
  uint32_t bitrate;              // bit/s chosen for the last offer or answer
  uint32_t answer_profile_level; // profile-level-id of the last answer
} cc_vurl_caps_t;

/// A copy of the device table, taken under its lock.
void cc_media_get_table(cc_media_cap_table_t* out);
/// The device table's change counter.
uint32_t cc_media_get_table_id();
/// Puts the table and its switches back to their start values (stack start and tests).
void cc_media_reset();
/// Where the application task's provider state is read before a change is announced (the
/// application layer's own by default; tests give theirs). Null restores the default.
void cc_media_set_provider_state_source(int (*source)());

/// A copy of the association link's values; the negotiation stores what it chose for a call.
void cc_media_get_vurl_caps(cc_vurl_caps_t* out);
void cc_media_set_vurl_bitrate(uint32_t bitrate);
void cc_media_set_vurl_answer(uint32_t profile_level, uint32_t bitrate);

// Queries.
boolean cc_media_isTxCapEnabled();
/// Native video supported and video enabled.
boolean cc_media_isVideoCapEnabled();
boolean cc_media_isNativeVideoSupported();
int cc_media_getVideoAutoTxPref();
void cc_media_setVideoAutoTxPref(int pref);
/// Native video with video enabled, or main video over the association link.
boolean cc_media_isCapableOfReceivingVideo();
/// Video enabled, presentation supported and main video not over the association link.
boolean cc_media_isPresentationSupported();

// Changes (each announces itself as described above).
void cc_media_update_video_cap(boolean enabled);
void cc_media_update_native_video_support(boolean supported);
void cc_media_update_native_security_video_support(boolean supported);
void cc_media_update_native_video_txcap(boolean enabled);
void cc_media_set_presentation_preference(boolean supported, int direction);
void cc_media_updatePresentationCapTbl();
void cc_media_enable_vurl(boolean on, const zpr_ip_addr_t* address, uint16_t port);
void cc_media_set_vurl_h264_cap(int count, const cc_vurl_h264_cap_t* caps);
/// Raises the counter and asks the calls to renegotiate (only this step).
void escalateDeescalate();
