/*
 * Feeds configuration XML to SoftphoneConfig::parse() and checks what the getters return
 * afterwards. Some tests read sample files through testData(), some vary the complete text made by
 * fullConfig(), and some pass text that is no configuration. A parse starts from reset values,
 * gives the same verdict as isValidConfig(), and fills some missing values with defaults that it
 * logs. A full configuration has to be complete, while a short one needs less, and a servicesURL
 * containing DWX excuses a full one from the security elements and bocqInfo.
 */
#include "config/SoftphoneConfig.h"

#include <gtest/gtest.h>

#include "callcontrol/tests/fakes/LogCapture.h"
#include "config/tests/fakes/TestData.h"

namespace {

using namespace nuv::ecc;
typedef std::vector<std::string> Strings;

// A full configuration that is complete, with the element `remove` left out (or `insert`
// added after <fullConfig>).
std::string fullConfig(const std::string& remove = "", const std::string& insert = "") {
  // The inserted text lands ahead of the built-in devicePool and sipProfile, so an element given
  // there comes first in the document. The empty sipIpAddr2, sipIpAddr3 and certHash are
  // deliberate parts of a complete text: they have to be present but may hold nothing.
  std::string text =
      "<device><fullConfig>true</fullConfig>" + insert +
      "<devicePool><corvaneGroup><members><member><corvane><processNodeName>cc1</processNodeName>"
      "</corvane></member></members></corvaneGroup>"
      "<bocqInfo><sipIpAddr1>b1</sipIpAddr1><sipIpAddr2></sipIpAddr2><sipIpAddr3/></bocqInfo>"
      "</devicePool>"
      "<sipProfile><startMediaPort>1000</startMediaPort><stopMediaPort>2000</stopMediaPort>"
      "<sipLines><line><name>100</name></line></sipLines></sipProfile>"
      "<trellAuthMode>0</trellAuthMode><certHash></certHash><encrConfig>false</encrConfig>"
      "</device>";
  if (!remove.empty()) {
    // The text to remove must match these literals character for character, and only its first
    // occurrence goes. If it is not found, the check fails with the text in its message, and
    // erase() then throws std::out_of_range because npos lies past the end. A row therefore cannot
    // quietly test an unchanged configuration after an edit to the template.
    const size_t start = text.find(remove);
    EXPECT_NE(std::string::npos, start) << remove;
    text.erase(start, remove.size());
  }
  return text;
}

TEST(SoftphoneConfig, RealisticFullConfiguration) {
  SoftphoneConfig config;
  ASSERT_TRUE(config.parse(testData("softphone_full.cnf.xml")));
  EXPECT_TRUE(config.isValidConfig());
  EXPECT_TRUE(config.isFullConfig());
  EXPECT_EQ(20000, config.getMediaStartPort());
  EXPECT_EQ(20999, config.getMediaEndPort());
  // The extra parentheses keep the commas of the braced list from splitting the macro's arguments.
  EXPECT_EQ((Strings{"cc1.example.net", "cc2.example.net", "10.0.0.13"}), config.getCorvaneAddresses());
  EXPECT_EQ((Strings{"10.20.0.1", "10.20.0.2"}), config.getBOCQAddresses());
  EXPECT_EQ((Strings{"4001", "4002", "4003"}), config.getLineNumbers());
  EXPECT_EQ("4999", config.getFirstVoicemailPilotNumber());
  EXPECT_EQ(0, config.getTRELLAuthMode());
  EXPECT_FALSE(config.hasEncryptedConfig());
  EXPECT_EQ("", config.getCertificateHash());
  EXPECT_EQ(184, config.getDSCPAudio());
  EXPECT_EQ(136u, config.getDSCPVideo());
  EXPECT_TRUE(config.isVADEnabled());
  EXPECT_TRUE(config.isVideoEnabled());
  EXPECT_EQ(96, config.getDtmfAvtPayload());
  EXPECT_EQ(2, config.getTransportLayerProtocol());
  EXPECT_EQ(1, config.getDeviceSecurityMode());
  auto trell = config.getTrellServers();
  // The size is asserted, not just expected, because the lines below index into the list.
  ASSERT_EQ(2u, trell.size());  // entries with port 0 or no address are dropped
  EXPECT_EQ("cc1.example.net", trell[0].address);
  EXPECT_EQ(3804, trell[0].port);
  EXPECT_EQ("10.0.0.13", trell[1].address);
  EXPECT_EQ(3805, trell[1].port);
}

TEST(SoftphoneConfig, ShortConfigurationIsValidWithResetValues) {
  SoftphoneConfig config;
  ASSERT_TRUE(config.parse(testData("softphone_short.cnf.xml")));
  EXPECT_FALSE(config.isFullConfig());
  // These values differ from the 0 and false seen in the full sample, which shows that the
  // security elements and the trell servers are read from a short configuration too.
  EXPECT_EQ(1, config.getTRELLAuthMode());
  EXPECT_TRUE(config.hasEncryptedConfig());
  EXPECT_EQ("5A3F09C2D1E4B7A60F18C93E27D5B4A1", config.getCertificateHash());
  EXPECT_EQ(1u, config.getTrellServers().size());
  // The full-configuration fields stay at their reset values.
  EXPECT_EQ(0, config.getMediaStartPort());
  EXPECT_EQ(0, config.getTransportLayerProtocol());
  EXPECT_EQ(0, config.getDeviceSecurityMode());
  EXPECT_TRUE(config.getLineNumbers().empty());
  // Video is the exception among the reset values: it starts out enabled, while the numbers start
  // at 0.
  EXPECT_TRUE(config.isVideoEnabled());
}

TEST(SoftphoneConfig, SmallOfficeServerNeedsNoSecurityElements) {
  SoftphoneConfig config;
  ASSERT_TRUE(config.parse(testData("softphone_dwx.cnf.xml")));
  EXPECT_TRUE(config.isFullConfig());
  EXPECT_EQ((Strings{"10.1.1.1"}), config.getCorvaneAddresses());
  EXPECT_TRUE(config.getBOCQAddresses().empty());
  EXPECT_EQ((Strings{"201"}), config.getLineNumbers());
  EXPECT_EQ("299", config.getFirstVoicemailPilotNumber());
  // A full configuration without ports gets the default range, unlike the short one above, whose
  // ports stay 0.
  EXPECT_EQ(SoftphoneConfig::DEFAULT_MEDIA_START_PORT, config.getMediaStartPort());
  EXPECT_EQ(SoftphoneConfig::DEFAULT_MEDIA_END_PORT, config.getMediaEndPort());
}

TEST(SoftphoneConfig, CompletenessOfAFullConfiguration) {
  const struct {
    const char* name;
    std::string xml;
    bool valid;
  } cases[] = {
      {"complete", fullConfig(), true},
      {"no fullConfig", fullConfig("<fullConfig>true</fullConfig>"), false},
      {"no trellAuthMode", fullConfig("<trellAuthMode>0</trellAuthMode>"), false},
      {"no certHash", fullConfig("<certHash></certHash>"), false},
      {"no encrConfig", fullConfig("<encrConfig>false</encrConfig>"), false},
      {"only start port", fullConfig("<stopMediaPort>2000</stopMediaPort>"), false},
      {"only stop port", fullConfig("<startMediaPort>1000</startMediaPort>"), false},
      {"neither port", fullConfig("<startMediaPort>1000</startMediaPort><stopMediaPort>2000</stopMediaPort>"), true},
      {"no server group", fullConfig("<corvaneGroup><members><member><corvane><processNodeName>cc1</processNodeName></corvane></member></members></corvaneGroup>"), false},
      {"member without address", fullConfig("<processNodeName>cc1</processNodeName>"), false},
      {"no bocqInfo", fullConfig("<bocqInfo><sipIpAddr1>b1</sipIpAddr1><sipIpAddr2></sipIpAddr2><sipIpAddr3/></bocqInfo>"), false},
      {"no sipIpAddr3", fullConfig("<sipIpAddr3/>"), false},
      {"line without name", fullConfig("<name>100</name>"), false},
      {"no sipLines, no load", fullConfig("<sipLines><line><name>100</name></line></sipLines>"), false},
      {"no sipLines, with load", fullConfig("<sipLines><line><name>100</name></line></sipLines>",
                                            "<loadInformation>SoftClient-1</loadInformation>"), true},
      {"DWX without security", fullConfig("<trellAuthMode>0</trellAuthMode><certHash></certHash><encrConfig>false</encrConfig>",
                                          "<servicesURL>http://x/DWX/</servicesURL>"), true},
      {"DWX without bocqInfo", fullConfig("<bocqInfo><sipIpAddr1>b1</sipIpAddr1><sipIpAddr2></sipIpAddr2><sipIpAddr3/></bocqInfo>",
                                          "<servicesURL>DWX</servicesURL>"), true},
      {"dwx is case-sensitive", fullConfig("<trellAuthMode>0</trellAuthMode>", "<servicesURL>dwx</servicesURL>"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SoftphoneConfig config;
    // The return value and the stored verdict are checked separately because callers may use
    // either one.
    EXPECT_EQ(c.valid, config.parse(c.xml));
    EXPECT_EQ(c.valid, config.isValidConfig());
  }
}

TEST(SoftphoneConfig, DefaultsOfAFullConfigurationAreLogged) {
  LogCapture log;
  SoftphoneConfig config;
  // The two port elements are neighbours in the template, so one removal takes out both. The
  // template has no DSCP, VAD, DTMF or video element either, so this single parse reaches every
  // default checked below.
  EXPECT_TRUE(config.parse(fullConfig("<startMediaPort>1000</startMediaPort><stopMediaPort>2000</stopMediaPort>")));
  EXPECT_EQ(16384, config.getMediaStartPort());
  EXPECT_EQ(32766, config.getMediaEndPort());
  EXPECT_EQ(101, config.getDtmfAvtPayload());
  EXPECT_FALSE(config.isVADEnabled());
  EXPECT_TRUE(config.isVideoEnabled());
  EXPECT_TRUE(log.contains("SoftphoneConfig::parse(), no start/stop media port values found, using defaults of 16384 - 32766", NUVLogLevel_Warning));
  EXPECT_TRUE(log.contains("SoftphoneConfig::parse(), no sipProfile/dscpForAudio value found, using default of 0", NUVLogLevel_Warning));
  EXPECT_TRUE(log.contains("PhoneConfig::parse(), no sipProfile/dscpVideo value found, using default of 0", NUVLogLevel_Warning));
  EXPECT_TRUE(log.contains("SoftphoneConfig::parse(), no sipProfile/enableVad value found, using default of false", NUVLogLevel_Warning));
  EXPECT_TRUE(log.contains("SoftphoneConfig::parse(), no sipProfile/dtmfAvtPayload value found, using default of 101", NUVLogLevel_Warning));
  EXPECT_TRUE(log.contains("SoftphoneConfig::parse(), no vendorConfig/videoCapability value found using default of true for videoEnabled.", NUVLogLevel_Debug));
}

// Only the exact text "true" switches VAD on: "TRUE" and " true" both read as false. For
// videoCapability neither "0" nor "true" enables video, though leaving the element out does.
// Numbers are read leniently: " 46abc" skips the blank and stops at the letter, giving 46, and
// "abc" gives 0.
TEST(SoftphoneConfig, BooleansAndNumbersAreReadExactly) {
  const struct {
    const char* insert;
    bool vad;
    bool video;
    bool encrypted;
    int dscpAudio;
  } cases[] = {
      {"<sipProfile><enableVad>TRUE</enableVad></sipProfile>", false, true, false, 0},
      {"<sipProfile><enableVad>true</enableVad></sipProfile>", true, true, false, 0},
      {"<sipProfile><enableVad> true</enableVad></sipProfile>", false, true, false, 0},
      {"<vendorConfig><videoCapability>0</videoCapability></vendorConfig>", false, false, false, 0},
      {"<vendorConfig><videoCapability>true</videoCapability></vendorConfig>", false, false, false, 0},
      {"<sipProfile><dscpForAudio> 46abc</dscpForAudio></sipProfile>", false, true, false, 46},
      {"<sipProfile><dscpForAudio>abc</dscpForAudio></sipProfile>", false, true, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.insert);
    SoftphoneConfig config;
    // The first <sipProfile> is the one read: put the case's element first.
    config.parse(fullConfig("", c.insert));
    // The inserted sipProfile carries no sipLines, so the result of parse() is left unchecked; the
    // rows are about how single values are read.
    EXPECT_EQ(c.vad, config.isVADEnabled());
    EXPECT_EQ(c.video, config.isVideoEnabled());
    EXPECT_EQ(c.encrypted, config.hasEncryptedConfig());
    EXPECT_EQ(c.dscpAudio, config.getDSCPAudio());
  }
}

// The second text is 8 + 12 = 20 characters long, which is the "<20 bytes>" in its log line: the
// message gives the length in place of the content. The third is well-formed XML and fails only
// because its root is not <device>.
TEST(SoftphoneConfig, TextThatIsNotAConfigurationIsInvalid) {
  const struct {
    const char* name;
    std::string xml;
    const char* logLine;
  } cases[] = {
      {"empty", "", "SoftphoneConfig::parse() empty configFileContents string passed to SoftphoneConfig::parse()"},
      {"not XML", "<device><fullConfig>", "SoftphoneConfig::parse() failed for string : \"<20 bytes>\""},
      {"other root", "<html><body>503</body></html>", "SoftphoneConfig::parse() missing <device> element in XML."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    SoftphoneConfig config;
    EXPECT_FALSE(config.parse(c.xml));
    EXPECT_FALSE(config.isValidConfig());
    EXPECT_FALSE(config.isFullConfig());
    EXPECT_TRUE(log.contains(c.logLine, NUVLogLevel_Error));
  }
}

TEST(SoftphoneConfig, ParseFailureNeverLogsTheText) {
  LogCapture log;
  SoftphoneConfig config;
  // The missing </device> makes the parse fail while the text holds a password. An error message
  // that quoted its input would put that password in the log.
  EXPECT_FALSE(config.parse("<device><authPassword>line-secret</authPassword>"));
  EXPECT_EQ(0u, log.count("line-secret"));
}

// The second parse uses the short file, which sets none of the full-configuration fields, so
// anything left over from the first would show. The DTMF payload is outside the reset: it stays at
// 96, although a new object starts at 101. Code that reuses an object can therefore see a payload
// from an earlier configuration.
TEST(SoftphoneConfig, ReparseStartsFromResetValuesButKeepsDtmfPayload) {
  SoftphoneConfig config;
  ASSERT_TRUE(config.parse(testData("softphone_full.cnf.xml")));
  ASSERT_EQ(96, config.getDtmfAvtPayload());
  ASSERT_TRUE(config.parse(testData("softphone_short.cnf.xml")));
  EXPECT_TRUE(config.getCorvaneAddresses().empty());
  EXPECT_TRUE(config.getLineNumbers().empty());
  EXPECT_EQ("", config.getFirstVoicemailPilotNumber());
  EXPECT_EQ(0, config.getDSCPAudio());
  EXPECT_FALSE(config.isVADEnabled());
  EXPECT_EQ(96, config.getDtmfAvtPayload());
  SoftphoneConfig fresh;
  EXPECT_EQ(101, fresh.getDtmfAvtPayload());
}

TEST(SoftphoneConfig, NoVoicemailPilotWhenNoLineHasOne) {
  SoftphoneConfig config;
  ASSERT_TRUE(config.parse(fullConfig()));
  // The only line of the template has a name and no pilot number, so the search ends with an empty
  // string and the configuration is still valid.
  EXPECT_EQ("", config.getFirstVoicemailPilotNumber());
}

}  // namespace
