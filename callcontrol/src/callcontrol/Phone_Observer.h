#pragma once
// Told when a device record is found, updated or lost.

#include <memory>

#include "callcontrol/src/callcontrol/enums/PhoneEventType.h"

namespace nuv {
namespace ecc {

class PhoneInfo;

class Phone_Observer {
 public:
  virtual ~Phone_Observer() {}
  virtual void onPhoneEvent(PhoneEventType::PhoneEvent event, std::shared_ptr<PhoneInfo> info) = 0;
};

}  // namespace ecc
}  // namespace nuv
