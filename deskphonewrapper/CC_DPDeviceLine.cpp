#include "deskphonewrapper/CC_DPDeviceLine.h"

#include <sstream>

#include "cti/deskphoneprovider/IDPDevice.h"
#include "cti/deskphoneprovider/IDPLine.h"
#include "platform/logging/NUVLog.h"

namespace nuv {
namespace ecc {
namespace deskphone {

namespace {
NUVLoggerHandle logger() { return NUVLogger_getLogger("nuv.ecc"); }
}  // namespace

void CC_DPDevice::setHandle(IDPDevice* handle) {
  ::Lock lock(&ownerMutex_);
  handle_ = handle;
}
IDPDevice* CC_DPDevice::getHandle() {
  ::Lock lock(&ownerMutex_);
  return handle_;
}

std::string CC_DPDevice::toString() {
  std::ostringstream out;
  out << "CC_DPDevice[" << static_cast<const void*>(getHandle()) << "]";
  return out.str();
}

std::shared_ptr<CC_DeviceInfo> CC_DPDevice::getDeviceInfo() {
  // The snapshot reads the CTI device, whose locks its reader holds while it reports to us:
  // it is made without the owner mutex.
  DPServiceHelper* owner;
  IDPDevice* handle;
  {
    ::Lock lock(&ownerMutex_);
    owner = owner_;
    handle = handle_;
  }
  return owner ? owner->wrapDeviceInfo(handle) : nullptr;
}

std::shared_ptr<CC_Call> CC_DPDevice::createCall() {
  NUV_LOG(logger(), NUVLogLevel_Warning, "createCall() - calls are not placed from the client in deskphone mode");
  return nullptr;
}

void CC_DPDevice::toggleDND() {
  ::Lock lock(&ownerMutex_);
  if (!owner_ || !handle_) return;
  handle_->SetDoNotDisturb(!handle_->GetDoNotDisturb());
}

void CC_DPLine::setHandle(IDPLine* handle) {
  ::Lock lock(&ownerMutex_);
  handle_ = handle;
}
IDPLine* CC_DPLine::getHandle() {
  ::Lock lock(&ownerMutex_);
  return handle_;
}

std::string CC_DPLine::toString() {
  std::ostringstream out;
  out << "CC_DPLine[" << static_cast<const void*>(getHandle()) << "]";
  return out.str();
}

std::shared_ptr<CC_LineInfo> CC_DPLine::getLineInfo() {
  DPServiceHelper* owner;
  IDPLine* handle;
  {
    ::Lock lock(&ownerMutex_);
    owner = owner_;
    handle = handle_;
  }
  return owner ? owner->wrapLineInfo(handle) : nullptr;
}

std::shared_ptr<CC_Call> CC_DPLine::createCall() {
  NUV_LOG(logger(), NUVLogLevel_Warning, "createCall() - calls are not placed from the client in deskphone mode");
  return nullptr;
}

bool CC_DPLine::setCallForwardingNumber(const std::string& destination) {
  ::Lock lock(&ownerMutex_);
  if (!owner_ || !handle_) return false;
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
  // Only the line in use is a call-model line; the others are the desk phone's own.
  for (IDPLine* line : device_->GetLines()) {
    if (line && line->IsOpen()) lines_.push_back(owner->wrapLine(line));
  }
}

CC_DPLineInfo::CC_DPLineInfo(IDPLine* line) {
  if (!line) return;
  instance_ = line->GetInstance();
  number_ = line->GetDirectoryNumber();
  inService_ = line->IsInService();
  forwarded_ = line->IsForwarded();
  toVoicemail_ = line->IsForwardedToVoicemail();
  forwardNumber_ = line->GetForwardNumber();
}

}  // namespace deskphone
}  // namespace ecc
}  // namespace nuv
