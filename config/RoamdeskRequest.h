#pragma once
// Client of the call-control server's Roamdesk service, which loads a user's device profile
// onto any desk phone (log in) and unloads it (log out), and answers who is logged in where.
//
// Each operation builds one XML request document, sends it as the HTML form field "xml" in
// an HTTP POST to "https://" + host + ":8443/roamdeskservice/RoamdeskServiceServlet" (or
// "http://" + host + ":8080/…" when not secure), and decodes the reply:
//   <response><success/></response>
//   <response><failure><error code="11"/></failure></response>
//   <response><deviceUserResults><device><userID>alice</userID></device></deviceUserResults></response>
//   <response><userDevicesResults><user><deviceName>D1</deviceName>…</user></userDevicesResults></response>
//   <response><deviceProfileResults><user><deviceProfile><deviceProfileName>P1</deviceProfileName>
//     </deviceProfile>…</user></deviceProfileResults></response>
// The request carries the caller's user name and password in its application block, so it is
// never logged, and it is sent over plain HTTP only when the host's setting allows it. A host
// that is not a server address (ServerAddress) gets no request: eCouldNotConnect.
//
// Results are RoamdeskFailureCode values. One request object serves one operation on the
// caller's thread and blocks in the HTTP helper.

#include <string>
#include <vector>

#include "callcontrol/src/callcontrol/enums/RoamdeskFailureCodeEnum.h"
#include "callcontrol/src/common/HttpHelper.h"
#include "config/CredentialsHelperImpl.h"

namespace nuv {
namespace ecc {

class RoamdeskRequest {
 public:
  typedef RoamdeskFailureCodeEnum::RoamdeskFailureCode Result;

  /// Environment setting that lets requests go over plain HTTP ("1"); they are refused
  /// otherwise, because the body carries the application password.
  static const char* const ALLOW_PLAIN_HTTP_SETTING;

  explicit RoamdeskRequest(HttpHelper* http);
  ~RoamdeskRequest();
  RoamdeskRequest(const RoamdeskRequest&) = delete;
  RoamdeskRequest& operator=(const RoamdeskRequest&) = delete;

  /// Loads `deviceProfile` of `user` onto `deviceName`, exclusively and without time limit.
  Result roamdeskLogin(const std::string& user, const std::string& password, const std::string& host,
                       const std::string& deviceName, const std::string& deviceProfile, bool secure);
  Result roamdeskLogout(const std::string& user, const std::string& password, const std::string& host,
                        const std::string& deviceName, bool secure);
  /// The user logged in on `deviceName` ("" when none).
  Result getRoamdeskUsername(const std::string& user, const std::string& password,
                             const std::string& host, const std::string& deviceName, bool secure,
                             std::string& loggedInUser);
  /// Names are inserted at the front of the list: it holds them in reverse reply order.
  Result roamdeskUserDevicesQuery(const std::string& user, const std::string& password,
                                  const std::string& host, bool secure,
                                  std::vector<std::string>& deviceNames);
  Result roamdeskDeviceProfileQuery(const std::string& user, const std::string& password,
                                    const std::string& host, bool secure,
                                    std::vector<std::string>& profileNames);

  /// Whether requests may use plain HTTP (default: the environment setting).
  void setAllowPlainHttp(bool allow);
  bool getAllowPlainHttp() const { return allowPlainHttp_; }

  // Building blocks; every value placed between tags is escaped as XML text.
  void setCredentials(const std::string& user, const std::string& password);
  void setDeviceName(const std::string& deviceName);
  void setUserId(const std::string& user);
  void setUserRoamdeskDeviceProfile(const std::string& profile);
  /// -1: indefinite.
  void setExclusiveDuration(int duration);
  /// An empty host leaves the URL as it is.
  void setRoamdeskUrl(const std::string& host, bool secure);
  /// The form body "xml=" + urlEncode(document); an empty document changes nothing.
  void setRequestXml(const std::string& document);

  const std::string& getRequestData() const { return requestData_; }
  std::string getRoamdeskUrl() const;
  const std::string& getDeviceName() const { return deviceName_; }
  const std::string& getUserId() const { return userId_; }
  const std::string& getUserRoamdeskDeviceProfile() const { return deviceProfile_; }
  const std::string& getExclusiveDuration() const { return exclusiveDuration_; }
  std::string getAppInfo();
  std::string getAppUserId();
  std::string getAppUserPassword();

  /// Sends the form body and decodes the reply.
  Result performRequest();
  Result performRequest(std::string& name);
  Result performRequest(std::vector<std::string>& names);
  Result performRequest(std::string& name, std::vector<std::string>& names);

  /// Decodes a reply document; `name` and `names` are written only on the paths that carry
  /// them.
  static Result decodeResponse(const std::string& reply, std::string& name,
                               std::vector<std::string>& names);

 private:
  /// True (logged) when no request may go to host: an address that is no server, or plain
  /// HTTP that the host's setting does not allow (it would carry the application password).
  bool refuseRequestTo(const std::string& host, bool secure) const;
  Result send(const std::string& document, std::string& name, std::vector<std::string>& names);

  CredentialsHelperImpl credentials_;
  std::string requestData_;
  std::string url_;
  std::string deviceName_;
  std::string userId_;
  std::string deviceProfile_;
  std::string exclusiveDuration_;
  HttpHelper* http_;
  bool allowPlainHttp_;
};

}  // namespace ecc
}  // namespace nuv
