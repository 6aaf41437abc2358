#include "config/TftpHelper.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "callcontrol/tests/fakes/LogCapture.h"
#include "config/tests/fakes/FakeHttpHelper.h"

namespace {

using namespace nuv::ecc;
typedef FileRetrievalFailureCodeType Code;
typedef FakeHttpHelper::Reply Reply;

const char kTftpUrl[] = "tftp://10.0.0.1/QNT001122334455.cnf.xml";
// This is the form httpUrlFor() gives for kTftpUrl: the same host and path, with port 6970. The
// tests count on the pair matching, because replies are set for the exact URL.
const char kHttpUrl[] = "http://10.0.0.1:6970/QNT001122334455.cnf.xml";

// Gives each test a fetcher set to HTTP first and TFTP second. The sleep function is replaced by
// one that only notes the milliseconds, so retries take no real time and the pauses can be checked
// in order. content_ starts with a marker text, so a failed fetch that touched its output would be
// noticed.
class TftpHelperTest : public testing::Test {
 protected:
  TftpHelperTest() : fetcher_(FileRetrievalProtocolEnum::eHttpThenTftp) {
    fetcher_.setSleepFunction([this](int ms) { sleeps_.push_back(ms); });
  }
  TftpHelper fetcher_;
  FakeHttpHelper http_;
  std::vector<int> sleeps_;
  std::string content_ = "unchanged";
};

TEST(TftpHelperUrl, HttpFormOfTftpUrls) {
  const struct {
    const char* url;
    const char* http;
  } cases[] = {
      {"tftp://10.0.0.1/QNT001122334455.cnf.xml", "http://10.0.0.1:6970/QNT001122334455.cnf.xml"},
      {"tftp://cc1.example.net/Lintra/AppDialRules.xml",
       "http://cc1.example.net:6970/Lintra/AppDialRules.xml"},
      {"tftp://cc1.example.net", "http://cc1.example.net:6970"},
      {"tftp://[fd00::1]/x.xml", "http://[fd00::1]:6970/x.xml"},
      {"tftp://10.0.0.1:69/x.xml", ""},  // an explicit port is never rewritten
      {"tftp://[fd00::1]:69/x.xml", ""},
      {"tftp://", ""},
      {"http://10.0.0.1:6970/x.xml", ""},
      {"TFTP://10.0.0.1/x.xml", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(c.http, TftpHelper::httpUrlFor(c.url));
  }
}

TEST_F(TftpHelperTest, NullHelperFailsBeforeLoggingTheRequest) {
  LogCapture log;
  EXPECT_EQ(Code::eNoHttpHelperConfigured, fetcher_.retrieveFile(nullptr, kTftpUrl, content_));
  // The helper is checked before the request is announced, so the log shows the error without a
  // line that suggests a fetch was started.
  EXPECT_FALSE(log.contains("Asked to retrieve file"));
  EXPECT_TRUE(log.contains("doRetrieveFile() error - http helper not set", NUVLogLevel_Error));
}

TEST_F(TftpHelperTest, HttpOnPort6970IsAskedFirst) {
  http_.reply(kHttpUrl, FakeHttpHelper::ok("<device/>"));
  EXPECT_EQ(Code::eNoError, fetcher_.retrieveFile(&http_, kTftpUrl, content_));
  EXPECT_EQ("<device/>", content_);
  EXPECT_EQ(std::vector<std::string>{kHttpUrl}, http_.urls());
  // The file is asked for without credentials or extra headers.
  EXPECT_EQ("", http_.requests[0].user);
  EXPECT_EQ("", http_.requests[0].password);
  EXPECT_TRUE(http_.requests[0].headers.empty());
}

// One row per outcome of the HTTP request, under eHttpThenTftp, with TFTP serving the file.
TEST_F(TftpHelperTest, HttpOutcomeDecidesWhetherTftpFollows) {
  // A requests value of 1 means that HTTP settled the matter, and 2 that TFTP was asked
  // afterwards. An empty 200 counts as "not found" and so ends the fetch too. In the fallback rows
  // the HTTP problem is still logged, although the caller gets eNoError.
  const struct {
    const char* name;
    Reply http;
    Code::FileRetrievalFailureCode expected;
    size_t requests;
    const char* logLine;
    int level;
  } cases[] = {
      {"404 ends the fetch", FakeHttpHelper::status(404, "<html/>"), Code::eFileNotFound, 1,
       "Server reported that the requested file was NOT found on the server.", NUVLogLevel_Error},
      // Only "not found", "unavailable" and a cancellation keep TFTP out.
      {"401 falls back", FakeHttpHelper::status(401), Code::eNoError, 2,
       "Server reported: Unauthorized access.", NUVLogLevel_Error},
      {"500 falls back", FakeHttpHelper::status(500), Code::eNoError, 2,
       "Server reported an unsupported HTTP response code: 500", NUVLogLevel_Error},
      {"empty 200", FakeHttpHelper::ok(""), Code::eFileNotFound, 1,
       "File downloaded OK, but it was empty.", NUVLogLevel_Error},
      {"refused", FakeHttpHelper::failure(HttpResponseEnum::eFailedToConnect), Code::eNoError, 2,
       "HTTP returned an error: HttpResponseEnum::eFailedToConnect. Treating as a timeout",
       NUVLogLevel_Warning},
      {"timed out", FakeHttpHelper::failure(HttpResponseEnum::eTimeout), Code::eNoError, 2,
       "HTTP returned an error: HttpResponseEnum::eTimeout", NUVLogLevel_Warning},
      {"unresolved", FakeHttpHelper::failure(HttpResponseEnum::eCouldNotResolveHost), Code::eNoError,
       2, "HTTP returned an error: HttpResponseEnum::eCouldNotResolveHost.", NUVLogLevel_Warning},
      {"cancelled", FakeHttpHelper::failure(HttpResponseEnum::eCancelled), Code::eCancelled, 1,
       "Request Cancelled.", NUVLogLevel_Warning},
      {"certificate", FakeHttpHelper::failure(HttpResponseEnum::eFailedToValidateServerCert),
       Code::eNoError, 2, "HTTP reported an unsupported error: eFailedToValidateServerCert",
       NUVLogLevel_Error},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHttpHelper http;
    http.reply(kHttpUrl, c.http);
    // TFTP could serve the file in every row, so a fetch that ends without it does so by decision
    // and not for lack of a reply.
    http.reply(kTftpUrl, FakeHttpHelper::ok("tftp file"));
    std::string content = "unchanged";
    LogCapture log;
    EXPECT_EQ(c.expected, fetcher_.retrieveFile(&http, kTftpUrl, content));
    EXPECT_EQ(c.expected == Code::eNoError ? "tftp file" : "unchanged", content);
    // An assertion is used because the next line reads the first request.
    ASSERT_LE(1u, http.requests.size());
    EXPECT_EQ(kHttpUrl, http.requests[0].url);
    EXPECT_EQ(c.requests, http.requests.size());
    if (c.requests == 2) { EXPECT_EQ(kTftpUrl, http.requests[1].url); }
    EXPECT_TRUE(log.contains(c.logLine, c.level));
    // None of these outcomes is worth a pause; the fallback to TFTP follows at once.
    EXPECT_TRUE(sleeps_.empty());
  }
}

// One row per outcome of a direct TFTP request.
TEST_F(TftpHelperTest, TftpOutcomes) {
  // With eTftpOnly the HTTP form is skipped, so each row shows how a transfer result maps to a
  // failure code. A refused connection is reported as eTimedOut, just like a real time-out, and an
  // empty file as eFileNotFound.
  fetcher_.setFileRetrievalProtocol(FileRetrievalProtocolEnum::eTftpOnly);
  const struct {
    Reply tftp;
    Code::FileRetrievalFailureCode expected;
  } cases[] = {
      {FakeHttpHelper::ok("file"), Code::eNoError},
      {FakeHttpHelper::ok(""), Code::eFileNotFound},
      {FakeHttpHelper::failure(HttpResponseEnum::eNotFound), Code::eFileNotFound},
      {FakeHttpHelper::failure(HttpResponseEnum::eTimeout), Code::eTimedOut},
      {FakeHttpHelper::failure(HttpResponseEnum::eFailedToConnect), Code::eTimedOut},
      {FakeHttpHelper::failure(HttpResponseEnum::eCouldNotResolveHost), Code::eCouldNotResolveHost},
      {FakeHttpHelper::failure(HttpResponseEnum::eCancelled), Code::eCancelled},
      {FakeHttpHelper::failure(HttpResponseEnum::eUnknownError), Code::eUnknownFailure},
      {FakeHttpHelper::failure(HttpResponseEnum::eCouldNotResolveProxy), Code::eUnknownFailure},
  };
  for (const auto& c : cases) {
    // The rows have no names, so the trace is put together from the result and the body.
    SCOPED_TRACE(HttpResponseEnum::toString(c.tftp.result) + " " + c.tftp.body);
    FakeHttpHelper http;
    http.reply(kTftpUrl, c.tftp);
    std::string content = "unchanged";
    EXPECT_EQ(c.expected, fetcher_.retrieveFile(&http, kTftpUrl, content));
    // A single entry proves two things: HTTP was not tried, and none of these failures is
    // repeated.
    EXPECT_EQ(std::vector<std::string>{kTftpUrl}, http.urls());
    EXPECT_EQ(c.expected == Code::eNoError ? "file" : "unchanged", content);
  }
}

// Status 503 is the one HTTP answer here that is tried again. The first reply leads to a 500 ms
// pause, the second to 3000 ms, and the third ends the HTTP half without a further pause, after
// which TFTP is asked once. The retries number in the log starts at 0. One reply was set for the
// HTTP URL, and the fake gives it to all three requests.
TEST_F(TftpHelperTest, ThreeUnavailableRepliesThenOneTftpAttempt) {
  http_.reply(kHttpUrl, FakeHttpHelper::status(503));
  http_.reply(kTftpUrl, FakeHttpHelper::ok("tftp file"));
  LogCapture log;
  EXPECT_EQ(Code::eNoError, fetcher_.retrieveFile(&http_, kTftpUrl, content_));
  EXPECT_EQ("tftp file", content_);
  EXPECT_EQ((std::vector<std::string>{kHttpUrl, kHttpUrl, kHttpUrl, kTftpUrl}), http_.urls());
  EXPECT_EQ((std::vector<int>{500, 3000}), sleeps_);
  EXPECT_TRUE(log.contains("doRetrieveFile() returned eServerError, retrying after 500ms, retries=0"));
  EXPECT_TRUE(log.contains("doRetrieveFile() returned eServerError, retrying after 3000ms, retries=1"));
  EXPECT_TRUE(log.contains("Falling back to TFTP", NUVLogLevel_Debug));
}

TEST_F(TftpHelperTest, UnavailableThenServedStopsRetrying) {
  // Replies for the same URL are used in the order they were added, so the first attempt gets 503
  // and the second the file. Only the 500 ms pause is spent.
  http_.reply(kHttpUrl, FakeHttpHelper::status(503));
  http_.reply(kHttpUrl, FakeHttpHelper::ok("second try"));
  EXPECT_EQ(Code::eNoError, fetcher_.retrieveFile(&http_, kTftpUrl, content_));
  EXPECT_EQ("second try", content_);
  EXPECT_EQ((std::vector<int>{500}), sleeps_);
}

TEST_F(TftpHelperTest, HttpOnlyNeverUsesTftp) {
  fetcher_.setFileRetrievalProtocol(FileRetrievalProtocolEnum::eHttpOnly);
  http_.reply(kTftpUrl, FakeHttpHelper::ok("tftp file"));
  // No reply is set for the HTTP URL, which ends as eTimedOut after one attempt. The TFTP reply is
  // there to show that it goes unused.
  EXPECT_EQ(Code::eTimedOut, fetcher_.retrieveFile(&http_, kTftpUrl, content_));
  EXPECT_EQ(std::vector<std::string>{kHttpUrl}, http_.urls());

  FakeHttpHelper busy;
  busy.reply(kHttpUrl, FakeHttpHelper::status(503));
  // With no fallback allowed, the busy status itself reaches the caller after the third attempt.
  EXPECT_EQ(Code::eServerError, fetcher_.retrieveFile(&busy, kTftpUrl, content_));
  EXPECT_EQ((std::vector<std::string>{kHttpUrl, kHttpUrl, kHttpUrl}), busy.urls());
  EXPECT_EQ("unchanged", content_);
}

// Without TFTP behind it, each status shows its own failure code, which the fallback would
// otherwise hide: 401 gives eRequiresUserAuthentication here but ended in eNoError in the fallback
// table. Statuses without a meaning of their own, such as 302 and 500, become eUnknownFailure and
// are not repeated.
TEST_F(TftpHelperTest, HttpStatusCodesUnderHttpOnly) {
  fetcher_.setFileRetrievalProtocol(FileRetrievalProtocolEnum::eHttpOnly);
  const struct {
    long status;
    const char* body;
    Code::FileRetrievalFailureCode expected;
  } cases[] = {
      {200, "file", Code::eNoError},
      {200, "", Code::eFileNotFound},
      {401, "denied", Code::eRequiresUserAuthentication},
      {404, "<html/>", Code::eFileNotFound},
      {302, "", Code::eUnknownFailure},
      {500, "", Code::eUnknownFailure},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    FakeHttpHelper http;
    http.reply(kHttpUrl, FakeHttpHelper::status(c.status, c.body));
    LogCapture log;
    std::string content = "unchanged";
    EXPECT_EQ(c.expected, fetcher_.retrieveFile(&http, kTftpUrl, content));
    EXPECT_EQ(c.expected == Code::eNoError ? c.body : "unchanged", content);
    EXPECT_EQ(1u, http.requests.size());
    EXPECT_TRUE(log.contains("HTTP Result: " + std::to_string(c.status), NUVLogLevel_Debug));
  }
}

// The repeat rule depends on eServerError and not on HTTP: a full disk maps to that code and gets
// the same three attempts and two pauses over TFTP.
TEST_F(TftpHelperTest, DiskFullOverTftpIsRetriedLikeUnavailable) {
  fetcher_.setFileRetrievalProtocol(FileRetrievalProtocolEnum::eTftpOnly);
  http_.reply(kTftpUrl, FakeHttpHelper::failure(HttpResponseEnum::eDiskFull));
  EXPECT_EQ(Code::eServerError, fetcher_.retrieveFile(&http_, kTftpUrl, content_));
  EXPECT_EQ((std::vector<std::string>{kTftpUrl, kTftpUrl, kTftpUrl}), http_.urls());
  EXPECT_EQ((std::vector<int>{500, 3000}), sleeps_);
}

// Such a URL has no HTTP form, so it is requested as it stands under every protocol setting, even
// eHttpOnly.
TEST_F(TftpHelperTest, ExplicitPortGoesStraightToTftp) {
  for (auto protocol : {FileRetrievalProtocolEnum::eHttpThenTftp, FileRetrievalProtocolEnum::eHttpOnly,
                        FileRetrievalProtocolEnum::eTftpOnly}) {
    FakeHttpHelper http;
    fetcher_.setFileRetrievalProtocol(protocol);
    http.reply("tftp://10.0.0.1:69/x.xml", FakeHttpHelper::ok("x"));
    EXPECT_EQ(Code::eNoError, fetcher_.retrieveFile(&http, "tftp://10.0.0.1:69/x.xml", content_));
    EXPECT_EQ(std::vector<std::string>{"tftp://10.0.0.1:69/x.xml"}, http.urls());
  }
}

// Gives each test a new folder under /tmp. A test may leave only "file" in it, because TearDown()
// deletes just that one and rmdir() removes a folder only when it is empty.
class LocalFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // This has to be a writable array, since mkdtemp() replaces the X characters in place with the
    // name it chose.
    char tmpl[] = "/tmp/config-tftp-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    dir_ = tmpl;
  }
  void TearDown() override {
    std::remove((dir_ + "/file").c_str());
    rmdir(dir_.c_str());
  }
  std::string dir_;
};

TEST_F(LocalFileTest, WholeFileRoundTrips) {
  // The explicit length of 28 carries the text past its zero byte; without it the string would end
  // after "and a zero ". The content is 31 bytes in all and shows that neither writing nor reading
  // stops at a zero.
  const std::string content = std::string("two words\nand a zero \0 byte\n", 28) + "end";
  ASSERT_TRUE(TftpHelper::writeLocalFile(dir_ + "/file", "old content that is longer"));
  ASSERT_TRUE(TftpHelper::writeLocalFile(dir_ + "/file", content));
  std::string read = "x";
  ASSERT_TRUE(TftpHelper::readLocalFile(dir_ + "/file", read));
  EXPECT_EQ(content, read);
  // Empty text written over 31 bytes proves that the old content is cut off. Reading an empty file
  // counts as success and clears the earlier result.
  ASSERT_TRUE(TftpHelper::writeLocalFile(dir_ + "/file", ""));
  ASSERT_TRUE(TftpHelper::readLocalFile(dir_ + "/file", read));
  EXPECT_EQ("", read);
}

TEST_F(LocalFileTest, FailuresAreLogged) {
  LogCapture log;
  std::string read = "kept";
  EXPECT_FALSE(TftpHelper::readLocalFile(dir_ + "/missing", read));
  // A folder fails like a missing file, and neither failure touches the output string.
  EXPECT_FALSE(TftpHelper::readLocalFile(dir_, read));  // a folder
  EXPECT_EQ("kept", read);
  EXPECT_TRUE(log.contains("Could not read TFTP file from " + dir_ + "/missing", NUVLogLevel_Error));
  EXPECT_FALSE(TftpHelper::writeLocalFile(dir_ + "/no/such/folder", "x"));
  EXPECT_TRUE(log.contains("Could not write TFTP file to " + dir_ + "/no/such/folder", NUVLogLevel_Error));
}

TEST_F(LocalFileTest, RetrieveIntoFile) {
  TftpHelper fetcher(FileRetrievalProtocolEnum::eHttpThenTftp);
  FakeHttpHelper http;
  http.reply(kHttpUrl, FakeHttpHelper::ok("downloaded"));
  // The path is a temporary string and cannot bind to a non-const reference, so this call selects
  // the overload that stores to a file and not the one that fills a string.
  EXPECT_EQ(Code::eNoError, fetcher.retrieveFile(&http, kTftpUrl, dir_ + "/file"));
  std::string read;
  ASSERT_TRUE(TftpHelper::readLocalFile(dir_ + "/file", read));
  EXPECT_EQ("downloaded", read);
  // The download itself works again here; only the writing fails, and that has a code of its own.
  EXPECT_EQ(Code::eStorageError, fetcher.retrieveFile(&http, kTftpUrl, dir_ + "/no/such/file"));
  FakeHttpHelper missing;
  missing.reply(kHttpUrl, FakeHttpHelper::status(404));
  EXPECT_EQ(Code::eFileNotFound, fetcher.retrieveFile(&missing, kTftpUrl, dir_ + "/other"));
  // A failed fetch must not leave a file behind, so reading the path has to fail.
  EXPECT_FALSE(TftpHelper::readLocalFile(dir_ + "/other", read));
}

}  // namespace
