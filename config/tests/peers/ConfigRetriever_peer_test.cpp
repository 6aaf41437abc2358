// The configuration retriever against three servers on 127.0.0.3-5, two of them dead.

#include "config/ConfigRetriever.h"

#include "config/tests/fakes/TestData.h"
#include "config/tests/peers/PeerSupport.h"

namespace {

using namespace nuv::ecc;
using configpeers::FileServerTest;
typedef DeviceRetrievalFailureCodeType Code;

const char kDevice[] = "QNT00AB12CD34EF";

class ConfigRetrieverPeerTest : public FileServerTest {
 protected:
  void SetUp() override {
    FileServerTest::SetUp();
    if (IsSkipped()) return;
    // 127.0.0.3 and 127.0.0.4 serve nothing at all: HTTP is refused, TFTP never answers.
    retriever_.setTFTPServers({"127.0.0.3", "127.0.0.4", "127.0.0.5"});
  }
  ConfigRetriever retriever_;
  std::string config_;
};

TEST_F(ConfigRetrieverPeerTest, DeskPhonePassesTwoDeadServersAndRecordsTheThird) {
  const std::string text = testData("deskphone.cnf.xml");
  servers_->site("127.0.0.5").noHttp().tftpFile(std::string("/") + kDevice + ".cnf.xml", text);
  start();
  configpeers::LogWatch log;
  EXPECT_EQ(Code::eNoError, retriever_.retrieveConfig(&http_, false, kDevice, config_));
  EXPECT_EQ(text, config_);
  EXPECT_EQ("127.0.0.5", retriever_.getLastTFTPServerUsed());
  EXPECT_TRUE(log.capture().contains(
      "unsecureRetrieveConfig() failed to retrieve file tftp://127.0.0.3/QNT00AB12CD34EF.cnf.xml, try next server",
      NUVLogLevel_Warning));
  EXPECT_TRUE(log.capture().contains(
      "unsecureRetrieveConfig() failed to retrieve file tftp://127.0.0.4/QNT00AB12CD34EF.cnf.xml, try next server",
      NUVLogLevel_Warning));
}

// The softphone's configuration carries line passwords; the download logs none of them.
TEST_F(ConfigRetrieverPeerTest, SoftphoneConfigurationDownloadLogsNoPassword) {
  const std::string text = testData("softphone_full.cnf.xml");
  servers_->site("127.0.0.5").httpFile(std::string("/") + kDevice + ".cnf.xml", text);
  start();
  configpeers::LogWatch log;
  EXPECT_EQ(Code::eNoError, retriever_.retrieveConfig(&http_, true, kDevice, config_));
  EXPECT_EQ(text, config_);
  EXPECT_EQ("127.0.0.5", retriever_.getLastTFTPServerUsed());
  EXPECT_GT(log.lineCount(), 10u);
  EXPECT_EQ(std::vector<std::string>{}, log.linesShowing("line-secret-4001"));
  EXPECT_EQ(std::vector<std::string>{}, log.linesShowing("line-secret-4002"));
}

TEST_F(ConfigRetrieverPeerTest, TftpDownloadLogsNoPassword) {
  const std::string text = testData("softphone_dwx.cnf.xml");
  servers_->site("127.0.0.3").noHttp().tftpFile(std::string("/") + kDevice + ".cnf.xml", text);
  start();
  configpeers::LogWatch log;
  EXPECT_EQ(Code::eNoError, retriever_.retrieveConfig(&http_, true, kDevice, config_));
  EXPECT_EQ(text, config_);
  EXPECT_EQ(std::vector<std::string>{}, log.linesShowing("dwx-line-secret"));
}

}  // namespace
