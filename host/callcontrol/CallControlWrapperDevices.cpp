// Multimedia devices: listing with the devices in use, choosing them, device-monitor events.

#include "host/callcontrol/CallControlWrapper.h"

#include "host/callcontrol/WrapperLog.h"

namespace rivez {

using nuv::qdm::DeviceInfo;
using nuv::qdm::DeviceType;

class CallControlWrapper::MMDeviceImpl : public MMDevice {
 public:
  MMDeviceImpl(const std::shared_ptr<DeviceInfo>& device, bool capture, bool recording, bool playout)
      : capture_(capture), recording_(recording), playout_(playout), device_(device) {}
  bool isSelectedCaptureDevice() override { return capture_; }
  bool isSelectedRecordingDevice() override { return recording_; }
  bool isSelectedPlayoutDevice() override { return playout_; }
  std::shared_ptr<DeviceInfo> getQdmPtr() override { return device_; }

 private:
  bool capture_;
  bool recording_;
  bool playout_;
  std::shared_ptr<DeviceInfo> device_;
};

namespace {

const char* boolText(bool value) { return value ? "true" : "false"; }

std::string _GetDeviceInfoLogString(const std::shared_ptr<DeviceInfo>& d) {
  std::string text = "Device Info: ";
  if (!d) return text + "NULL";
  text += "\r\n\tDeviceIdentifier: " + d->getDeviceIdentifier();
  text += "\r\n\tDeviceName: " + d->getDeviceName();
  text += "\r\n\tVendor Id: " + d->getVendorId();
  text += "\r\n\tProduct ID: " + d->getProductId();
  text += "\r\n\tHardware Identifier: " + d->getHardwareIdentifier();
  text += std::string("\r\n\tcan Record: ") + boolText(d->canRecord());
  text += std::string("\r\n\tcan Playout: ") + boolText(d->canPlayout());
  text += std::string("\r\n\tcan Capture: ") + boolText(d->canCapture());
  text += "\r\n\tDevice Type: " + d->deviceTypeToString(d->getDeviceType());
  text += std::string("\r\n\tis Device Default: ") + boolText(d->isDefault());
  text += "\r\n\tRecording Device Identifier: " + d->getRecordingDeviceIdentifier();
  text += "\r\n\tPlayout Device Identifier: " + d->getPlayoutDeviceIdentifier();
  text += "\r\n\tCapture Device Identifier: " + d->getCaptureDeviceIdentifier();
  text += "\r\n\tRecording Device Name: " + d->getRecordingDeviceName();
  text += "\r\n\tPlayout Device Name: " + d->getPlayoutDeviceName();
  text += "\r\n\tCapture Device Name: " + d->getCaptureDeviceName();
  return text;
}

// The device's ability, identifier and name for one kind.
struct KindView {
  bool can;
  std::string identifier;
  std::string name;
};

KindView view(const DeviceInfo& d, DeviceType kind) {
  switch (kind) {
    case nuv::qdm::DeviceTypeRecording:
      return {d.canRecord(), d.getRecordingDeviceIdentifier(), d.getRecordingDeviceName()};
    case nuv::qdm::DeviceTypePlayout:
      return {d.canPlayout(), d.getPlayoutDeviceIdentifier(), d.getPlayoutDeviceName()};
    case nuv::qdm::DeviceTypeCapture:
      return {d.canCapture(), d.getCaptureDeviceIdentifier(), d.getCaptureDeviceName()};
    default:
      return {false, "", ""};
  }
}

bool selected(const DeviceInfo& d, DeviceType kind, const std::string& inUse) {
  KindView v = view(d, kind);
  return v.can && (v.identifier == inUse || v.name == inUse);
}

}  // namespace

bool CallControlWrapper::findDevice(const std::vector<std::shared_ptr<DeviceInfo>>& devices,
                                    const std::string& name, DeviceType kind) {
  for (const auto& device : devices) {
    if (!device) continue;
    KindView v = view(*device, kind);
    if (v.can && (v.identifier == name || v.name == name)) return true;
  }
  return false;
}

ICallControlWrapper::Code CallControlWrapper::getMultimediaDevices(
    std::vector<std::shared_ptr<MMDevice>>* devices) {
  if (devices == nullptr) return ApiReturnCodeEnum::eInvalidArgument;
  if (!deviceManager_) return ApiReturnCodeEnum::eInvalidState;
  std::shared_ptr<nuv::qdm::DeviceMonitor> monitor = deviceManager_->getDeviceMonitor();
  if (!monitor) return ApiReturnCodeEnum::eCapabilityMissing;

  std::vector<std::shared_ptr<DeviceInfo>> list;
  monitor->getDeviceList(&list);
  RIVEZ_SAY("Number of devices in the system: " + std::to_string(list.size()));

  std::string inUse[3] = {
      audioControl_ ? audioControl_->getRecordingDevice() : std::string(),
      audioControl_ ? audioControl_->getPlayoutDevice() : std::string(),
      videoControl_ ? videoControl_->getCaptureDevice() : std::string()};
  const DeviceType kinds[3] = {nuv::qdm::DeviceTypeRecording, nuv::qdm::DeviceTypePlayout,
                               nuv::qdm::DeviceTypeCapture};
  std::string* chosen[3] = {&recordingDevice_, &playoutDevice_, &captureDevice_};
  using Setter = Code (CallControlWrapper::*)(const std::string&);
  const Setter setters[3] = {&CallControlWrapper::setRecordingDevice,
                             &CallControlWrapper::setPlayoutDevice,
                             &CallControlWrapper::setCaptureDevice};

  for (int k = 0; k < 3; ++k) {
    std::string& local = inUse[k];
    std::string current;
    {
      Lock lock(&devicesMutex_);
      current = *chosen[k];
    }
    if (findDevice(list, local, kinds[k])) {
      if (local != current) {
        if (!findDevice(list, current, kinds[k])) {
          (this->*setters[k])(local);
          Lock lock(&devicesMutex_);
          *chosen[k] = local;
        } else {
          // The user's choice is present again: put it back.
          (this->*setters[k])(current);
        }
      }
      continue;
    }
    bool found = false;
    for (const auto& device : list) {
      if (!device) continue;
      KindView v = view(*device, kinds[k]);
      if (!v.can) continue;
      local = v.name;
      found = true;
      if (device->isDefault()) break;
    }
    if (found) {
      (this->*setters[k])(local);
      Lock lock(&devicesMutex_);
      *chosen[k] = local;
    } else {
      if (kinds[k] != nuv::qdm::DeviceTypePlayout) (this->*setters[k])(std::string());
      Lock lock(&devicesMutex_);
      chosen[k]->clear();
    }
  }

  for (const auto& device : list) {
    RIVEZ_SAY(_GetDeviceInfoLogString(device));
    if (!device) continue;
    devices->push_back(std::make_shared<MMDeviceImpl>(
        device, selected(*device, nuv::qdm::DeviceTypeCapture, inUse[2]),
        selected(*device, nuv::qdm::DeviceTypeRecording, inUse[0]),
        selected(*device, nuv::qdm::DeviceTypePlayout, inUse[1])));
  }
  return ApiReturnCodeEnum::eNoError;
}

ICallControlWrapper::Code CallControlWrapper::setRecordingDevice(const std::string& name) {
  if (!audioControl_) return ApiReturnCodeEnum::eCapabilityMissing;
  if (!audioControl_->setRecordingDevice(name)) return ApiReturnCodeEnum::eInvalidArgument;
  Lock lock(&devicesMutex_);
  recordingDevice_ = name;
  return ApiReturnCodeEnum::eNoError;
}

ICallControlWrapper::Code CallControlWrapper::setPlayoutDevice(const std::string& name) {
  if (!audioControl_) return ApiReturnCodeEnum::eCapabilityMissing;
  if (!audioControl_->setPlayoutDevice(name)) return ApiReturnCodeEnum::eInvalidArgument;
  {
    Lock lock(&devicesMutex_);
    playoutDevice_ = name;
  }
  audioControl_->setRingerDevice(name);
  return ApiReturnCodeEnum::eNoError;
}

ICallControlWrapper::Code CallControlWrapper::setCaptureDevice(const std::string& name) {
  if (!videoControl_) return ApiReturnCodeEnum::eCapabilityMissing;
  if (!videoControl_->setCaptureDevice(name)) return ApiReturnCodeEnum::eInvalidArgument;
  Lock lock(&devicesMutex_);
  captureDevice_ = name;
  return ApiReturnCodeEnum::eNoError;
}

void CallControlWrapper::notifyDeviceObservers() {
  Lock lock(&deviceObserversMutex_);
  for (MultimediaDeviceObserver* observer : deviceObservers_) observer->onMultimediaDeviceChange();
}

void CallControlWrapper::onDeviceAdded(std::shared_ptr<DeviceInfo> device) {
  RIVEZ_SAY("Received Device Added Event:  " + _GetDeviceInfoLogString(device));
  notifyDeviceObservers();
}

void CallControlWrapper::onDeviceRemoved(std::shared_ptr<DeviceInfo> device) {
  RIVEZ_SAY("Received Device Removed Event:  " + _GetDeviceInfoLogString(device));
  notifyDeviceObservers();
}

void CallControlWrapper::onDeviceChanged(std::shared_ptr<DeviceInfo> device) {
  RIVEZ_SAY("Received Device Changed Event:  " + _GetDeviceInfoLogString(device));
  notifyDeviceObservers();
}

}  // namespace rivez
