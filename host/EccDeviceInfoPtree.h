#pragma once
// The phone, device and line objects a page reads (getAvailableDevices, getProperty "device" and
// "line"). Numbers and booleans are JSONHack markers; names are escaped. Stateless, reentrant;
// never fails, logs nothing.

#include <memory>

#include "host/ContentTree.h"

namespace nuv {
namespace ecc {
class CC_DeviceInfo;
class CC_LineInfo;
class PhoneInfo;
}  // namespace ecc
}  // namespace nuv

namespace rivez {

class ICallControlWrapper;

class EccPhoneInfoPtree {
 public:
  /// The phone object; a tree without keys for an empty phone. The wrapper names the service
  /// state and must be set when phone is.
  static ContentTree toPtree(ICallControlWrapper* wrapper,
                             const std::shared_ptr<nuv::ecc::PhoneInfo>& phone);
};

class EccDeviceInfoPtree {
 public:
  /// The device object: the phone object plus the device's state and its lines when both are
  /// known, else the six-key object of a missing device. Lines are keyed by directory number,
  /// one member each, even when the number holds a ".".
  static ContentTree toPtree(ICallControlWrapper* wrapper,
                             const std::shared_ptr<nuv::ecc::CC_DeviceInfo>& device,
                             const std::shared_ptr<nuv::ecc::PhoneInfo>& phone);
  /// The line object; "exists" false and empty texts for an empty line.
  static ContentTree fromLineInfo(const std::shared_ptr<nuv::ecc::CC_LineInfo>& line);
};

}  // namespace rivez
