#include "config/DialRulesRetriever.h"

#include <gtest/gtest.h>

#include "callcontrol/tests/fakes/LogCapture.h"
#include "config/tests/fakes/FakeHttpHelper.h"

namespace {

using namespace nuv::ecc;

std::string http(const std::string& server, const std::string& file) {
  return "http://" + server + ":6970" + file;
}
std::string tftp(const std::string& server, const std::string& file) {
  return "tftp://" + server + file;
}

const char kApp[] = "/Lintra/AppDialRules.xml";
const char kDir[] = "/Lintra/DirLookupDialRules.xml";

class DialRulesRetrieverTest : public testing::Test {
 protected:
  DialRulesRetrieverTest() {
    retriever_.setTFTPServers({"A", "B", "C"});
    retriever_.setFileRetrievalProtocol(FileRetrievalProtocolEnum::eHttpOnly);
    retriever_.fileFetcher().setSleepFunction([](int) {});
  }
  DialRulesRetriever retriever_;
  FakeHttpHelper http_;
  std::string out_;
};

TEST_F(DialRulesRetrieverTest, FirstServerThatServesWins) {
  http_.reply(http("B", kApp), FakeHttpHelper::ok("<DialRules/>"));
  LogCapture log;
  EXPECT_TRUE(retriever_.retrieveAppDialRules(&http_, out_));
  EXPECT_EQ("<DialRules/>", out_);
  EXPECT_EQ("B", retriever_.getLastTFTPServerUsed());
  EXPECT_EQ((std::vector<std::string>{http("A", kApp), http("B", kApp)}), http_.urls());
  EXPECT_TRUE(log.contains("retrieveAppDialRules()", NUVLogLevel_Info));
  EXPECT_TRUE(log.contains("retrieveRulesFile(/Lintra/AppDialRules.xml)", NUVLogLevel_Info));
  EXPECT_TRUE(log.contains("retrieveRulesFile() retrieved file " + tftp("B", kApp), NUVLogLevel_Debug));
}

TEST_F(DialRulesRetrieverTest, LastServerUsedIsAskedFirst) {
  retriever_.setLastTFTPServer("B");
  http_.reply(http("C", kDir), FakeHttpHelper::ok("<DialRules/>"));
  EXPECT_TRUE(retriever_.retrieveDirLookupDialRules(&http_, out_));
  EXPECT_EQ((std::vector<std::string>{http("B", kDir), http("A", kDir), http("C", kDir)}), http_.urls());
  EXPECT_EQ("C", retriever_.getLastTFTPServerUsed());
  EXPECT_EQ((std::vector<std::string>{"B", "A", "C"}), retriever_.getTFTPServers());
}

TEST_F(DialRulesRetrieverTest, LastServerFromOutsideTheListJoinsItsFront) {
  http_.reply(http("D", kApp), FakeHttpHelper::ok("<DialRules/>"));
  LogCapture log;
  EXPECT_TRUE(retriever_.retrieveAppDialRules(&http_, "D", out_));
  EXPECT_TRUE(log.contains("retrieveAppDialRules(D)", NUVLogLevel_Info));
  EXPECT_EQ("D", retriever_.getLastTFTPServerUsed());
  FakeHttpHelper none;
  EXPECT_FALSE(retriever_.retrieveDirLookupDialRules(&none, out_));
  EXPECT_EQ((std::vector<std::string>{http("D", kDir), http("A", kDir), http("B", kDir), http("C", kDir)}),
            none.urls());
}

TEST_F(DialRulesRetrieverTest, OneServerForms) {
  http_.reply(http("C", kDir), FakeHttpHelper::ok("<DialRules/>"));
  LogCapture log;
  EXPECT_FALSE(retriever_.retrieveDirLookupDialRules(&http_, "A", out_));
  EXPECT_TRUE(retriever_.retrieveDirLookupDialRules(&http_, "C", out_));
  EXPECT_TRUE(log.contains("retrieveDirLookupDialRules(A)", NUVLogLevel_Info));
  EXPECT_EQ((std::vector<std::string>{http("A", kDir), http("C", kDir)}), http_.urls());
}

TEST_F(DialRulesRetrieverTest, CancelledBeforeTheRetrievalFailsAtOnce) {
  retriever_.setCancelRequested(true);
  LogCapture log;
  EXPECT_FALSE(retriever_.retrieveAppDialRules(&http_, out_));
  EXPECT_TRUE(http_.requests.empty());
  EXPECT_TRUE(log.contains("retrieveRulesFile() failed to retrieve file /Lintra/AppDialRules.xml", NUVLogLevel_Error));
}

TEST_F(DialRulesRetrieverTest, NullHelper) {
  LogCapture log;
  EXPECT_FALSE(retriever_.retrieveAppDialRules(nullptr, out_));
  EXPECT_TRUE(log.contains("retrieveRulesFile() failed to retrieve file - http helper not set.", NUVLogLevel_Error));
}

TEST(DialRulesRetrieverDefaults, FetchesHttpThenTftpAndStartsWithoutCancel) {
  DialRulesRetriever retriever;
  EXPECT_EQ(FileRetrievalProtocolEnum::eHttpThenTftp, retriever.fileFetcher().getFileRetrievalProtocol());
  EXPECT_EQ("", retriever.getLastTFTPServerUsed());
  retriever.setTFTPServers({"A"});
  FakeHttpHelper fake;
  fake.reply(tftp("A", kApp), FakeHttpHelper::ok("<DialRules/>"));
  std::string out;
  EXPECT_TRUE(retriever.retrieveAppDialRules(&fake, out));
  EXPECT_EQ((std::vector<std::string>{http("A", kApp), tftp("A", kApp)}), fake.urls());
}

TEST_F(DialRulesRetrieverTest, EntryThatIsNoServerAddressIsSkipped) {
  retriever_.setTFTPServers({"A:6970/x?", "B"});
  http_.reply(http("B", kApp), FakeHttpHelper::ok("<DialRules/>"));
  LogCapture log;
  EXPECT_TRUE(retriever_.retrieveAppDialRules(&http_, out_));
  EXPECT_EQ((std::vector<std::string>{http("B", kApp)}), http_.urls());
  EXPECT_TRUE(log.contains("Server address [A:6970/x?] refused", NUVLogLevel_Error));
}

}  // namespace
