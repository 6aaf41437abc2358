#include "config/ConfigRetriever.h"

#include <gtest/gtest.h>

#include "callcontrol/tests/fakes/LogCapture.h"
#include "config/SoftphoneConfig.h"
#include "config/tests/fakes/FakeHttpHelper.h"
#include "config/tests/fakes/TestData.h"

namespace {

using namespace nuv::ecc;
typedef DeviceRetrievalFailureCodeType Code;

const char kDevice[] = "QNT00AB12CD34EF";

std::string httpUrl(const std::string& server) {
  return "http://" + server + ":6970/" + kDevice + ".cnf.xml";
}
std::string tftpUrl(const std::string& server) {
  return "tftp://" + server + "/" + kDevice + ".cnf.xml";
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(std::string::npos, at) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class NullStorageHelper : public StorageHelper {
 public:
  std::string loadCTL(const std::string&) override { return ""; }
  void storeCTL(const std::string&, const std::string&) override {}
  std::pair<std::string, std::string> loadLSC(const std::string&) override { return {}; }
  bool storeLSC(const std::string&, const std::pair<std::string, std::string>&) override { return false; }
};

class ConfigRetrieverTest : public testing::Test {
 protected:
  ConfigRetrieverTest() {
    retriever_.setTFTPServers({"10.0.0.1", "10.0.0.2", "10.0.0.3"});
    // Dead servers answer at once and TFTP follows HTTP.
    retriever_.setFileRetrievalProtocol(FileRetrievalProtocolEnum::eHttpThenTftp);
  }
  ConfigRetriever retriever_;
  FakeHttpHelper http_;
  std::string config_ = "unchanged";
};

TEST_F(ConfigRetrieverTest, SettingsAreCheckedFirst) {
  LogCapture log;
  ConfigRetriever empty;
  EXPECT_EQ(Code::eNoServersConfigured, empty.retrieveConfig(&http_, true, kDevice, config_));
  EXPECT_EQ(Code::eNoDeviceNameConfigured, retriever_.retrieveConfig(&http_, true, "", config_));
  EXPECT_EQ(Code::eNoHttpHelperConfigured, retriever_.retrieveConfig(nullptr, true, kDevice, config_));
  EXPECT_EQ(Code::eNoHttpHelperConfigured, retriever_.unsecureRetrieveConfig(nullptr, false, kDevice, config_));
  EXPECT_TRUE(http_.requests.empty());
  EXPECT_EQ("unchanged", config_);
  EXPECT_TRUE(log.contains("retrieveConfig() failed - no servers configured!", NUVLogLevel_Error));
  EXPECT_TRUE(log.contains("retrieveConfig() failed - no device name given!", NUVLogLevel_Error));
  EXPECT_TRUE(log.contains("retrieveConfig() failed - no http helper configured!", NUVLogLevel_Error));
  EXPECT_TRUE(log.contains("unsecureRetrieveConfig() failed - no http helper configured!", NUVLogLevel_Error));
}

TEST_F(ConfigRetrieverTest, DeskPhonePassesTwoDeadServersAndTakesTheThirdUnparsed) {
  http_.reply(httpUrl("10.0.0.3"), FakeHttpHelper::ok("not even XML"));
  LogCapture log;
  EXPECT_EQ(Code::eNoError, retriever_.retrieveConfig(&http_, false, kDevice, config_));
  EXPECT_EQ("not even XML", config_);
  EXPECT_EQ("10.0.0.3", retriever_.getLastTFTPServerUsed());
  EXPECT_EQ((std::vector<std::string>{httpUrl("10.0.0.1"), tftpUrl("10.0.0.1"), httpUrl("10.0.0.2"),
                                      tftpUrl("10.0.0.2"), httpUrl("10.0.0.3")}),
            http_.urls());
  EXPECT_TRUE(log.contains("retrieveConfig(QNT00AB12CD34EF)", NUVLogLevel_Info));
  EXPECT_TRUE(log.contains("unsecureRetrieveConfig() failed to retrieve file " + tftpUrl("10.0.0.1") +
                               ", try next server",
                           NUVLogLevel_Warning));
  EXPECT_TRUE(log.contains("unsecureRetrieveConfig() failed to retrieve file " + tftpUrl("10.0.0.2") +
                               ", try next server",
                           NUVLogLevel_Warning));
  EXPECT_TRUE(log.contains("Successfully downloaded deskphone config file.", NUVLogLevel_Debug));
}

TEST_F(ConfigRetrieverTest, MultiClusterModeLowersPerServerFailures) {
  retriever_.setMultiClusterMode(true);
  http_.reply(httpUrl("10.0.0.3"), FakeHttpHelper::ok("x"));
  LogCapture log;
  EXPECT_EQ(Code::eNoError, retriever_.retrieveConfig(&http_, false, kDevice, config_));
  EXPECT_TRUE(log.contains("unsecureRetrieveConfig() failed to retrieve file " + tftpUrl("10.0.0.1") +
                               ", try next server",
                           NUVLogLevel_Debug));
  EXPECT_FALSE(log.contains("try next server", NUVLogLevel_Warning));
}

TEST_F(ConfigRetrieverTest, NoServerServesIt) {
  LogCapture log;
  EXPECT_EQ(Code::eCouldNotConnect, retriever_.retrieveConfig(&http_, false, kDevice, config_));
  EXPECT_EQ("unchanged", config_);
  EXPECT_EQ("", retriever_.getLastTFTPServerUsed());
  EXPECT_TRUE(log.contains("unsecureRetrieveConfig() could not obtain config for QNT00AB12CD34EF", NUVLogLevel_Error));
}

TEST_F(ConfigRetrieverTest, EmptyServerEntriesAreSkipped) {
  retriever_.setTFTPServers({"", "10.0.0.9"});
  http_.reply(httpUrl("10.0.0.9"), FakeHttpHelper::ok("x"));
  EXPECT_EQ(Code::eNoError, retriever_.retrieveConfig(&http_, false, kDevice, config_));
  EXPECT_EQ(std::vector<std::string>{httpUrl("10.0.0.9")}, http_.urls());
}

TEST_F(ConfigRetrieverTest, CancelStopsBeforeTheNextServer) {
  retriever_.setCancelRequested(true);
  EXPECT_EQ(Code::eCouldNotConnect, retriever_.retrieveConfig(&http_, false, kDevice, config_));
  EXPECT_TRUE(http_.requests.empty());
  retriever_.setCancelRequested(false);
  http_.reply(httpUrl("10.0.0.1"), FakeHttpHelper::failure(HttpResponseEnum::eCancelled));
  LogCapture log;
  EXPECT_EQ(Code::eCancelled, retriever_.retrieveConfig(&http_, false, kDevice, config_));
  EXPECT_EQ(1u, http_.requests.size());
  EXPECT_TRUE(log.contains("unsecureRetrieveConfig() cancelled", NUVLogLevel_Debug));
}

TEST_F(ConfigRetrieverTest, SoftphoneGetsACompleteConfiguration) {
  const std::string text = testData("softphone_full.cnf.xml");
  http_.reply(httpUrl("10.0.0.2"), FakeHttpHelper::ok(text));
  LogCapture log;
  EXPECT_EQ(Code::eNoError, retriever_.retrieveConfig(&http_, true, kDevice, config_));
  EXPECT_EQ(text, config_);
  EXPECT_EQ("10.0.0.2", retriever_.getLastTFTPServerUsed());
  EXPECT_TRUE(log.contains("Client hasn't provided a StorageHelper implementation. Calling unsecureRetrieveConfig.",
                           NUVLogLevel_Warning));
  // The text holds line passwords: only its source and size are logged.
  EXPECT_TRUE(log.contains("Full Softphone Config XML: \"" + tftpUrl("10.0.0.2") + "\" (" +
                               std::to_string(text.size()) + " bytes)",
                           NUVLogLevel_Debug));
  EXPECT_EQ(0u, log.count("line-secret-4001"));
  EXPECT_EQ(0u, log.count("<sipLines>"));
}

TEST_F(ConfigRetrieverTest, SoftphoneOutcomesOfThePlainRoad) {
  const struct {
    const char* name;
    std::string text;
    Code::DeviceRetrievalFailureCode expected;
    const char* logLine;
  } cases[] = {
      {"encrypted configuration", testData("softphone_short.cnf.xml"), Code::eRequireStorageHelper,
       " requires security, trellAuthMode=1"},
      {"full but encrypted",
       replaced(testData("softphone_full.cnf.xml"), "<encrConfig>false", "<encrConfig>true"),
       Code::eRequireStorageHelper, " requires security, trellAuthMode=0"},
      {"incomplete", replaced(testData("softphone_full.cnf.xml"), "<name>4002</name>", ""),
       Code::eFileInvalid, " could not be parsed"},
      {"unparsable", "<device>", Code::eFileInvalid, " could not be parsed"},
      {"other root", "<html>busy</html>", Code::eFileInvalid, " could not be parsed"},
      {"secure device",
       replaced(replaced(testData("softphone_full.cnf.xml"), "<deviceSecurityMode>1", "<deviceSecurityMode>3"),
                "<transportLayerProtocol>2", "<transportLayerProtocol>3"),
       Code::eRequireStorageHelper,
       "This device requires a TRELL enrollment. Device must be put into in \"Install/Upgrade\" TRELL operation mode and client must provide a StorageHelper implementation to use this device! : eRequireStorageHelper"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHttpHelper http;
    http.reply(httpUrl("10.0.0.1"), FakeHttpHelper::ok(c.text));
    http.reply(httpUrl("10.0.0.2"), FakeHttpHelper::ok(testData("softphone_full.cnf.xml")));
    LogCapture log;
    std::string config;
    EXPECT_EQ(c.expected, retriever_.retrieveConfig(&http, true, kDevice, config));
    EXPECT_EQ(1u, http.requests.size());  // no further server is tried
    EXPECT_TRUE(log.contains(c.logLine, NUVLogLevel_Error));
  }
}

TEST_F(ConfigRetrieverTest, AStorageHelperTakesTheSecureRoadOnlyForSoftphones) {
  NullStorageHelper storage;
  retriever_.setStorageHelper(&storage);
  LogCapture log;
  EXPECT_EQ(Code::eCouldNotConnect, retriever_.retrieveConfig(&http_, true, kDevice, config_));
  EXPECT_TRUE(log.contains("secureRetrieveSoftphoneConfig(" + std::string(kDevice) + ")", NUVLogLevel_Info));
  ASSERT_FALSE(http_.requests.empty());
  EXPECT_EQ("http://10.0.0.1:6970/CTLQNT" + std::string(kDevice) + ".tlv", http_.requests.front().url)
      << "the trust list is asked for first";
  // A desk phone takes the plain road whatever the helpers.
  http_.reply(httpUrl("10.0.0.1"), FakeHttpHelper::ok("x"));
  EXPECT_EQ(Code::eNoError, retriever_.retrieveConfig(&http_, false, kDevice, config_));
}

TEST(ConfigRetrieverVerify, ReadinessForRegistration) {
  NullStorageHelper storage;
  const struct {
    const char* name;
    int securityMode;
    int transport;
    const char* certHash;
    bool storage;
    Code::DeviceRetrievalFailureCode expected;
  } cases[] = {
      {"plain", 1, 2, "", false, Code::eNoError},
      {"secure mode over TCP", 3, 2, "", false, Code::eNoError},
      {"TLS in non-secure mode", 1, 3, "", false, Code::eNoError},
      {"mode 2 over TLS, no storage", 2, 3, "", false, Code::eRequireStorageHelper},
      {"mode 3 over TLS, not enrolled", 3, 3, "", true, Code::eTrellEnrolmentRequired},
      {"mode 3 over TLS, enrolled", 3, 3, "AB12", true, Code::eNoError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string xml =
        "<device><fullConfig>true</fullConfig><trellAuthMode>0</trellAuthMode><certHash>" +
        std::string(c.certHash) +
        "</certHash><encrConfig>false</encrConfig>"
        "<devicePool><corvaneGroup><members/></corvaneGroup><bocqInfo><sipIpAddr1/><sipIpAddr2/><sipIpAddr3/></bocqInfo></devicePool>"
        "<loadInformation>x</loadInformation>"
        "<deviceSecurityMode>" + std::to_string(c.securityMode) + "</deviceSecurityMode>"
        "<transportLayerProtocol>" + std::to_string(c.transport) + "</transportLayerProtocol></device>";
    SoftphoneConfig parsed;
    ASSERT_TRUE(parsed.parse(xml));
    ConfigRetriever retriever;
    if (c.storage) retriever.setStorageHelper(&storage);
    LogCapture log;
    EXPECT_EQ(c.expected, retriever.verifyFullConfigReadyForRegistration(parsed));
    if (c.expected == Code::eTrellEnrolmentRequired) {
      EXPECT_TRUE(log.contains("This device requires a SIP TLS connection to ORVEX, but isn't TRELL enrolled! : eTrellEnrolmentRequired",
                               NUVLogLevel_Error));
    }
  }
  SoftphoneConfig invalid;
  invalid.parse("<device/>");
  ConfigRetriever retriever;
  LogCapture log;
  EXPECT_EQ(Code::eFileInvalid, retriever.verifyFullConfigReadyForRegistration(invalid));
  EXPECT_TRUE(log.contains("full config file does not have valid content.", NUVLogLevel_Error));
}

// A list entry that is not a server address never becomes a URL: "127.0.0.1:41443/x?" would
// reach another port and path.
TEST_F(ConfigRetrieverTest, EntryThatIsNoServerAddressIsSkipped) {
  retriever_.setTFTPServers({"127.0.0.1:41443/x?", "10.0.0.2"});
  http_.reply(httpUrl("10.0.0.2"), FakeHttpHelper::ok("not even XML"));
  LogCapture log;
  EXPECT_EQ(Code::eNoError, retriever_.retrieveConfig(&http_, false, kDevice, config_));
  EXPECT_EQ((std::vector<std::string>{httpUrl("10.0.0.2")}), http_.urls());
  EXPECT_TRUE(log.contains("Server address [127.0.0.1:41443/x?] refused", NUVLogLevel_Error));
}

}  // namespace
