#pragma once
// The identity of one browser page, as its channel messages name it. Only the id is copied
// into replies and events; the other fields are read by the client manager.

#include <string>

namespace rivez {

class ChannelClient {
 public:
  std::string getId() const { return id_; }
  void setId(const std::string& v) { id_ = v; }
  std::string getUrl() const { return url_; }
  void setUrl(const std::string& v) { url_ = v; }
  std::string getHostname() const { return hostname_; }
  void setHostname(const std::string& v) { hostname_ = v; }
  std::string getName() const { return name_; }
  void setName(const std::string& v) { name_ = v; }
  std::string getType() const { return type_; }
  void setType(const std::string& v) { type_ = v; }

  /// Log text: id=[…], then url, hostname, name and type when not empty.
  std::string toString() const;

 private:
  std::string id_;
  std::string url_;
  std::string hostname_;
  std::string name_;
  std::string type_;
};

}  // namespace rivez
