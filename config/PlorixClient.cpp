#include "config/PlorixClient.h"

#include "config/ConfigLog.h"
#include "config/ServerAddress.h"
#include "config/StringUtil.h"
#include "platform/base/Base64.h"

namespace nuv {
namespace ecc {

PlorixClient::~PlorixClient() = default;

std::string PlorixClient::generatePlorixUrl(const std::string& host) {
  return ServerAddress::url("https", host, ":8443/plorix/Personalization");
}

std::string PlorixClient::generateRequestBody(const std::string& user) {
  return "<getDevices><user>" + xmlEscape(user) + "</user></getDevices>";
}

bool PlorixClient::fetchDevices(HttpHelper* http, const std::string& host, const char* user,
                                const char* password,
                                const DeviceRetrieveCertLevelType::DeviceRetrieveCertLevel& level,
                                std::map<std::string, DeviceInfo>& devices, int* errorCode) {
  NUVLoggerHandle log = configLogger();
  if (http == nullptr) {
    NUV_LOG(log, NUVLogLevel_Error, "fetchDevices() error - no http helper set");
    setErrorCode(errorCode, eNoHttpHelperConfigured);
    return false;
  }
  devices.clear();
  const std::string url = generatePlorixUrl(host);
  if (url.empty()) {
    setErrorCode(errorCode, eCouldNotResolveHost);  // refused and logged: no such host
    return false;
  }
  NUV_LOG(log, NUVLogLevel_Info,
          "Retrieving devices via PLORIX from host: \"" + url + "\"" +
              " using cert level: " + DeviceRetrieveCertLevelType::toString(level));
  const std::string userName = user ? user : "";
  const std::string secret = password ? password : "";
  const HttpHelper::Headers headers = {{"Content-Type", "text/xml"}};
  std::string response;
  long status = 0;
  const HttpResponseEnum::HttpResponse result = http->doPost(
      url, headers, userName,
      base64_encode(reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), true),
      generateRequestBody(userName), response, status);
  if (result == HttpResponseEnum::eSuccess) {
    NUV_LOG(log, NUVLogLevel_Debug, "Result is OK getting httpResult");
    switch (status) {
      case 200: {
        std::string version;
        return createDeviceListFromXML(response, devices, version, errorCode);
      }
      case 401: setErrorCode(errorCode, eCredentialsRejected); break;
      case 404: setErrorCode(errorCode, eNotFound); break;
      case 503: setErrorCode(errorCode, eServerUnavailable); break;
      default: setErrorCode(errorCode, eCouldNotConnect); break;
    }
  } else {
    switch (result) {
      case HttpResponseEnum::eTimeout: setErrorCode(errorCode, eCouldNotConnect); break;
      case HttpResponseEnum::eCouldNotResolveHost: setErrorCode(errorCode, eCouldNotResolveHost); break;
      case HttpResponseEnum::eCouldNotResolveProxy: setErrorCode(errorCode, eCouldNotResolveProxy); break;
      case HttpResponseEnum::eFailedToConnect: setErrorCode(errorCode, eServerUnavailable); break;
      case HttpResponseEnum::eFailedToValidateServerCert:
        setErrorCode(errorCode, eServerCertificateRejected);
        break;
      default: setErrorCode(errorCode, eTransferFailed); break;
    }
  }
  NUV_LOGF(log, NUVLogLevel_Error, "HTTP error: %s", HttpResponseEnum::toString(result).c_str());
  NUV_LOGF(log, NUVLogLevel_Error, "Request failed : \"%s\"", url.c_str());
  return false;
}

}  // namespace ecc
}  // namespace nuv
