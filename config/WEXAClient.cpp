/*
 * Fetches a user's device list with one HTTPS GET and reports the outcome as true, or as false
 * with a failure code. fetchDevices takes its address from generateWEXAUrl, lets ServerAddress
 * judge the host, and passes the body of a 200 reply to the inherited createDeviceListFromXML;
 * parseHttpResponse leads straight to that same parser. Apart from the borrowed HTTP helper no
 * state is kept, so calls do not influence one another through this object.
 */
#include "config/WEXAClient.h"

#include "config/ConfigLog.h"
#include "config/ServerAddress.h"
#include "config/StringUtil.h"

namespace nuv {
namespace ecc {

WEXAClient::WEXAClient(HttpHelper* http) : http_(http) {}

WEXAClient::~WEXAClient() = default;

std::string WEXAClient::generateWEXAUrl(const std::string& host, const char* user) {
  if (host.empty() || user == nullptr || *user == '\0') return std::string();
  return ServerAddress::url("https", host, ":8443/orvex-wexa/user/" + urlEncode(user) + "/devices");
}

bool WEXAClient::parseHttpResponse(std::string body, std::map<std::string, DeviceInfo>& devices,
                                   std::string& version, int* errorCode) {
  return createDeviceListFromXML(body, devices, version, errorCode);
}

bool WEXAClient::fetchDevices(const std::string& host, const char* user, const char* password,
                              const DeviceRetrieveCertLevelType::DeviceRetrieveCertLevel& level,
                              std::map<std::string, DeviceInfo>& devices, std::string& version,
                              int* errorCode) {
  NUVLoggerHandle log = configLogger();
  // Tested before the list is cleared, so a call without a helper leaves the caller's devices as
  // they were.
  if (http_ == nullptr) {
    NUV_LOG(log, NUVLogLevel_Error, "fetchDevices() error - no http helper set");
    setErrorCode(errorCode, eNoHttpHelperConfigured);
    return false;
  }
  devices.clear();
  const std::string url = generateWEXAUrl(host, user);
  // Returning here keeps the user name and password from being sent to a refused host; the list is
  // already empty by now.
  if (!ServerAddress::isValid(host)) {
    setErrorCode(errorCode, eCouldNotResolveHost);  // refused and logged: no such host
    return false;
  }
  NUV_LOG(log, NUVLogLevel_Info,
          "Retrieving devices via WEXA (username/password) from host: \"" + url + "\"" +
              " using cert level: " + DeviceRetrieveCertLevelType::toString(level));
  const HttpHelper::Headers headers = {{"Content-Type", "text/xml"}};
  std::string response;
  long status = 0;
  long redirects = 0;
  const HttpResponseEnum::HttpResponse result =
      http_->doGet(url, headers, user ? user : "", password ? password : "", response, status,
                   redirects);
  // eSuccess says only that an HTTP reply came back; whether the list was delivered depends on its
  // status.
  if (result == HttpResponseEnum::eSuccess) {
    NUV_LOGF(log, NUVLogLevel_Debug, "HTTP Result: %d", static_cast<int>(status));
    switch (status) {
      case 200: return createDeviceListFromXML(response, devices, version, errorCode);
      case 404: setErrorCode(errorCode, eNotFound); break;
      case 401:
        // The redirect count tells two kinds of 401 apart: with 0 redirects the credentials are
        // blamed, with 1 or more the redirect is.
        setErrorCode(errorCode, redirects > 0 ? eUnexpectedRedirect : eCredentialsRejected);
        break;
      // A status without its own case, such as 500, shares eCouldNotConnect with a timeout below.
      default: setErrorCode(errorCode, eCouldNotConnect); break;
    }
  } else {
    // Every outcome writes a code, so the caller never reads one left from an earlier call.
    switch (result) {
      case HttpResponseEnum::eCouldNotResolveHost: setErrorCode(errorCode, eCouldNotResolveHost); break;
      case HttpResponseEnum::eCouldNotResolveProxy: setErrorCode(errorCode, eCouldNotResolveProxy); break;
      case HttpResponseEnum::eTimeout: setErrorCode(errorCode, eCouldNotConnect); break;
      case HttpResponseEnum::eFailedToValidateServerCert:
        setErrorCode(errorCode, eServerCertificateRejected);
        break;
      case HttpResponseEnum::eFailedToConnect: setErrorCode(errorCode, eServerUnavailable); break;
      case HttpResponseEnum::eNotFound: setErrorCode(errorCode, eNotFound); break;
      default: setErrorCode(errorCode, eTransferFailed); break;
    }
  }
  // Refused statuses and transport failures both end here. A 200 never does, whatever the parser
  // makes of its body.
  NUV_LOGF(log, NUVLogLevel_Error, "HTTP error: %s", HttpResponseEnum::toString(result).c_str());
  NUV_LOGF(log, NUVLogLevel_Error, "Request failed : \"%s\"", url.c_str());
  return false;
}

}  // namespace ecc
}  // namespace nuv
