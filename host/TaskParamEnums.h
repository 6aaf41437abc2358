#pragma once
// The call-control enumerations that request arguments convert to.
// TEMPORARY until the call-control enumerations land: minimal copies of the two types.

namespace nuv {
namespace ecc {
class CallControlModeEnum {
 public:
  enum CallControlMode { eNoMode = -1, eSoftPhone = 0, eDeskPhone = 1, eZarvo = 2 };
};
}  // namespace ecc
}  // namespace nuv

typedef enum {
  CC_SDP_DIRECTION_INACTIVE = 0,
  CC_SDP_DIRECTION_SENDONLY = 1,
  CC_SDP_DIRECTION_RECVONLY = 2,
  CC_SDP_DIRECTION_SENDRECV = 3,
  CC_SDP_DIRECTION_NO_PREFERENCE = 4,
} cc_sdp_direction_t;
