#pragma once
// The common part of the two device-list clients (user data service and personalisation
// service): the reply parser and the failure codes.
//
// Reply of both services (read as ISO-8859-1):
//   <devices version="9.1">
//     <device><name>QNT…</name><description>…</description><model>…</model></device>
//     ...
//   </devices>
// Every child element of the root is a device, whatever its name; its three fields are the
// first child elements of those names, trimmed of blanks, and all three must be present. A
// later device of the same name replaces an earlier one. A server that refuses the user's
// credentials may answer with an HTML (or XML) page holding "HTTP Status 401" instead.
//
// Failure codes, written through an optional int* (null: not wanted):

#include <map>
#include <string>

#include "config/DeviceInfo.h"
#include "config/XmlNode.h"

namespace nuv {
namespace ecc {

class AbstractDeviceListRetriever {
 public:
  enum {
    eResponseEmpty = 1,           // empty or blank reply, or a document without root
    eResponseInvalid = 2,         // not XML nor a 401 page, no <devices> root, no device
    eCredentialsRejected = 3,     // HTTP 401, or a 401 page in the reply
    eCouldNotConnect = 4,         // another HTTP status; a time-out
    eCouldNotResolveHost = 5,
    eCouldNotResolveProxy = 6,
    eTransferFailed = 7,          // any other transfer failure
    eUnexpectedRedirect = 8,      // user data service: HTTP 401 after a redirect
    eServerUnavailable = 9,       // personalisation service: HTTP 503; connection failed
    eNotFound = 10,               // HTTP 404 (or a transfer's "not found")
    eNoHttpHelperConfigured = 11,
    eServerCertificateRejected = 12,
  };

  virtual ~AbstractDeviceListRetriever();

  /// Parses a reply and adds its devices to `devices` (not cleared); `version` receives the
  /// root's version attribute. True only when every device was complete.
  static bool createDeviceListFromXML(const std::string& xml,
                                      std::map<std::string, DeviceInfo>& devices,
                                      std::string& version, int* errorCode);

  /// Stores `code` when `out` is not null; returns `out`.
  static int* setErrorCode(int* out, int code);

  /// True when an element of the document holds, in its own text, "HTTP Status" and "401".
  static bool checkIfHTTPAuthFailed(xmlDocPtr document);
};

}  // namespace ecc
}  // namespace nuv
