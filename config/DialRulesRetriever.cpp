#include "config/DialRulesRetriever.h"

#include <algorithm>

#include "config/ConfigLog.h"
#include "config/ServerAddress.h"

namespace nuv {
namespace ecc {

DialRulesRetriever::DialRulesRetriever() : fetcher_(FileRetrievalProtocolEnum::eHttpThenTftp) {}

DialRulesRetriever::~DialRulesRetriever() = default;

void DialRulesRetriever::setTFTPServers(const std::vector<std::string>& servers) { servers_ = servers; }

std::vector<std::string> DialRulesRetriever::getTFTPServers() const { return servers_; }

void DialRulesRetriever::setFileRetrievalProtocol(FileRetrievalProtocolEnum::FileRetrievalProtocol protocol) {
  fetcher_.setFileRetrievalProtocol(protocol);
}

void DialRulesRetriever::setCancelRequested(bool cancel) { cancelRequested_ = cancel; }

std::string DialRulesRetriever::getLastTFTPServerUsed() const { return lastServerUsed_; }

void DialRulesRetriever::setLastTFTPServer(std::string server) { lastServerUsed_ = std::move(server); }

void DialRulesRetriever::moveLastServerToFront() {
  if (lastServerUsed_.empty()) return;
  servers_.erase(std::remove(servers_.begin(), servers_.end(), lastServerUsed_), servers_.end());
  servers_.insert(servers_.begin(), lastServerUsed_);
}

bool DialRulesRetriever::retrieveAppDialRules(HttpHelper* http, std::string& out) {
  NUV_LOG(configLogger(), NUVLogLevel_Info, "retrieveAppDialRules()");
  moveLastServerToFront();
  return retrieveRulesFile(http, appDialRulesFile_, out);
}

bool DialRulesRetriever::retrieveDirLookupDialRules(HttpHelper* http, std::string& out) {
  NUV_LOG(configLogger(), NUVLogLevel_Info, "retrieveDirLookupDialRules()");
  moveLastServerToFront();
  return retrieveRulesFile(http, dirLookupDialRulesFile_, out);
}

bool DialRulesRetriever::retrieveAppDialRules(HttpHelper* http, const std::string& server,
                                              std::string& out) {
  NUV_LOG(configLogger(), NUVLogLevel_Info, "retrieveAppDialRules(" + server + ")");
  return retrieveRulesFile(http, appDialRulesFile_, server, out);
}

bool DialRulesRetriever::retrieveDirLookupDialRules(HttpHelper* http, const std::string& server,
                                                    std::string& out) {
  NUV_LOG(configLogger(), NUVLogLevel_Info, "retrieveDirLookupDialRules(" + server + ")");
  return retrieveRulesFile(http, dirLookupDialRulesFile_, server, out);
}

bool DialRulesRetriever::retrieveRulesFile(HttpHelper* http, const std::string& file, std::string& out) {
  NUV_LOG(configLogger(), NUVLogLevel_Info, "retrieveRulesFile(" + file + ")");
  const std::vector<std::string> servers = servers_;
  for (const std::string& server : servers) {
    if (cancelRequested_) break;
    if (retrieveRulesFile(http, file, server, out)) return true;
  }
  NUV_LOG(configLogger(), NUVLogLevel_Error, "retrieveRulesFile() failed to retrieve file " + file);
  return false;
}

bool DialRulesRetriever::retrieveRulesFile(HttpHelper* http, const std::string& file,
                                           const std::string& server, std::string& out) {
  if (http == nullptr) {
    NUV_LOG(configLogger(), NUVLogLevel_Error,
            "retrieveRulesFile() failed to retrieve file - http helper not set.");
    return false;
  }
  const std::string url = ServerAddress::url("tftp", server, file);
  if (url.empty()) return false;  // refused and logged
  if (fetcher_.retrieveFile(http, url, out) != FileRetrievalFailureCodeType::eNoError) return false;
  NUV_LOG(configLogger(), NUVLogLevel_Debug, "retrieveRulesFile() retrieved file " + url);
  lastServerUsed_ = server;
  return true;
}

}  // namespace ecc
}  // namespace nuv
