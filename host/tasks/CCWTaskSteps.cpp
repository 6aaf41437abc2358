#include "host/tasks/CCWTaskSteps.h"

#include "host/ILog.h"
#include "host/PtreeUtil.h"
#include "host/SDKClientMessage.h"
#include "host/TaskImpl.h"
#include "host/TaskImplUtil.h"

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

bool CCWTaskSteps::beginWithoutContent(const TaskImpl& task, const char* className,
                                       CCWTaskStart& out) {
  out.context = task.getTaskContext();
  if (!out.context) return false;
  out.log = out.context->getLog();
  say(out.log, std::string(className) + "::execute");
  if (!requireNoContent(out.context, out.log)) return false;
  out.wrapper = out.context->getCallControlWrapper();
  if (!out.wrapper) {
    say(out.log, std::string("UNEXPECTED ") + className + "::execute no pCCW");
    TaskImplUtil::replyError(out.context, ApiReturnCodeEnum::eSyntaxError);
    return false;
  }
  return true;
}

bool CCWTaskSteps::beginIgnoringContent(const TaskImpl& task, const char* className,
                                        CCWTaskStart& out) {
  out.context = task.getTaskContext();
  if (!out.context) return false;
  out.log = out.context->getLog();
  say(out.log, std::string(className) + "::execute");
  out.wrapper = out.context->getCallControlWrapper();
  if (!out.wrapper) {
    say(out.log, std::string("UNEXPECTED ") + className + "::execute no pCCW");
    TaskImplUtil::replyError(out.context, ApiReturnCodeEnum::eSyntaxError);
    return false;
  }
  return true;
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
