#pragma once
// Client of the phone-personalisation service (Plorix): the user's device list by an HTTPS
// POST to "https://" + host + ":8443/plorix/Personalization" with the body
// "<getDevices><user>" + user + "</user></getDevices>" (Content-Type text/xml). The service
// takes the Base64 text of the user's password as the basic-authentication password. A host
// that is not a server address (ServerAddress) is refused as eCouldNotResolveHost.
//
// Stateless; runs on the caller's thread and blocks in the HTTP helper.

#include <map>
#include <string>

#include "callcontrol/src/common/HttpHelper.h"
#include "config/AbstractDeviceListRetriever.h"
#include "config/DeviceRetrieveCertLevelType.h"

namespace nuv {
namespace ecc {

class PlorixClient : public AbstractDeviceListRetriever {
 public:
  ~PlorixClient() override;

  /// Clears `devices` and fills it from the service; false with a failure code otherwise.
  /// Null user or password count as empty.
  bool fetchDevices(HttpHelper* http, const std::string& host, const char* user,
                    const char* password,
                    const DeviceRetrieveCertLevelType::DeviceRetrieveCertLevel& level,
                    std::map<std::string, DeviceInfo>& devices, int* errorCode);

  /// The service's URL on `host`.
  static std::string generatePlorixUrl(const std::string& host);
  /// The request body for `user` (escaped as XML text).
  static std::string generateRequestBody(const std::string& user);
};

}  // namespace ecc
}  // namespace nuv
