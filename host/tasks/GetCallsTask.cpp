/*
 * Collects the wrapper's call ids, looks up each call and replies with the resulting objects as an
 * array under "calls".
 */
#include "host/tasks/GetCallsTask.h"

#include "host/EccCallInfoPtree.h"
#include "host/JSONHack.h"
#include "host/TaskImplUtil.h"
#include "host/callcontrol/ICallControlWrapper.h"
#include "host/tasks/CCWTaskSteps.h"

namespace rivez {

void GetCallsTask::execute() {
  CCWTaskStart start;
  if (!CCWTaskSteps::beginIgnoringContent(*this, "GetCallsTask", start)) return;
  ContentTree calls;
  // Elements are added with an empty key, which is how a property tree represents an array.
  for (const int callId : start.wrapper->getCallIds())
    calls.push_back(std::make_pair("", EccCallInfoPtree::toPtree(start.wrapper->getCall(callId), callId)));
  if (calls.empty()) calls.put_value(JSONHack::getEmptyArray());
  auto content = std::make_shared<ContentTree>();
  content->add_child("calls", calls);
  TaskImplUtil::replySuccess(start.context, content);
}

}  // namespace rivez
