/*
 * Carries out host requests on the CTI device and line, and fills the snapshots that describe
 * them. Requests take the owner mutex, check that owner and CTI object are still there, and then
 * call the CTI object. Snapshots are filled in two steps: the constructor copies plain values from
 * the CTI object, then useOwner() adds what needs the service, such as wrapped lines, calls,
 * translated numbers and the shutdown state. Host-started calls from device and line meet in
 * createCallOn(), which differs between them just in how the CTI line is picked.
 */
#include "deskphonewrapper/CC_DPDeviceLine.h"

#include "callcontrol/src/callcontrol/CC_CallInfo.h"
#include "cti/deskphoneprovider/IDPCall.h"
#include "cti/deskphoneprovider/IDPDevice.h"
#include "cti/deskphoneprovider/IDPLine.h"
#include "deskphonewrapper/CC_DPCall.h"
#include "platform/logging/NUVLog.h"

namespace nuv {
namespace ecc {
namespace deskphone {

namespace {
NUVLoggerHandle logger() { return NUVLogger_getLogger("nuv.ecc"); }
NUVLoggerHandle api() { return NUVLogger_getLogger("nuv.ecc.api"); }

// Takes a fresh snapshot of each call, so the answer can differ between two queries on the same
// list. Null entries and calls that give no snapshot are left out; the order is kept.
std::vector<std::shared_ptr<CC_Call> > callsInState(const std::vector<std::shared_ptr<CC_Call> >& calls,
                                                    CC_CallStateEnum::CC_CallState state) {
  std::vector<std::shared_ptr<CC_Call> > out;
  for (auto& call : calls) {
    std::shared_ptr<CC_CallInfo> info = call ? call->getCallInfo() : nullptr;
    if (info && info->getCallState() == state) out.push_back(call);
  }
  return out;
}

/// Collects the wrappers of a line's calls under the line's call lock, so that no call ends
/// while it is looked at.
class CollectCalls : public CallsAction {
 public:
  CollectCalls(DPServiceHelper* owner, std::vector<std::shared_ptr<CC_Call> >& out) : owner_(owner), out_(out) {}
  void Execute(std::vector<IDPCall*> calls) override {
    // A CTI call without a wrapper is skipped, so three calls on the line of which two are wrapped
    // give two entries.
    for (IDPCall* call : calls)
      if (auto wrapped = owner_->findCall(call)) out_.push_back(wrapped);
  }

 private:
  DPServiceHelper* owner_;
  std::vector<std::shared_ptr<CC_Call> >& out_;
};
}  // namespace

template <class Handle>
std::shared_ptr<CC_Call> CC_DPHandleWrapper<Handle>::createCallOn(const std::function<IDPLine*(Handle*)>& pickLine) {
  NUV_LOG(api(), NUVLogLevel_Info, "createCall()");
  ::Lock lock(&ownerMutex_);
  // The owner mutex stays held up to CreateCall(), so setHandle() cannot swap the CTI object
  // between this check and its use.
  if (!owner_ || !handle_) return nullptr;
  if (!owner_->isInService()) {
    NUV_LOG(logger(), NUVLogLevel_Error, "Cannot create call, not in service!");
    return nullptr;
  }
  IDPLine* line = pickLine(handle_);
  if (!line || !line->CanCreateCall(false)) {
    NUV_LOG(api(), NUVLogLevel_Error, "IDPLine returned failure - cannot create Call!");
    return nullptr;
  }
  // Wrapped before the request goes out, so that the created event finds this object waiting under
  // the null handle.
  std::shared_ptr<CC_DPCall> call = owner_->wrapCall(nullptr);
  // The answer to this request creates the CTI call, which the service then hands to the
  // pending call; a refusal leaves it pending (its requests fail).
  line->CreateCall(false);
  return call;
}

// The template's body is in this source file, so each handle type used elsewhere needs an
// instantiation here.
template class CC_DPHandleWrapper<IDPDevice>;
template class CC_DPHandleWrapper<IDPLine>;

std::shared_ptr<CC_DeviceInfo> CC_DPDevice::getDeviceInfo() { return snapshot(&DPServiceHelper::wrapDeviceInfo); }

std::shared_ptr<CC_Call> CC_DPDevice::createCall() {
  // The first line in service and open.
  return createCallOn([](IDPDevice* device) -> IDPLine* {
    for (IDPLine* line : device->GetLines())
      if (line && line->IsInService() && line->IsOpen()) return line;
    return nullptr;
  });
}

void CC_DPDevice::toggleDND() {
  ::Lock lock(&ownerMutex_);
  if (!owner_ || !handle_) return;
  // Inverts what the CTI device reports now, not what an earlier snapshot showed.
  handle_->SetDoNotDisturb(!handle_->GetDoNotDisturb());
}

std::shared_ptr<CC_LineInfo> CC_DPLine::getLineInfo() { return snapshot(&DPServiceHelper::wrapLineInfo); }

std::shared_ptr<CC_Call> CC_DPLine::createCall() {
  return createCallOn([](IDPLine* line) { return line; });
}

bool CC_DPLine::setCallForwardingNumber(const std::string& destination) {
  ::Lock lock(&ownerMutex_);
  if (!owner_ || !handle_) return false;
  // Zero from the CTI line means success. The translation takes the service's settings mutex while
  // the owner mutex is held, so code holding the settings mutex must not call into a wrapper.
  return handle_->SetForward(owner_->translateWithADR(destination)) == 0;
}

bool CC_DPLine::setCallForwardingToVoicemail() {
  ::Lock lock(&ownerMutex_);
  if (!owner_ || !handle_) return false;
  return handle_->CallForwardToVoicemail() == 0;
}

CC_DPDeviceInfo::CC_DPDeviceInfo(IDPDevice* device) : device_(device) {
  if (!device) return;
  name_ = device->GetDeviceName();
  dnd_ = device->GetDoNotDisturb();
  state_ = device->IsInService() ? CC_STATE_INS : CC_STATE_OOS;
}

void CC_DPDeviceInfo::useOwner(DPServiceHelper* owner) {
  if (!owner || !device_) return;
  video_ = owner->isVideoEnabled();
  // During shutdown the CTI lines are not read: the snapshot shows the line in use, no calls and
  // CC_STATE_OOS.
  if (owner->isShuttingDown()) {
    state_ = CC_STATE_OOS;
    lines_.push_back(owner->getWrappedLine());
    return;
  }
  if (state_ == CC_STATE_INS && !device_->IsOpen()) state_ = CC_STATE_OOS;
  for (IDPLine* line : device_->GetLines()) {
    if (!line || !line->IsOpen()) continue;
    lines_.push_back(owner->wrapLine(line));
    // Open lines are listed even when the device is out of service; their calls are not.
    if (state_ != CC_STATE_INS) continue;
    // Only calls the service already announced: a call that has not been reported yet is
    // announced by its own first event.
    CollectCalls collect(owner, calls_);
    line->WithCalls(&collect);
  }
}

std::vector<std::shared_ptr<CC_Call> > CC_DPDeviceInfo::getCallsByState(CC_CallStateEnum::CC_CallState state) {
  return callsInState(calls_, state);
}

CC_DPLineInfo::CC_DPLineInfo(IDPLine* line) : line_(line) {
  if (!line) return;
  instance_ = line->GetInstance();
  number_ = line->GetDirectoryNumber();
  translated_ = number_;
  inService_ = line->IsInService();
  forwarded_ = line->IsForwarded();
  toVoicemail_ = line->IsForwardedToVoicemail();
  forwardNumber_ = line->GetForwardNumber();
}

void CC_DPLineInfo::useOwner(DPServiceHelper* owner) {
  if (!owner || !line_) return;
  translated_ = owner->translateWithDLR(number_);
  // In service needs all three: no shutdown, the line's own report and an open line. Otherwise
  // calls and capabilities stay empty.
  inService_ = !owner->isShuttingDown() && inService_ && line_->IsOpen();
  if (!inService_) return;
  CollectCalls collect(owner, calls_);
  line_->WithCalls(&collect);
  capabilities_.insert(CC_LineCapabilityEnum::canCreateCall);
  const DPLineCapability caps = line_->CopyCapability();
  if (caps.simu_canForward) capabilities_.insert(CC_LineCapabilityEnum::canSetCallForwardingNumber);
  if (caps.simu_canForwardToVoicemail) capabilities_.insert(CC_LineCapabilityEnum::canSetCallForwardingToVoicemail);
}

std::vector<std::shared_ptr<CC_Call> > CC_DPLineInfo::getCallsByState(CC_CallStateEnum::CC_CallState state) {
  return callsInState(calls_, state);
}

}  // namespace deskphone
}  // namespace ecc
}  // namespace nuv
