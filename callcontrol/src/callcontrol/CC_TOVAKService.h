#pragma once
// The softphone service as the call-control manager sees it: a CC_Service over the SIP stack
// that registers this computer as a phone. The manager makes one per softphone connect
// through the installed CallControlServiceFactory, configures it in a fixed order, registers
// itself as its observer, and then calls init() and start(); it holds the service by shared
// pointer and touches nothing else of it.
//
// start() returns a DeviceRegistrationFailureCode: eNoError once the device is in service,
// eTimedOut when it did not come into service within 20 s, eUnknownFailure when the stack
// cannot start or the configuration is invalid, eDeviceAlreadyRegistered when the server
// reports the device registered elsewhere.
//
// The setters are called on the manager's calling thread; observer callbacks come from the
// service's own threads.

#include <memory>
#include <string>
#include <vector>

#include "callcontrol/src/callcontrol/CC_Service.h"
#include "callcontrol/src/callcontrol/cc_stack_types.h"
#include "callcontrol/src/callcontrol/enums/DeviceTypeEnum.h"
#include "callcontrol/src/callcontrol/enums/PhoneConfigStatusEnum.h"
#include "media/src/media/contract/Units.h"
#include "sipstack/common/zpr_debug.h"

namespace nuv {
namespace idm {
class CapiLoadHelper;
}  // namespace idm

namespace ecc {

class CC_BandwidthHelper;
class DialRules;
class MediaConfiguration;

class CC_TOVAKService : public CC_Service {
 public:
  /// A device configuration for the stack; while the service runs it is queued to the
  /// service's configuration thread.
  virtual void setConfig(const std::string& configXml,
                         PhoneConfigStatusEnum::PhoneConfigStatus status) = 0;
  virtual void setDeviceName(const std::string& deviceName) = 0;
  virtual void setApplicationDialRules(std::shared_ptr<DialRules> rules) = 0;
  virtual void setDirectoryLookupRules(std::shared_ptr<DialRules> rules) = 0;
  virtual void setPresentationPreference(bool enabled) = 0;
  /// Switches each listed stack debug category on; the others keep their setting.
  virtual void setLoggingCategories(const std::vector<cc_debug_category_e>& categories) = 0;
  /// CC_REG_TYPE_GRACEFUL or CC_REG_TYPE_DUPLICATE.
  virtual void setRegistrationType(cc_register_types_t type) = 0;
  /// Hands the MAC address given at construction to the stack.
  virtual void setMacAddress() = 0;
  /// "", "0.0.0.0" and "127.0.0.1" all mean "no address".
  virtual void setLocalAddressAndGateway(const std::string& ip, const std::string& gateway) = 0;
  /// bit/s, -1 unset.
  virtual void setDefaultTxMaxBandwidth(Units<int, -1> bitsPerSecond) = 0;
  virtual void setDefaultRxMaxBandwidth(Units<int, -1> bitsPerSecond) = 0;
  /// All four non-zero: an override of the configuration's ranges; otherwise the device
  /// configuration's ranges apply again. True.
  virtual bool setVideoCallPortRange(unsigned short videoStart, unsigned short videoEnd,
                                     unsigned short audioStart, unsigned short audioEnd) = 0;
  virtual bool setAudioCallPortRange(unsigned short start, unsigned short end) = 0;
  /// Refuses CC_SDP_DIRECTION_SENDONLY and CC_SDP_DIRECTION_NO_PREFERENCE.
  virtual void setDefaultVideoPreference(cc_sdp_direction_t direction) = 0;
  /// Not owned; asked for each call's bandwidths.
  virtual void setBandwidthHelper(CC_BandwidthHelper* helper) = 0;
  /// Not owned; loaded around every TLS connection the service opens.
  virtual void setCapiLoadHelper(nuv::idm::CapiLoadHelper* helper) = 0;
  /// The media configuration of the service's media binding; the manager calls its setters.
  virtual MediaConfiguration& getMediaConfiguration() = 0;

  /// The process-wide device type that the stack reports as the model (default eNUV).
  static void setModel(DeviceTypeEnum::DeviceType type);
  static DeviceTypeEnum::DeviceType getModel();
};

}  // namespace ecc
}  // namespace nuv
