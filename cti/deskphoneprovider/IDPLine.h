#pragma once
// One directory number (line) of the user's desk phone as the CTI model knows it.

#include <string>
#include <vector>

#include "cti/deskphoneprovider/IDPBase.h"

class IDPCall;
class IDPDevice;

/// Kinds of call identifier (IDPCall::GetCallID).
enum E_CallIDType : int {
  e_cidLocal = 0,             // the client-side call identifier
  e_cidRequest = 1,           // the sequence number of the request that started the call
  e_cidGlobalCallHandle = 2,  // the global call id (also the Yoxa call id)
  e_cidCallHandle = 3,        // the call id on the line
};

/// The line's capability flags, one byte each.
struct DPLineCapability {
  bool lineFlag1 = false;
  bool lineFlag2 = false;
  bool lineFlag3 = false;
  bool lineFlag4 = false;
  bool lineFlag5 = false;
  bool serverCanForward = false;
  bool simu_canMakecall = false;
  bool simu_canForwardToVoicemail = false;
  bool simu_canDisableForward = false;
  bool simu_canForward = false;
};

/// Runs with the line's calls locked (WithCalls), on a copy of the list.
class CallsAction {
 public:
  virtual ~CallsAction() = default;
  virtual void Execute(std::vector<IDPCall*> calls) = 0;
};

class IDPLine : public IDPBase {
 public:
  virtual int Open() = 0;
  virtual int Close() = 0;
  virtual std::string GetDirectoryNumber() = 0;
  virtual IDPDevice* GetDevice() = 0;
  virtual IDPCall* GetCall(int nCallID, E_CallIDType eIDType) = 0;
  virtual std::vector<IDPCall*> GetCalls() = 0;
  virtual bool WithCalls(CallsAction* action) = 0;
  virtual unsigned GetCallCount() = 0;
  virtual bool CanCreateCall(bool bVideo) = 0;
  /// The local call identifier of the started call; its object exists once the server
  /// has answered.
  virtual int CreateCall(bool bVideo) = 0;
  virtual void DestroyCall(IDPCall* call) = 0;
  virtual bool IsInService() = 0;
  virtual bool IsOpen() = 0;
  virtual int SetForward(const std::string& strForwardNumber) = 0;
  virtual int CallForwardToVoicemail() = 0;
  virtual int DisableForward() = 0;
  virtual bool IsForwardedToVoicemail() = 0;
  virtual bool IsForwarded() = 0;
  virtual std::string GetForwardNumber() = 0;
  virtual DPLineCapability* GetCapability() = 0;
  /// The same capabilities, copied under the line's lock: the reader thread updates them while
  /// other threads look, so a reader off that thread takes this copy.
  virtual DPLineCapability CopyCapability() = 0;
  virtual int GetInstance() = 0;
  virtual int StartMonitoring(const std::string& destinationNo, const std::string& deviceName, int callId,
                              int localCallId) = 0;
  virtual int GetNumActiveCalls() = 0;
};

/// Line event codes.
enum DPLineEventCode : int {
  DP_EV_LINE_IN_SERVICE = 3001,
  DP_EV_LINE_OUT_OF_SERVICE = 3002,
  DP_EV_LINE_OPENED = 3003,
  DP_EV_LINE_CLOSED = 3004,
  DP_EV_LINE_FORWARD_CHANGED = 3005,
  DP_EV_LINE_FORWARD_CAPABILITY = 3006,
};
