/*
 * Holds one device's attributes as plain fields and works out from them, at each call, whether the
 * device is a soft phone or a desk phone. Records are filled through the setters, copied through
 * the source's virtual getters, and combined by merge(), which builds a new record. The soft-phone
 * test goes by model number and falls back to the description list; the desk-phone test goes by
 * the description alone.
 */
#include "callcontrol/src/callcontrol/PhoneInfoImpl.h"

#include "callcontrol/src/callcontrol/PhoneModelLists.h"
#include "platform/logging/NUVLog.h"

namespace nuv {
namespace ecc {

namespace {

void logCall(const char* name) {
  // Looked up on the first call and kept, so later getter calls skip the lookup by name.
  static NUVLoggerHandle api = NUVLogger_getLogger("nuv.ecc.api");
  NUV_LOG(api, NUVLogLevel_Debug, std::string(name) + "()");
}

// Model ids of the soft clients.
bool isSoftClientModel(int model) {
  switch (model) {
    case 503: case 562: case 575: case 634: case 649: case 652: return true;
    default: return false;
  }
}

}  // namespace

PhoneInfoImpl::PhoneInfoImpl() = default;

PhoneInfoImpl::PhoneInfoImpl(const PhoneInfoImpl* other) {
  if (other != nullptr) copyFrom(*other);
}

PhoneInfoImpl::PhoneInfoImpl(const std::shared_ptr<PhoneInfo>& other) {
  if (other) copyFrom(*other);
}

// Going through the interface lets any PhoneInfo be the source, at the price of eleven debug
// records when that source is a PhoneInfoImpl. The destinations are copied as shared pointers, so
// both records refer to the same objects.
void PhoneInfoImpl::copyFrom(const PhoneInfo& o) {
  name_ = o.getName();
  description_ = o.getDescription();
  model_ = o.getModel();
  modelDescription_ = o.getModelDescription();
  lineDNs_ = o.getLineDNs();
  serviceState_ = o.getServiceState();
  config_ = o.getConfig();
  configStatus_ = o.getConfigStatus();
  videoEnabled_ = o.isVideoConfigured();
  remoteDevice_ = o.isRemoteDevice();
  remoteDestinations_ = o.getRemoteDestinations();
  roamdeskProfile_ = o.isRoamdeskProfile();
}

std::string PhoneInfoImpl::getName() const {
  logCall("getName");
  return name_;
}

std::string PhoneInfoImpl::getDescription() const {
  logCall("getDescription");
  return description_;
}

int PhoneInfoImpl::getModel() const {
  logCall("getModel");
  return model_;
}

std::string PhoneInfoImpl::getModelDescription() const {
  logCall("getModelDescription");
  return modelDescription_;
}

bool PhoneInfoImpl::isSoftPhone() const {
  logCall("isSoftPhone");
  if (roamdeskProfile_) return false;
  // The description counts only while the number is unknown (-1): model 503 is soft whatever its
  // description, and a number not in the switch is not soft even if its description is listed. The
  // empty check also keeps a blank description from using up the list's once-only log explanation.
  if (model_ == -1)
    return !modelDescription_.empty() &&
           PhoneModelLists::isSoftClientDescription(modelDescription_);
  return isSoftClientModel(model_);
}

bool PhoneInfoImpl::isDeskPhone() const {
  logCall("isDeskPhone");
  if (roamdeskProfile_) return false;
  // The list names exceptions, so an unlisted or empty description makes a desk phone. The number
  // is not consulted: model 503 with an empty description passes both tests.
  return !PhoneModelLists::isExcludedFromDeskPhones(modelDescription_);
}

bool PhoneInfoImpl::isRoamdeskProfile() const {
  logCall("isRoamdeskProfile");
  return roamdeskProfile_;
}

bool PhoneInfoImpl::isRemoteDevice() const {
  logCall("isRemoteDevice");
  return remoteDevice_;
}

std::vector<std::string> PhoneInfoImpl::getLineDNs() const {
  logCall("getLineDNs");
  return lineDNs_;
}

ServiceStateType::ServiceState PhoneInfoImpl::getServiceState() const {
  logCall("getServiceState");
  return serviceState_;
}

std::string PhoneInfoImpl::getConfig() const {
  logCall("getConfig");
  return config_;
}

PhoneConfigStatusEnum::PhoneConfigStatus PhoneInfoImpl::getConfigStatus() const {
  logCall("getConfigStatus");
  return configStatus_;
}

std::vector<std::shared_ptr<RemoteDestination> > PhoneInfoImpl::getRemoteDestinations() const {
  logCall("getRemoteDestinations");
  return remoteDestinations_;
}

bool PhoneInfoImpl::isVideoConfigured() const { return videoEnabled_; }

// The setters store values unchecked, and nothing derived is cached, so a new model or description
// changes the next isSoftPhone() or isDeskPhone() answer.
void PhoneInfoImpl::setName(const std::string& name) { name_ = name; }
void PhoneInfoImpl::setDescription(const std::string& d) { description_ = d; }
void PhoneInfoImpl::setModel(int model) { model_ = model; }
void PhoneInfoImpl::setModelDescription(const std::string& d) { modelDescription_ = d; }
void PhoneInfoImpl::setLineDNs(const std::vector<std::string>& dns) { lineDNs_ = dns; }
void PhoneInfoImpl::setServiceState(ServiceStateType::ServiceState s) { serviceState_ = s; }
void PhoneInfoImpl::setConfig(const std::string& config) { config_ = config; }
void PhoneInfoImpl::setConfigStatus(PhoneConfigStatusEnum::PhoneConfigStatus s) {
  configStatus_ = s;
}
void PhoneInfoImpl::setIsVideoEnabled(bool enabled) { videoEnabled_ = enabled; }
void PhoneInfoImpl::setRemoteDevice(bool remote) { remoteDevice_ = remote; }
void PhoneInfoImpl::setRemoteDestinations(
    const std::vector<std::shared_ptr<RemoteDestination> >& destinations) {
  remoteDestinations_ = destinations;
}
void PhoneInfoImpl::setRoamdeskProfile(bool profile) { roamdeskProfile_ = profile; }

// The copy keeps what it knows and takes from `other` what it lacks (model, descriptions,
// lines); the configuration follows `other` only once the copy has one of its own; state,
// video, remote-device, destinations and Roamdesk flag always follow `other`.
std::shared_ptr<PhoneInfo> PhoneInfoImpl::merge(const std::shared_ptr<PhoneInfo>& other) const {
  auto copy = std::make_shared<PhoneInfoImpl>(this);
  if (!other) return copy;
  // Names must match exactly. The empty result means "different device", so callers have to test
  // it before use.
  if (other->getName() != name_) return std::shared_ptr<PhoneInfo>();
  // Here -1 and empty values mean unknown: a copy with model 575 keeps it when `other` says 503,
  // while one with -1 becomes 503.
  if (copy->model_ == -1) copy->model_ = other->getModel();
  if (copy->modelDescription_.empty()) copy->modelDescription_ = other->getModelDescription();
  if (copy->description_.empty()) copy->description_ = other->getDescription();
  if (copy->lineDNs_.empty()) copy->lineDNs_ = other->getLineDNs();
  // Text and status move together so that they keep describing the same configuration. An `other`
  // with eNoConfig passes that on too, and later merges of the result then leave its configuration
  // alone.
  if (copy->configStatus_ != PhoneConfigStatusEnum::eNoConfig) {
    copy->config_ = other->getConfig();
    copy->configStatus_ = other->getConfigStatus();
  }
  // These are overwritten even by initial values: a freshly built `other` of the same name resets
  // the state to eUnknown, turns video on and empties the destinations. The order therefore
  // matters, and a.merge(b) can differ from b.merge(a).
  copy->serviceState_ = other->getServiceState();
  copy->videoEnabled_ = other->isVideoConfigured();
  copy->remoteDevice_ = other->isRemoteDevice();
  copy->remoteDestinations_ = other->getRemoteDestinations();
  copy->roamdeskProfile_ = other->isRoamdeskProfile();
  return copy;
}

}  // namespace ecc
}  // namespace nuv
