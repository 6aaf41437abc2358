#pragma once
// The SIP stack's media direction type, as its call-control API declares it. Stand-in until
// the stack's own API headers exist; the values are the stack's.

typedef enum {
  CC_SDP_DIRECTION_INACTIVE = 0,
  CC_SDP_DIRECTION_SENDONLY = 1,
  CC_SDP_DIRECTION_RECVONLY = 2,
  CC_SDP_DIRECTION_SENDRECV = 3,
  CC_SDP_DIRECTION_NO_PREFERENCE = 4,
} cc_sdp_direction_t;
