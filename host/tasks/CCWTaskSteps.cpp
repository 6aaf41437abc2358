#include "host/tasks/CCWTaskSteps.h"

#include "host/ILog.h"
#include "host/PtreeUtil.h"
#include "host/SDKClientMessage.h"
#include "host/TaskImpl.h"
#include "host/TaskImplUtil.h"
#include "host/TaskParamUtil.h"

namespace rivez {

void CCWTaskSteps::say(ILog* log, const std::string& line) {
  if (log) log->logInfo(line);
}

bool CCWTaskSteps::begin(const TaskImpl& task, const char* className, bool checksRequest,
                         CCWTaskStart& out) {
  out.context = task.getTaskContext();
  if (!out.context) return false;
  out.log = out.context->getLog();
  say(out.log, std::string(className) + "::execute");
  auto request = out.context->getSDKClientMessage();
  if (checksRequest && !request) {
    say(out.log, std::string("UNEXPECTED ") + className +
                     "::execute, no spSDKClientMessage. Ignore client message.");
    return false;
  }
  out.wrapper = out.context->getCallControlWrapper();
  if (!out.wrapper) {
    say(out.log, std::string("UNEXPECTED ") + className + "::execute no pCCW");
    TaskImplUtil::replyError(out.context, ApiReturnCodeEnum::eSyntaxError);
    return false;
  }
  out.content = request ? request->getContent() : ContentTreePtr();
  if (!out.content) {
    say(out.log, "UNEXPECTED missing content");
    TaskImplUtil::replyError(out.context, ApiReturnCodeEnum::eInvalidArgument);
    return false;
  }
  return true;
}

// The opening every wrapper task shares: its context and log, the "execute" line, (for tasks that
// take no content) the check that none came, and the wrapper it works on.
static bool beginTask(const TaskImpl& task, const char* className, bool refuseContent, CCWTaskStart& out) {
  out.context = task.getTaskContext();
  if (!out.context) return false;
  out.log = out.context->getLog();
  CCWTaskSteps::say(out.log, std::string(className) + "::execute");
  if (refuseContent && !CCWTaskSteps::requireNoContent(out.context, out.log)) return false;
  out.wrapper = out.context->getCallControlWrapper();
  if (!out.wrapper) {
    CCWTaskSteps::say(out.log, std::string("UNEXPECTED ") + className + "::execute no pCCW");
    TaskImplUtil::replyError(out.context, ApiReturnCodeEnum::eSyntaxError);
    return false;
  }
  return true;
}

bool CCWTaskSteps::beginWithoutContent(const TaskImpl& task, const char* className,
                                       CCWTaskStart& out) {
  return beginTask(task, className, true, out);
}

bool CCWTaskSteps::beginIgnoringContent(const TaskImpl& task, const char* className,
                                        CCWTaskStart& out) {
  return beginTask(task, className, false, out);
}

CCWTaskSteps::Code CCWTaskSteps::parse(const ContentTree& content, ILog* log,
                                       const Readers& readers) {
  ContentTree copy = content;  // the request itself stays as the page sent it
  if (PtreeUtil::containsDuplicateKey(copy, log)) return ApiReturnCodeEnum::eInvalidArgument;
  const Code code = readers(copy);
  if (code != ApiReturnCodeEnum::eNoError) return code;
  if (!PtreeUtil::checkPtreeIsEmpty(copy, log)) return ApiReturnCodeEnum::eInvalidArgument;
  return ApiReturnCodeEnum::eNoError;
}

bool CCWTaskSteps::beginAndParse(const TaskImpl& task, const char* className, bool checksRequest,
                                 CCWTaskStart& out, const LoggedReaders& readers) {
  if (!begin(task, className, checksRequest, out)) return false;
  ILog* log = out.log;
  const Code parsed = parse(*out.content, log, [&](ContentTree& copy) { return readers(copy, log); });
  if (parsed == ApiReturnCodeEnum::eNoError) return true;
  replyResult(out.context, parsed);
  return false;
}

bool CCWTaskSteps::beginWithCallId(const TaskImpl& task, const char* className, bool checksRequest,
                                   CCWTaskStart& out, int& callId, const LoggedReaders& more) {
  int id = -1;
  const bool ok = beginAndParse(task, className, checksRequest, out, [&](ContentTree& copy, ILog* log) {
    Code code = TaskParamUtil::removeCallId("callId", copy, true, id, log);
    if (code == ApiReturnCodeEnum::eNoError && more) code = more(copy, log);
    return code;
  });
  if (ok) callId = id;
  return ok;
}

CCWTaskSteps::LoggedReaders CCWTaskSteps::mediaFlags(const std::string& prefix, bool& audio,
                                                     bool& video) {
  return [prefix, &audio, &video](ContentTree& copy, ILog* log) {
    Code code = TaskParamUtil::removeBool(prefix + "Audio", copy, false, audio, log);
    if (code == ApiReturnCodeEnum::eNoError)
      code = TaskParamUtil::removeBool(prefix + "Video", copy, false, video, log);
    return code;
  };
}

CCWTaskSteps::LoggedReaders CCWTaskSteps::otherCallId(const char* key, int& otherId) {
  return [key, &otherId](ContentTree& copy, ILog* log) {
    return TaskParamUtil::removeCallId(key, copy, true, otherId, log);
  };
}

bool CCWTaskSteps::beginWithDeviceChoice(const TaskImpl& task, const char* className,
                                         CCWTaskStart& out, DeviceChoice& choice) {
  return beginAndParse(task, className, true, out, [&](ContentTree& copy, ILog* log) {
    Code code = TaskParamUtil::removeString("deviceName", copy, true, choice.deviceName, log);
    if (code == ApiReturnCodeEnum::eNoError)
      code = TaskParamUtil::removeString("lineDN", copy, false, choice.lineDN, log);
    if (code == ApiReturnCodeEnum::eNoError)
      code = TaskParamUtil::removeCallControlMode("phoneMode", copy, false, choice.mode, log);
    if (code == ApiReturnCodeEnum::eNoError)
      code = TaskParamUtil::removeBool("forceRegistration", copy, false, choice.force, log);
    return code;
  });
}

std::string CCWTaskSteps::deviceChoiceLine(const char* verb, const DeviceChoice& choice) {
  return std::string("CCW ") + verb + ": mode = [" + std::to_string(static_cast<int>(choice.mode)) +
         "] deviceName=[" + choice.deviceName + " linedn=[" + choice.lineDN +
         " forceRegistration=" + (choice.force ? "1" : "0");
}

void CCWTaskSteps::replyResult(const std::shared_ptr<ITaskContext>& context, Code code) {
  if (code == ApiReturnCodeEnum::eNoError)
    TaskImplUtil::replySuccess(context);
  else
    TaskImplUtil::replyError(context, code);
}

bool CCWTaskSteps::requireNoContent(const std::shared_ptr<ITaskContext>& context, ILog* log) {
  auto request = context->getSDKClientMessage();
  if (PtreeUtil::ptreeIsEmpty(request ? request->getContent() : ContentTreePtr())) return true;
  say(log, "Syntax error: no input content should be specified");
  TaskImplUtil::replyError(context, ApiReturnCodeEnum::eSyntaxError);
  return false;
}

}  // namespace rivez
