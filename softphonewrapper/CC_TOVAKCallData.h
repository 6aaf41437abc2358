#pragma once
// The softphone call's own record at one moment: state, offered video direction, sharing and
// feature flags, the number cache and the start and end times. Plain and copyable; every call
// snapshot starts from one.

#include <cstdint>
#include <string>

#include "callcontrol/src/callcontrol/cc_stack_types.h"
#include "callcontrol/src/callcontrol/enums/CC_CallStateEnum.h"

namespace nuv {
namespace ecc {
namespace softphone {

struct CC_TOVAKCallData {
  CC_TOVAKCallData(CC_CallStateEnum::CC_CallState state, cc_sdp_direction_t direction, bool faking,
                   bool preservation, bool feature, bool local, bool remote, bool bfcp, std::string dialled,
                   std::string entered, uint32_t handle, int32_t start, int32_t end, bool voicemail,
                   bool renegotiating)
      : videoDirection(direction),
        callState(state),
        fakingCreatedEvent(faking),
        preservationMode(preservation),
        localSharing(local),
        remoteSharing(remote),
        bfcpNegotiated(bfcp),
        featureCall(feature),
        voicemailCall(voicemail),
        renegotiatingMedia(renegotiating),
        dialledNumber(std::move(dialled)),
        enteredNumber(std::move(entered)),
        callHandle(handle),
        startTime(start),
        endTime(end) {}

  cc_sdp_direction_t videoDirection;  // the direction last offered by the application
  CC_CallStateEnum::CC_CallState callState;
  bool fakingCreatedEvent;  // made by the application, not yet reported by the stack
  bool preservationMode;
  bool localSharing;
  bool remoteSharing;
  bool bfcpNegotiated;
  bool featureCall;  // carries a feature code only; hidden from the application
  bool voicemailCall;
  bool renegotiatingMedia;
  std::string dialledNumber;  // as sent to the stack, after the application dial rules
  std::string enteredNumber;  // as the application gave it
  uint32_t callHandle;
  int32_t startTime;  // seconds since 1970 when first connected, 0 until then
  int32_t endTime;    // seconds since 1970 when first on hook, 0 until then
};

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv
