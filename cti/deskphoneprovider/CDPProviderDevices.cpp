// The user's devices as the server announces them, and the remote-destination operations of
// CDPProvider.

#include "cti/deskphoneprovider/CDPDevice.h"
#include "cti/deskphoneprovider/CDPProvider.h"
#include "cti/deskphoneprovider/ConvertString.h"
#include "cti/phonelog/Trace.h"
#include "cti/quozpdu/ProviderEvents.h"
#include "cti/quozpdu/ProviderRequests.h"
#include "cti/quozpdu/Responses.h"

std::vector<IDPDevice*> CDPProvider::GetDevices() {
  CLogFunc trace(DP_LOG_INFO, "CDPProvider::GetDevices");
  Lock lock(&m_deviceMutex);
  std::vector<IDPDevice*> out;
  out.reserve(m_devices.size());
  for (auto& entry : m_devices) out.push_back(entry.second);
  return out;
}

IDPDevice* CDPProvider::GetDevice(const std::string& strPhysicalDeviceIdentifier) {
  CVarAdapter name(strPhysicalDeviceIdentifier);
  CFuncPI p("strPhysicalDeviceIdentifier.c_str()", &name);
  CLogFunc trace(DP_LOG_INFO, "CDPProvider::GetDevice", &p);
  Lock lock(&m_deviceMutex);
  auto it = m_devices.find(strPhysicalDeviceIdentifier);
  return it == m_devices.end() ? nullptr : it->second;
}

bool CDPProvider::WithDevice(IDPDevice* device, DeviceAction* action) {
  CLogFunc trace(DP_LOG_INFO, "CDPProvider::WithDevice");
  Lock lock(&m_deviceMutex);
  for (auto& entry : m_devices) {
    if (entry.second == device) {
      if (action != nullptr) action->Execute(device);
      return true;
    }
  }
  return false;
}

int CDPProvider::GetRemoteDestinationCount() {
  Lock lock(&m_deviceMutex);
  int count = 0;
  for (auto& entry : m_devices) count += static_cast<int>(entry.second->GetRemoteDestinationCount());
  return count;
}

std::shared_ptr<IDPRemoteDestinationInfo> CDPProvider::FindRemoteDestinationInfo(const std::string& number,
                                                                                 std::string& deviceName) {
  Lock lock(&m_deviceMutex);
  for (auto& entry : m_devices) {
    auto found = entry.second->FindRemoteDestinationInfo(number);
    if (found) {
      deviceName = entry.second->GetDeviceName();
      return found;
    }
  }
  return nullptr;
}

void CDPProvider::AddRemoteDestination(const std::string& deviceName, const std::string& name,
                                       const std::string& number, bool isActive) {
  CVarAdapter n(name), num(number), act(isActive);
  CFuncPI p1("name.c_str()", &n), p2("number.c_str()", &num), p3("isActive", &act);
  CLogFunc trace(DP_LOG_DEBUG, "CDPProvider::AddRemoteDestination", &p1, &p2, &p3);
  ProviderDeviceAddRemoteDestinationRequest request;
  request.deviceName = deviceName;
  request.destinationNumber = number;
  request.unicodeName = convertString(name);
  request.active = isActive;
  SendRequest(request, this);
}

void CDPProvider::UpdateRemoteDestination(const std::string& deviceName, const std::string& name,
                                          const std::string& number, const std::string& newNumber,
                                          bool isActive) {
  CVarAdapter n(name), num(number), nn(newNumber), act(isActive);
  CFuncPI p1("name.c_str()", &n), p2("number.c_str()", &num), p3("newNumber.c_str()", &nn), p4("isActive", &act);
  CLogFunc trace(DP_LOG_DEBUG, "CDPProvider::UpdateRemoteDestination", &p1, &p2, &p3, &p4);
  ProviderDeviceUpdateRemoteDestinationRequest request;
  request.deviceName = deviceName;
  request.destinationNumber = number;
  request.unicodeName = convertString(name);
  request.newDestinationNumber = newNumber;
  request.active = isActive;
  SendRequest(request, this);
}

void CDPProvider::RemoveRemoteDestination(const std::string& deviceName, const std::string& number,
                                          bool removeOnly) {
  CVarAdapter num(number);
  CFuncPI p("number.c_str()", &num);
  CLogFunc trace(DP_LOG_DEBUG, "CDPProvider::RemoveRemoteDestination", &p);
  {
    std::lock_guard<std::mutex> lock(m_pendingRdMutex);
    m_bRemoveOnly = removeOnly;
  }
  ProviderDeviceRemoveRemoteDestinationRequest request;
  request.deviceName = deviceName;
  request.destinationNumber = number;
  SendRequest(request, this);
}

void CDPProvider::SetActiveRemoteDestination(const std::string& deviceName, const std::string& name,
                                             const std::string& number) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPProvider::SetActiveRemoteDestination");
  auto firstOf = [this](const std::string& device, std::shared_ptr<IDPRemoteDestinationInfo>& first) -> bool {
    Lock lock(&m_deviceMutex);
    auto it = m_devices.find(device);
    if (it == m_devices.end()) return false;
    auto list = it->second->GetRemoteDestinations();
    if (!list.empty()) first = list.front();
    return true;
  };
  auto storePending = [this, &deviceName, &name, &number]() {
    std::lock_guard<std::mutex> lock(m_pendingRdMutex);
    m_pendingRdDevice = deviceName;
    m_pendingRdName = name;
    m_pendingRdNumber = number;
  };

  if (number.empty()) {
    CLogFunc t(DP_LOG_DEBUG, "No remote destination specified, try to use existing.");
    std::shared_ptr<IDPRemoteDestinationInfo> first;
    if (!firstOf(deviceName, first)) {
      CLogFunc t2(DP_LOG_DEBUG, "Device not found");
      return;
    }
    if (!first) {
      CLogFunc t2(DP_LOG_DEBUG, "Device has no remote destination");
      SendEvent(this, DP_EV_PROVIDER_NO_RD);
      return;
    }
    UpdateRemoteDestination(deviceName, first->GetName(), first->GetNumber(), first->GetNumber(), true);
    return;
  }

  std::string owner;
  auto found = FindRemoteDestinationInfo(number, owner);
  if (found) {
    if (owner == deviceName) {
      UpdateRemoteDestination(deviceName, name, found->GetNumber(), found->GetNumber(), true);
    } else {
      storePending();
      RemoveRemoteDestination(owner, number, false);
    }
    return;
  }

  std::vector<std::shared_ptr<IDPRemoteDestinationInfo>> list;
  {
    Lock lock(&m_deviceMutex);
    auto it = m_devices.find(deviceName);
    if (it == m_devices.end()) {
      CLogFunc t(DP_LOG_DEBUG, "Device not found");
      return;
    }
    list = it->second->GetRemoteDestinations();
  }
  for (auto& rd : list) {
    if (rd->GetName() == name) {
      CLogFunc t(DP_LOG_DEBUG, "Found an RD match by name, updating to new number.");
      UpdateRemoteDestination(deviceName, name, rd->GetNumber(), number, true);
      return;
    }
  }
  if (GetRemoteDestinationCount() > kMaxRemoteDestinationsBeforeReplace) {
    if (list.empty()) {
      // The limit is reached on other devices; there is nothing of this one to replace.
      dp_log(DP_LOG_WARNING, " Maximum number of remote destinations reached, none on device %s to replace.",
             deviceName.c_str());
      SendEvent(this, DP_EV_PROVIDER_RD_FAILED);
      return;
    }
    CLogFunc t(DP_LOG_DEBUG, "Maximum number of remote destinations reached, delete first remote destination.");
    storePending();
    RemoveRemoteDestination(deviceName, list.front()->GetNumber(), false);
    return;
  }
  AddRemoteDestination(deviceName, name, number, true);
}

void CDPProvider::HandleResponse_RemoteDestinationChange(std::string* message) {
  ProviderDeviceUpdateRemoteDestinationResponse resp;
  DecodeMessage(message, resp);
  SendEvent(this, resp.result != 0 ? DP_EV_PROVIDER_RD_FAILED : DP_EV_PROVIDER_RD_CHANGED);
}

void CDPProvider::HandleResponse_DeviceRemoveRemoteDestination(std::string* message) {
  ProviderDeviceUpdateRemoteDestinationResponse resp;
  DecodeMessage(message, resp);
  std::string device, name, number;
  {
    std::lock_guard<std::mutex> lock(m_pendingRdMutex);
    if (m_bRemoveOnly) {
      m_bRemoveOnly = false;
      if (resp.result != 0)
        dp_log(DP_LOG_ERROR, " Failed to remove remote destination, result=0x%x", static_cast<unsigned>(resp.result));
      return;
    }
    if (resp.result == 0 && !m_pendingRdNumber.empty()) {
      device.swap(m_pendingRdDevice);
      name.swap(m_pendingRdName);
      number.swap(m_pendingRdNumber);
    }
  }
  if (resp.result != 0) {
    SendEvent(this, DP_EV_PROVIDER_RD_FAILED);
    return;
  }
  if (!number.empty()) AddRemoteDestination(device, name, number, true);
}

void CDPProvider::DeviceBackInService(const std::string& name) {
  auto it = m_devices.find(name);
  dp_log(DP_LOG_INFO, " Provider: device %s is back in service", name.c_str());
  it->second->InService();
}

void CDPProvider::HandleEvent_DeviceRegistered(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPProvider::HandleEvent_DeviceRegistered");
  DeviceRegisteredEvent event;
  DecodeMessage(message, event);
  if (event.controlState == 0) return;
  const std::string& name = event.deviceInfo.deviceName;
  Lock lock(&m_deviceMutex);
  if (m_devices.count(name) != 0)
    DeviceBackInService(name);
  else
    m_devices[name] = new CDPDevice(this, name, event.deviceInfo.modelNumber);
}

void CDPProvider::DeviceOutOfService(const std::string& name, bool close) {
  Lock lock(&m_deviceMutex);
  auto it = m_devices.find(name);
  if (it == m_devices.end()) return;
  dp_log(DP_LOG_INFO, " Provider: device %s is out of service", name.c_str());
  it->second->OutOfService(close);
}

void CDPProvider::HandleEvent_DeviceUnregistered(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPProvider::HandleEvent_DeviceUnregistered");
  DeviceUnregisteredEvent event;
  DecodeMessage(message, event);
  DeviceOutOfService(event.deviceInfo.deviceName, true);
}

void CDPProvider::HandleEvent_ProviderUserChanged(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPProvider::HandleEvent_ProviderUserChanged");
  ProviderUserChangedEvent event;
  DecodeMessage(message, event);
  if (event.changeKind != 2) return;
  DeviceOutOfService(event.deviceInfo.deviceName, false);
}

void CDPProvider::HandleEvent_ProviderDeviceLineInfo(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPProvider::HandleEvent_ProviderDeviceLineInfo");
  ProviderDeviceLineInfoEvent event;
  DecodeMessage(message, event);
  if (event.controlState == 0) return;
  Lock lock(&m_deviceMutex);
  if (m_devices.count(event.deviceName) != 0)
    DeviceBackInService(event.deviceName);
  else
    m_devices[event.deviceName] = new CDPDevice(this, event);
}

void CDPProvider::HandleEvent_ProviderDeviceRegisteredWithLineInfo(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPProvider::HandleEvent_ProviderDeviceRegisteredWithLineInfo");
  ProviderDeviceRegisteredWithLineInfoEvent event;
  DecodeMessage(message, event);
  if (event.controlState == 0) return;
  Lock lock(&m_deviceMutex);
  if (m_devices.count(event.deviceName) != 0)
    DeviceBackInService(event.deviceName);
  else
    dp_log(DP_LOG_WARNING, " Provider: device %s is back in service, but we don't know its type, so ignoring",
           event.deviceName.c_str());
}

void CDPProvider::HandleEvent_ProviderConfigurationChanged_V2(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPProvider::HandleEvent_ProviderConfigurationChanged_V2");
  ProviderDeviceConfigurationChangedEvent_V2 event;
  DecodeMessage(message, event);
  CDPDevice* device = nullptr;
  {
    Lock lock(&m_deviceMutex);
    auto it = m_devices.find(event.deviceName);
    if (it != m_devices.end()) device = it->second;
  }
  if (device == nullptr) return;
  device->SetRemoteDestinations(event.configChange.remoteDestinations);
  SendEvent(device, DP_EV_DEVICE_CONFIG_CHANGED);
}

void CDPProvider::HandleResponse_ProviderGetDeviceInfo(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPProvider::HandleResponse_ProviderGetDeviceInfo");
  ProviderGetDeviceInfoResponse resp;
  DecodeMessage(message, resp);
  m_deviceInfoHandle = resp.deviceInfoQueryHandle;
  GetDeviceInfoFetchRequest fetch(m_deviceInfoHandle, kDeviceFetchPage);
  SendRequest(fetch, this);
}

void CDPProvider::HandleResponse_GetDeviceInfoFetch(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPProvider::HandleResponse_GetDeviceInfoFetch");
  GetDeviceInfoFetchResponse resp;
  DecodeMessage(message, resp);
  for (const DeviceInfo& info : resp.devices) {
    Lock lock(&m_deviceMutex);
    if (m_devices.count(info.deviceName) != 0)
      DeviceBackInService(info.deviceName);
    else
      m_devices[info.deviceName] = new CDPDevice(this, info.deviceName, info.modelNumber);
  }
  if (resp.moreDevices) {
    GetDeviceInfoFetchRequest fetch(m_deviceInfoHandle, kDeviceFetchPage);
    SendRequest(fetch, this);
  } else {
    GetDeviceInfoCloseRequest close(m_deviceInfoHandle);
    SendRequest(close, this);
  }
}
