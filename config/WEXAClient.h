#pragma once
// Client of the user data service (Wexa): the user's device list by an HTTPS GET of
// "https://" + host + ":8443/orvex-wexa/user/" + user + "/devices" with HTTP basic
// authentication by the user's name and password. A host that is not a server address
// (ServerAddress) is refused as eCouldNotResolveHost.
//
// Holds the manager's HTTP helper (not owned); one request at a time on the caller's thread.

#include <map>
#include <string>

#include "callcontrol/src/common/HttpHelper.h"
#include "config/AbstractDeviceListRetriever.h"
#include "config/DeviceRetrieveCertLevelType.h"

namespace nuv {
namespace ecc {

class WEXAClient : public AbstractDeviceListRetriever {
 public:
  explicit WEXAClient(HttpHelper* http);
  ~WEXAClient() override;

  /// Clears `devices` and fills it from the service, with the reply's version; false with a
  /// failure code for every other outcome. Null user or password count as empty.
  bool fetchDevices(const std::string& host, const char* user, const char* password,
                    const DeviceRetrieveCertLevelType::DeviceRetrieveCertLevel& level,
                    std::map<std::string, DeviceInfo>& devices, std::string& version,
                    int* errorCode);

  /// The device-list URL, the user name percent-encoded as one path segment; empty when the
  /// host or the user name is empty.
  static std::string generateWEXAUrl(const std::string& host, const char* user);

  /// createDeviceListFromXML, for a list obtained another way (single sign-on).
  static bool parseHttpResponse(std::string body, std::map<std::string, DeviceInfo>& devices,
                                std::string& version, int* errorCode);

 private:
  HttpHelper* http_;
};

}  // namespace ecc
}  // namespace nuv
