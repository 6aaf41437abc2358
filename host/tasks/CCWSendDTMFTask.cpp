#include "host/tasks/CCWSendDTMFTask.h"

#include "host/ILog.h"
#include "host/TaskImplUtil.h"
#include "host/TaskParamUtil.h"
#include "host/callcontrol/ICallControlWrapper.h"
#include "host/tasks/CCWTaskSteps.h"

namespace rivez {

namespace {

using Code = ApiReturnCodeEnum::ApiReturnCode;

// One key, as the whole text; its value is the character's code.
bool toDigit(const std::string& text, cc_digit_t& out) {
  static const std::string kKeys = "0123456789*#ABCD+";
  if (text.size() != 1 || kKeys.find(text[0]) == std::string::npos) return false;
  out = static_cast<cc_digit_t>(static_cast<unsigned char>(text[0]));
  return true;
}

}  // namespace

void CCWSendDTMFTask::execute() {
  CCWTaskStart start;
  int callId = -1;
  std::string digit;
  if (!CCWTaskSteps::beginWithCallId(*this, "CCWSendDTMFTask", false, start, callId,
                                     [&](ContentTree& copy, ILog* log) {
                                       return TaskParamUtil::removeString("digit", copy, true, digit, log);
                                     }))
    return;
  cc_digit_t key = KEY_0;
  if (!toDigit(digit, key)) {
    CCWTaskSteps::say(start.log, "CCW sendDTMF: invalid digit=" + digit);
    TaskImplUtil::replyError(start.context, ApiReturnCodeEnum::eInvalidArgument);
    return;
  }
  CCWTaskSteps::say(start.log, "CCW sendDTMF: callId=" + std::to_string(callId) + ", digit=" + digit);
  CCWTaskSteps::replyResult(start.context, start.wrapper->senddtmf(callId, key));
}

}  // namespace rivez
