// The stack's line, device and feature events as call-model events, and what the service
// derives from them: the connection status, the outcome start() waits for, the phone record,
// branch survivability and video enablement; with the device's and lines' own small operations
// (active device and line, ending calls at stop, voicemail, the feature-call gate).

#include "callcontrol/src/callcontrol/CC_ObserverUtil.h"
#include "callcontrol/src/callcontrol/PhoneInfoImpl.h"
#include "callcontrol/src/callcontrol/PhoneModelLists.h"
#include "callcontrol/src/callcontrol/enums/ccapi_names.h"
#include "sipstack/ccapp/ccapi_device.h"
#include "sipstack/ccapp/ccapi_device_info.h"
#include "sipstack/ccapp/ccapi_line.h"
#include "softphonewrapper/CC_TOVAKService.h"
#include "softphonewrapper/CC_TOVAKServiceWrappers.h"
#include "softphonewrapper/ObserverDelivery.h"
#include "softphonewrapper/TOVAKLog.h"
#include "softphonewrapper/TOVAKLineInfoData.h"

namespace nuv {
namespace ecc {
namespace softphone {

namespace {

using LineEvent = CC_LineEventEnum::CC_LineEvent;
using DeviceEvent = CC_DeviceEventEnum::CC_DeviceEvent;
using Status = ConnectionStatusEnum::ConnectionStatus;

// The phone record's model number of this client.
constexpr int kSoftphoneModel = 503;

constexpr LineEvent kLineEvents[] = {
    CC_LineEventEnum::evConfigChanged,          // CCAPI_LINE_EV_CONFIG_CHANGED
    CC_LineEventEnum::evRegStateChanged,        // CCAPI_LINE_EV_REG_STATE
    CC_LineEventEnum::evCapabilitiesChanged,    // CCAPI_LINE_EV_CAPSET_CHANGED
    CC_LineEventEnum::evCallForwardingChanged,  // CCAPI_LINE_EV_CFWDALL
    CC_LineEventEnum::evOther,                  // CCAPI_LINE_EV_RECORD
    CC_LineEventEnum::evOther,                  // CCAPI_LINE_EV_MWI
};
static_assert(sizeof(kLineEvents) / sizeof(kLineEvents[0]) == CCAPI_LINE_EV_MWI + 1, "one per stack line event");

constexpr DeviceEvent kDeviceEvents[] = {
    CC_DeviceEventEnum::evConfigChanged,          // CCAPI_DEVICE_EV_CONFIG_CHANGED
    CC_DeviceEventEnum::evStateChanged,           // CCAPI_DEVICE_EV_STATE
    CC_DeviceEventEnum::evOther,                  // CCAPI_DEVICE_EV_HLOG
    CC_DeviceEventEnum::evPrivacyChanged,         // CCAPI_DEVICE_EV_PRIVACY
    CC_DeviceEventEnum::evOther,                  // CCAPI_DEVICE_EV_IDLE_SET
    CC_DeviceEventEnum::evOther,                  // CCAPI_DEVICE_EV_MWI_LAMP
    CC_DeviceEventEnum::evOther,                  // CCAPI_DEVICE_EV_NOTIFYPROMPT
    CC_DeviceEventEnum::evOther,                  // CCAPI_DEVICE_EV_BOCQ_IDLE_PROMPT
    CC_DeviceEventEnum::evDNDChanged,             // CCAPI_DEVICE_EV_DND
    CC_DeviceEventEnum::evCallServerInfoChanged,  // CCAPI_DEVICE_EV_SERVER_STATUS
    CC_DeviceEventEnum::evOther,                  // CCAPI_DEVICE_EV_YOXA_REQUEST
    CC_DeviceEventEnum::evOther,                  // CCAPI_DEVICE_EV_YOXA_EXEC_URI
    CC_DeviceEventEnum::evOther,                  // CCAPI_DEVICE_EV_BLF
    CC_DeviceEventEnum::evConfigChanged,          // CCAPI_DEVICE_EV_CAMERA_ADMIN_CONFIG_CHANGED
    CC_DeviceEventEnum::evConfigChanged,          // CCAPI_DEVICE_EV_VIDEO_CAP_ADMIN_CONFIG_CHANGED
    CC_DeviceEventEnum::evOther,                  // CCAPI_DEVICE_EV_FCP_CAPSET_CHANGED
};
static_assert(sizeof(kDeviceEvents) / sizeof(kDeviceEvents[0]) == CCAPI_DEVICE_EV_FCP_CAPSET_CHANGED + 1,
              "one per stack device event");

}  // namespace

// ---- line events ----

void CC_TOVAKService::onLineEvent(int event, unsigned short lineId, void* lineInfo) {
  CC_TOVAKService* service = _self.load();
  if (service == nullptr) {
    SP_LOG(svcLog(), NUVLogLevel_Error, "CC_TOVAKService::_self is NULL. Unable to notify observers of line event.");
    return;
  }
  service->handleLineEvent(event, lineId, lineInfo);
}

void CC_TOVAKService::handleLineEvent(int event, unsigned short lineId, void* lineInfo) {
  if (CCAPI_lineInfo_getLineType(static_cast<cc_lineinfo_ref_t>(lineInfo)) == CC_LINE_FEATURE_NONE) {
    SP_LOG(svcLog(), NUVLogLevel_Debug,
           "Suppressing line event " << line_event_getname(event) << " for line with type CC_LINE_FEATURE_NONE");
    return;
  }
  std::shared_ptr<CC_TOVAKLine> line = wrapLine(lineId);
  if (!line) {
    SP_LOG(svcLog(), NUVLogLevel_Error,
           "Unable to notify line observers for line lineId (" << lineId << "), as failed to create CC_LinePtr");
    return;
  }
  std::shared_ptr<CC_TOVAKLineInfo> snapshot = wrapLineInfo(TOVAKLineInfoData(lineId, lineInfo));
  if (!snapshot) {
    SP_LOG(svcLog(), NUVLogLevel_Error,
           "Unable to notify line observers for line lineId (" << lineId << "), as failed to create CC_LineInfoPtr");
    return;
  }
  const LineEvent translated = translateLineEvent(event);
  raiseLineEvent(translated, line, snapshot);
  if (translated == CC_LineEventEnum::evRegStateChanged) notifyConnectionStatus(line, snapshot);
}

CC_LineEventEnum::CC_LineEvent CC_TOVAKService::translateLineEvent(int event) {
  LineEvent translated = CC_LineEventEnum::evOther;
  if (event < 0 || event > CCAPI_LINE_EV_MWI) {
    SP_LOG(svcLog(), NUVLogLevel_Warning,
           "Unexpected event received from TOVAK (" << event << "). TOVAK may have added new events.");
  } else {
    translated = kLineEvents[event];
  }
  SP_LOG(svcLog(), NUVLogLevel_Debug,
         "Translating raw line event: " << line_event_getname(event) << " to "
                                        << CC_LineEventEnum::toString(translated));
  return translated;
}

void CC_TOVAKService::raiseLineEvent(CC_LineEventEnum::CC_LineEvent event, std::shared_ptr<CC_Line> line,
                                     std::shared_ptr<CC_LineInfo> info) {
  if (!line || !info) return;
  SP_LOG(svcLog(), NUVLogLevel_Info,
         "raiseLineEvent(" << CC_LineEventEnum::toString(event) << ", " << line->toString() << ", ["
                           << info->getNumber() << "|" << (info->getRegState() ? "INS" : "OOS") << "] )");
  deliverToObservers(ccObservers, [&](CC_Observer* observer) { observer->onLineEvent(event, line, info); });
}

// ---- device and feature events ----

void CC_TOVAKService::onDeviceEvent(int event, unsigned int handle, void* deviceInfo) {
  CC_TOVAKService* service = _self.load();
  if (service == nullptr) {
    SP_LOG(svcLog(), NUVLogLevel_Error,
           "CC_TOVAKService::_self is NULL. Unable to notify observers of device event.");
    return;
  }
  service->handleDeviceEvent(event, handle, deviceInfo);
}

void CC_TOVAKService::handleDeviceEvent(int event, unsigned int handle, void* deviceInfo) {
  std::shared_ptr<CC_TOVAKDevice> device = wrapDevice(handle);
  if (!device) {
    SP_LOG(svcLog(), NUVLogLevel_Error,
           "Unable to notify device observers for device handle (" << handle
                                                                    << "), as failed to create CC_TOVAKDevicePtr");
    return;
  }
  std::shared_ptr<CC_TOVAKDeviceInfo> snapshot = wrapDeviceInfo(deviceInfo);
  if (!snapshot) {
    SP_LOG(svcLog(), NUVLogLevel_Error,
           "Unable to notify call observers for device handle (" << handle
                                                                  << "), as failed to create CC_TOVAKDeviceInfoPtr");
    return;
  }
  if (event == CCAPI_DEVICE_EV_CONFIG_CHANGED || event == CCAPI_DEVICE_EV_VIDEO_CAP_ADMIN_CONFIG_CHANGED)
    bVideoEnabled = snapshot->isVideoEnabled();
  if (event == CCAPI_DEVICE_EV_SERVER_STATUS) setBocq(isUsingBocqServer(snapshot));
  const DeviceEvent translated = translateDeviceEvent(event);
  raiseDeviceEvent(translated, device, snapshot);
  updateStatesFromDeviceEvent(translated, deviceInfo);
}

void CC_TOVAKService::onFeatureEvent(int event, unsigned int handle, void* featureInfo) {
  CC_TOVAKService* service = _self.load();
  if (service == nullptr) {
    SP_LOG(svcLog(), NUVLogLevel_Error,
           "CC_TOVAKService::_self is NULL. Unable to notify observers of device event.");
    return;
  }
  service->handleFeatureEvent(event, handle, featureInfo);
}

void CC_TOVAKService::handleFeatureEvent(int event, unsigned int handle, void* featureInfo) {
  std::shared_ptr<CC_TOVAKDevice> device = wrapDevice(handle);
  if (!device) {
    SP_LOG(svcLog(), NUVLogLevel_Error,
           "Unable to notify device observers for device handle (" << handle << "), as failed to create CC_DevicePtr");
    return;
  }
  std::shared_ptr<CC_TOVAKFeatureInfo> feature = wrapFeatureInfo(featureInfo);
  if (!feature) {
    SP_LOG(svcLog(), NUVLogLevel_Error,
           "Unable to notify call observers for feature info handle (0x"
               << Hex(featureInfo) << "), as failed to create CC_FeatureInfoPtr");
    return;
  }
  raiseFeatureEvent(translateDeviceEvent(event), device, feature);
}

CC_DeviceEventEnum::CC_DeviceEvent CC_TOVAKService::translateDeviceEvent(int event) {
  DeviceEvent translated = CC_DeviceEventEnum::evOther;
  if (event < 0 || event > CCAPI_DEVICE_EV_FCP_CAPSET_CHANGED) {
    SP_LOG(svcLog(), NUVLogLevel_Warning,
           "Unexpected event received from TOVAK (" << event << "). TOVAK may have added new events.");
  } else {
    translated = kDeviceEvents[event];
  }
  SP_LOG(svcLog(), NUVLogLevel_Debug,
         "Translating raw device event: " << device_event_getname(event) << " to "
                                          << CC_DeviceEventEnum::toString(translated));
  return translated;
}

void CC_TOVAKService::raiseDeviceEvent(CC_DeviceEventEnum::CC_DeviceEvent event, std::shared_ptr<CC_Device> device,
                                       std::shared_ptr<CC_DeviceInfo> info) {
  if (!device || !info) return;
  SP_LOG(svcLog(), NUVLogLevel_Info,
         "raiseDeviceEvent(" << CC_DeviceEventEnum::toString(event) << ", " << device->toString() << ", ["
                             << info->getDeviceName() << "] )");
  deliverToObservers(ccObservers, [&](CC_Observer* observer) { observer->onDeviceEvent(event, device, info); });
}

void CC_TOVAKService::raiseFeatureEvent(CC_DeviceEventEnum::CC_DeviceEvent event, std::shared_ptr<CC_Device> device,
                                        std::shared_ptr<CC_FeatureInfo> info) {
  if (!device || !info) return;
  SP_LOG(svcLog(), NUVLogLevel_Info,
         "raiseFeatureEvent(" << CC_DeviceEventEnum::toString(event) << ", " << device->toString() << ", ["
                              << info->getDisplayName() << "] )");
  deliverToObservers(ccObservers, [&](CC_Observer* observer) { observer->onFeatureEvent(event, device, info); });
}

void CC_TOVAKService::updateStatesFromDeviceEvent(CC_DeviceEventEnum::CC_DeviceEvent event, void* deviceInfo) {
  if (event != CC_DeviceEventEnum::evStateChanged) return;
  cc_deviceinfo_ref_t ref = static_cast<cc_deviceinfo_ref_t>(deviceInfo);
  const cc_service_state_t state = CCAPI_DeviceInfo_getServiceState(ref);
  const cc_cause_t cause = CCAPI_DeviceInfo_getServiceCause(ref);
  if (state == CC_STATE_INS) {
    if (cause == CC_CAUSE_REG_TERMINATED_OVERRIDDEN) {
      SP_LOG(svcLog(), NUVLogLevel_Info,
             "Device has now been registered elsewhere, wait for line evRegStateChanged event before updating "
             "connection status");
      bRegistrationOverridden = true;
    } else {
      startResult = eStarted;
      startLatch.countDown();
    }
  } else if (state == CC_STATE_OOS) {
    if (cause == CC_CAUSE_REG_REJECT_REG_ELSEWHERE) {
      SP_LOG(svcLog(), NUVLogLevel_Info,
             "Device already registered elsewhere, wait for not-started event before returning failure cause");
      bRegisteredElsewhere = true;
    } else if (cause == CC_CAUSE_NOT_STARTED && bRegisteredElsewhere) {
      startResult = eRegisteredElsewhere;
      bRegisteredElsewhere = false;
      startLatch.countDown();
    } else if (!bRegisteredElsewhere && !bRegistrationOverridden) {
      SP_LOG(svcLog(), NUVLogLevel_Debug, "Unexpected CC_STATE_OOS - may occur while starting up, ignoring");
    }
  }
  if (std::shared_ptr<PhoneInfo> phone = getPhoneInfo(deviceName))
    notifyPhoneEventObservers(PhoneEventType::eFound, phone);
}

bool CC_TOVAKService::isUsingBocqServer(const std::shared_ptr<CC_TOVAKDeviceInfo>& deviceInfo) {
  if (!deviceInfo) return false;
  const std::vector<std::shared_ptr<CC_CallServerInfo>> servers = deviceInfo->getCallServers();
  for (size_t i = 0; i < servers.size(); ++i) {
    if (servers[i]->getCallServerStatus() != CC_BRIXA_STATUS_ACTIVE) continue;
    SP_LOG(svcLog(), NUVLogLevel_Debug, "Found Active Server " << i);
    if (servers[i]->getCallServerMode() == CC_MODE_BOCQ) {
      SP_LOG(svcLog(), NUVLogLevel_Debug, "IS BOCQ ");
      return true;
    }
    SP_LOG(svcLog(), NUVLogLevel_Debug, "is NOT BOCQ ");
    return false;
  }
  SP_LOG(svcLog(), NUVLogLevel_Debug, "Active Server not found ");
  return false;
}

// ---- connection status and phone record ----

void CC_TOVAKService::notifyConnectionStatus(const std::shared_ptr<CC_Line>&, const std::shared_ptr<CC_LineInfo>& info) {
  if (bStopping) {
    SP_LOG(svcLog(), NUVLogLevel_Debug, "TOVAK is shutting down. Ignoring notifyConnectionStatus() request.");
    return;
  }
  if (!info) return;
  Status status;
  if (info->getRegState()) {
    status = ConnectionStatusEnum::eReady;
  } else if (bRegistrationOverridden.exchange(false)) {
    status = ConnectionStatusEnum::eConnectionTerminated;
  } else if (!info->getCallsByState(CC_CallStateEnum::Connected).empty()) {
    status = ConnectionStatusEnum::eRecoveryPending;
  } else if (currentLocalAddress() == "0.0.0.0") {
    status = ConnectionStatusEnum::eAwaitingIpAddress;
  } else {
    status = ConnectionStatusEnum::eRegistering;
  }
  notifyConnectionStatusObservers(status);
}

void CC_TOVAKService::notifyConnectionStatus(const std::shared_ptr<CC_CallInfo>& callInfo) {
  std::shared_ptr<CC_Line> line = callInfo ? callInfo->getline() : nullptr;
  if (!line) {
    SP_LOG(svcLog(), NUVLogLevel_Error, "Unable to notify connection status on call event, as failed to obtain CC_LinePtr");
    return;
  }
  std::shared_ptr<CC_LineInfo> info = line->getLineInfo();
  if (!info) {
    SP_LOG(svcLog(), NUVLogLevel_Error,
           "Unable to notify connection status on call event, as failed to obtain CC_LineInfoPtr");
    return;
  }
  notifyConnectionStatus(line, info);
}

void CC_TOVAKService::notifyConnectionStatusObservers(ConnectionStatusEnum::ConnectionStatus status) {
  const std::string name = ConnectionStatusEnum::toString(status);
  SP_LOG(svcLog(), NUVLogLevel_Info, "ConnectionStatus change " << name);
  {
    std::lock_guard<std::mutex> lock(stateMutex);
    connectionStatus = status;
  }
  SP_LOG(svcLog(), NUVLogLevel_Info, "Dispatching ConnectionStatus " << name);
  deliverToObservers(connectionStatusObservers,
                     [&](ConnectionStatusObserver* observer) { observer->onConnectionStatusChange(status); });
}

void CC_TOVAKService::notifyPhoneEventObservers(PhoneEventType::PhoneEvent event, std::shared_ptr<PhoneInfo> phone) {
  if (!phone) return;
  SP_LOG(svcLog(), NUVLogLevel_Info,
         "dispatching PhoneEvent " << PhoneEventType::toString(event) << ": " << phone->getName()
                                   << ", DNs=" << phone->getLineDNs().size());
  deliverToObservers(phoneObservers, [&](Phone_Observer* observer) { observer->onPhoneEvent(event, phone); });
}

std::shared_ptr<PhoneInfo> CC_TOVAKService::getPhoneInfo(const std::string& name) {
  if (name != deviceName) return nullptr;
  std::shared_ptr<CC_Device> device = getActiveDevice();
  if (!device) return nullptr;
  std::shared_ptr<PhoneInfoImpl> phone = std::make_shared<PhoneInfoImpl>();
  phone->setName(name);
  phone->setModel(kSoftphoneModel);
  const std::vector<std::string> clients = PhoneModelLists::softClientDescriptions();
  phone->setModelDescription(clients.empty() ? std::string() : clients.front());
  {
    ::Lock lock(&configMutex);
    phone->setConfig(xmlConfig);
  }
  phone->setConfigStatus(configStatus.load());
  std::shared_ptr<CC_DeviceInfo> info = device->getDeviceInfo();
  std::vector<std::string> numbers;
  if (info) {
    for (const std::shared_ptr<CC_Line>& line : info->getLines()) {
      if (std::shared_ptr<CC_LineInfo> lineInfo = line->getLineInfo()) numbers.push_back(lineInfo->getNumber());
    }
  }
  phone->setLineDNs(numbers);
  if (!bStarted) {
    phone->setServiceState(ServiceStateType::eOutOfService);
  } else if (info && info->getServiceState() == CC_STATE_INS) {
    phone->setServiceState(ServiceStateType::eInService);
  } else if (info && info->getServiceState() == CC_STATE_OOS) {
    phone->setServiceState(ServiceStateType::eOutOfService);
  }
  return phone;
}

std::shared_ptr<CC_Service::PhoneInfoList> CC_TOVAKService::getAllPhoneInfos() {
  std::shared_ptr<PhoneInfoList> list = std::make_shared<PhoneInfoList>();
  if (std::shared_ptr<PhoneInfo> phone = getPhoneInfo(deviceName)) list->push_back(phone);
  return list;
}

// ---- device, lines and their store hooks ----

std::shared_ptr<CC_Device> CC_TOVAKService::getActiveDevice() {
  return wrapDevice(static_cast<unsigned int>(CCAPI_Device_getDeviceID()));
}

std::shared_ptr<CC_Line> CC_TOVAKService::getActiveLine() {
  std::shared_ptr<CC_Device> device = getActiveDevice();
  std::shared_ptr<CC_DeviceInfo> info = device ? device->getDeviceInfo() : nullptr;
  if (!info) return nullptr;
  const std::vector<std::shared_ptr<CC_Line>> lines = info->getLines();
  return lines.empty() ? nullptr : lines.front();
}

std::shared_ptr<CC_TOVAKDevice> CC_TOVAKService::wrapDevice(unsigned int deviceHandle) {
  if (!wrappers) return nullptr;
  return wrappers->devices.wrap(deviceHandle);
}

std::shared_ptr<CC_TOVAKLine> CC_TOVAKService::wrapLine(unsigned short lineId) {
  if (!wrappers) return nullptr;
  return wrappers->lines.wrap(lineId);
}

std::shared_ptr<CC_TOVAKDeviceInfo> CC_TOVAKService::wrapDeviceInfo(void* deviceInfoRef) {
  if (!wrappers) return nullptr;
  return wrappers->deviceInfos.wrap(deviceInfoRef);
}

std::shared_ptr<CC_TOVAKFeatureInfo> CC_TOVAKService::wrapFeatureInfo(void* featureRef) {
  if (!wrappers) return nullptr;
  return wrappers->featureInfos.wrap(featureRef);
}

std::shared_ptr<CC_TOVAKCallServerInfo> CC_TOVAKService::wrapCallServerInfo(void* callServerRef) {
  if (!wrappers) return nullptr;
  return wrappers->callServerInfos.wrap(callServerRef);
}

std::shared_ptr<CC_TOVAKLineInfo> CC_TOVAKService::wrapLineInfo(const TOVAKLineInfoData& data) {
  if (!wrappers) return nullptr;
  return wrappers->lineInfos.wrap(data);
}

void CC_TOVAKService::onWrapperObjectCreated(std::shared_ptr<CC_TOVAKLine> line) {
  if (!line) return;
  if (std::shared_ptr<CC_LineInfo> info = line->getLineInfo()) raiseLineEvent(CC_LineEventEnum::evCreated, line, info);
}

void CC_TOVAKService::onWrapperObjectDestroyed(std::shared_ptr<CC_TOVAKLine> line) {
  if (!line) return;
  if (std::shared_ptr<CC_LineInfo> info = line->getLineInfo())
    raiseLineEvent(CC_LineEventEnum::evDestroyed, line, info);
}

void CC_TOVAKService::onWrapperObjectCreated(std::shared_ptr<CC_TOVAKDevice> device) {
  if (!device) return;
  if (std::shared_ptr<CC_DeviceInfo> info = device->getDeviceInfo())
    raiseDeviceEvent(CC_DeviceEventEnum::evCreated, device, info);
}

void CC_TOVAKService::onWrapperObjectDestroyed(std::shared_ptr<CC_TOVAKDevice> device) {
  if (!device) return;
  if (std::shared_ptr<CC_DeviceInfo> info = device->getDeviceInfo())
    raiseDeviceEvent(CC_DeviceEventEnum::evDestroyed, device, info);
}

// ---- ending calls at stop ----

void CC_TOVAKService::endAllActiveEndableCalls() {
  std::shared_ptr<CC_Device> device = getActiveDevice();
  std::shared_ptr<CC_DeviceInfo> info = device ? device->getDeviceInfo() : nullptr;
  if (!info) return;
  CC_ObserverUtil util("CC_TOVAKService::endAllActiveEndableCalls");
  addCC_Observer(&util);
  endAllCallsWithEndCallCaps(info, &util);
  removeCC_Observer(&util);
}

void CC_TOVAKService::endAllCallsWithEndCallCaps(const std::shared_ptr<CC_DeviceInfo>& deviceInfo,
                                                 CC_ObserverUtil* util) {
  for (const std::shared_ptr<CC_Call>& call : deviceInfo->getCalls()) {
    std::shared_ptr<CC_CallInfo> info = call->getCallInfo();
    if (!info) {
      SP_LOG(svcLog(), NUVLogLevel_Warning,
             "Expect CC_CallStateEnum::Connected call. Found Call with no CallInfo (CC_CallStateEnum::OnHook?).");
      continue;
    }
    const std::string parties = info->getCallingPartyNumber() + " -> " + info->getCalledPartyNumber() + " [" +
                                CC_CallStateEnum::toString(info->getCallState()) + "]";
    if (info->hasCapability(CC_CallCapabilityEnum::canEndCall)) {
      SP_LOG(svcLog(), NUVLogLevel_Debug, "ending call with canEndCall caps : " << parties);
      call->endCall();
      util->waitForCallState(static_cast<unsigned>(waits_.endCall), CC_CallStateEnum::OnHook, call);
    } else {
      SP_LOG(svcLog(), NUVLogLevel_Warning, "Expect Connected call to have canEndCall caps : " << parties);
    }
  }
}

// ---- voicemail and the feature-call gate ----

bool CC_TOVAKService::isVoicemailConfigured() { return !getVoicemailPilotNumber().empty(); }

std::string CC_TOVAKService::getVoicemailPilotNumber() {
  std::lock_guard<std::mutex> lock(settingsMutex);
  return voicemailPilotNumber;
}

void CC_TOVAKService::setNextCallForwardingNumber(const std::string& number) {
  SP_LOG(svcLog(), NUVLogLevel_Debug, "Setting nextCallForwardingNumber = '" << number << "'");
  std::lock_guard<std::mutex> lock(stateMutex);
  nextCallForwardingNumber = number;
  bNextCallForwardingVoicemail = false;
}

void CC_TOVAKService::setNextCallForwardingVoicemail() {
  SP_LOG(svcLog(), NUVLogLevel_Debug, "Setting setNextCallForwardingVoicemail");
  std::lock_guard<std::mutex> lock(stateMutex);
  bNextCallForwardingVoicemail = true;
  nextCallForwardingNumber.clear();
}

bool CC_TOVAKService::canStartFeatureCall() {
  std::lock_guard<std::mutex> lock(stateMutex);
  return bCanStartFeatureCall && nextCallForwardingNumber.empty() && !bNextCallForwardingVoicemail;
}

bool CC_TOVAKService::reserveFeatureCall() {
  {
    std::lock_guard<std::mutex> lock(stateMutex);
    if (!bCanStartFeatureCall || !nextCallForwardingNumber.empty() || bNextCallForwardingVoicemail) return false;
    bCanStartFeatureCall = false;
  }
  SP_LOG(svcLog(), NUVLogLevel_Debug, "Setting bCanStartFeatureCall = 'false'");
  std::shared_ptr<CC_Line> line = getActiveLine();
  if (line) {
    raiseLineEvent(CC_LineEventEnum::evCapabilitiesChanged, line, line->getLineInfo());
  } else {
    SP_LOG(svcLog(), NUVLogLevel_Warning, "Unable to raise line event - call info line was NULL");
  }
  return true;
}

void CC_TOVAKService::abandonFeatureCall(unsigned int callHandle) {
  if (callHandle != 0 && wrappers) {
    if (std::shared_ptr<CC_TOVAKCall> call = wrappers->calls.find(callHandle)) call->endCall();
    wrappers->calls.release(callHandle);
  }
  setCanStartFeatureCall(true);
}

void CC_TOVAKService::setCanStartFeatureCall(bool value) {
  SP_LOG(svcLog(), NUVLogLevel_Debug, "Setting bCanStartFeatureCall = '" << (value ? "true" : "false") << "'");
  std::string number;
  bool voicemail = false;
  bool restart = false;
  bool changed = false;
  {
    std::lock_guard<std::mutex> lock(stateMutex);
    if (value && (!nextCallForwardingNumber.empty() || bNextCallForwardingVoicemail)) {
      // The queued request takes the gate at once: it stays closed for it.
      number.swap(nextCallForwardingNumber);
      voicemail = bNextCallForwardingVoicemail;
      bNextCallForwardingVoicemail = false;
      bCanStartFeatureCall = false;
      restart = true;
    } else {
      changed = bCanStartFeatureCall != value;
      bCanStartFeatureCall = value;
    }
  }
  if (restart) {
    std::shared_ptr<CC_TOVAKLine> line = std::dynamic_pointer_cast<CC_TOVAKLine>(getActiveLine());
    if (line && line->setCallForwarding(number, voicemail, true)) return;
    // Failed: the gate opens (a failure inside the line has opened it already).
    setCanStartFeatureCall(true);
    return;
  }
  if (!changed) return;
  std::shared_ptr<CC_Line> line = getActiveLine();
  if (line) {
    raiseLineEvent(CC_LineEventEnum::evCapabilitiesChanged, line, line->getLineInfo());
  } else {
    SP_LOG(svcLog(), NUVLogLevel_Warning, "Unable to raise line event - call info line was NULL");
  }
}

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv
