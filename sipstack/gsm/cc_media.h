#pragma once
// The device's media capability table and the switches the platform and the SIP layer set and
// read (native video, security, presentation). Each call keeps a copy of the table, taken by
// the media negotiation; the call machines mark changes in that copy.
//
// Threading: the setters and queries are called from the application and SIP tasks; the
// definitions keep their words atomic. The per-call copies belong to the GSM task.
//
// The definitions belong to the media negotiation and line manager; until it is built,
// gsm_media_standins.cpp holds weak ones that do the least.

#include <cstdint>

#include "sipstack/common/zpr_types.h"

#define CC_MAX_MEDIA_CAP 4

/// One capability (an audio or video stream the device can carry).
typedef struct {
  int32_t type;               // SDP_MEDIA_AUDIO, SDP_MEDIA_VIDEO
  uint8_t enabled;
  uint8_t support_security;
  int32_t support_direction;  // cc_sdp_direction_t
  int32_t update_reason;      // 0 or -1 none, 1 bandwidth, 2 capability
  uint32_t bandwidth;         // kbit/s, 0 = default
} cc_media_cap_t;

/// The capability table: a change counter, then the capabilities.
typedef struct {
  uint32_t id;
  cc_media_cap_t cap[CC_MAX_MEDIA_CAP];
  uint8_t desk_video_link;  // video goes over the desk phone's video association link
} cc_media_cap_table_t;

void cc_media_update_native_video_support(boolean supported);
boolean cc_media_isNativeVideoSupported();
void cc_media_update_native_security_video_support(boolean supported);
void cc_media_update_video_cap(boolean enabled);
boolean cc_media_isCapableOfReceivingVideo();
boolean cc_media_isPresentationSupported();
void cc_media_updatePresentationCapTbl();
