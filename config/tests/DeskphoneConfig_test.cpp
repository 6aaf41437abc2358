#include "config/DeskphoneConfig.h"

#include <gtest/gtest.h>

#include "callcontrol/tests/fakes/LogCapture.h"
#include "config/tests/fakes/TestData.h"

namespace {

using namespace nuv::ecc;
typedef std::vector<std::string> Strings;

TEST(DeskphoneConfig, RealisticConfiguration) {
  DeskphoneConfig config;
  ASSERT_TRUE(config.parse(testData("deskphone.cnf.xml")));
  EXPECT_FALSE(config.isVideoEnabled());
  EXPECT_EQ((Strings{"cc1.example.net", "cc2.example.net"}), config.getCorvaneAddresses());
}

TEST(DeskphoneConfig, Table) {
  const struct {
    const char* name;
    const char* xml;
    bool result;
    bool video;
    Strings servers;
  } cases[] = {
      {"no video element", "<device/>", true, true, {}},
      {"video 1", "<device><vendorConfig><videoCapability>1</videoCapability></vendorConfig></device>", true, true, {}},
      {"video other", "<device><vendorConfig><videoCapability>yes</videoCapability></vendorConfig></device>", true, false, {}},
      {"members without address",
       "<device><devicePool><corvaneGroup><members><member/><member><corvane><processNodeName>a</processNodeName></corvane></member></members></corvaneGroup></devicePool></device>",
       true, true, {"a"}},
      {"Latin-1 text", "<device><devicePool><corvaneGroup><members><member><corvane><processNodeName>z\xfcrich</processNodeName></corvane></member></members></corvaneGroup></devicePool></device>",
       true, true, {"z\xc3\xbcrich"}},
      {"empty", "", false, false, {}},
      {"not XML", "<device>", false, false, {}},
      {"other root", "<devices/>", false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DeskphoneConfig config;
    EXPECT_EQ(c.result, config.parse(c.xml));
    EXPECT_EQ(c.video, config.isVideoEnabled());
    EXPECT_EQ(c.servers, config.getCorvaneAddresses());
  }
}

TEST(DeskphoneConfig, FailuresAreLogged) {
  LogCapture log;
  DeskphoneConfig config;
  config.parse("");
  config.parse("<device");
  config.parse("<other/>");
  EXPECT_TRUE(log.contains("PhoneConfig::parse() empty deviceXml string passed to PhoneConfig::parse()", NUVLogLevel_Error));
  EXPECT_TRUE(log.contains("DeskPhoneConfig::parse() failed for string : \"<7 bytes>\"", NUVLogLevel_Error));
  EXPECT_TRUE(log.contains("DeskPhoneConfig::parse() missing <device> element in XML.", NUVLogLevel_Error));
}

}  // namespace
