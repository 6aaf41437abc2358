/*
 * Asks the wrapper for the multimedia devices and replies with one object per device under
 * "multimediadevices". The static converter builds each object from two sources: the device's own
 * record for identity and abilities, and the MMDevice for which roles it is selected in. Content
 * is ignored, and a failing wrapper call ends the task with its code before a list is built.
 */
#include "host/tasks/GetMultimediaDevicesTask.h"

#include "host/JSONHack.h"
#include "host/TaskImplUtil.h"
#include "host/callcontrol/ICallControlWrapper.h"
#include "host/callcontrol/MMDevice.h"
#include "host/tasks/CCWTaskSteps.h"
#include "platform/qdm/DeviceInfo.h"

namespace rivez {

ContentTree GetMultimediaDevicesTask::fromMultimediaDeviceInfo(const std::shared_ptr<MMDevice>& device) {
  ContentTree tree;
  // Covers both a null device and a device without a record; past the next line, device and record
  // can be used without further checks.
  auto record = device ? device->getQdmPtr() : nullptr;
  if (!record) return tree;
  auto flag = [&tree](const char* key, bool value) { tree.put(key, JSONHack::getBool(value)); };
  auto text = [&tree](const char* key, const std::string& value) { tree.put(key, value); };
  // Names pass through escapeUnicode while identifiers go in as they are, so a new field holding a
  // readable name belongs with name, not text.
  auto name = [&tree](const char* key, const std::string& value) {
    tree.put(key, JSONHack::escapeUnicode(value));
  };
  flag("canRecord", record->canRecord());
  flag("canPlayout", record->canPlayout());
  flag("canCapture", record->canCapture());
  flag("isDefault", record->isDefault());
  // Selection is kept per role on the MMDevice rather than in its record, so one device can be
  // selected for recording and not for playout.
  flag("isSelectedRecordingDevice", device->isSelectedRecordingDevice());
  flag("isSelectedPlayoutDevice", device->isSelectedPlayoutDevice());
  flag("isSelectedCaptureDevice", device->isSelectedCaptureDevice());
  text("deviceID", record->getDeviceIdentifier());
  name("deviceName", record->getDeviceName());
  text("vendorID", record->getVendorId());
  text("productID", record->getProductId());
  text("hardwareID", record->getHardwareIdentifier());
  name("recordingName", record->getRecordingDeviceName());
  name("playoutName", record->getPlayoutDeviceName());
  name("captureName", record->getCaptureDeviceName());
  text("recordingID", record->getRecordingDeviceIdentifier());
  text("playoutID", record->getPlayoutDeviceIdentifier());
  text("captureID", record->getCaptureDeviceIdentifier());
  // The wrapper selects devices by name, so the names are what the page sends back.
  name("clientRecordingID", record->getRecordingDeviceName());
  name("clientPlayoutID", record->getPlayoutDeviceName());
  name("clientCaptureID", record->getCaptureDeviceName());
  return tree;
}

void GetMultimediaDevicesTask::execute() {
  CCWTaskStart start;
  if (!CCWTaskSteps::beginIgnoringContent(*this, "GetMultimediaDevicesTask", start)) return;
  CCWTaskSteps::say(start.log, "CCW GetMultimediaDevices");
  std::vector<std::shared_ptr<MMDevice>> devices;
  const auto code = start.wrapper->getMultimediaDevices(&devices);
  if (code != ApiReturnCodeEnum::eNoError) {
    TaskImplUtil::replyError(start.context, code);
    return;
  }
  ContentTree list;
  // A device without a record still takes its place in the array, as an empty object tree, so the
  // array has as many elements as the wrapper's list.
  for (const auto& device : devices) list.push_back(std::make_pair("", fromMultimediaDeviceInfo(device)));
  if (list.empty()) list.put_value(JSONHack::getEmptyArray());  // [], not an empty string
  auto content = std::make_shared<ContentTree>();
  content->add_child("multimediadevices", list);
  TaskImplUtil::replySuccess(start.context, content);
}

}  // namespace rivez
