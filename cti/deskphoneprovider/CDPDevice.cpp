#include "cti/deskphoneprovider/CDPDevice.h"

#include "cti/deskphoneprovider/CDPLine.h"
#include "cti/deskphoneprovider/CDPCall.h"
#include "cti/deskphoneprovider/CDPProvider.h"
#include "cti/deskphoneprovider/CDPRemoteDestinationInfo.h"
#include "cti/deskphoneprovider/ConvertString.h"
#include "cti/phonelog/Trace.h"
#include "cti/protocolelement/PduCatalogue.h"
#include "cti/quozpdu/DeviceMessages.h"
#include "cti/quozpdu/ProviderEvents.h"
#include "cti/quozpdu/ProviderRequests.h"
#include "cti/quozpdu/Responses.h"

namespace {

constexpr const char* kRingModeNames[] = {"", "OFF", "INSIDE RING", "OUTSIDE RING", "FEATURE RING"};

/// Neutral display names of the device types this client meets; unknown numbers have none.
struct ModelRow {
  E_KestravaModelNumber number;
  const char* name;
};
constexpr ModelRow kModels[] = {
    {7, "Model 7 desk phone"},          {30, "Model 30 analogue adapter"},
    {36, "Model 36 desk phone"},        {72, "Model 72 virtual device"},
    {115, "Model 115 desk phone"},      {119, "Model 119 desk phone"},
    {302, "Model 302 desk phone"},      {307, "Model 307 desk phone"},
    {308, "Model 308 desk phone"},      {309, "Model 309 desk phone"},
    {348, "Model 348 desk phone"},      {358, "Model 358 soft client"},
    {365, "Model 365 wireless phone"},  {404, "Model 404 desk phone"},
    {431, "Model 431 desk phone"},      {434, "Model 434 desk phone"},
    {435, "Model 435 desk phone"},      {436, "Model 436 desk phone"},
    {493, "Model 493 desk phone"},      {495, "Model 495 desk phone"},
    {496, "Model 496 desk phone"},      {497, "Model 497 desk phone"},
    {503, "Model 503"},                 {586, "Model 586 desk phone"},
    {587, "Model 587 desk phone"},      {588, "Model 588 desk phone"},
    {604, "Model 604 video endpoint"},  {621, "Model 621 desk phone"},
    {622, "Model 622 desk phone"},      {623, "Model 623 desk phone"},
    {624, "Model 624 desk phone"},      {631, "Model 631 desk phone"},
    {632, "Model 632 desk phone"},      {634, "Model 634 video endpoint"},
    {635, "Model 635 remote device"},   {649, "Model 649 video endpoint"},
    {683, "Model 683 desk phone"},      {684, "Model 684 desk phone"},
    {685, "Model 685 desk phone"},      {30006, "Model 30006 gateway"},
    {30007, "Model 30007 gateway"},     {30018, "Model 30018 desk phone"},
    {30019, "Model 30019 desk phone"},  {30027, "Model 30027 analogue phone"},
    {30028, "Model 30028 analogue phone"}, {36041, "Model 36041 desk phone"},
    {36042, "Model 36042 desk phone"},  {36043, "Model 36043 desk phone"},
};

}  // namespace

std::string CDPDevice::ModelName(E_KestravaModelNumber model) {
  for (const ModelRow& row : kModels)
    if (row.number == model) return row.name;
  return std::string();
}

CDPDevice::CDPDevice(CDPProvider* provider, const std::string& name, E_KestravaModelNumber model)
    : m_pProvider(provider), m_strDeviceName(name), m_eModelNumber(model) {
  dp_log(DP_LOG_DEBUG, "constructor for CDPDevice=%p", static_cast<void*>(this));
  if (m_pProvider != nullptr) m_pProvider->AddValidDPEventHandler(this);
  DeviceGetLineInfoRequest request(m_strDeviceName);
  SendRequest(request);
}

CDPDevice::CDPDevice(CDPProvider* provider, const ProviderDeviceLineInfoEvent& event)
    : m_pProvider(provider), m_strDeviceName(event.deviceName), m_eModelNumber(event.deviceStatic.modelNumber) {
  dp_log(DP_LOG_DEBUG, "constructor for CDPDevice=%p", static_cast<void*>(this));
  if (m_pProvider != nullptr) m_pProvider->AddValidDPEventHandler(this);
  for (const LineInfo& info : event.lines) AddLine(info);
  SetRemoteDestinations(event.remoteDestinations);
  if ((event.serviceState & 1) != 0)
    InService();
  else
    SendEvent(DP_EV_DEVICE_OUT_OF_SERVICE);
}

CDPDevice::~CDPDevice() {
  dp_log(DP_LOG_DEBUG, "destructor for CDPDevice=%p", static_cast<void*>(this));
  std::map<std::string, CDPLine*> lines;
  {
    Lock lock(&m_lineMutex);
    if (m_pProvider != nullptr) m_pProvider->RemoveValidDPEventHandler(this);
    m_bOpen = false;
    lines.swap(m_lines);
    for (auto& entry : lines) delete entry.second;
  }
  std::lock_guard<std::mutex> lock(m_rdMutex);
  m_remoteDestinations.clear();
}

int CDPDevice::SendRequest(Request& request) {
  if (m_pProvider == nullptr) return 0;
  return m_pProvider->SendRequest(request, this);
}

void CDPDevice::SendEvent(int code) {
  CVarAdapter type(code);
  CFuncPI p("nType", &type);
  CLogFunc trace(DP_LOG_DEBUG, "CDPDevice::SendEvent", &p);
  if (m_pProvider != nullptr) m_pProvider->SendEvent(this, code);
}

void CDPDevice::AddLine(const LineInfo& info) {
  Lock lock(&m_lineMutex);
  if (m_lines.count(info.lineName) != 0) {
    dp_log(DP_LOG_DEBUG, "Device: line %s is already mapped.", info.lineName.c_str());
    return;
  }
  m_lines[info.lineName] = new CDPLine(m_pProvider, this, info.lineName, info.lineOpenText, info);
}

int CDPDevice::Open() {
  CLogFunc trace(DP_LOG_DEBUG, "CDPDevice::Open");
  if (m_bOpen) {
    Write(DP_LOG_INFO, "Device::Open: Device is already open", nullptr);
    return 0;
  }
  DeviceOpenRequest request;
  request.deviceName = m_strDeviceName;
  request.eventFilter = DeviceEventFilter::deviceOpenFilter();
  request.opaqueInt1 = 1234;
  SendRequest(request);
  return 0;
}

int CDPDevice::Close() {
  CLogFunc trace(DP_LOG_DEBUG, "CDPDevice::Close");
  if (!m_bOpen) {
    Write(DP_LOG_INFO, "Device::Close: Device is not open", nullptr);
    return 0;
  }
  std::vector<IDPLine*> lines = GetLines();
  {
    Lock lock(&m_lineMutex);
    for (IDPLine* line : lines)
      if (line->IsOpen()) line->Close();
  }
  DeviceCloseRequest request(m_DeviceHandle);
  SendRequest(request);
  return 0;
}

void CDPDevice::Register() {
  DeviceRegisterDeviceRequest request;
  request.deviceName = m_strDeviceName;
  request.eventFilter = DeviceEventFilter::deviceOpenFilter();
  request.opaqueInt4 = 8;
  request.opaqueInt5 = 0;
  request.opaqueInt6 = 0;
  SendRequest(request);
}

void CDPDevice::OutOfService(bool close) {
  CVarAdapter c(close);
  CFuncPI p("bClose", &c);
  CLogFunc trace(DP_LOG_DEBUG, "CDPDevice::OutOfService", &p);
  {
    Lock lock(&m_lineMutex);
    for (auto& entry : m_lines) entry.second->OutOfService(close);
  }
  if (m_bInService.exchange(false)) SendEvent(DP_EV_DEVICE_OUT_OF_SERVICE);
  if (close && m_bOpen.exchange(false)) SendEvent(DP_EV_DEVICE_CLOSED);
}

void CDPDevice::InService() {
  CLogFunc trace(DP_LOG_DEBUG, "CDPDevice::InService");
  if (!m_bInService.exchange(true)) SendEvent(DP_EV_DEVICE_IN_SERVICE);
}

IDPLine* CDPDevice::GetLine(const std::string& name) {
  CVarAdapter n(name);
  CFuncPI p("strLogicalDeviceIdentifier.c_str()", &n);
  CLogFunc trace(DP_LOG_DEBUG, "CDPDevice::GetLine", &p);
  Lock lock(&m_lineMutex);
  auto it = m_lines.find(name);
  return it == m_lines.end() ? nullptr : it->second;
}

std::vector<IDPLine*> CDPDevice::GetLines() {
  CLogFunc trace(DP_LOG_DEBUG, "CDPDevice::GetLines");
  Lock lock(&m_lineMutex);
  std::vector<IDPLine*> out;
  for (auto& entry : m_lines) out.push_back(entry.second);
  return out;
}

bool CDPDevice::WithLine(IDPLine* line, LineAction* action) {
  CLogFunc trace(DP_LOG_INFO, "CDPDevice::WithLine");
  Lock lock(&m_lineMutex);
  for (auto& entry : m_lines) {
    if (entry.second == line) {
      if (action != nullptr) action->Execute(line);
      return true;
    }
  }
  return false;
}

std::string CDPDevice::GetModelName() {
  CLogFunc trace(DP_LOG_DEBUG, "CDPDevice::GetModelName");
  return ModelName(GetModelNumber());
}

bool CDPDevice::IsEnhancedYoxaDevice() {
  CLogFunc trace(DP_LOG_DEBUG, "CDPDevice::IsEnhancedYoxaDevice");
  E_KestravaModelNumber model = GetModelNumber();
  return model == 503 || model == 634 || model == 649;
}

bool CDPDevice::IsRemoteDevice() { return GetModelNumber() == 635; }

void CDPDevice::SetDoNotDisturb(bool on) {
  CVarAdapter v(on);
  CFuncPI p("bDndFlag", &v);
  CLogFunc trace(DP_LOG_DEBUG, "CDPDevice::SetDoNotDisturb", &p);
  DeviceDNDSetRequest request(m_DeviceHandle, on);
  SendRequest(request);
}

bool CDPDevice::SendYoxaRequest(nuv::ecc::yoxa::yoxa_type type, int data, int callId) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPDevice::SendYoxaRequest");
  std::string text = nuv::ecc::yoxa::YoxaParser::encodeYoxaRequest(type, data, callId);
  dp_log(DP_LOG_DEBUG, "CDPDevice::SendYoxaRequest - Sending YoxaRequest: \"%s\"", text.c_str());
  DeviceDataPassThroughRequest request(m_DeviceHandle, std::vector<uint8_t>(text.begin(), text.end()), 0);
  std::string model = GetModelName();
  if (!IsEnhancedYoxaDevice()) {
    dp_log(DP_LOG_DEBUG, "CDPDevice::SendYoxaRequest - \"%s\" is not capable of yoxa, sending failed.",
           model.c_str());
    return false;
  }
  dp_log(DP_LOG_DEBUG, "CDPDevice::SendYoxaRequest - \"%s\" is capable of yoxa, sending now.", model.c_str());
  return SendRequest(request) > 0;
}

std::vector<std::shared_ptr<IDPRemoteDestinationInfo>> CDPDevice::GetRemoteDestinations() {
  CLogFunc trace(DP_LOG_DEBUG, "CDPDevice::GetRemoteDestinations");
  std::lock_guard<std::mutex> lock(m_rdMutex);
  return m_remoteDestinations;
}

unsigned CDPDevice::GetRemoteDestinationCount() {
  std::lock_guard<std::mutex> lock(m_rdMutex);
  return static_cast<unsigned>(m_remoteDestinations.size());
}

std::shared_ptr<IDPRemoteDestinationInfo> CDPDevice::FindRemoteDestinationInfo(const std::string& number) {
  std::lock_guard<std::mutex> lock(m_rdMutex);
  for (auto& rd : m_remoteDestinations)
    if (rd->GetNumber() == number) return rd;
  return nullptr;
}

void CDPDevice::SetRemoteDestinations(const std::vector<RemoteDestinationInfo>& list) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPDevice::SetRemoteDestinations");
  std::vector<std::shared_ptr<IDPRemoteDestinationInfo>> fresh;
  for (const RemoteDestinationInfo& info : list) {
    std::string name = convertString(info.unicodeName);
    if (name.empty() || info.destinationNumber.empty()) continue;
    fresh.push_back(std::make_shared<CDPRemoteDestinationInfo>(name, info.destinationNumber, info.active));
  }
  std::lock_guard<std::mutex> lock(m_rdMutex);
  m_remoteDestinations.swap(fresh);
}

void CDPDevice::SetActiveRemoteDestination(const std::string& name, const std::string& number) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPDevice::SetActiveRemoteDestination");
  if (m_pProvider != nullptr) m_pProvider->SetActiveRemoteDestination(m_strDeviceName, name, number);
}

bool CDPDevice::DeleteRemoteDestination(const std::string& number) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPDevice::DeleteRemoteDestination");
  if (m_pProvider != nullptr) m_pProvider->RemoveRemoteDestination(m_strDeviceName, number, true);
  return true;
}

void CDPDevice::HandleMessage(int pduNum, std::string* message) {
  CVarAdapter num(pduNum);
  CFuncPI p("nPduNum", &num);
  CLogFunc trace(DP_LOG_DEBUG, "CDPDevice::HandleMessage", &p);
  switch (pduNum) {
    case quoz::DEVICE_OPEN_RESPONSE: HandleResponse_DeviceOpen(message); break;
    case quoz::DEVICE_REGISTER_DEVICE_RESPONSE: HandleResponse_DeviceRegisterDevice(message); break;
    case quoz::DEVICE_CLOSE_RESPONSE: HandleResponse_DeviceClose(message); break;
    case quoz::DEVICE_GET_LINE_INFO_RESPONSE: HandleResponse_DeviceGetLineInfo(message); break;
    case quoz::DEVICE_MODE_CHANGED_EVENT: HandleEvent_DeviceModeChanged(message); break;
    case quoz::DEVICE_DISPLAY_CHANGED_EVENT: HandleEvent_DeviceDisplayChanged(message); break;
    case quoz::DEVICE_LAMP_MODE_CHANGED_EVENT: HandleEvent_DeviceLampModeChanged(message); break;
    case quoz::DEVICE_RING_MODE_CHANGED_EVENT: HandleEvent_DeviceRingModeChanged(message); break;
    case quoz::GET_LINE_INFO_FETCH_RESPONSE: HandleResponse_GetLineInfoFetch(message); break;
    case quoz::DEVICE_IN_SERVICE_EVENT: HandleEvent_DeviceInService(message); break;
    case quoz::DEVICE_DATA_PASS_THROUGH_RESPONSE: {
      CLogFunc t(DP_LOG_DEBUG, "CDPDevice::HandleResponse_DeviceDataPassThrough - not implemented");
      break;
    }
    case quoz::DEVICE_DATA_PASS_THROUGH_EVENT: HandleEvent_DeviceDataPassThrough(message); break;
    case quoz::DEVICE_DND_STATUS_CHANGED_EVENT: HandleEvent_DeviceDNDStatusChanged(message); break;
    default: break;
  }
}

void CDPDevice::HandleResponse_DeviceOpen(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPDevice::HandleResponse_DeviceOpen");
  DeviceOpenResponse resp;
  CDPProvider::DecodeMessage(message, resp);
  m_DeviceHandle = resp.deviceHandle;
  m_bOpen = true;
  if (m_pProvider != nullptr) m_pProvider->RegisterDeviceHandle(m_DeviceHandle, this);
  SendEvent(DP_EV_DEVICE_OPENED);
}

void CDPDevice::HandleResponse_DeviceRegisterDevice(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPDevice::HandleResponse_DeviceRegisterDevice");
  DeviceRegisterDeviceResponse resp;
  CDPProvider::DecodeMessage(message, resp);
  m_DeviceHandle = resp.deviceHandle;
  if (m_pProvider != nullptr) m_pProvider->RegisterDeviceHandle(m_DeviceHandle, this);
}

void CDPDevice::HandleResponse_DeviceClose(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPDevice::HandleResponse_DeviceClose");
  DeviceCloseResponse resp;
  CDPProvider::DecodeMessage(message, resp);
  if (m_bOpen.exchange(false)) SendEvent(DP_EV_DEVICE_CLOSED);
  if (m_pProvider != nullptr) m_pProvider->UnregisterDeviceHandle(m_DeviceHandle);
}

void CDPDevice::HandleResponse_DeviceGetLineInfo(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPDevice::HandleResponse_DeviceGetLineInfo");
  DeviceGetLineInfoResponse resp;
  CDPProvider::DecodeMessage(message, resp);
  m_lineInfoFetchHandle = resp.lineInfoQueryHandle;
  GetLineInfoFetchRequest fetch(m_lineInfoFetchHandle, kLineFetchCount);
  SendRequest(fetch);
}

void CDPDevice::HandleResponse_GetLineInfoFetch(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPDevice::HandleResponse_GetLineInfoFetch");
  GetLineInfoFetchResponse resp;
  CDPProvider::DecodeMessage(message, resp);
  for (const LineInfo& info : resp.lines) AddLine(info);
  GetLineInfoCloseRequest close(m_lineInfoFetchHandle);
  SendRequest(close);
  InService();
}

void CDPDevice::HandleEvent_DeviceInService(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPDevice::HandleEvent_DeviceInService");
  m_bOpen = true;
  m_bInService = true;
  SendEvent(DP_EV_DEVICE_IN_SERVICE_EVENT);
}

void CDPDevice::HandleEvent_DeviceDNDStatusChanged(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPDevice::HandleEvent_DeviceDNDStatusChanged");
  DeviceDNDStatusChangedEvent event;
  CDPProvider::DecodeMessage(message, event);
  m_bDoNotDisturb = event.dndOn;
  SendEvent(DP_EV_DEVICE_DND_CHANGED);
}

void CDPDevice::HandleEvent_DeviceRingModeChanged(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPDevice::HandleEvent_DeviceRingModeChanged");
  RingModeChangedEvent event;
  CDPProvider::DecodeMessage(message, event);
  const char* name = event.ringMode >= 0 && event.ringMode <= 4 ? kRingModeNames[event.ringMode] : "UNKNOWN";
  dp_log(DP_LOG_DEBUG, "%s: ring mode changed: %s", m_strDeviceName.c_str(), name);
}

void CDPDevice::HandleEvent_DeviceLampModeChanged(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPDevice::HandleEvent_DeviceLampModeChanged");
  LampModeChangedEvent event;
  CDPProvider::DecodeMessage(message, event);
  if (event.lamp == 15 && event.mode != 1) SendEvent(DP_EV_DEVICE_LAMP);
  dp_log(DP_LOG_DEBUG, "%s: lamp %d instance %d mode changed to %d", m_strDeviceName.c_str(), event.lamp,
         event.instance, event.mode);
}

void CDPDevice::HandleEvent_DeviceModeChanged(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPDevice::HandleEvent_DeviceModeChanged");
  DeviceModeChangedEvent event;
  CDPProvider::DecodeMessage(message, event);
  CVarAdapter name(m_strDeviceName), mode(event.mode);
  CFuncPI p1("m_strDeviceName.c_str()", &name), p2("event.mode", &mode);
  Write(DP_LOG_DEBUG, "mode changed", &p1, &p2, nullptr);
  if (m_nDeviceMode.exchange(event.mode) != event.mode)
    SendEvent(event.mode == 2 ? DP_EV_DEVICE_MODE_2 : DP_EV_DEVICE_MODE_CHANGED);
}

void CDPDevice::HandleEvent_DeviceDisplayChanged(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPDevice::HandleEvent_DeviceDisplayChanged");
  DisplayChangedEvent event;
  CDPProvider::DecodeMessage(message, event);
  CVarAdapter name(m_strDeviceName), display(event.display);
  CFuncPI p1("m_strDeviceName.c_str()", &name), p2("event.display.c_str()", &display);
  Write(DP_LOG_DEBUG, "display changed", &p1, &p2, nullptr);
}

void CDPDevice::HandleEvent_DeviceDataPassThrough(std::string* message) {
  CLogFunc trace(DP_LOG_DEBUG, "CDPDevice::HandleEvent_DeviceDataPassThrough");
  DeviceDataPassThroughEvent event;
  CDPProvider::DecodeMessage(message, event);
  std::string text(event.data.begin(), event.data.end());
  dp_log(DP_LOG_DEBUG, "CDPDevice::HandleEvent_DeviceDataPassThrough: \"%s\"", text.c_str());
  nuv::ecc::yoxa::yoxa_item item = nuv::ecc::yoxa::YoxaParser::decodeYoxaEvent(text);
  dp_log(DP_LOG_DEBUG, "CDPDevice::HandleEvent_DataPassThrough Data=%d Type=%d CallId=%d", item.data,
         static_cast<int>(item.type), item.gcid);
  if (item.type == nuv::ecc::yoxa::UNKNOWN) {
    dp_log(DP_LOG_ERROR, "CDPDevice::HandleEvent_DataPassThrough - UNKNOWN YOXA Type");
    return;
  }
  CDPCall* call = nullptr;
  for (IDPLine* line : GetLines()) {
    call = static_cast<CDPCall*>(line->GetCall(item.gcid, e_cidGlobalCallHandle));
    if (call != nullptr) break;
  }
  if (call == nullptr) return;
  // The resolution travels as width << 16 | height.
  int width = static_cast<int>(static_cast<uint32_t>(item.data) >> 16);
  int height = item.data & 0xFFFF;
  using namespace nuv::ecc::yoxa;
  switch (item.type) {
    case AUDIO_MUTE: call->SetAudioMute(item.data != 0); break;
    case VIDEO_MUTE: call->SetVideoMute(item.data != 0); break;
    case VIDEO_DIRECTION: call->SetVideoDirection(static_cast<cc_sdp_direction_t>(item.data)); break;
    case VIDEO_AVAIL_EVENT:
      call->SetVideoDirection(static_cast<cc_sdp_direction_t>(item.data));
      call->NotifyVideoAvailableEvent();
      break;
    case VIDEO_OFFERED_EVENT: call->NotifyVideoOfferedEvent(); break;
    case BFCP_SHARE_GRANTED:
    case BFCP_SHARE_RELEASED:
    case BFCP_SHARE_DENIED:
    case BFCP_SHARE_ASSIGNED:
    case BFCP_SHARE_ERROR:
    case BFCP_SHARE_STATE: call->NotifyBfcpEvent(item.type, item.data); break;
    case VIDEO_RESOLUTION_EVENT:
      if (IsTAVRIConnected()) call->SetRxVideoResolution(width, height);
      break;
    case VIDEO_RESOLUTION_EVENT_LOCAL:
      if (IsTAVRIConnected()) call->SetTxVideoResolution(width, height);
      break;
    default: break;
  }
}
