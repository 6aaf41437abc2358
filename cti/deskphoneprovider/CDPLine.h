#pragma once
// CDPLine: one directory number of the user's desk phone on the CTI server. It opens and
// closes itself, follows the line's service state, keeps and changes its call-forward-all
// state (also to the voicemail pilot number), owns the registry of its calls (CDPCall) and
// routes every call event of the line to the right call, and counts its active calls. Line
// events 3001-3006 go through the provider.
//
// Threads: the reader thread runs HandleMessage and what follows from it; the desk-phone
// layer calls the IDPLine operations. The calls, forward and active-call locks are
// re-entrant: listeners of the events raised under them may come back into the line.

#include <atomic>
#include <map>
#include <set>
#include <string>

#include "callcontrol/src/common/thread/Mutex.h"
#include "cti/deskphoneprovider/DPEventHandler.h"
#include "cti/deskphoneprovider/IDPCall.h"
#include "cti/deskphoneprovider/IDPLine.h"
#include "cti/protocolelement/CQUOZHandle.h"

class CDPCall;
class CDPDevice;
class CDPProvider;
class ForwardInfo;
class LineInfo;
class Request;

class CDPLine : public IDPLine, public DPEventHandler {
 public:
  CDPLine(CDPProvider* provider, CDPDevice* device, const std::string& strLineName,
          const std::string& strSecondName, const LineInfo& lineInfo);
  ~CDPLine() override;
  CDPLine(const CDPLine&) = delete;
  CDPLine& operator=(const CDPLine&) = delete;

  // IDPLine
  int Open() override;
  int Close() override;
  std::string GetDirectoryNumber() override { return m_strLineName; }
  IDPDevice* GetDevice() override;
  IDPCall* GetCall(int nCallID, E_CallIDType eIDType) override;
  std::vector<IDPCall*> GetCalls() override;
  bool WithCalls(CallsAction* action) override;
  unsigned GetCallCount() override { return m_nCallCount; }
  bool CanCreateCall(bool bVideo) override;
  int CreateCall(bool bVideo) override;
  void DestroyCall(IDPCall* call) override;
  bool IsInService() override { return m_bInService; }
  bool IsOpen() override { return m_bOpen; }
  int SetForward(const std::string& strForwardNumber) override;
  int CallForwardToVoicemail() override;
  int DisableForward() override;
  bool IsForwardedToVoicemail() override;
  bool IsForwarded() override { return m_bForwarded; }
  std::string GetForwardNumber() override;
  DPLineCapability* GetCapability() override;
  DPLineCapability CopyCapability() override;
  int GetInstance() override { return m_nInstance; }
  int StartMonitoring(const std::string& destinationNo, const std::string& deviceName, int callId,
                      int localCallId) override;
  int GetNumActiveCalls() override;

  void HandleMessage(int pduNum, std::string* message) override;
  std::string GetDestinationNumber(int unused);
  bool HasVoicemailPilotNumber() { return !m_strVoicemailPilotDN.empty(); }
  std::string GetVoicemailPilotNumber() { return m_strVoicemailPilotDN; }

  void InService();
  void OutOfService(bool bClose);
  int SendRequest(Request& request);
  void SendEvent(int code);
  void HandleCallStateChange(IDPCall* call, E_CallState oldState, E_CallState newState);
  CDPCall* FindCall(const CallHandle& handle);
  void ResetCalls();
  /// Enters a call under the handle the server gave it (call-initiate response).
  void MapCall(const CallHandle& handle, CDPCall* call);
  /// Every call object of the line registers here for its whole life, so that the line can
  /// release the calls nobody destroyed when it goes itself.
  void AdoptCall(CDPCall* call);
  void ForgetCall(CDPCall* call);
  const LineHandle& GetLineHandle() const { return m_LineHandle; }
  CDPProvider* GetProvider() const { return m_pProvider; }
  CDPDevice* GetOwningDevice() const { return m_pDevice; }

 private:
  void ParseForwardInfo(const std::vector<ForwardInfo>& records);
  void HandOff(CDPCall* call, int pduNum, std::string* message);
  void EnterCall(const CallHandle& handle, CDPCall* call);
  void HandleResponse_Failure(std::string* message);
  void HandleResponse_ProviderAllocateGlobalCallHandle(std::string* message);
  void HandleResponse_LineOpen(std::string* message);
  void HandleResponse_LineClose(std::string* message);
  void HandleResponse_LineGetInfo(std::string* message);
  void HandleEvent_LineNewCall(std::string* message);
  void HandleEvent_LineExistingCall(std::string* message);
  void HandleResponse_LineSetForward(std::string* message);
  void HandleEvent_LineForward(std::string* message);
  void DelegateCallEvent(int pduNum, std::string* message);

  CDPProvider* m_pProvider;
  CDPDevice* m_pDevice;
  const std::string m_strLineName;
  const std::string m_strSecondName;
  std::atomic<bool> m_bOpen{false};
  std::atomic<bool> m_bInService{false};
  unsigned m_nMaxNumberOfCalls;
  LineHandle m_LineHandle;
  Mutex m_mutexCalls;
  std::map<CallHandle, CDPCall*> m_mapCall;
  std::atomic<unsigned> m_nCallCount{0};
  std::map<GlobalCallHandle, CDPCall*> m_mapGlobalCall;
  std::map<int, int> m_mapPendingCall;
  std::set<CDPCall*> m_allCalls;  // under m_mutexCalls
  int m_setForwardRequestSequenceNumber = -1;
  const std::string m_strVoicemailPilotDN;
  std::atomic<bool> m_bForwarded{false};
  std::string m_strForwardNumber;
  Mutex m_mutexForward;
  DPLineCapability m_capability;
  const int m_nInstance;
  Mutex m_mutexActiveCalls;
  int m_nActiveCalls = 0;
};
