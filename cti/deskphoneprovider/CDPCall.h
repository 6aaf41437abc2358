#pragma once
// CDPCall: one call on one line of the user's desk phone. It keeps the server's two handles,
// the call state driven by the server's state reports (E_CallState), the failure cause of an
// ended call (from the Q.850 cause), the parties as participant records keyed by number, the
// timing, and the media, video and sharing flags of the desk-phone layer, and raises every
// change as a call event 4001-4042 through the provider. The operations (CDPCallOperations.cpp)
// send one request each and return at once.
//
// Lifetime: the line creates and owns the call; the provider's keep-alive registry deletes it
// (DestroyCall -> SafeDelete, or deferred until the event being raised has been delivered).
// Threads: the reader thread runs HandleMessage; the desk-phone layer calls the rest. The
// participant lock guards the participant map and the edits of its records; the DTMF lock the
// DTMF queue.

#include <atomic>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "callcontrol/src/common/thread/Mutex.h"
#include "callcontrol/src/utilities/YoxaParser.h"
#include "cti/deskphoneprovider/DPEventHandler.h"
#include "cti/deskphoneprovider/IDPCall.h"
#include "cti/protocolelement/CQUOZHandle.h"

class CDPLine;
class CallPartyInfoChangedEvent;
class CDPParticipant;
class CDPProvider;
class Request;
struct PartyBlock;

class CDPCall : public IDPCall, public DPEventHandler {
 public:
  /// A call the server announced.
  CDPCall(CDPProvider* provider, CDPLine* line, const GlobalCallHandle& gch, const CallHandle& ch);
  /// A call this client started: the allocation request's number and the local identifier.
  CDPCall(CDPProvider* provider, CDPLine* line, const GlobalCallHandle& gch, int nRequestSequenceNumber,
          int nLocalCallID);
  ~CDPCall() override;
  CDPCall(const CDPCall&) = delete;
  CDPCall& operator=(const CDPCall&) = delete;

  // IDPCall: queries and setters
  E_CallState GetState() override { return m_eState; }
  int GetFailureCause() override { return m_eFailureCause; }
  IDPLine* GetLine() override;
  std::shared_ptr<IDPParticipant> GetCallingParticipant() override;
  std::shared_ptr<IDPParticipant> GetCalledParticipant() override;
  std::vector<std::shared_ptr<IDPParticipant>> GetParticipants() override;
  std::string GetParkedAt() override;
  std::string GetParkedAtPartition() override;
  bool IsConference() override;
  bool IsHostInConference() override { return m_bHostInConference; }
  bool IsOutgoingCall() override;
  bool isLocallyInitiated() override;
  std::string GetConnectAddress() override;
  bool IsCallSecure() override { return m_nSecurityStatus == 2 || m_nSecurityStatus == 3; }
  int GetCallID(E_CallIDType eIDType) override;
  std::string GetDestinationNumber() override;
  std::string GetLastDestinationNumber() override;
  DPCallCapability* GetCapability() override;
  bool IsAudioMuted() override { return m_bAudioMuted; }
  void SetAudioMute(bool muted) override;
  bool IsVideoMuted() override { return m_bVideoMuted; }
  void SetVideoMute(bool muted) override;
  bool IsMediaStateAvailable() override;
  void SetMediaStateAvailable(bool available) override;
  cc_sdp_direction_t GetVideoDirection() override { return m_eVideoDirection; }
  void SetVideoDirection(cc_sdp_direction_t direction) override;
  cc_sdp_direction_t getOfferedVideoDirection() override { return m_eOfferedVideoDirection; }
  void setOfferedVideoDirection(cc_sdp_direction_t direction) override;
  bool IsLocalSharing() override { return m_bLocalSharing; }
  bool IsRemoteSharing() override { return m_bRemoteSharing; }
  bool IsBfcpEnabled() override { return m_bBfcpEnabled; }
  int GetConnectedDuration() override;
  int GetDuration() override;
  int GetRxVideoWidth() override { return m_nRxVideoWidth; }
  int GetRxVideoHeight() override { return m_nRxVideoHeight; }
  int GetTxVideoWidth() override { return m_nTxVideoWidth; }
  int GetTxVideoHeight() override { return m_nTxVideoHeight; }

  // IDPCall: operations (CDPCallOperations.cpp)
  int Connect(const std::string& strDestinationAddress) override;
  int SendDTMF(const std::string& strDigits) override;
  int OverlapDialing(const std::string& strDigits) override;
  int Accept() override;
  int Answer(bool bVideo) override;
  int Divert(const std::string& strDestinationAddress) override;
  int IDivert() override;
  int DialVoicemail() override;
  int Disconnect() override;
  int Hold() override;
  int Retrieve() override;
  int Join(IDPCall* pOtherCall) override;
  int Consult(IDPCall* pConsultCall, const std::string& strDestinationAddress, bool bTransfer) override;
  int Conference(IDPCall* pConsultCall) override;
  int Transfer(IDPCall* pConsultCall) override;
  int BlindTransfer(const std::string& strDestinationAddress) override;
  int BlindConference(const std::string& strDestinationAddress) override;
  int Park(int nParkType, const std::string& strParkDN) override;
  bool StartMonitoring(std::string destinationNo, std::string deviceName, int callId) override;

  void NotifyVideoAvailableEvent();
  void NotifyVideoOfferedEvent();
  void NotifyBfcpEvent(nuv::ecc::yoxa::yoxa_type type, int flags);
  void SetRxVideoResolution(int width, int height);
  void SetTxVideoResolution(int width, int height);

  // DPEventHandler
  void HandleMessage(int nPduNum, std::string* message) override;
  bool KeepAlive() override;
  void CancelKeepAlive() override;

  // Inside the CTI model
  void SendEvent(int nType);
  void SetCallState(E_CallState newState);
  void ProcessState(int nState, int nCause);
  void FakeEnded();
  void SafeDelete();
  bool IsSendingEvent() const { return m_nSendingEvent.load() > 0; }
  void DeferDelete() { m_bDeleteDeferred = true; }
  /// The line is going while the call lives on (a hand-off still holds it).
  void DetachLine() { m_pLine = nullptr; }
  int SendRequest(Request& request);
  std::string GetLineNumber();
  GlobalCallHandle GetGlobalCallHandle();
  CallHandle GetCallHandle();

  void AddParticipant(const std::string& strName, const std::string& strNumber, bool bNamePi, bool bNumberPi);
  void RemoveParticipant(const std::string& strNumber);
  std::shared_ptr<IDPParticipant> FindParticipant(const std::string& strNumber);
  void SetCallingParticipant(const std::string& strName, const std::string& strNumber, bool bNamePi,
                             bool bNumberPi);
  void SetCalledParticipant(const std::string& strName, const std::string& strNumber, bool bNamePi,
                            bool bNumberPi);

  /// UTF-16 units (to the first 0) as UTF-8: pairs combined, a lone surrogate U+FFFD.
  static std::string ConvertToUTF8(const std::vector<int16_t>& units);
  /// Only '#', '*', '+' and '0'-'9', in their order.
  static std::string StripDigitString(const std::string& text);
  /// Failure cause of a server (Q.850) cause, read as unsigned 16 bits.
  static int FailureCauseOf(int nCause);
  static const char* FailureCauseName(int cause);

 private:
  void Init();
  void SetParty(std::string& slot, const std::string& strName, const std::string& strNumber, bool bNamePi,
                bool bNumberPi);
  void SelectNames(const PartyBlock& party, const std::string& asciiCalling, const std::string& asciiCalled,
                   std::string& calling, std::string& called, bool& sameCodes);
  void ApplyPartyChange(const CallPartyInfoChangedEvent& event, bool callingChanged, bool calledChanged);
  void ApplyRemoteInUse(int state, int cause, bool bRemoteInUse, bool direct, bool stepOne);
  void SendDtmf(const std::string& strDigits);
  int SendRedirect(const std::string& destination, int second, int third);
  void HandleResponse_Failure(std::string* message);
  void HandleResponse_ProviderAllocateGlobalCallHandle(std::string* message);
  void HandleResponse_LineCallInitiate(std::string* message);
  void HandleResponse_CallPark(std::string* message);
  void HandleEvent_LineNewCall(std::string* message);
  void HandleEvent_LineExistingCall(std::string* message);
  void HandleEvent_CallClosed(std::string* message);
  void HandleEvent_CallStateChanged(std::string* message);
  void HandleEvent_CallRing(std::string* message);
  void HandleEvent_CallGlobalCallHandleChanged(std::string* message);
  void HandleEvent_CallPlayDTMFComplete(std::string* message);
  void HandleEvent_CallConferenceStateChanged(std::string* message);
  void HandleEvent_CallPartyInfoChanged(std::string* message);
  void HandleEvent_CallSecurityStatusUpdate(std::string* message);
  void HandleEvent_CallStateChangedEvent_V2(std::string* message);

  CDPProvider* m_pProvider;
  CDPLine* m_pLine;
  mutable std::mutex m_handleMutex;  // the two handles and the texts below
  GlobalCallHandle m_GlobalCallHandle;
  CallHandle m_CallHandle;
  int m_nRequestSequenceNumber = -1;
  int m_nLocalCallID = -1;
  std::atomic<E_CallState> m_eState{e_csIdle};
  std::atomic<int> m_eFailureCause{0};
  Mutex m_mutexParticipants;
  std::map<std::string, std::shared_ptr<CDPParticipant>> m_mapParticipants;
  std::string m_strCallingNumber;
  std::string m_strCalledNumber;
  std::string m_strLastDestination;
  std::string m_strParkedAt;
  std::string m_strParkedAtPartition;
  std::atomic<int> m_nSendingEvent{0};
  std::atomic<bool> m_bDeleteDeferred{false};
  std::atomic<bool> m_bAudioMuted{false};
  std::atomic<bool> m_bVideoMuted{false};
  std::atomic<bool> m_bMediaStateAvailable{false};
  std::atomic<cc_sdp_direction_t> m_eVideoDirection{CC_SDP_DIRECTION_INACTIVE};
  std::atomic<cc_sdp_direction_t> m_eOfferedVideoDirection{CC_SDP_DIRECTION_INACTIVE};
  std::atomic<bool> m_bLocallyInitiated{false};
  std::string m_strBlindConfDestination;
  bool m_bDtmfInProgress = false;
  std::string m_strPendingDtmf;
  int m_dtmfRequestSequenceNumber = -1;
  std::atomic<bool> m_bHostInConference{false};
  std::atomic<bool> m_bOutgoing{true};
  std::atomic<int> m_nSecurityStatus{0};
  DPCallCapability m_capability;
  std::atomic<bool> m_bLocalSharing{false};
  std::atomic<bool> m_bRemoteSharing{false};
  std::atomic<bool> m_bCanRequestShare{false};
  std::atomic<bool> m_bCanReleaseShare{false};
  std::atomic<bool> m_bBfcpEnabled{false};
  std::atomic<int> m_joinRequestSequenceNumber{-1};
  std::atomic<int> m_transferRequestSequenceNumber{-1};
  std::atomic<uint32_t> m_nConnectedClock{0};
  std::atomic<int> m_nRxVideoWidth{0}, m_nRxVideoHeight{0}, m_nTxVideoWidth{0}, m_nTxVideoHeight{0};
  std::string m_strConnectAddress;
  Mutex m_mutexDtmf;
  std::atomic<time_t> m_tStartTime{0};
  std::atomic<time_t> m_tEndTime{0};
};
