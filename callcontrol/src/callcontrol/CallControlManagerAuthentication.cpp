// Authentication and device discovery of the call-control manager: the walk over the
// personalisation servers with single sign-on or the two device-list services, the Roamdesk
// look-ups that add the phones the user is logged in to, the upkeep of the phone records, and
// the queries on them.

#include <algorithm>

#include "callcontrol/src/callcontrol/CallControlManagerImpl.h"
#include "callcontrol/src/callcontrol/CredentialsHelper.h"
#include "callcontrol/src/callcontrol/HttpSsoHelper.h"
#include "callcontrol/src/callcontrol/ManagerLog.h"
#include "config/DeskphoneConfig.h"
#include "config/OrvexVersion.h"
#include "config/PlorixClient.h"
#include "config/SecureStringReader.h"
#include "config/SoftphoneConfig.h"
#include "config/WEXAClient.h"

namespace nuv {
namespace ecc {

using namespace managerlog;

namespace {

// These name the classes that wrap the enums, so Auth:: and Conn:: reach the enumerators as well
// as static helpers such as Conn::fromDeviceRetrievalFailure.
typedef AuthenticationFailureCodeType Auth;
typedef ConnectionFailureCodeEnum Conn;

// The model under which the server lists a desk phone driven as a remote device.
constexpr char kRemoteDeviceModel[] = "CTI Remote Device";

// A device-list failure number (AbstractDeviceListRetriever) as an authentication result.
Auth::AuthenticationFailureCode authenticationFailure(int failure) {
  // The number 0, which authenticate() starts each server with, also takes the default. A server
  // that was never actually asked, for instance because the protocol setting excludes the service,
  // therefore ends as eCouldNotConnect.
  switch (failure) {
    case 1: return Auth::eResponseEmpty;
    case 2: return Auth::eResponseInvalid;
    case 3: return Auth::eCredentialsRejected;
    case 5: return Auth::eCouldNotResolveHost;
    case 6: return Auth::eCouldNotResolveProxy;
    case 8: return Auth::eUnexpectedRedirect;
    case 11: return Auth::eNoHttpHelperConfigured;
    case 12: return Auth::eServerCertificateRejected;
    default: return Auth::eCouldNotConnect;  // 4, 7, 9, 10 and anything else
  }
}

// A single-sign-on failure as a device-list failure number.
int singleSignOnFailure(HttpSsoResponseEnum::HttpSsoResponse response) {
  // The chosen numbers steer the walk in authenticate() as well as the result: 3 ends it at the
  // first rejection unless multi-cluster mode is on, while 5 and 7 let it go on to the next
  // server. 7 has no case of its own in authenticationFailure, so it comes out as
  // eCouldNotConnect.
  switch (response) {
    case HttpSsoResponseEnum::eFailedToResolveHost: return 5;
    case HttpSsoResponseEnum::eClientCertificateError:
    case HttpSsoResponseEnum::eAuthenticationError: return 3;
    default: return 7;
  }
}

// Turns the result of an implicit authentication into the code that a connection attempt reports.
// Results without a case here, such as eNoHttpHelperConfigured and eUnexpectedRedirect, become
// eUnknownFailure, so a new authentication failure needs its own case to stay distinguishable.
Conn::ConnectionFailureCode connectionFailure(Auth::AuthenticationFailureCode code) {
  switch (code) {
    case Auth::eNoServersConfigured: return Conn::eNoAuthServersConfigured;
    case Auth::eNoCredentialsConfigured: return Conn::eNoCredentialsConfigured;
    case Auth::eCouldNotConnect: return Conn::eAuthCouldNotConnect;
    case Auth::eServerCertificateRejected: return Conn::eAuthServerCertificateRejected;
    case Auth::eCredentialsRejected: return Conn::eCredentialsRejected;
    case Auth::eResponseEmpty: return Conn::eAuthResponseEmpty;
    case Auth::eResponseInvalid: return Conn::eAuthResponseInvalid;
    case Auth::eCouldNotResolveHost: return Conn::eAuthCouldNotResolveHost;
    case Auth::eCouldNotResolveProxy: return Conn::eAuthCouldNotResolveProxy;
    default: return Conn::eUnknownFailure;
  }
}

}  // namespace

// Walks the configured servers in order until one accepts the user, then merges that server's
// device list into the phone records. The walk works on settings copied at the start, so a setter
// called meanwhile takes effect at the next authentication. When no server accepts, the result is
// that of the last server asked: a rejected certificate at the first and an empty response at the
// second give eResponseEmpty. The phone records are then left as they were.
AuthenticationFailureCodeType::AuthenticationFailureCode CallControlManagerImpl::authenticate() {
  NUV_LOG(api(), NUVLogLevel_Info, "authenticate()");
  {
    // The cancel flag has a mutex of its own because authenticationMutex_ stays locked for the
    // whole walk; sharing that one would make it impossible to change the flag while a walk is
    // running.
    Lock lock(&authenticationRetrievalMutex_);
    authenticationCancelled_ = false;
  }
  // Held until return, so two authentications cannot interleave their status changes and record
  // updates.
  Lock authenticationLock(&authenticationMutex_);

  std::vector<std::string> servers;
  std::shared_ptr<CredentialsHelper> credentials;
  std::shared_ptr<HttpSsoHelper> ssoHelper;
  DeviceListRetrievalProtocolEnum::DeviceListRetrievalProtocol protocol;
  DeviceRetrieveCertLevelType::DeviceRetrieveCertLevel level;
  bool multiCluster;
  {
    // Held only for copying: the network requests below can take long and must not block whoever
    // else needs stateMutex_. The shared pointers copied here also keep both helper objects alive
    // for the whole walk.
    std::lock_guard<std::mutex> lock(stateMutex_);
    servers = plorixServers_;
    credentials = credentialsHelper_;
    ssoHelper = httpSsoHelper_;
    protocol = deviceListRetrievalProtocol_;
    // The cast carries the policy over by numeric value, so the enumerators of the two level types
    // must stay numerically aligned.
    level = static_cast<DeviceRetrieveCertLevelType::DeviceRetrieveCertLevel>(authenticationPolicy_);
    multiCluster = multiClusterMode_;
  }
  // The three checks from here on return before the status is touched, so a call with incomplete
  // configuration neither changes authenticationStatus_ nor notifies observers.
  if (servers.empty()) {
    NUV_LOG(api(), NUVLogLevel_Error, "authenticate() failed - no servers configured!");
    return Auth::eNoServersConfigured;
  }
  if (!credentials || !credentials->hasUsername()) {
    NUV_LOG(api(), NUVLogLevel_Error, "authenticate() failed - no credentials configured!");
    return Auth::eNoCredentialsConfigured;
  }
  if (!httpHelper_) {
    NUV_LOG(api(), NUVLogLevel_Error, "authenticate() failed - no http helper configured!");
    return Auth::eNoHttpHelperConfigured;
  }

  authenticationStatus_ = AuthenticationStatusEnum::eInProgress;
  notifyAuthenticationStatusChange(AuthenticationStatusEnum::eInProgress);

  HttpHelper* http = httpHelper_.get();
  WEXAClient wexa(http);
  PlorixClient plorix;
  Auth::AuthenticationFailureCode result = Auth::eNoServersConfigured;
  DeviceList devices;
  std::vector<std::string> profiles;
  bool profilesKnown = false;
  bool found = false;
  const SsoModeEnum::SsoMode ssoMode = credentials->getSsoMode();
  // Any other mode takes the branch that sends a user name and password.
  const bool singleSignOn = ssoMode == SsoModeEnum::eKerberos || ssoMode == SsoModeEnum::eCertificate;

  for (const std::string& server : servers) {
    {
      // The flag is looked at only between servers. A request already under way runs to its end,
      // and if it succeeds the authentication still counts as successful.
      Lock lock(&authenticationRetrievalMutex_);
      if (authenticationCancelled_) break;
    }
    // Results are reset for each server, so that entries left by a failed attempt cannot mix with
    // the list of the server that finally accepts the user.
    devices.clear();
    profiles.clear();
    profilesKnown = false;
    std::string version;
    SecureStringReader user;
    credentials->copyUsername(user);
    int failure = 0;
    bool ok = false;

    if (singleSignOn) {
      NUV_LOG(api(), NUVLogLevel_Info, "Trying to authenticate the user with HttpSSOHelper");
      // Single sign-on fetches the list through the WEXA URL only, so the protocol setting must
      // permit that service. With another setting no request is made, and failure stays 0.
      if (protocol == DeviceListRetrievalProtocolEnum::eAuto ||
          protocol == DeviceListRetrievalProtocolEnum::eWexaOnly) {
        if (ssoHelper) {
          const std::string url = WEXAClient::generateWEXAUrl(server, user);
          if (!url.empty()) {
            std::string reply;
            const HttpSsoResponseEnum::HttpSsoResponse response = ssoHelper->doSsoGet(url, reply);
            if (response == HttpSsoResponseEnum::eSuccess) {
              // A successful HTTP exchange is not enough: the reply must also parse as a device
              // list, and a parse failure supplies its own failure number.
              ok = WEXAClient::parseHttpResponse(reply, devices, version, &failure);
            } else {
              if (NUVLog_isDebugEnabled(api()))
                NUV_LOG(api(), NUVLogLevel_Debug,
                        "authenticate() HttpSSO authentication for server=" + server +
                            " failed error=" + HttpSsoResponseEnum::toString(response));
              failure = singleSignOnFailure(response);
            }
          }
        } else {
          NUV_LOG(api(), NUVLogLevel_Error, "HttpSsoHelper is NULL");
        }
      }
      if (!ok) NUV_LOG(api(), NUVLogLevel_Error, "Failed to Authenticate with HttpSSOHelper");
    } else {
      SecureStringReader password;
      credentials->copyPassword(password);
      const bool wexaSupported = OrvexVersion::serverSupportWEXA(server);
      // Both lambdas write ok and failure by reference. When the server does not support WEXA this
      // one returns without touching either, so the outcome of an earlier PLORIX attempt survives,
      // and with eWexaThenPlorix failure is still 0 and the switch below goes on to PLORIX.
      auto tryWexa = [&]() {
        if (!wexaSupported) {
          NUV_LOG(api(), NUVLogLevel_Info, "WEXA is not supported on server: " + server);
          return;
        }
        NUV_LOG(api(), NUVLogLevel_Info, "Trying to authenticate the user with WEXA");
        ok = wexa.fetchDevices(server, user, password, level, devices, version, &failure);
        if (ok) NUV_LOG(api(), NUVLogLevel_Info, "Successfully authenticated the user with WEXA");
      };
      auto tryPlorix = [&]() {
        NUV_LOG(module(), NUVLogLevel_Info, "Trying to authenticate the user with PLORIX");
        ok = plorix.fetchDevices(http, server, user, password, level, devices, &failure);
        if (ok) NUV_LOG(api(), NUVLogLevel_Info, "Successfully authenticated the user with PLORIX");
      };
      // A server that rejected the credentials or its certificate is not asked again through
      // the other service.
      switch (protocol) {
        case DeviceListRetrievalProtocolEnum::eWexaThenPlorix:
        case DeviceListRetrievalProtocolEnum::eWexaOnly:
          tryWexa();
          if (protocol == DeviceListRetrievalProtocolEnum::eWexaThenPlorix && !ok && failure != 3 &&
              failure != 12) {
            // The failed WEXA attempt may have filled in a version; without clearing it, a PLORIX
            // success would record that leftover for the server further down.
            version.clear();
            tryPlorix();
          }
          break;
        // Without single sign-on, eAuto behaves like ePlorixOnly: the fallback to WEXA below is
        // reserved for ePlorixThenWexa.
        case DeviceListRetrievalProtocolEnum::eAuto:
        case DeviceListRetrievalProtocolEnum::ePlorixThenWexa:
        case DeviceListRetrievalProtocolEnum::ePlorixOnly:
          tryPlorix();
          if (protocol == DeviceListRetrievalProtocolEnum::ePlorixThenWexa && !ok && failure != 3 &&
              failure != 12)
            tryWexa();
          break;
        default:
          break;
      }

      // These look-ups use the password, so they run only in this branch; after single sign-on
      // profilesKnown stays false and no record is marked as a profile. A failed look-up does not
      // undo the authentication, it just leaves out what it would have added.
      if (ok) {
        // Profiles the user may load, and phones the user is logged in to through Roamdesk
        // (which the device list does not name).
        profilesKnown = roamdeskQuery(static_cast<const char*>(user), static_cast<const char*>(password),
                                      true, profiles, EMQueryEnum::eDeviceProfile) ==
                        RoamdeskFailureCodeEnum::eNoError;
        std::vector<std::string> loggedIn;
        if (roamdeskQuery(static_cast<const char*>(user), static_cast<const char*>(password), true,
                          loggedIn, EMQueryEnum::eUserDevices) == RoamdeskFailureCodeEnum::eNoError) {
          for (const std::string& name : loggedIn) {
            // An entry from the device list wins over the bare one made here, as it carries the
            // model and description. With a list of A and log-ins on A and B, A is kept as it is
            // and B is added.
            if (devices.find(name) == devices.end()) {
              devices[name] = DeviceInfo(name, name, "");
              NUV_LOG(api(), NUVLogLevel_Info,
                      "EM-logged-in device " + name + " added to localDeviceInfoMap");
            } else {
              NUV_LOG(api(), NUVLogLevel_Info,
                      "EM-logged-in device " + name + " already found in localDeviceInfoMap");
            }
          }
        }
      }
    }

    if (ok) {
      // PLORIX delivers no version, so it is empty after a PLORIX success and nothing is recorded.
      if (!version.empty()) OrvexVersion::addVersion(server, version);
      if (NUVLog_isDebugEnabled(api()))
        NUV_LOG(api(), NUVLogLevel_Debug,
                "authenticate() succeeded with user='" + std::string(static_cast<const char*>(user)) +
                    "', server=" + server);
      {
        std::lock_guard<std::mutex> lock(stateMutex_);
        lastPlorixServerUsed_ = server;
      }
      result = Auth::eNoError;
      found = true;
      break;
    }

    // Overwritten by each failing server, which is why the last one asked determines what the
    // caller sees.
    result = authenticationFailure(failure);
    // Only rejected credentials can end the walk early. Other failures, a refused certificate (12)
    // included, move on to the next server.
    if (failure == 3) {
      // A wrong password is not tried against every server; another cluster may know the
      // user, though.
      if (!multiCluster) {
        NUV_LOG(api(), NUVLogLevel_Error,
                "authenticate() credentials rejected by " + server + ", abandoning");
        break;
      }
      NUV_LOG(api(), NUVLogLevel_Debug,
              "authenticate() credentials rejected by " + server + ", try next server anyway");
    }
  }

  {
    Lock lock(&authenticationRetrievalMutex_);
    authenticationCancelled_ = false;
  }

  if (found) {
    // The records are brought up to date before the status changes, so an observer that reacts to
    // eAuthenticated by asking for the phones finds the new list.
    updatePhoneRecordsAfterAuthentication(devices, profiles, profilesKnown,
                                          ssoHelper && ssoMode == SsoModeEnum::eCertificate);
    authenticationStatus_ = AuthenticationStatusEnum::eAuthenticated;
    notifyAuthenticationStatusChange(AuthenticationStatusEnum::eAuthenticated);
  } else {
    NUV_LOG(api(), NUVLogLevel_Error,
            "authenticate() failed [" + AuthenticationFailureCodeType::toString(result) + "]");
    authenticationStatus_ = AuthenticationStatusEnum::eFailed;
    notifyAuthenticationStatusChange(AuthenticationStatusEnum::eFailed);
  }
  return result;
}

// Makes phoneInfoMap_ match the device list in two passes: the first adds or refreshes a record
// for each listed device, the second drops the records that are no longer listed. With records A
// and B and a list of B and C, B is reported as updated, C as found and A as lost. Existing record
// objects are kept and changed in place, so a holder of a live record sees the new values. The
// events are raised while phoneInfoMutex_ is held.
void CallControlManagerImpl::updatePhoneRecordsAfterAuthentication(
    const DeviceList& devices, const std::vector<std::string>& profiles, bool profilesKnown,
    bool certificateSignOn) {
  Lock lock(&phoneInfoMutex_);
  for (const auto& entry : devices) {
    const std::string& name = entry.first;
    const DeviceInfo& device = entry.second;
    std::shared_ptr<PhoneInfoImpl> record;
    const auto it = phoneInfoMap_.find(name);
    const bool isNew = it == phoneInfoMap_.end();
    if (isNew) {
      record = std::make_shared<PhoneInfoImpl>();
      record->setName(name);
      phoneInfoMap_[name] = record;
      NUV_LOG(module(), NUVLogLevel_Debug, "authenticate() added PhoneInfo " + name);
    } else {
      record = it->second;
      NUV_LOG(module(), NUVLogLevel_Debug, "authenticate() updated PhoneInfo " + name);
    }
    record->setModelDescription(device.model);
    record->setDescription(device.description);
    // Tested only after the model and description are stored, so that the record is complete when
    // it is classified.
    if (certificateSignOn && !record->isSoftPhone()) {
      NUV_LOG(module(), NUVLogLevel_Debug,
              "authenticate() removing Phone Certificate SSO Mode does not support deskphone");
      // Erasing here is allowed because the loop runs over devices, not over phoneInfoMap_; name
      // refers to the key in devices and stays valid as well.
      phoneInfoMap_.erase(name);
      continue;
    }
    if (device.model == kRemoteDeviceModel) record->setRemoteDevice(true);
    // When the profile look-up failed, the list says nothing about this device, so the mark is
    // left as it was.
    if (profilesKnown && std::find(profiles.begin(), profiles.end(), name) != profiles.end())
      record->setRoamdeskProfile(true);
    notifyPhoneEvent(isNew ? PhoneEventType::eFound : PhoneEventType::eUpdated, record);
  }
  for (auto it = phoneInfoMap_.begin(); it != phoneInfoMap_.end();) {
    if (devices.find(it->first) != devices.end()) {
      ++it;
      continue;
    }
    // This copy keeps the record alive past the erase, so that it can still be handed to the
    // observers. The erase returns the next iterator, which is why the loop header does not
    // advance.
    std::shared_ptr<PhoneInfoImpl> lost = it->second;
    it = phoneInfoMap_.erase(it);
    notifyPhoneEvent(PhoneEventType::eLost, lost);
  }
}

AuthenticationStatusEnum::AuthenticationStatus CallControlManagerImpl::getAuthenticationStatus() {
  // Read once, so that the logged and the returned status agree even if an authentication changes
  // it in between.
  const AuthenticationStatusEnum::AuthenticationStatus status = authenticationStatus_;
  NUV_LOG(api(), NUVLogLevel_Info,
          "getAuthenticationStatus() = " + AuthenticationStatusEnum::toString(status));
  return status;
}

// Finds the device to connect to, authenticating first if that has not been tried yet. chosen is
// written only when the result is eNoError.
ConnectionFailureCodeEnum::ConnectionFailureCode
CallControlManagerImpl::authenticateAndDetermineCorrectSoftphoneDeviceToUse(
    const std::string& deviceName, std::string& chosen) {
  // A name given by the caller is taken as it stands, with neither an authentication nor a check
  // that the device is known.
  if (!deviceName.empty()) {
    chosen = deviceName;
    return Conn::eNoError;
  }
  bool haveServers;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    haveServers = !plorixServers_.empty();
  }
  std::shared_ptr<CredentialsHelper> credentials = credentialsHelper();
  // Only eNotAuthenticated starts an authentication; after an earlier success or failure the
  // choice is made from the records already there. Missing servers or credentials are not an error
  // here, since records may exist without them.
  if (authenticationStatus_ == AuthenticationStatusEnum::eNotAuthenticated && haveServers &&
      credentials && credentials->hasUsername()) {
    const Auth::AuthenticationFailureCode authenticated = authenticate();
    if (authenticated != Auth::eNoError) {
      NUV_LOG(module(), NUVLogLevel_Error, "doConnect() failed - Could not authenticate!");
      const Conn::ConnectionFailureCode code = connectionFailure(authenticated);
      NUV_LOG(module(), NUVLogLevel_Error,
              "Failed to connect due to : " + ConnectionFailureCodeEnum::toString(code));
      return code;
    }
  }
  {
    // Taken only after authenticate() has returned, because that call locks the same mutex to
    // update the records.
    Lock lock(&phoneInfoMutex_);
    const bool authenticated = authenticationStatus_ == AuthenticationStatusEnum::eAuthenticated;
    for (const auto& entry : phoneInfoMap_) {
      // After a successful authentication only a softphone qualifies. Otherwise the first record
      // in map order is taken, whatever its kind.
      if (!authenticated || entry.second->isSoftPhone()) {
        chosen = entry.first;
        return Conn::eNoError;
      }
    }
  }
  NUV_LOG(module(), NUVLogLevel_Error, "Failed to connect due to : eNoDeviceNameConfigured");
  return Conn::eNoDeviceNameConfigured;
}

// Makes sure a configuration is present before connecting, downloading it only when the record has
// none. A device without a record is fetched too. On failure the observers are told that the
// connection is back to idle, so the caller need only pass the code on.
ConnectionFailureCodeEnum::ConnectionFailureCode
CallControlManagerImpl::fetchDeviceConfigUpdatingPhoneInfo(const std::string& deviceName) {
  std::shared_ptr<PhoneInfo> info = getPhoneInfo(deviceName);
  if (info && info->getConfigStatus() != PhoneConfigStatusEnum::eNoConfig) return Conn::eNoError;
  const DeviceRetrievalFailureCodeType::DeviceRetrievalFailureCode fetched = fetchDeviceConfig(deviceName);
  if (fetched == DeviceRetrievalFailureCodeType::eNoError) return Conn::eNoError;
  NUV_LOG(module(), NUVLogLevel_Error,
          "doConnect() failed - failed to fetch device config for " + deviceName +
              ", fetchResult=" + DeviceRetrievalFailureCodeType::toString(fetched));
  const Conn::ConnectionFailureCode code = Conn::fromDeviceRetrievalFailure(fetched);
  NUV_LOG(module(), NUVLogLevel_Error, "doConnect() returnCode : " + ConnectionFailureCodeEnum::toString(code));
  notifyConnectionStatusChange(ConnectionStatusEnum::eIdle);
  return code;
}

std::shared_ptr<CallControlManager::PhoneInfoList> CallControlManagerImpl::getAllPhoneInfos() {
  NUV_LOG(api(), NUVLogLevel_Info, "getAllPhoneInfos()");
  auto list = std::make_shared<PhoneInfoList>();
  Lock lock(&phoneInfoMutex_);
  // The caller gets new objects built from the records, not the records themselves, so the list
  // can be used after the lock is released.
  for (const auto& entry : phoneInfoMap_)
    list->push_back(std::make_shared<PhoneInfoImpl>(entry.second.get()));
  return list;
}

std::shared_ptr<PhoneInfo> CallControlManagerImpl::getPhoneInfo(const std::string& deviceName) {
  Lock lock(&phoneInfoMutex_);
  const auto it = phoneInfoMap_.find(deviceName);
  if (it == phoneInfoMap_.end()) return std::shared_ptr<PhoneInfo>();
  return std::make_shared<PhoneInfoImpl>(it->second.get());
}

// Returns the record held in the map, so changes made through it are seen by later look-ups,
// whereas getPhoneInfo hands out a separate object. It takes no lock itself: the caller must hold
// phoneInfoMutex_ during the look-up and while changing the record.
std::shared_ptr<PhoneInfoImpl> CallControlManagerImpl::getLivePhoneInfoImpl(const std::string& deviceName) {
  NUV_LOG(module(), NUVLogLevel_Info, "getLivePhoneInfoImpl() for device named " + deviceName);
  const auto it = phoneInfoMap_.find(deviceName);
  if (it == phoneInfoMap_.end()) {
    NUV_LOG(module(), NUVLogLevel_Error, "Device named: " + deviceName + " not found in phoneInfoMap!");
    return std::shared_ptr<PhoneInfoImpl>();
  }
  return it->second;
}

// Copies what the manager needs from a device configuration into the record. The kind of phone
// decides the parser, so the record's model must be set beforehand. False means that the record
// was left unchanged, either because parsing failed or because a softphone configuration is not
// the full one. For a desk phone only the video setting is taken over.
bool CallControlManagerImpl::updatePhoneInfoFromConfig(const std::shared_ptr<PhoneInfoImpl>& record,
                                                       const std::string& configXml) {
  if (!record->isSoftPhone()) {
    DeskphoneConfig config;
    if (!config.parse(configXml)) {
      NUV_LOG(module(), NUVLogLevel_Error,
              "updatePhoneInfoFromConfig() failed to parse deskphone configuration");
      return false;
    }
    record->setIsVideoEnabled(config.isVideoEnabled());
    return true;
  }
  SoftphoneConfig config;
  if (!config.parse(configXml)) {
    NUV_LOG(module(), NUVLogLevel_Error, "updatePhoneInfoFromConfig() failed to parse softphone configuration");
    return false;
  }
  if (!config.isFullConfig()) {
    NUV_LOG(module(), NUVLogLevel_Debug, "updatePhoneInfoFromConfig() full configuration not available");
    return false;
  }
  const std::vector<std::string> lines = config.getLineNumbers();
  // A full configuration without lines keeps the line numbers the record already has instead of
  // emptying them.
  if (!lines.empty()) record->setLineDNs(lines);
  record->setIsVideoEnabled(config.isVideoEnabled());
  return true;
}

}  // namespace ecc
}  // namespace nuv
