#pragma once
// Asked by the desk-phone service whether a desk phone's configuration enables video.

#include <string>

namespace nuv {
namespace ecc {

class CC_DPServiceConfigHelper {
 public:
  virtual ~CC_DPServiceConfigHelper() {}
  virtual bool isDPDeviceConfigVideoEnabled(const std::string& deviceName) = 0;
};

}  // namespace ecc
}  // namespace nuv
