/*
 * Answers with a single property whose name is the whole request content. The name picks a branch,
 * the branch reads the value from the wrapper and stores it under that same name, and one shared
 * success reply at the end sends it. A new property therefore needs only a new branch that calls
 * putText or putTree.
 */
#include "host/tasks/GetPropertyTask.h"

#include "callcontrol/src/callcontrol/CC_DeviceInfo.h"
#include "host/CallControlModeNames.h"
#include "host/EccDeviceInfoPtree.h"
#include "host/PtreeUtil.h"
#include "host/TaskImplUtil.h"
#include "host/callcontrol/ICallControlWrapper.h"
#include "host/tasks/CCWTaskSteps.h"

namespace rivez {

void GetPropertyTask::execute() {
  CCWTaskStart start;
  if (!CCWTaskSteps::begin(*this, "GetPropertyTask", true, start)) return;
  std::string name;
  // Content that cannot be read as one string gets the same code as an unknown name,
  // eInvalidArgument.
  if (!PtreeUtil::ptreeToString(*start.content, name, start.log)) {
    TaskImplUtil::replyError(start.context, ApiReturnCodeEnum::eInvalidArgument);
    return;
  }
  ICallControlWrapper* w = start.wrapper;
  auto content = std::make_shared<ContentTree>();
  // Keys are put without path splitting: the names hold no dots, but keep it that way.
  auto putText = [&](const std::string& value) { content->put(ContentTree::path_type(name, '\0'), value); };
  auto putTree = [&](const ContentTree& value) { content->put_child(ContentTree::path_type(name, '\0'), value); };
  if (name == "connectionStatus") {
    putText(w->getConnectionStatus());
  } else if (name == "mode") {
    putText(ECC_CallControlModeEnum_toString(w->getCallControlMode()));
  } else if (name == "device") {
    // The phone entry is looked up by the current device's name, so without a device the lookup is
    // skipped and toPtree receives null for both.
    auto device = w->getDevice();
    auto phone = device ? w->getPhoneInfo(device->getDeviceName()) : nullptr;
    putTree(EccDeviceInfoPtree::toPtree(w, device, phone));
  } else if (name == "line") {
    putTree(EccDeviceInfoPtree::fromLineInfo(w->getLine()));
  } else if (name == "successfulTftpAddress") {
    putText(w->getLastTFTPServerUsed());
  } else if (name == "successfulCtiAddress") {
    putText(w->getLastCTIServerUsed());
  } else if (name == "PreferredLine") {
    putText(w->getPreferredLine());
  } else if (name == "PreferredDevice") {
    putText(w->getPreferredDevice());
  } else {
    // The comparisons are case-sensitive: "Mode" ends up here although "mode" is known. Returning
    // keeps the still empty content from being sent as a success.
    CCWTaskSteps::say(start.log, "UNEXPECTED GetPropertyTask::execute unknown property name");
    TaskImplUtil::replyError(start.context, ApiReturnCodeEnum::eInvalidArgument);
    return;
  }
  TaskImplUtil::replySuccess(start.context, content);
}

}  // namespace rivez
