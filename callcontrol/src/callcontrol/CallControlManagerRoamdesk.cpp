// Roamdesk log-in, log-out and queries: one Roamdesk request object per call, sent to the
// server that answered last and, when that one does not answer in time, to the others in
// order. Only a time-out moves a request on; any other answer, failures included, is the
// server's. No manager lock is taken; the last server is replaced whole under the state lock.

#include <functional>

#include "callcontrol/src/callcontrol/CallControlManagerImpl.h"
#include "callcontrol/src/callcontrol/ManagerLog.h"
#include "config/RoamdeskRequest.h"

namespace nuv {
namespace ecc {

using namespace managerlog;

namespace {

typedef RoamdeskFailureCodeEnum Roam;

// The walk shared by the four operations; `send` makes one request to one server.
Roam::RoamdeskFailureCode walkRoamdeskServers(
    std::mutex& stateMutex, std::string& lastServerUsed, const std::vector<std::string>& servers,
    const std::function<Roam::RoamdeskFailureCode(const std::string&)>& send) {
  std::string last;
  {
    std::lock_guard<std::mutex> lock(stateMutex);
    last = lastServerUsed;
  }
  if (!last.empty()) {
    const Roam::RoamdeskFailureCode result = send(last);
    if (result != Roam::eTimeout) return result;
  }
  for (const std::string& server : servers) {
    if (server == last) continue;  // asked first already
    const Roam::RoamdeskFailureCode result = send(server);
    if (result == Roam::eTimeout) continue;
    std::lock_guard<std::mutex> lock(stateMutex);
    lastServerUsed = server;
    return result;
  }
  std::lock_guard<std::mutex> lock(stateMutex);
  lastServerUsed.clear();
  return Roam::eTimeout;
}

}  // namespace

RoamdeskFailureCodeEnum::RoamdeskFailureCode CallControlManagerImpl::roamdeskLogin(
    const std::string& profileName, const std::string& deviceName, const std::string& userId,
    const std::string& password, bool useHttps) {
  NUV_LOG(api(), NUVLogLevel_Info,
          "roamdeskLogin(" + profileName + ", " + deviceName + ", " + userId + ", password_not_logged" +
              ", " + flag01(useHttps) + ")");
  if (!httpHelper_) {
    NUV_LOG(api(), NUVLogLevel_Error, "roamdeskLogin() failed - no http helper configured!");
    return Roam::eNoHttpHelperConfigured;
  }
  RoamdeskRequest request(httpHelper_.get());
  std::vector<std::string> servers;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    servers = roamdeskServers_;
  }
  return walkRoamdeskServers(stateMutex_, lastRoamdeskServerUsed_, servers, [&](const std::string& server) {
    return request.roamdeskLogin(userId, password, server, deviceName, profileName, useHttps);
  });
}

RoamdeskFailureCodeEnum::RoamdeskFailureCode CallControlManagerImpl::roamdeskLogout(
    const std::string& deviceName, const std::string& userId, const std::string& password,
    bool useHttps) {
  NUV_LOG(api(), NUVLogLevel_Info,
          "roamdeskLogout(" + deviceName + ", " + userId + ", password_not_logged" + ", useHttps=" +
              trueFalse(useHttps) + ")");
  if (!httpHelper_) {
    NUV_LOG(api(), NUVLogLevel_Error, "roamdeskLogout() failed - no http helper configured!");
    return Roam::eNoHttpHelperConfigured;
  }
  RoamdeskRequest request(httpHelper_.get());
  std::vector<std::string> servers;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    servers = roamdeskServers_;
  }
  return walkRoamdeskServers(stateMutex_, lastRoamdeskServerUsed_, servers, [&](const std::string& server) {
    return request.roamdeskLogout(userId, password, server, deviceName, useHttps);
  });
}

RoamdeskFailureCodeEnum::RoamdeskFailureCode CallControlManagerImpl::getRoamdeskLoggedInUsername(
    const std::string& deviceName, const std::string& userId, const std::string& password,
    bool useHttps, std::string& username) {
  NUV_LOG(api(), NUVLogLevel_Info,
          "getRoamdeskLoggedInUsername(" + deviceName + ", " + userId + ", password_not_logged" + ", " +
              flag01(useHttps) + ")");
  if (!httpHelper_) {
    NUV_LOG(api(), NUVLogLevel_Error, "getRoamdeskLoggedInUsername() failed - no http helper configured!");
    return Roam::eNoHttpHelperConfigured;
  }
  RoamdeskRequest request(httpHelper_.get());
  std::vector<std::string> servers;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    servers = roamdeskServers_;
  }
  return walkRoamdeskServers(stateMutex_, lastRoamdeskServerUsed_, servers, [&](const std::string& server) {
    return request.getRoamdeskUsername(userId, password, server, deviceName, useHttps, username);
  });
}

RoamdeskFailureCodeEnum::RoamdeskFailureCode CallControlManagerImpl::roamdeskQuery(
    const std::string& userId, const std::string& password, bool useHttps,
    std::vector<std::string>& names, EMQueryEnum::EMQueryType type) {
  NUV_LOG(api(), NUVLogLevel_Info,
          "roamdeskQuery(" + userId + ", password_not_logged" + ", " + flag01(useHttps) +
              ", query type: " + EMQueryEnum::toString(type) + ")");
  if (!httpHelper_) {
    NUV_LOG(api(), NUVLogLevel_Error, "roamdeskQuery() failed - no http helper configured!");
    return Roam::eNoHttpHelperConfigured;
  }
  RoamdeskRequest request(httpHelper_.get());
  std::vector<std::string> servers;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    servers = roamdeskServers_;
  }
  return walkRoamdeskServers(stateMutex_, lastRoamdeskServerUsed_, servers, [&](const std::string& server) {
    if (type == EMQueryEnum::eDeviceProfile)
      return request.roamdeskDeviceProfileQuery(userId, password, server, useHttps, names);
    return request.roamdeskUserDevicesQuery(userId, password, server, useHttps, names);
  });
}

}  // namespace ecc
}  // namespace nuv
