#include "host/TaskParamUtil.h"

#include <cstdint>
#include <functional>

#include "host/ILog.h"
#include "host/PtreeUtil.h"
#include "host/StringUtil.h"

namespace rivez {

namespace {

using Code = TaskParamUtil::Code;

struct RemoveStringResult {
  bool present = false;
  Code code = ApiReturnCodeEnum::eInvalidArgument;
};

RemoveStringResult removeStringStep(const std::string& key, ContentTree& content,
                                    std::string& text, ILog* log) {
  RemoveStringResult result;
  ContentTree node;
  if (!PtreeUtil::removeAtKey(key, content, node, log)) {
    result.code = ApiReturnCodeEnum::eNoError;
    return result;
  }
  result.present = true;
  if (PtreeUtil::ptreeToString(node, text, log)) {
    result.code = ApiReturnCodeEnum::eNoError;
  } else {
    say(log, "Invalid argument [" + key + "]");
    result.code = ApiReturnCodeEnum::eInvalidArgument;
  }
  return result;
}

// The common scheme of every converted argument.
template <typename T>
Code removeConverted(const std::string& key, ContentTree& content, bool required, T& out,
                     ILog* log, const std::function<bool(const std::string&, T&)>& convert,
                     const char* reason) {
  std::string text;
  const RemoveStringResult step = removeStringStep(key, content, text, log);
  if (step.present) {
    if (step.code != ApiReturnCodeEnum::eNoError) return step.code;
    T value{};
    if (!convert(text, value)) {
      say(log, "Invalid argument " + key + "=[" + text + "]: " + reason);
      return ApiReturnCodeEnum::eInvalidArgument;
    }
    out = value;
    return ApiReturnCodeEnum::eNoError;
  }
  if (required) {
    say(log, "Required argument [" + key + "] not found");
    return ApiReturnCodeEnum::eInvalidArgument;
  }
  return ApiReturnCodeEnum::eNoError;
}

}  // namespace

bool cc_sdp_direction_t_ClientStringToEnum(const std::string& text, cc_sdp_direction_t& out) {
  if (text == "Inactive") out = CC_SDP_DIRECTION_INACTIVE;
  else if (text == "SendOnly") out = CC_SDP_DIRECTION_SENDONLY;
  else if (text == "RecvOnly") out = CC_SDP_DIRECTION_RECVONLY;
  else if (text == "SendRecv") out = CC_SDP_DIRECTION_SENDRECV;
  else return false;
  return true;
}

bool CC_CallControlModeEnum_ClientStringToEnum(const std::string& text,
                                               nuv::ecc::CallControlModeEnum::CallControlMode& out) {
  if (text == "SoftPhone") out = nuv::ecc::CallControlModeEnum::eSoftPhone;
  else if (text == "DeskPhone") out = nuv::ecc::CallControlModeEnum::eDeskPhone;
  else return false;
  return true;
}

Code TaskParamUtil::removeString(const std::string& key, ContentTree& content, bool required,
                                 std::string& out, ILog* log) {
  const RemoveStringResult step = removeStringStep(key, content, out, log);
  if (step.present) return step.code;
  if (required) {
    say(log, "Required argument [" + key + "] not found");
    return ApiReturnCodeEnum::eInvalidArgument;
  }
  return ApiReturnCodeEnum::eNoError;
}

Code TaskParamUtil::removeInt(const std::string& key, ContentTree& content, bool required,
                              int& out, ILog* log) {
  return removeConverted<int>(key, content, required, out, log, &StringUtil::stringToInt,
                              "numeric conversion");
}

Code TaskParamUtil::removeULong(const std::string& key, ContentTree& content, bool required,
                                unsigned long& out, ILog* log) {
  return removeConverted<unsigned long>(key, content, required, out, log,
                                        &StringUtil::stringToUnsignedLong, "numeric conversion");
}

Code TaskParamUtil::removeBool(const std::string& key, ContentTree& content, bool required,
                               bool& out, ILog* log) {
  return removeConverted<bool>(key, content, required, out, log, &StringUtil::stringToBool,
                               "boolean conversion");
}

Code TaskParamUtil::removeSdpDirection(const std::string& key, ContentTree& content,
                                       bool required, cc_sdp_direction_t& out, ILog* log) {
  return removeConverted<cc_sdp_direction_t>(key, content, required, out, log,
                                             &cc_sdp_direction_t_ClientStringToEnum,
                                             "unexpected video direction");
}

Code TaskParamUtil::removeCallControlMode(const std::string& key, ContentTree& content,
                                          bool required,
                                          nuv::ecc::CallControlModeEnum::CallControlMode& out,
                                          ILog* log) {
  return removeConverted<nuv::ecc::CallControlModeEnum::CallControlMode>(
      key, content, required, out, log, &CC_CallControlModeEnum_ClientStringToEnum,
      "unexpected phone mode");
}

Code TaskParamUtil::removeCallId(const std::string& key, ContentTree& content, bool required,
                                 int& callId, ILog* log) {
  const Code code = removeInt(key, content, required, callId, log);
  return code == ApiReturnCodeEnum::eInvalidArgument ? ApiReturnCodeEnum::eInvalidCallId : code;
}

Code TaskParamUtil::removeWindowhandle(const std::string& key, ContentTree& content,
                                       bool required, void*& handle, ILog* log) {
  unsigned long number = 0;
  const Code code = removeULong(key, content, required, number, log);
  if (code == ApiReturnCodeEnum::eNoError)
    handle = reinterpret_cast<void*>(static_cast<uintptr_t>(number));
  return code;
}

}  // namespace rivez
