#pragma once
// The client manager's record of one browser page: what it reported about itself and how far
// its authorisation has come. A plain value type.

#include <string>

#include "host/ClientAuthStatusEnum.h"

namespace rivez {

class ClientInfo {
 public:
  std::string getId() const { return id_; }
  void setId(const std::string& v) { id_ = v; }
  std::string getUrl() const { return url_; }
  void setUrl(const std::string& v) { url_ = v; }
  std::string getName() const { return name_; }
  void setName(const std::string& v) { name_ = v; }
  std::string getHostname() const { return hostname_; }
  void setHostname(const std::string& v) { hostname_ = v; }
  bool getIsChrome() const { return isChrome_; }
  void setIsChrome(bool v) { isChrome_ = v; }
  bool getIsAuthorized() const { return isAuthorized_; }
  void setIsAuthorized(bool v) { isAuthorized_ = v; }
  bool getIsDenied() const { return isDenied_; }
  void setIsDenied(bool v) { isDenied_ = v; }
  bool getIsAuthPending() const { return isAuthPending_; }
  void setIsAuthPending(bool v) { isAuthPending_ = v; }

  /// Denied outweighs authorised, which outweighs pending; otherwise MustShowAuth.
  ClientAuthStatusEnum::ClientAuthStatus getAuthStatus() const;
  /// For log lines.
  std::string toString() const;

 private:
  std::string id_;
  std::string url_;
  std::string name_;
  std::string hostname_;
  bool isChrome_ = false;
  bool isAuthorized_ = false;
  bool isDenied_ = false;
  bool isAuthPending_ = false;
};

}  // namespace rivez
