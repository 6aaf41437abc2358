#pragma once
// CDPDevice: one phone device of the user on the CTI server. It owns its lines, follows the
// open, in-service, do-not-disturb and mode state the server reports (device events
// 2001-2010 through the provider), sends the device requests, carries the phone's Yoxa XML
// messages both ways in data pass-through, and holds its remote destinations.
//
// Threads: responses and events arrive on the provider's reader thread; the operations come
// from the desk-phone service's threads. The line lock (re-entrant) guards the line map; the
// remote-destination list has a lock of its own, as the reader replaces it while others copy.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "callcontrol/src/common/thread/Mutex.h"
#include "cti/deskphoneprovider/DPEventHandler.h"
#include "cti/deskphoneprovider/IDPDevice.h"
#include "cti/protocolelement/CQUOZHandle.h"

class CDPLine;
class CDPProvider;
class LineInfo;
class ProviderDeviceLineInfoEvent;
class RemoteDestinationInfo;
class Request;

class CDPDevice : public IDPDevice, public DPEventHandler {
 public:
  /// Lines asked of the server in the one line-information fetch of a device built by name.
  static constexpr int kLineFetchCount = 30;

  /// A device known by name and model: it asks the server for its lines itself.
  CDPDevice(CDPProvider* provider, const std::string& name, E_KestravaModelNumber model);
  /// A device announced with its lines and remote destinations.
  CDPDevice(CDPProvider* provider, const ProviderDeviceLineInfoEvent& event);
  ~CDPDevice() override;
  CDPDevice(const CDPDevice&) = delete;
  CDPDevice& operator=(const CDPDevice&) = delete;

  // IDPDevice
  int Open() override;
  int Close() override;
  IDPLine* GetLine(const std::string& name) override;
  std::vector<IDPLine*> GetLines() override;
  bool WithLine(IDPLine* line, LineAction* action) override;
  bool IsInService() override { return m_bInService; }
  bool IsOpen() override { return m_bOpen; }
  std::string GetDeviceName() override { return m_strDeviceName; }
  E_KestravaModelNumber GetModelNumber() override { return m_eModelNumber; }
  std::string GetModelName() override;
  void SetDoNotDisturb(bool on) override;
  bool GetDoNotDisturb() override { return m_bDoNotDisturb; }
  bool SendYoxaRequest(nuv::ecc::yoxa::yoxa_type type, int data, int callId) override;
  bool IsEnhancedYoxaDevice() override;
  bool IsVURLConnected() override { return m_bVurlConnected; }
  void SetVURLConnected(bool connected) override { m_bVurlConnected = connected; }
  void Register() override;
  bool IsRemoteDevice() override;
  std::vector<std::shared_ptr<IDPRemoteDestinationInfo>> GetRemoteDestinations() override;
  void SetActiveRemoteDestination(const std::string& name, const std::string& number) override;
  bool DeleteRemoteDestination(const std::string& number) override;
  bool IsTAVRIConnected() override { return m_bTavriConnected; }
  void SetTAVRIConnected(bool connected) override { m_bTavriConnected = connected; }

  virtual void OutOfService(bool close);
  virtual void SetRemoteDestinations(const std::vector<RemoteDestinationInfo>& list);
  void HandleMessage(int pduNum, std::string* message) override;

  void InService();
  int SendRequest(Request& request);
  void SendEvent(int code);
  unsigned GetRemoteDestinationCount();
  std::shared_ptr<IDPRemoteDestinationInfo> FindRemoteDestinationInfo(const std::string& number);
  const DeviceHandle& GetDeviceHandle() const { return m_DeviceHandle; }
  CDPProvider* GetProvider() const { return m_pProvider; }

  /// The display name of a model number; empty for an unknown number.
  static std::string ModelName(E_KestravaModelNumber model);

 private:
  void AddLine(const LineInfo& info);
  void HandleResponse_DeviceOpen(std::string* message);
  void HandleResponse_DeviceRegisterDevice(std::string* message);
  void HandleResponse_DeviceClose(std::string* message);
  void HandleResponse_DeviceGetLineInfo(std::string* message);
  void HandleResponse_GetLineInfoFetch(std::string* message);
  void HandleEvent_DeviceModeChanged(std::string* message);
  void HandleEvent_DeviceDisplayChanged(std::string* message);
  void HandleEvent_DeviceLampModeChanged(std::string* message);
  void HandleEvent_DeviceRingModeChanged(std::string* message);
  void HandleEvent_DeviceInService(std::string* message);
  void HandleEvent_DeviceDataPassThrough(std::string* message);
  void HandleEvent_DeviceDNDStatusChanged(std::string* message);

  CDPProvider* m_pProvider;
  const std::string m_strDeviceName;
  const E_KestravaModelNumber m_eModelNumber;
  std::atomic<bool> m_bVurlConnected{false};
  std::atomic<bool> m_bTavriConnected{false};
  std::atomic<bool> m_bOpen{false};
  std::atomic<bool> m_bInService{false};
  std::atomic<bool> m_bDoNotDisturb{false};
  DeviceHandle m_DeviceHandle;  // reader thread
  Mutex m_lineMutex;
  std::map<std::string, CDPLine*> m_lines;
  int32_t m_lineInfoFetchHandle = 0;
  std::atomic<int32_t> m_nDeviceMode{0};
  std::mutex m_rdMutex;
  std::vector<std::shared_ptr<IDPRemoteDestinationInfo>> m_remoteDestinations;
};
