#pragma once
// The call object: how a page sees one call, in the call-state events and the getCalls reply.
// Numbers and booleans are stored as JSONHack markers so they reach the page bare; names pass
// through JSONHack::escapeUnicode. Stateless and reentrant; never fails, logs nothing.

#include <memory>
#include <string>

#include "callcontrol/src/callcontrol/cc_stack_types.h"
#include "callcontrol/src/callcontrol/enums/CC_CallCapabilityEnum.h"
#include "callcontrol/src/callcontrol/enums/CC_CallStateEnum.h"
#include "host/ContentTree.h"

namespace nuv {
namespace ecc {
class CC_CallInfo;
}  // namespace ecc
}  // namespace nuv

namespace rivez {

class EccCallInfoPtree {
 public:
  /// The call object; an empty info gives the object of a call that does not exist.
  static ContentTree toPtree(const std::shared_ptr<nuv::ecc::CC_CallInfo>& info, int callId,
                             const std::string& callEvent);
  /// The same with the event name "evOther".
  static ContentTree toPtree(const std::shared_ptr<nuv::ecc::CC_CallInfo>& info, int callId);
};

/// "OffHook" ... "Spoof_Ringout" for 0..21; "Unknown" otherwise.
std::string ECC_CC_CallStateEnum_toClientString(nuv::ecc::CC_CallStateEnum::CC_CallState state);
/// "None", "Incoming", "Outgoing", "Forwarded"; "" otherwise.
std::string cc_call_type_t_toClientString(cc_call_type_t type);
/// "Inactive", "SendOnly", "RecvOnly", "SendRecv"; "" otherwise (no preference included).
std::string cc_sdp_direction_t_toClientString(cc_sdp_direction_t direction);
/// The capability's own name for the capabilities pages are shown; "?" otherwise.
std::string ECC_CC_CallCapabilityEnum_toClientString(
    nuv::ecc::CC_CallCapabilityEnum::CC_CallCapability capability);
/// True for the capabilities pages are shown.
bool ECC_CC_CallCapabilityEnum_filter(nuv::ecc::CC_CallCapabilityEnum::CC_CallCapability capability);

}  // namespace rivez
