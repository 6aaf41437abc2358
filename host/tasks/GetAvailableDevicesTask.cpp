/*
 * Refuses any content, then turns each phone the wrapper lists into one array element and replies
 * with the array under "devices".
 */
#include "host/tasks/GetAvailableDevicesTask.h"

#include "host/EccDeviceInfoPtree.h"
#include "host/JSONHack.h"
#include "host/TaskImplUtil.h"
#include "host/callcontrol/ICallControlWrapper.h"
#include "host/tasks/CCWTaskSteps.h"

namespace rivez {

void GetAvailableDevicesTask::execute() {
  CCWTaskStart start;
  if (!CCWTaskSteps::beginWithoutContent(*this, "GetAvailableDevicesTask", start)) return;
  ContentTree devices;
  for (const auto& phone : start.wrapper->getAllPhoneInfos())
    devices.push_back(std::make_pair("", EccPhoneInfoPtree::toPtree(start.wrapper, phone)));
  // A tree with no children has nothing to mark it as an array, so the empty list gets an explicit
  // marker.
  if (devices.empty()) devices.put_value(JSONHack::getEmptyArray());
  auto content = std::make_shared<ContentTree>();
  content->add_child("devices", devices);
  TaskImplUtil::replySuccess(start.context, content);
}

}  // namespace rivez
