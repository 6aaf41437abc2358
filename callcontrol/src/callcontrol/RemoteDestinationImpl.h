#pragma once
// The one implementation of RemoteDestination: two immutable strings.

#include "callcontrol/src/callcontrol/RemoteDestination.h"

namespace nuv {
namespace ecc {

class RemoteDestinationImpl : public RemoteDestination {
 public:
  RemoteDestinationImpl(const std::string& name, const std::string& number);
  std::string getName() override;
  std::string getNumber() override;
  std::string toString() override;

 private:
  const std::string name_;
  const std::string number_;
};

}  // namespace ecc
}  // namespace nuv
