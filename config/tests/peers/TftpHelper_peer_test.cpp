// The file fetcher against nginx (HTTP on port 6970) and in.tftpd (port 69) on 127.0.0.2.

#include "config/TftpHelper.h"

#include "config/tests/peers/PeerSupport.h"

namespace {

using namespace nuv::ecc;
using configpeers::FileServerTest;
typedef FileRetrievalFailureCodeType Code;

const char kFile[] = "/QNT00AB12CD34EF.cnf.xml";
// Names no port, which is what lets the fetcher try HTTP on 6970 first; compare
// ExplicitTftpPortIsNeverRewritten.
const char kUrl[] = "tftp://127.0.0.2/QNT00AB12CD34EF.cnf.xml";
// Differs from kOverTftp in the XML comment alone, so the fetched content shows which protocol
// delivered it.
const char kOverHttp[] = "<device><fullConfig>true</fullConfig><!-- over HTTP --></device>";
const char kOverTftp[] = "<device><fullConfig>true</fullConfig><!-- over TFTP --></device>";

class TftpHelperPeerTest : public FileServerTest {
 protected:
  // The default for the tests here; some switch the protocol later through
  // setFileRetrievalProtocol.
  TftpHelper fetcher_{FileRetrievalProtocolEnum::eHttpThenTftp};
  // A marker value: if it is still there after a failed fetch, the fetcher did not touch the
  // caller's string.
  std::string content_ = "unchanged";
};

// Both protocols offer the file, so the content proves the order: HTTP is asked first and its
// success ends the fetch.
TEST_F(TftpHelperPeerTest, AsksHttpOnPort6970First) {
  servers_->site("127.0.0.2").httpFile(kFile, kOverHttp).tftpFile(kFile, kOverTftp);
  start();
  EXPECT_EQ(Code::eNoError, fetcher_.retrieveFile(&http_, kUrl, content_));
  EXPECT_EQ(kOverHttp, content_);
  // nginx writes its log on its own schedule, so the test waits for the entry before reading it.
  // ASSERT keeps log[0] from being read when there is none.
  ASSERT_TRUE(servers_->waitForAccessLog(1, 5000));
  const auto log = servers_->accessLog();
  ASSERT_EQ(1u, log.size());
  EXPECT_EQ("127.0.0.2", log[0].address);
  EXPECT_EQ(6970, log[0].port);
  EXPECT_EQ("GET /QNT00AB12CD34EF.cnf.xml HTTP/1.1", log[0].requestLine);
  EXPECT_EQ(200, log[0].status);
}

// A 404 is a final answer, unlike the 503 and the refused connection in the tests below, which do
// lead on to TFTP.
TEST_F(TftpHelperPeerTest, NotFoundOverHttpEndsWithoutTftp) {
  // The file exists only in the TFTP folder: had TFTP been asked, the fetch would succeed.
  servers_->site("127.0.0.2").tftpFile(kFile, kOverTftp);
  start();
  EXPECT_EQ(Code::eFileNotFound, fetcher_.retrieveFile(&http_, kUrl, content_));
  EXPECT_EQ("unchanged", content_);
  ASSERT_TRUE(servers_->waitForAccessLog(1, 5000));
  const auto log = servers_->accessLog();
  // A single entry: the 404 is not retried.
  ASSERT_EQ(1u, log.size());
  EXPECT_EQ(404, log[0].status);
  // The same server does serve it over TFTP.
  EXPECT_EQ(Code::eNoError, fetcher_.doRetrieveFile(&http_, kUrl, content_, FileRetrievalProtocolEnum::eTftpOnly));
  EXPECT_EQ(kOverTftp, content_);
}

// A 503 counts as temporary: the fetcher asks three times, pausing about 0.5 s and then 3 s, so
// the requests start near 0, 0.5 and 3.5 s. After the third it turns to TFTP.
TEST_F(TftpHelperPeerTest, ThreeUnavailableRepliesThenTftp) {
  servers_->site("127.0.0.2").httpStatus(kFile, 503).tftpFile(kFile, kOverTftp);
  start();
  EXPECT_EQ(Code::eNoError, fetcher_.retrieveFile(&http_, kUrl, content_));
  EXPECT_EQ(kOverTftp, content_);
  ASSERT_TRUE(servers_->waitForAccessLog(3, 5000));
  const auto log = servers_->accessLog();
  ASSERT_EQ(3u, log.size());
  for (const auto& entry : log) {
    EXPECT_EQ(503, entry.status);
    EXPECT_EQ("GET /QNT00AB12CD34EF.cnf.xml HTTP/1.1", entry.requestLine);
  }
  // Times are logged to the millisecond: allow the last digit's rounding.
  EXPECT_GE(log[1].time - log[0].time, 0.500 - 0.0015);
  // The pauses are checked from below only, since a busy machine may stretch them but must not
  // shorten them.
  EXPECT_GE(log[2].time - log[1].time, 3.000 - 0.0015);
}

// Nothing listens on the HTTP port here, so the connection is refused at once and TFTP takes over.
TEST_F(TftpHelperPeerTest, RefusedHttpPortFallsBackToTftp) {
  servers_->site("127.0.0.2").noHttp().tftpFile(kFile, kOverTftp);
  start();
  EXPECT_EQ(Code::eNoError, fetcher_.retrieveFile(&http_, kUrl, content_));
  EXPECT_EQ(kOverTftp, content_);
  EXPECT_TRUE(servers_->accessLog().empty());
  // Without TFTP, the refusal is reported as a time-out.
  fetcher_.setFileRetrievalProtocol(FileRetrievalProtocolEnum::eHttpOnly);
  // The first fetch replaced the marker, so it is put back before the failing one.
  content_ = "unchanged";
  EXPECT_EQ(Code::eTimedOut, fetcher_.retrieveFile(&http_, kUrl, content_));
  EXPECT_EQ("unchanged", content_);
}

// A port written in the URL wins over the protocol setting: with ":69" even eHttpOnly fetches over
// TFTP.
TEST_F(TftpHelperPeerTest, ExplicitTftpPortIsNeverRewritten) {
  servers_->site("127.0.0.2").httpFile(kFile, kOverHttp).tftpFile(kFile, kOverTftp);
  start();
  for (auto protocol : {FileRetrievalProtocolEnum::eHttpThenTftp, FileRetrievalProtocolEnum::eHttpOnly}) {
    SCOPED_TRACE(FileRetrievalProtocolEnum::toString(protocol));
    fetcher_.setFileRetrievalProtocol(protocol);
    // Without this, the content of the first round would let the second one pass.
    content_.clear();
    EXPECT_EQ(Code::eNoError, fetcher_.retrieveFile(&http_, "tftp://127.0.0.2:69/QNT00AB12CD34EF.cnf.xml", content_));
    EXPECT_EQ(kOverTftp, content_);
  }
  EXPECT_TRUE(servers_->accessLog().empty());
}

// A zero-length file is reported just like a missing one, over either protocol.
TEST_F(TftpHelperPeerTest, EmptyFileIsNotFound) {
  // The TFTP copy has content, so eFileNotFound below also shows that an empty HTTP reply does not
  // lead on to TFTP.
  servers_->site("127.0.0.2").httpFile("/empty-http.xml", "").tftpFile("/empty-http.xml", kOverTftp);
  servers_->site("127.0.0.2").tftpFile("/empty-tftp.xml", "");
  start();
  EXPECT_EQ(Code::eFileNotFound, fetcher_.retrieveFile(&http_, "tftp://127.0.0.2/empty-http.xml", content_));
  // From here on TFTP is asked directly, first for an empty file and then for one that does not
  // exist, with the same result.
  fetcher_.setFileRetrievalProtocol(FileRetrievalProtocolEnum::eTftpOnly);
  EXPECT_EQ(Code::eFileNotFound, fetcher_.retrieveFile(&http_, "tftp://127.0.0.2/empty-tftp.xml", content_));
  EXPECT_EQ(Code::eFileNotFound, fetcher_.retrieveFile(&http_, "tftp://127.0.0.2/missing.xml", content_));
  EXPECT_EQ("unchanged", content_);
}

}  // namespace
