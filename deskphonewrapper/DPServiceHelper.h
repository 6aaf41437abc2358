#pragma once
// The desk-phone service as its wrappers see it: where device and line objects and their
// snapshots come from, and the service-wide facts they need.

#include <memory>
#include <string>

class IDPDevice;
class IDPLine;

namespace nuv {
namespace ecc {
namespace deskphone {

class CC_DPDevice;
class CC_DPDeviceInfo;
class CC_DPLine;
class CC_DPLineInfo;

class DPServiceHelper {
 public:
  virtual ~DPServiceHelper() = default;
  virtual std::shared_ptr<CC_DPDevice> wrapDevice(IDPDevice* device) = 0;
  virtual std::shared_ptr<CC_DPLine> wrapLine(IDPLine* line) = 0;
  virtual std::shared_ptr<CC_DPDeviceInfo> wrapDeviceInfo(IDPDevice* device) = 0;
  virtual std::shared_ptr<CC_DPLineInfo> wrapLineInfo(IDPLine* line) = 0;
  virtual std::string translateWithADR(const std::string& number) = 0;
  virtual bool isVideoEnabled() = 0;
  virtual bool isShuttingDown() = 0;
};

}  // namespace deskphone
}  // namespace ecc
}  // namespace nuv
