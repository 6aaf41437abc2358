#pragma once
// Takes one named argument at a time out of a request's private copy of its content: removes
// the key (also when its value then fails), converts the text, and answers with a code.
// Because accepted arguments are removed, a request parser can refuse whatever is left.
//
// Every removal: absent and optional -> eNoError with the output untouched; absent and
// required -> "Required argument [key] not found", eInvalidArgument; an object or array value
// -> "Invalid argument [key]", eInvalidArgument; a text that does not convert ->
// "Invalid argument key=[text]: reason", eInvalidArgument. The output is written only on
// success. Call ids answer eInvalidCallId instead.

#include <string>

#include "host/ApiReturnCodeEnum.h"
#include "host/ContentTree.h"
#include "callcontrol/src/callcontrol/cc_stack_types.h"
#include "callcontrol/src/callcontrol/enums/CallControlModeEnum.h"

namespace rivez {

class ILog;

class TaskParamUtil {
 public:
  using Code = ApiReturnCodeEnum::ApiReturnCode;

  static Code removeString(const std::string& key, ContentTree& content, bool required,
                           std::string& out, ILog* log);
  static Code removeInt(const std::string& key, ContentTree& content, bool required, int& out,
                        ILog* log);
  /// Unsigned long is pointer-sized here, so it can carry a window handle.
  static Code removeULong(const std::string& key, ContentTree& content, bool required,
                          unsigned long& out, ILog* log);
  static Code removeBool(const std::string& key, ContentTree& content, bool required, bool& out,
                         ILog* log);
  /// "Inactive", "SendOnly", "RecvOnly", "SendRecv" (exact).
  static Code removeSdpDirection(const std::string& key, ContentTree& content, bool required,
                                 cc_sdp_direction_t& out, ILog* log);
  /// "SoftPhone", "DeskPhone" (exact).
  static Code removeCallControlMode(const std::string& key, ContentTree& content, bool required,
                                    nuv::ecc::CallControlModeEnum::CallControlMode& out, ILog* log);
  /// As removeInt, but every eInvalidArgument becomes eInvalidCallId.
  static Code removeCallId(const std::string& key, ContentTree& content, bool required,
                           int& callId, ILog* log);
  /// As removeULong into a number taken as a pointer value; an absent optional handle sets
  /// the handle to null.
  static Code removeWindowhandle(const std::string& key, ContentTree& content, bool required,
                                 void*& handle, ILog* log);
};

/// The client words for a video direction and a phone mode; false (out untouched) otherwise.
bool cc_sdp_direction_t_ClientStringToEnum(const std::string& text, cc_sdp_direction_t& out);
bool CC_CallControlModeEnum_ClientStringToEnum(const std::string& text,
                                               nuv::ecc::CallControlModeEnum::CallControlMode& out);

}  // namespace rivez
