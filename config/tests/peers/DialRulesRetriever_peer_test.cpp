// The dial-rules retriever against three servers: A 127.0.0.2, B 127.0.0.3, C 127.0.0.4.

#include "config/DialRulesRetriever.h"

#include "config/DialRules.h"
#include "config/tests/peers/PeerSupport.h"

namespace {

using namespace nuv::ecc;
using configpeers::FileServerTest;

const char kAppRules[] =
    "<DialRules><DialRule BeginsWith=\"9\" NumDigits=\"0\" DigitsToRemove=\"1\" PrefixWith=\"\"/></DialRules>";
const char kDirRules[] =
    "<DialRules><DialRule BeginsWith=\"+49\" NumDigits=\"0\" DigitsToRemove=\"3\" PrefixWith=\"0\"/></DialRules>";

class DialRulesRetrieverPeerTest : public FileServerTest {};

TEST_F(DialRulesRetrieverPeerTest, LastServerUsedIsAskedFirst) {
  servers_->site("127.0.0.2");  // A: no rules (404)
  servers_->site("127.0.0.3").httpFile("/Lintra/AppDialRules.xml", kAppRules);  // B
  servers_->site("127.0.0.4").httpFile("/Lintra/DirLookupDialRules.xml", kDirRules);  // C
  start();
  DialRulesRetriever retriever;
  std::string rules;
  ASSERT_TRUE(retriever.retrieveAppDialRules(&http_, "127.0.0.3", rules));
  EXPECT_EQ(kAppRules, rules);
  EXPECT_EQ("127.0.0.3", retriever.getLastTFTPServerUsed());

  retriever.setTFTPServers({"127.0.0.2", "127.0.0.3", "127.0.0.4"});
  ASSERT_TRUE(retriever.retrieveDirLookupDialRules(&http_, rules));
  EXPECT_EQ(kDirRules, rules);
  EXPECT_EQ("127.0.0.4", retriever.getLastTFTPServerUsed());
  EXPECT_EQ("0301234", DialRules(rules).applyRulesTo("+49301234"));

  ASSERT_TRUE(servers_->waitForAccessLog(4, 5000));
  const auto log = servers_->accessLog();
  ASSERT_EQ(4u, log.size());
  EXPECT_EQ("127.0.0.3", log[0].address);
  EXPECT_EQ("/Lintra/AppDialRules.xml", log[0].uri());
  // B, A, C: "not found" over HTTP ends each server's attempt without TFTP.
  const struct {
    const char* address;
    int status;
  } expected[] = {{"127.0.0.3", 404}, {"127.0.0.2", 404}, {"127.0.0.4", 200}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i].address, log[i + 1].address);
    EXPECT_EQ(expected[i].status, log[i + 1].status);
    EXPECT_EQ("/Lintra/DirLookupDialRules.xml", log[i + 1].uri());
  }
}

}  // namespace
