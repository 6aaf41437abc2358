/*
 * Defines the contract through which the desk-phone layer reads and drives one call; it holds no
 * state and leaves the work to the implementing class. Requests go out through the int-returning
 * operations, and their outcome comes back as a 4000-range code passed with the call to
 * IDPProviderEvent::OnCallEventUpdated. From there a listener can query the getters for state,
 * failure cause, parties and capabilities.
 */
#pragma once
// One call on a line of the user's desk phone as the CTI model knows it: its state, parties
// and capabilities, and the operations the desk-phone layer performs on it. Operations answer
// 0 when the request was sent (or nothing had to be sent) and -1 when refused; the server's
// verdict arrives later as call events.

#include <memory>
#include <string>
#include <vector>

#include "callcontrol/src/callcontrol/cc_stack_types.h"
#include "cti/deskphoneprovider/IDPBase.h"
#include "cti/deskphoneprovider/IDPLine.h"

class IDPParticipant;

// The values are fixed numbers, not a progress scale: 6 is unassigned, and e_csRemoteHeld (14)
// comes after e_csDisconnected (11). Compare for equality, never with less or greater.
enum E_CallState : int {
  e_csIdle = 0,
  e_csOffHook = 1,
  e_csDialing = 2,
  e_csProceeding = 3,
  e_csRingOut = 4,
  e_csOffered = 5,
  e_csRingIn = 7,
  e_csConnected = 8,
  e_csHeld = 9,
  e_csFailed = 10,
  e_csDisconnected = 11,
  e_csRemoteInUse = 12,
  e_csParked = 13,
  e_csRemoteHeld = 14,
};

/// Failure causes of an ended call, from the server's Q.850 cause.
enum E_FailureCause : int {
  // These are the model's own numbers, not Q.850 ones: Q.850 gives user busy the value 17, while
  // e_fcUserBusy is 4. A raw server cause must be mapped before it is compared with them.
  e_fcNone = 0,
  e_fcUserNotAnswering = 1,
  e_fcCallRejected = 2,
  e_fcBadPhoneNumber = 3,
  e_fcUserBusy = 4,
  e_fcOutOfServiceTemporary = 5,
  e_fcOutOfServiceFatal = 6,
  e_fcUnknown = 7,
};

/// What the call allows now, one byte each (GetCapability).
struct DPCallCapability {
  // Every flag starts false, so a new object permits nothing until something sets it.
  bool simu_canAnswer = false;
  bool simu_canEnd = false;
  bool simu_canHold = false;
  bool simu_canRetrieve = false;
  bool simu_canPark = false;
  bool simu_canSendDTMF = false;
  bool simu_canJoin = false;
  bool simu_canTransfer = false;
  bool simu_canIDivert = false;
  bool simu_canSendToMobile = false;
  bool simu_canOverlapDial = false;
  bool simu_canDialVoicemail = false;
  bool simu_canRequestShare = false;
  bool simu_canReleaseShare = false;
  bool simu_canStartMonitoring = false;
};

class IDPCall : public IDPBase {
 public:
  virtual E_CallState GetState() = 0;
  // Typed as a plain int, so the compiler does not tie the result to E_FailureCause or warn about
  // a switch that misses a cause.
  virtual int GetFailureCause() = 0;
  virtual IDPLine* GetLine() = 0;
  // Participants are handed out as shared pointers, so one that a caller holds stays valid even if
  // the call drops it. GetLine gives a raw pointer and with it no such hold on the line.
  virtual std::shared_ptr<IDPParticipant> GetCallingParticipant() = 0;
  virtual std::shared_ptr<IDPParticipant> GetCalledParticipant() = 0;
  virtual std::vector<std::shared_ptr<IDPParticipant>> GetParticipants() = 0;
  virtual int Connect(const std::string& strDestinationAddress) = 0;
  virtual int SendDTMF(const std::string& strDigits) = 0;
  virtual int OverlapDialing(const std::string& strDigits) = 0;
  virtual int Accept() = 0;
  virtual int Answer(bool bVideo) = 0;
  virtual int Divert(const std::string& strDestinationAddress) = 0;
  virtual int IDivert() = 0;
  virtual int DialVoicemail() = 0;
  virtual int Disconnect() = 0;
  virtual int Hold() = 0;
  virtual int Retrieve() = 0;
  virtual int Join(IDPCall* pOtherCall) = 0;
  virtual int Consult(IDPCall* pConsultCall, const std::string& strDestinationAddress, bool bTransfer) = 0;
  virtual int Conference(IDPCall* pConsultCall) = 0;
  virtual int Transfer(IDPCall* pConsultCall) = 0;
  virtual int BlindTransfer(const std::string& strDestinationAddress) = 0;
  virtual int BlindConference(const std::string& strDestinationAddress) = 0;
  virtual int Park(int nParkType, const std::string& strParkDN) = 0;
  virtual std::string GetParkedAt() = 0;
  virtual std::string GetParkedAtPartition() = 0;
  virtual bool IsConference() = 0;
  virtual bool IsHostInConference() = 0;
  virtual bool IsOutgoingCall() = 0;
  virtual bool isLocallyInitiated() = 0;
  virtual std::string GetConnectAddress() = 0;
  virtual bool IsCallSecure() = 0;
  // The number means something only together with its kind: an id read with e_cidCallHandle has to
  // be looked up with e_cidCallHandle in IDPLine::GetCall too.
  virtual int GetCallID(E_CallIDType eIDType) = 0;
  virtual std::string GetDestinationNumber() = 0;
  virtual std::string GetLastDestinationNumber() = 0;
  virtual DPCallCapability* GetCapability() = 0;
  // Returns bool, unlike the operations above, so their rule of 0 for sent and -1 for refused does
  // not carry over: here 0 is false, and a -1 passed through would turn into true.
  virtual bool StartMonitoring(std::string destinationNo, std::string deviceName, int callId) = 0;
  virtual bool IsAudioMuted() = 0;
  virtual void SetAudioMute(bool muted) = 0;
  virtual bool IsVideoMuted() = 0;
  virtual void SetVideoMute(bool muted) = 0;
  virtual bool IsMediaStateAvailable() = 0;
  virtual void SetMediaStateAvailable(bool available) = 0;
  virtual cc_sdp_direction_t GetVideoDirection() = 0;
  virtual void SetVideoDirection(cc_sdp_direction_t direction) = 0;
  virtual cc_sdp_direction_t getOfferedVideoDirection() = 0;
  virtual void setOfferedVideoDirection(cc_sdp_direction_t direction) = 0;
  virtual bool IsLocalSharing() = 0;
  virtual bool IsRemoteSharing() = 0;
  virtual bool IsBfcpEnabled() = 0;
  virtual int GetConnectedDuration() = 0;
  virtual int GetDuration() = 0;
  virtual int GetRxVideoWidth() = 0;
  virtual int GetRxVideoHeight() = 0;
  virtual int GetTxVideoWidth() = 0;
  virtual int GetTxVideoHeight() = 0;
};

/// Call event codes.
enum DPCallEventCode : int {
  // Listeners are chosen by the thousands of the code, 4001 / 1000 = 4 meaning a call, so a new
  // call event must stay within 4000 to 4999. The numbering has gaps: 4010, 4011, 4014 to 4019 and
  // 4023 to 4025 have no name here.
  DP_EV_CALL_CREATED = 4001,
  DP_EV_CALL_INFO_CHANGED = 4002,
  DP_EV_CALL_INITIATED = 4003,
  DP_EV_CALL_OFFERED = 4004,
  DP_EV_CALL_OUTGOING_PROGRESS = 4005,
  DP_EV_CALL_RING_IN = 4006,
  DP_EV_CALL_CONNECTED = 4007,
  DP_EV_CALL_HELD = 4008,
  DP_EV_CALL_RESUMED = 4009,
  DP_EV_CALL_DISCONNECTED = 4012,
  DP_EV_CALL_FAILED = 4013,
  DP_EV_CALL_PARKED = 4020,
  DP_EV_CALL_JOIN_FAILED = 4021,
  DP_EV_CALL_TRANSFER_FAILED = 4022,
  DP_EV_CALL_REMOTE_IN_USE = 4026,
  DP_EV_CALL_PARTICIPANT_ADDED = 4027,
  DP_EV_CALL_PARTICIPANT_REMOVED = 4028,
  DP_EV_CALL_DESTINATION_CHANGED = 4029,
  DP_EV_CALL_VIDEO_AVAILABLE = 4030,
  DP_EV_CALL_VIDEO_OFFERED = 4031,
  DP_EV_CALL_SHARE_GRANTED = 4032,
  DP_EV_CALL_SHARE_DENIED = 4033,
  DP_EV_CALL_SHARE_RELEASED = 4034,
  DP_EV_CALL_SHARE_ASSIGNED = 4035,
  DP_EV_CALL_SHARE_ERROR = 4036,
  DP_EV_CALL_SHARE_STATE = 4037,
  DP_EV_CALL_MUTE_CHANGED = 4038,
  DP_EV_CALL_RX_RESOLUTION = 4039,
  DP_EV_CALL_STARTED = 4040,
  DP_EV_CALL_DESTROYED = 4041,
  DP_EV_CALL_TX_RESOLUTION = 4042,
};
