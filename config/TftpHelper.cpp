/*
 * Downloads a file through the HTTP helper, choosing between HTTP and TFTP, and reads and writes
 * local copies. Control runs through three layers: retrieveFile() handles waiting, retries and the
 * final fallback, doRetrieveFile() picks the URL form for one attempt, and requestFile() makes a
 * single request and maps its outcome to a failure code. Those codes steer the layers above, so
 * changing a mapping in requestFile() also changes what is retried and when TFTP is tried. The
 * caller's content is replaced only on success.
 */
#include "config/TftpHelper.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>

#include "callcontrol/src/common/thread/Timer.h"
#include "config/ConfigLog.h"

namespace nuv {
namespace ecc {

namespace {

typedef FileRetrievalFailureCodeType Code;
typedef FileRetrievalProtocolEnum Protocol;

const char kTftpScheme[] = "tftp://";
// sizeof counts the terminating null, so the length is 8 - 1 = 7.
const size_t kTftpSchemeLength = sizeof kTftpScheme - 1;

bool isTftpUrl(const std::string& url) { return url.compare(0, kTftpSchemeLength, kTftpScheme) == 0; }

}  // namespace

const int TftpHelper::DELAY_BEFORE_RETRY_ON_SERVER_ERROR[2] = {500, 3000};

TftpHelper::TftpHelper(FileRetrievalProtocolEnum::FileRetrievalProtocol protocol)
    : protocol_(protocol), sleep_([](int ms) { Timer::sleep(ms); }) {}

void TftpHelper::setFileRetrievalProtocol(FileRetrievalProtocolEnum::FileRetrievalProtocol protocol) {
  protocol_ = protocol;
}

FileRetrievalProtocolEnum::FileRetrievalProtocol TftpHelper::getFileRetrievalProtocol() const {
  return protocol_;
}

// The function must not be empty: retrieveFile() calls it without a check, and calling an empty
// std::function throws std::bad_function_call.
void TftpHelper::setSleepFunction(std::function<void(int)> sleep) { sleep_ = std::move(sleep); }

std::string TftpHelper::httpUrlFor(const std::string& url) {
  if (url.size() <= kTftpSchemeLength || !isTftpUrl(url)) return std::string();
  const size_t slash = url.find('/', kTftpSchemeLength);
  const std::string host = url.substr(kTftpSchemeLength, slash == std::string::npos
                                                             ? std::string::npos
                                                             : slash - kTftpSchemeLength);
  // A bracketed IPv6 literal holds colons of its own; only one after the bracket is a port.
  const size_t bracket = host.size() > 0 && host[0] == '[' ? host.find(']') : std::string::npos;
  const size_t colon = host.find(':', bracket == std::string::npos ? 0 : bracket);
  if (colon != std::string::npos) return std::string();
  return "http://" + host + ":" + std::to_string(HTTP_PORT) +
         (slash == std::string::npos ? std::string() : url.substr(slash));
}

FileRetrievalFailureCodeType::FileRetrievalFailureCode TftpHelper::retrieveFile(
    HttpHelper* http, const std::string& url, std::string& content) {
  Code::FileRetrievalFailureCode result = doRetrieveFile(http, url, content, protocol_);
  // The bound of 2 must match the length of the delay array. Only eServerError is retried, under
  // every protocol setting. If HTTP keeps answering 503 under eHttpThenTftp, there are three HTTP
  // requests with 3,500 ms of waiting between them, then one TFTP request.
  for (int retry = 0; result == Code::eServerError && retry < 2; ++retry) {
    const int delay = DELAY_BEFORE_RETRY_ON_SERVER_ERROR[retry];
    NUV_LOG(configLogger(), NUVLogLevel_Debug,
            "doRetrieveFile() returned eServerError, retrying after " + std::to_string(delay) +
                "ms, retries=" + std::to_string(retry));
    sleep_(delay);
    NUV_LOG(configLogger(), NUVLogLevel_Debug, "Retrying");
    result = doRetrieveFile(http, url, content, protocol_);
  }
  if (result == Code::eServerError && protocol_ == Protocol::eHttpThenTftp) {
    NUV_LOG(configLogger(), NUVLogLevel_Debug, "Falling back to TFTP");
    // Passing eTftpOnly for this call alone skips the HTTP form; protocol_ is unchanged, so the
    // next fetch starts with HTTP again.
    return doRetrieveFile(http, url, content, Protocol::eTftpOnly);
  }
  return result;
}

FileRetrievalFailureCodeType::FileRetrievalFailureCode TftpHelper::retrieveFile(
    HttpHelper* http, const std::string& url, const std::string& localPath) {
  std::string content;
  // content is a non-const string, so this calls the overload that fills a string. The same rule
  // applies to callers: a non-const std::string variable as third argument selects that overload,
  // while a const string or a literal selects this one.
  const Code::FileRetrievalFailureCode result = retrieveFile(http, url, content);
  if (result != Code::eNoError) return result;
  // The local file is opened only after a successful fetch, so a failed fetch leaves an earlier
  // copy as it was.
  return writeLocalFile(localPath, content) ? Code::eNoError : Code::eStorageError;
}

FileRetrievalFailureCodeType::FileRetrievalFailureCode TftpHelper::doRetrieveFile(
    HttpHelper* http, const std::string& url, std::string& content,
    FileRetrievalProtocolEnum::FileRetrievalProtocol protocol) {
  if (http == nullptr) {
    NUV_LOG(configLogger(), NUVLogLevel_Error, "doRetrieveFile() error - http helper not set");
    return Code::eNoHttpHelperConfigured;
  }
  NUV_LOG(configLogger(), NUVLogLevel_Debug,
          "Asked to retrieve file: '" + url +
              "', using FileRetrievalProtocol: " + Protocol::toString(protocol));

  if (protocol == Protocol::eHttpThenTftp || protocol == Protocol::eHttpOnly) {
    const std::string httpUrl = httpUrlFor(url);
    if (!httpUrl.empty()) {
      const Code::FileRetrievalFailureCode result = doRetrieveFile(http, httpUrl, content, protocol);
      if (result == Code::eNoError) return result;
      const std::string prefix = "Received error: " + Code::toString(result) +
                                 " downloading file using HTTP from '" + httpUrl;
      if (protocol == Protocol::eHttpOnly) {
        NUV_LOG(configLogger(), NUVLogLevel_Debug, prefix + "', no retry");
        return result;
      }
      // Decides whether TFTP is tried within this attempt. A result returned here skips it;
      // eServerError goes back to retrieveFile(), which waits and repeats the attempt.
      switch (result) {
        case Code::eFileNotFound:
          NUV_LOG(configLogger(), NUVLogLevel_Debug,
                  prefix + "', not trying TFTP following an explicit HTTP \"not found\" error.");
          return result;
        case Code::eServerError:
          NUV_LOG(configLogger(), NUVLogLevel_Debug,
                  prefix + "', not trying TFTP for now. Want to allow some retries on 503 first.");
          return result;
        case Code::eCancelled:
          NUV_LOG(configLogger(), NUVLogLevel_Debug, "Request Cancelled.");
          return result;
        // Timeouts, unresolved hosts, 401 and unsupported status codes all come here and go on to
        // TFTP at once, without a delay.
        default:
          NUV_LOG(configLogger(), NUVLogLevel_Debug, prefix + "', retrying over TFTP");
          break;
      }
    }
  }
  return requestFile(http, url, content);
}

// One request through the HTTP helper, its outcome mapped to a fetch result.
FileRetrievalFailureCodeType::FileRetrievalFailureCode TftpHelper::requestFile(
    HttpHelper* http, const std::string& url, std::string& content) {
  // The download goes into a local string, so a partial or rejected body does not reach the
  // caller's content.
  std::string body;
  long status = 0;
  long redirects = 0;
  const HttpResponseEnum::HttpResponse response =
      http->doGet(url, HttpHelper::Headers(), "", "", body, status, redirects);
  switch (response) {
    case HttpResponseEnum::eSuccess:
      // The status is judged only for URLs that are not TFTP, since TFTP has no HTTP status codes.
      // Only 200 goes on to the body check; every other status returns from the inner switch.
      if (!isTftpUrl(url)) {
        NUV_LOG(configLogger(), NUVLogLevel_Debug, "HTTP Result: " + std::to_string(status));
        switch (status) {
          case 200:
            break;
          case 401:
            NUV_LOG(configLogger(), NUVLogLevel_Error, "Server reported: Unauthorized access.");
            return Code::eRequiresUserAuthentication;
          case 404:
            NUV_LOG(configLogger(), NUVLogLevel_Error,
                    "Server reported that the requested file was NOT found on the server.");
            return Code::eFileNotFound;
          case 503:
            NUV_LOG(configLogger(), NUVLogLevel_Error, "Server reported: Service Unavailable.");
            return Code::eServerError;
          default:
            NUV_LOG(configLogger(), NUVLogLevel_Error,
                    "Server reported an unsupported HTTP response code: " + std::to_string(status));
            return Code::eUnknownFailure;
        }
      }
      // Applies to both protocols. Since an empty body counts as eFileNotFound, an empty file
      // received over HTTP also ends the fetch without a TFTP attempt.
      if (body.empty()) {
        NUV_LOG(configLogger(), NUVLogLevel_Error, "File downloaded OK, but it was empty.");
        return Code::eFileNotFound;
      }
      content.swap(body);
      return Code::eNoError;
    case HttpResponseEnum::eCouldNotResolveHost:
      NUV_LOG(configLogger(), NUVLogLevel_Warning,
              "HTTP returned an error: HttpResponseEnum::eCouldNotResolveHost.");
      return Code::eCouldNotResolveHost;
    case HttpResponseEnum::eTimeout:
      NUV_LOG(configLogger(), NUVLogLevel_Warning, "HTTP returned an error: HttpResponseEnum::eTimeout");
      return Code::eTimedOut;
    // Mapped to eTimedOut rather than eServerError, so a refused connection leads to TFTP under
    // eHttpThenTftp and is not retried after a delay.
    case HttpResponseEnum::eFailedToConnect:
      NUV_LOG(configLogger(), NUVLogLevel_Warning,
              "HTTP returned an error: HttpResponseEnum::eFailedToConnect. Treating as a timeout");
      return Code::eTimedOut;
    case HttpResponseEnum::eNotFound:
      NUV_LOG(configLogger(), NUVLogLevel_Warning, "HTTP returned an error: HttpResponseEnum::eNotFound.");
      return Code::eFileNotFound;
    case HttpResponseEnum::eDiskFull:
      NUV_LOG(configLogger(), NUVLogLevel_Warning, "HTTP returned an error: HttpResponseEnum::eDiskFull.");
      // eServerError is the code that makes retrieveFile() wait and try again, so a full disk is
      // handled like a 503.
      return Code::eServerError;
    case HttpResponseEnum::eCancelled:
      NUV_LOG(configLogger(), NUVLogLevel_Warning, "Request Cancelled.");
      return Code::eCancelled;
    default:
      NUV_LOG(configLogger(), NUVLogLevel_Error,
              "HTTP reported an unsupported error: " + HttpResponseEnum::toString(response));
      return Code::eUnknownFailure;
  }
}

bool TftpHelper::writeLocalFile(const std::string& path, const std::string& content) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (file) file.write(content.data(), static_cast<std::streamsize>(content.size()));
  // Closing before the last check matters: buffered data may be written only now, and a failure
  // sets the stream state tested below. The destructor would close the file without reporting it.
  if (file) file.close();
  if (!file) {
    NUV_LOGF(configLogger(), NUVLogLevel_Error, "Could not write TFTP file to %s", path.c_str());
    return false;
  }
  return true;
}

bool TftpHelper::readLocalFile(const std::string& path, std::string& content) {
  std::string data;
  bool ok = false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char buffer[8192];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) {
        data.append(buffer, static_cast<size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        // A signal interrupted the read before any data arrived; the same read is simply repeated.
        continue;
      } else {
        // A return of 0 is the end of the file and the only success; a negative value is a read
        // error. An empty file therefore reads successfully, although an empty download is a
        // failure.
        ok = n == 0;
        break;
      }
    }
    ::close(fd);
  }
  if (!ok) {
    NUV_LOGF(configLogger(), NUVLogLevel_Error, "Could not read TFTP file from %s", path.c_str());
    return false;
  }
  // Swapped in only after the whole file was read, so on failure the caller's content stays
  // unchanged.
  content.swap(data);
  return true;
}

}  // namespace ecc
}  // namespace nuv
