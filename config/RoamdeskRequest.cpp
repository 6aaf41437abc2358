#include "config/RoamdeskRequest.h"

#include <string.h>

#include <cstdlib>
#include <cstring>

#include "config/ConfigLog.h"
#include "config/SecureStringReader.h"
#include "config/ServerAddress.h"
#include "config/StringUtil.h"
#include "config/XmlNode.h"

namespace nuv {
namespace ecc {

namespace {

typedef RoamdeskFailureCodeEnum Code;

const char kServletPath[] = "/roamdeskservice/RoamdeskServiceServlet";

// Texts that held the application password are cleared before their memory is given back.
void wipe(std::string& text) {
  if (!text.empty()) explicit_bzero(&text[0], text.size());
  text.clear();
}

bool plainHttpAllowedByEnvironment() {
  const char* value = std::getenv(RoamdeskRequest::ALLOW_PLAIN_HTTP_SETTING);
  return value != nullptr && std::strcmp(value, "1") == 0;
}

RoamdeskFailureCodeEnum::RoamdeskFailureCode failureCode(const std::string& code) {
  if (code == "2" || code == "3" || code == "4" || code == "23") return Code::eCredentialsRejected;
  if (code == "11") return Code::eDeviceDoesNotExist;
  if (code == "12") return Code::eProfileDoesNotExist;
  if (code == "19") return Code::eUserNotLoggedIn;
  return Code::eUnknownFailure;
}

// Each name found goes to the front of the caller's list, one after the other, so the list
// ends up holding them in reverse reply order.
void insertAtFront(const std::vector<std::string>& found, std::vector<std::string>& names) {
  names.insert(names.begin(), found.rbegin(), found.rend());
}

}  // namespace

const char* const RoamdeskRequest::ALLOW_PLAIN_HTTP_SETTING = "SPROCALL_ROAMDESK_ALLOW_PLAIN_HTTP";

RoamdeskRequest::RoamdeskRequest(HttpHelper* http)
    : http_(http), allowPlainHttp_(plainHttpAllowedByEnvironment()) {}

RoamdeskRequest::~RoamdeskRequest() { wipe(requestData_); }

void RoamdeskRequest::setAllowPlainHttp(bool allow) { allowPlainHttp_ = allow; }

void RoamdeskRequest::setCredentials(const std::string& user, const std::string& password) {
  credentials_.setCredentials(user, password);
}

void RoamdeskRequest::setDeviceName(const std::string& deviceName) {
  deviceName_ = "<deviceName>" + xmlEscape(deviceName) + "</deviceName>";
}

void RoamdeskRequest::setUserId(const std::string& user) {
  userId_ = "<userID>" + xmlEscape(user) + "</userID>";
}

void RoamdeskRequest::setUserRoamdeskDeviceProfile(const std::string& profile) {
  deviceProfile_ = "<deviceProfile>" + xmlEscape(profile) + "</deviceProfile>";
}

void RoamdeskRequest::setExclusiveDuration(int duration) {
  exclusiveDuration_ = duration == -1
                           ? "<exclusiveDuration><indefinite/></exclusiveDuration>"
                           : "<exclusiveDuration><time>" + std::to_string(duration) +
                                 "</time></exclusiveDuration>";
}

void RoamdeskRequest::setRoamdeskUrl(const std::string& host, bool secure) {
  if (host.empty()) return;
  url_ = secure ? ServerAddress::url("https", host, ":8443" + std::string(kServletPath))
                : ServerAddress::url("http", host, ":8080" + std::string(kServletPath));
}

std::string RoamdeskRequest::getRoamdeskUrl() const {
  NUV_LOG(configLogger(), NUVLogLevel_Info, "getRoamdeskUrl() = " + url_);
  return url_;
}

void RoamdeskRequest::setRequestXml(const std::string& document) {
  if (document.empty()) return;
  wipe(requestData_);
  requestData_ = "xml=" + urlEncode(document);
}

std::string RoamdeskRequest::getAppUserId() {
  SecureStringReader user;
  credentials_.copyUsername(user);
  return "<appID>" + xmlEscape(static_cast<const char*>(user)) + "</appID>";
}

std::string RoamdeskRequest::getAppUserPassword() {
  SecureStringReader password;
  credentials_.copyPassword(password);
  return "<appCertificate>" + xmlEscape(static_cast<const char*>(password)) + "</appCertificate>";
}

std::string RoamdeskRequest::getAppInfo() {
  std::string password = getAppUserPassword();
  std::string info = "<appInfo>" + getAppUserId() + password + "</appInfo>";
  wipe(password);
  return info;
}

bool RoamdeskRequest::refuseRequestTo(const std::string& host, bool secure) const {
  if (!host.empty() && !ServerAddress::accept(host)) return true;
  if (secure) return false;
  if (!allowPlainHttp_) {
    NUV_LOG(configLogger(), NUVLogLevel_Error,
            "Refusing to send a Roamdesk request to " + host +
                " over plain HTTP: it would carry the application password unencrypted");
    return true;
  }
  NUV_LOG(configLogger(), NUVLogLevel_Warning,
          "Sending a Roamdesk request to " + host +
              " over plain HTTP, as the host's setting allows: the application password travels unencrypted");
  return false;
}

RoamdeskRequest::Result RoamdeskRequest::send(const std::string& document, std::string& name,
                                              std::vector<std::string>& names) {
  setRequestXml(document);
  return performRequest(name, names);
}

RoamdeskRequest::Result RoamdeskRequest::roamdeskLogin(const std::string& user,
                                                       const std::string& password,
                                                       const std::string& host,
                                                       const std::string& deviceName,
                                                       const std::string& deviceProfile,
                                                       bool secure) {
  NUV_LOG(configLogger(), NUVLogLevel_Info,
          "roamdeskLogin(" + host + ", " + deviceName + ", " + deviceProfile + ", " +
              (secure ? "1" : "0") + ")");
  if (refuseRequestTo(host, secure)) return Code::eCouldNotConnect;
  setCredentials(user, password);
  setDeviceName(deviceName);
  setUserId(user);
  setUserRoamdeskDeviceProfile(deviceProfile);
  setExclusiveDuration(-1);
  setRoamdeskUrl(host, secure);
  std::string document = "<request>" + getAppInfo() + "<login>" + deviceName_ + userId_ +
                         deviceProfile_ + exclusiveDuration_ + "</login></request>";
  std::string name;
  std::vector<std::string> names;
  const Result result = send(document, name, names);
  wipe(document);
  return result;
}

RoamdeskRequest::Result RoamdeskRequest::roamdeskLogout(const std::string& user,
                                                        const std::string& password,
                                                        const std::string& host,
                                                        const std::string& deviceName, bool secure) {
  NUV_LOG(configLogger(), NUVLogLevel_Info, "roamdeskLogout(" + host + ", " + deviceName + ")");
  if (refuseRequestTo(host, secure)) return Code::eCouldNotConnect;
  setCredentials(user, password);
  setDeviceName(deviceName);
  setRoamdeskUrl(host, secure);
  std::string document = "<request>" + getAppInfo() + "<logout>" + deviceName_ + "</logout></request>";
  std::string name;
  std::vector<std::string> names;
  const Result result = send(document, name, names);
  wipe(document);
  return result;
}

RoamdeskRequest::Result RoamdeskRequest::getRoamdeskUsername(const std::string& user,
                                                             const std::string& password,
                                                             const std::string& host,
                                                             const std::string& deviceName,
                                                             bool secure, std::string& loggedInUser) {
  NUV_LOG(configLogger(), NUVLogLevel_Info, "getRoamdeskUsername(" + host + ", " + deviceName + ")");
  if (refuseRequestTo(host, secure)) return Code::eCouldNotConnect;
  setCredentials(user, password);
  setDeviceName(deviceName);
  setRoamdeskUrl(host, secure);
  std::string document = "<query>" + getAppInfo() + "<deviceUserQuery>" + deviceName_ +
                         "</deviceUserQuery></query>";
  std::vector<std::string> names;
  const Result result = send(document, loggedInUser, names);
  wipe(document);
  return result;
}

RoamdeskRequest::Result RoamdeskRequest::roamdeskUserDevicesQuery(
    const std::string& user, const std::string& password, const std::string& host, bool secure,
    std::vector<std::string>& deviceNames) {
  NUV_LOG(configLogger(), NUVLogLevel_Info, "roamdeskUserDevicesQuery(" + host + ")");
  if (refuseRequestTo(host, secure)) return Code::eCouldNotConnect;
  setCredentials(user, password);
  setUserId(user);
  setRoamdeskUrl(host, secure);
  std::string document = "<query>" + getAppInfo() + "<userDevicesQuery>" + userId_ +
                         "</userDevicesQuery></query>";
  std::string name;
  const Result result = send(document, name, deviceNames);
  wipe(document);
  return result;
}

RoamdeskRequest::Result RoamdeskRequest::roamdeskDeviceProfileQuery(
    const std::string& user, const std::string& password, const std::string& host, bool secure,
    std::vector<std::string>& profileNames) {
  NUV_LOG(configLogger(), NUVLogLevel_Info, "roamdeskDeviceProfileQuery(" + host + ")");
  if (refuseRequestTo(host, secure)) return Code::eCouldNotConnect;
  setCredentials(user, password);
  setUserId(user);
  setRoamdeskUrl(host, secure);
  std::string document = "<query>" + getAppInfo() + "<deviceProfileQuery>" + userId_ +
                         "</deviceProfileQuery></query>";
  std::string name;
  const Result result = send(document, name, profileNames);
  wipe(document);
  return result;
}

RoamdeskRequest::Result RoamdeskRequest::performRequest() {
  std::string name;
  std::vector<std::string> names;
  return performRequest(name, names);
}

RoamdeskRequest::Result RoamdeskRequest::performRequest(std::string& name) {
  std::vector<std::string> names;
  return performRequest(name, names);
}

RoamdeskRequest::Result RoamdeskRequest::performRequest(std::vector<std::string>& names) {
  std::string name;
  return performRequest(name, names);
}

RoamdeskRequest::Result RoamdeskRequest::performRequest(std::string& name,
                                                        std::vector<std::string>& names) {
  if (http_ == nullptr) {
    NUV_LOG(configLogger(), NUVLogLevel_Error, "performRequest() failed - http helper not set");
    return Code::eNoHttpHelperConfigured;
  }
  if (url_.empty()) {
    NUV_LOG(configLogger(), NUVLogLevel_Error, "performRequest() failed - no Roamdesk URL set");
    return Code::eUnknownFailure;
  }
  std::string reply;
  long status = 0;
  const HttpResponseEnum::HttpResponse result =
      http_->doPost(url_, HttpHelper::Headers(), "", "", requestData_, reply, status);
  wipe(requestData_);
  if (result == HttpResponseEnum::eTimeout) return Code::eTimeout;
  if (result != HttpResponseEnum::eSuccess) return Code::eUnknownFailure;
  return decodeResponse(reply, name, names);
}

RoamdeskRequest::Result RoamdeskRequest::decodeResponse(const std::string& reply, std::string& name,
                                                        std::vector<std::string>& names) {
  NUVLoggerHandle log = configLogger();
  XmlDocument document = readXmlDocument(reply, "ISO-8859-1");
  if (!document) {
    NUV_LOG(log, NUVLogLevel_Error, "xmlReadMemory() failed");
    return Code::eUnknownFailure;
  }
  const XmlNode root(document.get());
  if (root.isEmpty()) {
    NUV_LOG(log, NUVLogLevel_Error, "xmlDocGetRootElement() returned empty document");
    return Code::eXmlParseFailure;
  }
  if (!root.isName("response")) {
    NUV_LOG(log, NUVLogLevel_Error,
            std::string("xmlDocGetRootElement() root node not recognised. Expected: \"response\" : Actual: \"") +
                root.getName() + "\"");
    return Code::eXmlParseFailure;
  }

  if (!root.getChildByName("success").isEmpty()) return Code::eNoError;

  const XmlNode failure = root.getChildByName("failure");
  if (!failure.isEmpty()) {
    const XmlNode error = failure.getChildByName("error");
    return error.isEmpty() ? Code::eUnknownFailure : failureCode(error.getAttribute("code"));
  }

  const XmlNode deviceUser = root.getChildByName("deviceUserResults");
  if (!deviceUser.isEmpty()) {
    const XmlNode device = deviceUser.getChildByName("device");
    const XmlNode userId = device.getChildByName("userID");
    if (!userId.isEmpty()) {
      name = userId.getString();
      return Code::eNoError;
    }
    if (!device.getChildByName("none").isEmpty()) {
      name.clear();
      return Code::eNoError;
    }
    if (!device.getChildByName("doesNotExist").isEmpty()) return Code::eDeviceDoesNotExist;
    return Code::eUnknownFailure;
  }

  const XmlNode userDevices = root.getChildByName("userDevicesResults");
  if (!userDevices.isEmpty()) {
    const XmlNode user = userDevices.getChildByName("user");
    XmlNode deviceName = user.getChildByName("deviceName");
    if (!deviceName.isEmpty()) {
      std::vector<std::string> found;
      for (; !deviceName.isEmpty(); deviceName = deviceName.getNextSiblingByName())
        found.push_back(deviceName.getString());
      insertAtFront(found, names);
      return Code::eNoError;
    }
    if (!user.getChildByName("none").isEmpty()) return Code::eNoError;
    // Without a usable user, a profile list in the same reply may still answer.
  }

  const XmlNode profiles = root.getChildByName("deviceProfileResults");
  if (!profiles.isEmpty()) {
    const XmlNode user = profiles.getChildByName("user");
    XmlNode profile = user.getChildByName("deviceProfile");
    if (!profile.isEmpty()) {
      std::vector<std::string> found;
      for (; !profile.isEmpty(); profile = profile.getNextSiblingByName()) {
        const XmlNode profileName = profile.getChildByName("deviceProfileName");
        if (!profileName.isEmpty()) found.push_back(profileName.getString());
      }
      insertAtFront(found, names);
      return Code::eNoError;
    }
    if (!user.getChildByName("none").isEmpty()) return Code::eNoError;
  }
  return Code::eUnknownFailure;
}

}  // namespace ecc
}  // namespace nuv
