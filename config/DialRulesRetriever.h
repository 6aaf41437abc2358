#pragma once
// Fetches the two dial-rules files that sit beside the device configurations on the
// call-control servers: "/Lintra/AppDialRules.xml" (application dial rules) and
// "/Lintra/DirLookupDialRules.xml" (directory-lookup dial rules).
//
// The list forms try the servers in list order, after moving the server that served last to
// the front (so it is asked first again); the one-server forms ask that server only. Each file
// goes through the file fetcher (HTTP on port 6970 first, then TFTP, by the protocol set).
//
// The manager keeps one retriever and calls it on its connecting thread; setCancelRequested
// may come from any thread and stops a list retrieval before its next server.

#include <atomic>
#include <string>
#include <vector>

#include "callcontrol/src/callcontrol/enums/FileRetrievalProtocolEnum.h"
#include "callcontrol/src/common/HttpHelper.h"
#include "config/TftpHelper.h"

namespace nuv {
namespace ecc {

class DialRulesRetriever {
 public:
  DialRulesRetriever();
  ~DialRulesRetriever();
  DialRulesRetriever(const DialRulesRetriever&) = delete;
  DialRulesRetriever& operator=(const DialRulesRetriever&) = delete;

  void setTFTPServers(const std::vector<std::string>& servers);
  std::vector<std::string> getTFTPServers() const;
  void setFileRetrievalProtocol(FileRetrievalProtocolEnum::FileRetrievalProtocol protocol);
  void setCancelRequested(bool cancel);
  std::string getLastTFTPServerUsed() const;
  void setLastTFTPServer(std::string server);

  /// Over the server list; true with the file's text in `out`.
  bool retrieveAppDialRules(HttpHelper* http, std::string& out);
  bool retrieveDirLookupDialRules(HttpHelper* http, std::string& out);
  /// From one server.
  bool retrieveAppDialRules(HttpHelper* http, const std::string& server, std::string& out);
  bool retrieveDirLookupDialRules(HttpHelper* http, const std::string& server, std::string& out);

  /// `file` ("/Lintra/…") from the servers in list order.
  bool retrieveRulesFile(HttpHelper* http, const std::string& file, std::string& out);
  /// "tftp://" + server + file; the server becomes the last one used on success. False (logged)
  /// for a server that is not a server address (ServerAddress).
  bool retrieveRulesFile(HttpHelper* http, const std::string& file, const std::string& server,
                         std::string& out);

  /// The fetcher, for tests that need to replace its wait between retries.
  TftpHelper& fileFetcher() { return fetcher_; }

 private:
  void moveLastServerToFront();

  std::string lastServerUsed_;
  std::string appDialRulesFile_ = "/Lintra/AppDialRules.xml";
  std::string dirLookupDialRulesFile_ = "/Lintra/DirLookupDialRules.xml";
  TftpHelper fetcher_;
  std::vector<std::string> servers_;
  std::atomic<bool> cancelRequested_{false};
};

}  // namespace ecc
}  // namespace nuv
