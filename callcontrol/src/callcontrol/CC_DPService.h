#pragma once
// The desk-phone service as the call-control manager sees it: a CC_Service over the CTI
// protocol that drives the user's desk phone, plainly or with a remote destination ringing
// instead (Zarvo mode). The manager makes one per desk-phone connect through the installed
// CallControlServiceFactory, configures it, registers itself as its observer and calls
// start(); it holds the service by shared pointer and touches nothing else of it.
//
// start() waits, without a time-out of its own, until the login ends: 0 on success, else
// 1 unknown failure, 2 timed out, 3 device already registered, 4 could not connect, 5 no
// devices found, 6 authentication failure, 7 selected device not found, 8 selected line not
// found, 9 could not open device, 10 could not open line, 11 could not activate remote
// destination, 12 no remote destination found. setCancelRequested(true) from another thread
// makes a running start give up.

#include <memory>
#include <string>
#include <vector>

#include "callcontrol/src/callcontrol/CC_Service.h"
#include "callcontrol/src/callcontrol/cc_stack_types.h"

namespace nuv {
namespace ecc {

class CC_BandwidthHelper;
class CC_DPServiceConfigHelper;
class CredentialsHelper;
class DialRules;
class HttpSsoHelper;
class MediaConfiguration;

class CC_DPService : public CC_Service {
 public:
  /// Not owned; asked whether a desk phone's configuration enables video.
  virtual void setHelper(CC_DPServiceConfigHelper* helper) = 0;
  /// The CTI servers to try, in order.
  virtual void setServers(const std::vector<std::string>& servers) = 0;
  virtual void setCredentials(std::shared_ptr<CredentialsHelper> credentials) = 0;
  virtual void setHttpSsoHelper(std::shared_ptr<HttpSsoHelper> helper) = 0;
  virtual void setMultiClusterMode(bool multiCluster) = 0;
  virtual void setPreferredDevice(const std::string& deviceName) = 0;
  virtual void setPreferredLine(const std::string& lineDN) = 0;
  virtual void setZarvoMode(bool zarvo) = 0;
  virtual void setActiveRemoteDestination(const std::string& name, const std::string& number) = 0;
  virtual void setApplicationDialRules(std::shared_ptr<DialRules> rules) = 0;
  virtual void setDirectoryLookupRules(std::shared_ptr<DialRules> rules) = 0;
  /// Makes a running start() give up (true) or lets the next one run (false).
  virtual void setCancelRequested(bool cancel) = 0;
  /// false starts the service's shutdown handling; true after a loss logs in again.
  virtual void setNetworkAvailable(bool available) = 0;
  /// The CTI server of the last successful login.
  virtual std::string getLastSuccessfulServer() = 0;
  /// The remote destination in use in Zarvo mode.
  virtual std::string getActiveRemoteDestinationName() = 0;
  virtual std::string getActiveRemoteDestinationNumber() = 0;
  /// Only in Zarvo mode and while not shutting down.
  virtual bool deleteActiveRemoteDestination() = 0;
  /// Refuses CC_SDP_DIRECTION_SENDONLY and CC_SDP_DIRECTION_NO_PREFERENCE.
  virtual void setDefaultVideoPreference(cc_sdp_direction_t direction) = 0;
  /// Marks the desk phone of that name (any letter case) as the virtual desktop's device.
  virtual void setTavriConnectedDevice(const std::string& deviceName) = 0;
  /// Not owned; asked for each call's bandwidths.
  virtual void setBandwidthHelper(CC_BandwidthHelper* helper) = 0;
  /// The service's media configuration; the manager calls its setters.
  virtual MediaConfiguration& getMediaConfiguration() = 0;
};

}  // namespace ecc
}  // namespace nuv
