#pragma once
// Fetches one file from a call-control server's file service.
//
// Callers name the file with a TFTP URL, "tftp://" + server + "/" + file. Unless the
// protocol is eTftpOnly, the same file is first asked over HTTP on port 6970; TFTP follows
// when HTTP cannot be reached. An HTTP "not found" ends the fetch (the server answered), and
// "service unavailable" (503, or a TFTP disk-full report) is retried twice, after 500 ms and
// 3,000 ms, before a last attempt over TFTP (eHttpThenTftp only). An empty file is never a
// success.
//
// All transfers go through the HTTP helper, one at a time, synchronously on the caller's
// thread; cancelling the helper's request ends a fetch with eCancelled. The helper holds no
// lock and no state beyond its protocol.

#include <functional>
#include <string>

#include "callcontrol/src/callcontrol/enums/FileRetrievalFailureCodeType.h"
#include "callcontrol/src/callcontrol/enums/FileRetrievalProtocolEnum.h"
#include "callcontrol/src/common/HttpHelper.h"

namespace nuv {
namespace ecc {

class TftpHelper {
 public:
  /// Delays before the first and the second retry after eServerError, in milliseconds.
  static const int DELAY_BEFORE_RETRY_ON_SERVER_ERROR[2];
  /// HTTP port of the file service.
  static constexpr int HTTP_PORT = 6970;

  explicit TftpHelper(FileRetrievalProtocolEnum::FileRetrievalProtocol protocol);

  void setFileRetrievalProtocol(FileRetrievalProtocolEnum::FileRetrievalProtocol protocol);
  FileRetrievalProtocolEnum::FileRetrievalProtocol getFileRetrievalProtocol() const;

  /// Fetches `url` with retries and fallback. On eNoError `content` holds the whole file (never
  /// empty); on failure it is left unchanged.
  FileRetrievalFailureCodeType::FileRetrievalFailureCode retrieveFile(HttpHelper* http,
                                                                      const std::string& url,
                                                                      std::string& content);
  /// Fetches `url` and writes it to `localPath`: eStorageError when writing fails; any fetch
  /// failure is returned unchanged and nothing is written.
  FileRetrievalFailureCodeType::FileRetrievalFailureCode retrieveFile(
      HttpHelper* http, const std::string& url, const std::string& localPath);

  /// One attempt sequence with the given protocol: the HTTP form of a TFTP URL first (unless
  /// eTftpOnly or the URL names a port), then, where the HTTP outcome allows it, the URL itself.
  FileRetrievalFailureCodeType::FileRetrievalFailureCode doRetrieveFile(
      HttpHelper* http, const std::string& url, std::string& content,
      FileRetrievalProtocolEnum::FileRetrievalProtocol protocol);

  /// Writes `content` to `path` in binary mode, replacing any file there; false (logged) when
  /// it cannot be written.
  static bool writeLocalFile(const std::string& path, const std::string& content);
  /// Reads the whole file at `path` into `content`; false (logged) when it cannot be read.
  static bool readLocalFile(const std::string& path, std::string& content);

  /// The HTTP URL that a TFTP URL is first asked as: "http://" + host + ":6970" + path; empty
  /// when the URL is not "tftp://" or its host names a port.
  static std::string httpUrlFor(const std::string& tftpUrl);

  /// Replaces the wait between retries (Timer::sleep), for tests.
  void setSleepFunction(std::function<void(int)> sleep);

 private:
  FileRetrievalFailureCodeType::FileRetrievalFailureCode requestFile(HttpHelper* http,
                                                                     const std::string& url,
                                                                     std::string& content);

  FileRetrievalProtocolEnum::FileRetrievalProtocol protocol_;
  std::function<void(int)> sleep_;
};

}  // namespace ecc
}  // namespace nuv
