#pragma once
// The softphone service as its calls, lines, device and snapshots see it: where the wrapped
// objects and their snapshots come from, and the service-wide facts and gates they need. The
// media half (number translation, service state, call events, bandwidth questions) is the
// owner interface every media call shares. The service is also the observer of its three
// stores, which tell it when an object is created and when it is released.
//
// Not an owning interface: nobody deletes the service through it.

#include <memory>
#include <string>

#include "callcontrol/src/utilities/YoxaParser.h"
#include "callcontrol/src/utilities/wrapper/WrapperStore.h"
#include "media/src/media/model/ServiceHelper.h"

namespace nuv {
namespace ecc {

class BfcpManager;

namespace softphone {

class CC_CallInfoData;
class CC_TOVAKCall;
class CC_TOVAKCallInfo;
class CC_TOVAKCallServerInfo;
class CC_TOVAKDevice;
class CC_TOVAKDeviceInfo;
class CC_TOVAKFeatureInfo;
class CC_TOVAKLine;
class CC_TOVAKLineInfo;
struct TOVAKLineInfoData;

class TOVAKServiceHelper : public ServiceHelper,
                           public WrapperStoreObserver<std::shared_ptr<CC_TOVAKDevice>>,
                           public WrapperStoreObserver<std::shared_ptr<CC_TOVAKLine>>,
                           public WrapperStoreObserver<std::shared_ptr<CC_TOVAKCall>> {
 public:
  virtual ~TOVAKServiceHelper() = default;

  // The stores: the one live object of a handle, created on first use. Never empty.
  virtual std::shared_ptr<CC_TOVAKDevice> wrapDevice(unsigned int deviceHandle) = 0;
  virtual std::shared_ptr<CC_TOVAKLine> wrapLine(unsigned short lineId) = 0;
  virtual std::shared_ptr<CC_TOVAKCall> wrapCall(unsigned int callHandle) = 0;
  /// A call the application made: it announces itself before the stack reports it.
  virtual std::shared_ptr<CC_TOVAKCall> wrapCreatedCall(unsigned int callHandle) = 0;
  /// A call that only carries a feature code; it closes the feature-call gate.
  virtual std::shared_ptr<CC_TOVAKCall> wrapFeatureCall(unsigned int callHandle) = 0;

  // The factories: a new snapshot each time.
  virtual std::shared_ptr<CC_TOVAKDeviceInfo> wrapDeviceInfo(void* deviceInfoRef) = 0;
  virtual std::shared_ptr<CC_TOVAKFeatureInfo> wrapFeatureInfo(void* featureRef) = 0;
  virtual std::shared_ptr<CC_TOVAKCallServerInfo> wrapCallServerInfo(void* callServerRef) = 0;
  virtual std::shared_ptr<CC_TOVAKLineInfo> wrapLineInfo(const TOVAKLineInfoData& data) = 0;
  virtual std::shared_ptr<CC_TOVAKCallInfo> wrapCallInfo(std::shared_ptr<CC_CallInfoData> data) = 0;

  /// Sends the call-control server a services-interface notice built from the snapshot.
  virtual void raiseYoxaEvent(yoxa::yoxa_type type, std::shared_ptr<CC_Call> call,
                              std::shared_ptr<CC_CallInfo> info) = 0;

  virtual bool isVoicemailConfigured() = 0;
  virtual std::string getVoicemailPilotNumber() = 0;
  /// Served by a branch-survivability server.
  virtual bool isBocq() = 0;
  virtual bool isVideoEnabled() = 0;

  // The feature-call gate: one feature call at a time, and a forwarding request queued
  // behind the running one.
  virtual bool canStartFeatureCall() = 0;
  /// Checks the gate and closes it in one step: true when the caller may place a feature
  /// call (nobody else can pass until the gate opens again).
  virtual bool reserveFeatureCall() = 0;
  virtual void onFeatureCallStarted() = 0;
  /// A feature call that could not be set up: the call (handle 0: none was made) is ended and
  /// released, and the gate opens again.
  virtual void abandonFeatureCall(unsigned int callHandle) = 0;
  virtual void setNextCallForwardingNumber(const std::string& number) = 0;
  virtual void setNextCallForwardingVoicemail() = 0;

  /// Whether the call-control server accepted presentation sharing.
  virtual bool isBfcpEnabled() = 0;
  /// Empty when the service shares no presentations.
  virtual std::shared_ptr<BfcpManager> getBfcpManager() = 0;
};

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv
