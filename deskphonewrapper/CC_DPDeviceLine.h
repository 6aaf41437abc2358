#pragma once
// The call-model device and line of desk-phone mode over the CTI device and line. One object
// of each lives through reconnections: the service re-keys it to each session's CTI object
// (setHandle), so the host keeps the same device and line. Snapshots copy what they show when
// they are made.

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "callcontrol/src/callcontrol/CC_Device.h"
#include "callcontrol/src/callcontrol/CC_DeviceInfo.h"
#include "callcontrol/src/callcontrol/CC_Line.h"
#include "callcontrol/src/callcontrol/CC_LineInfo.h"
#include "callcontrol/src/utilities/wrapper/WrapperStore.h"
#include "deskphonewrapper/DPServiceHelper.h"

namespace nuv {
namespace ecc {
namespace deskphone {

/// What the device and the line wrapper share: the CTI object they stand for (re-keyed on
/// each session, read under the owner mutex), their printed name, snapshots made through the
/// owner and host-started calls that need the service in service.
template <class Handle>
class CC_DPHandleWrapper : public WrapperObject<DPServiceHelper> {
 public:
  explicit CC_DPHandleWrapper(Handle* handle) : handle_(handle) {}
  void setHandle(Handle* handle) {
    ::Lock lock(&ownerMutex_);
    handle_ = handle;
  }
  Handle* getHandle() {
    ::Lock lock(&ownerMutex_);
    return handle_;
  }

 protected:
  /// "<kind>[<CTI object's address>]".
  std::string describe(const char* kind) {
    std::ostringstream out;
    out << kind << "[" << static_cast<const void*>(getHandle()) << "]";
    return out.str();
  }
  /// The owner's snapshot of the CTI object, or empty when cut off. The snapshot reads the CTI
  /// object, whose locks its reader holds while it reports to us: it is made without the owner
  /// mutex.
  template <class Snapshot>
  std::shared_ptr<Snapshot> snapshot(std::shared_ptr<Snapshot> (DPServiceHelper::*wrap)(Handle*)) {
    DPServiceHelper* owner;
    Handle* handle;
    {
      ::Lock lock(&ownerMutex_);
      owner = owner_;
      handle = handle_;
    }
    return owner ? (owner->*wrap)(handle) : nullptr;
  }
  /// A pending call on the line `pickLine` chooses (it may give null), when the wrapper still
  /// has its owner and the service is in service; else empty, after logging why.
  std::shared_ptr<CC_Call> createCallOn(const std::function<IDPLine*(Handle*)>& pickLine);

  Handle* handle_;
};

class CC_DPDevice : public CC_Device, public CC_DPHandleWrapper<IDPDevice> {
 public:
  explicit CC_DPDevice(IDPDevice* handle) : CC_DPHandleWrapper(handle) {}

  std::string toString() override { return describe("CC_DPDevice"); }
  std::shared_ptr<CC_DeviceInfo> getDeviceInfo() override;
  /// A pending call on the first line in service and open; it gets its CTI call when the
  /// phone has created it.
  std::shared_ptr<CC_Call> createCall() override;
  void toggleDND() override;
  void toggleHuntgroupLoginState() override {}
  void togglePrivacy() override {}
  void invokeMobility() override {}
  void invokeCallback() override {}
  void invokeWAMB() override {}
  void sendAlarm(const char*) override {}
  void setDigestNamePasswd(char*, char*) override {}
  void doInvalidate() override {}
};

class CC_DPLine : public CC_Line, public CC_DPHandleWrapper<IDPLine> {
 public:
  explicit CC_DPLine(IDPLine* handle) : CC_DPHandleWrapper(handle) {}

  std::string toString() override { return describe("CC_DPLine"); }
  std::shared_ptr<CC_LineInfo> getLineInfo() override;
  std::shared_ptr<CC_Call> createCall() override;
  /// The number goes through the application dial rules first.
  bool setCallForwardingNumber(const std::string& destination) override;
  bool setCallForwardingToVoicemail() override;
  void doInvalidate() override {}
};

class CC_DPDeviceInfo : public CC_DeviceInfo, public WrapperSnapshotObject<DPServiceHelper> {
 public:
  explicit CC_DPDeviceInfo(IDPDevice* device);
  void useOwner(DPServiceHelper* owner) override;

  std::string getDeviceName() override { return name_; }
  bool getPrivacyState() override { return false; }
  bool getDNDState() override { return dnd_; }
  int getDNDType() override { return 0; }
  cc_service_state_t getServiceState() override { return state_; }
  int getServiceCause() override { return 0; }
  std::vector<std::shared_ptr<CC_Call> > getCalls() override { return calls_; }
  /// By each call's state now, not when the snapshot was made.
  std::vector<std::shared_ptr<CC_Call> > getCallsByState(CC_CallStateEnum::CC_CallState state) override;
  std::vector<std::shared_ptr<CC_Line> > getLines() override { return lines_; }
  std::vector<std::shared_ptr<CC_FeatureInfo> > getFeatures() override { return {}; }
  std::vector<std::shared_ptr<CC_CallServerInfo> > getCallServers() override { return {}; }
  bool isVideoEnabled() override { return video_; }

 private:
  IDPDevice* device_;
  std::string name_;
  bool dnd_ = false;
  cc_service_state_t state_ = CC_STATE_OOS;
  std::vector<std::shared_ptr<CC_Line> > lines_;
  std::vector<std::shared_ptr<CC_Call> > calls_;
  bool video_ = false;
};

class CC_DPLineInfo : public CC_LineInfo, public WrapperSnapshotObject<DPServiceHelper> {
 public:
  explicit CC_DPLineInfo(IDPLine* line);
  void useOwner(DPServiceHelper* owner) override;

  int getInstance() override { return instance_; }
  std::string getName() override { return number_; }
  std::string getLabel() override { return number_; }
  std::string getNumber() override { return number_; }
  std::string getTranslatedNumber() override { return translated_; }
  std::string getExternalNumber() override { return std::string(); }
  int getButton() override { return instance_; }
  int getLineType() override { return 0; }
  std::string getIntercomCode() override { return std::string(); }
  bool getRegState() override { return inService_; }
  bool isCallForwardingActive() override { return forwarded_; }
  std::string getCallForwardingNumber() override { return forwardNumber_; }
  bool isCallForwardingToVoicemail() override { return toVoicemail_; }
  std::vector<std::shared_ptr<CC_Call> > getCalls() override { return calls_; }
  std::vector<std::shared_ptr<CC_Call> > getCallsByState(CC_CallStateEnum::CC_CallState state) override;
  bool getMWIStatus() override { return false; }
  int getMWIType() override { return 0; }
  int getMWINewMsgCount() override { return 0; }
  int getMWIOldMsgCount() override { return 0; }
  int getMWIPrioNewMsgCount() override { return 0; }
  int getMWIPrioOldMsgCount() override { return 0; }
  bool hasCapability(CC_LineCapabilityEnum::CC_LineCapability c) override { return capabilities_.count(c) != 0; }
  std::set<CC_LineCapabilityEnum::CC_LineCapability> getCapabilitySet() override { return capabilities_; }

 private:
  int instance_ = 0;
  std::string number_;
  bool inService_ = false;
  bool forwarded_ = false;
  bool toVoicemail_ = false;
  std::string forwardNumber_;
  std::string translated_;
  std::vector<std::shared_ptr<CC_Call> > calls_;
  std::set<CC_LineCapabilityEnum::CC_LineCapability> capabilities_;
  IDPLine* line_;
};

}  // namespace deskphone
}  // namespace ecc
}  // namespace nuv
