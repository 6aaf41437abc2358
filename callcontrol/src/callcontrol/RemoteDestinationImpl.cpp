#include "callcontrol/src/callcontrol/RemoteDestinationImpl.h"

namespace nuv {
namespace ecc {

std::shared_ptr<RemoteDestination> RemoteDestination::create(const std::string& name,
                                                             const std::string& number) {
  if (number.empty()) return std::shared_ptr<RemoteDestination>();
  return std::make_shared<RemoteDestinationImpl>(name, number);
}

RemoteDestinationImpl::RemoteDestinationImpl(const std::string& name, const std::string& number)
    : name_(name), number_(number) {}

std::string RemoteDestinationImpl::getName() { return name_; }

std::string RemoteDestinationImpl::getNumber() { return number_; }

std::string RemoteDestinationImpl::toString() {
  return "Name=\"" + name_ + "\", Number=\"" + number_ + "\"";
}

}  // namespace ecc
}  // namespace nuv
