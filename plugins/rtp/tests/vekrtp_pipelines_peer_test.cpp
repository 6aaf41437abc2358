// The SRTP elements in gst-launch-1.0 pipelines beside stock ones, as a user first tries them.
#include <gtest/gtest.h>

#include <string>

#include "platform/testsupport/GstLaunch.h"

namespace {

const std::string kKeys = "AES_CM_128_HMAC_SHA1_80||MKI:0:0|000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d";

class RtpPipelines : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = peers::gstLaunchMissing();
    if (!missing.empty()) GTEST_SKIP() << missing;
  }
};

}  // namespace

TEST_F(RtpPipelines, InvalidCryptoSettingsAreToldOnceThePipelineRuns) {
  // gst-launch-1.0 sets the property before the element is in a pipeline, when a warning has
  // no bus to go to: the element says it again when it starts, while media goes out in clear.
  const struct {
    const char* element;
    const char* settings;
    const char* field;
  } cases[] = {
      {"veksrtpencoder", "AES_CM_128_HMAC_SHA1_80||MKI:0:0|0011", "key field"},
      {"veksrtpdecoder", "AES_CM_192_HMAC_SHA1_80||MKI:0:0|0011", "method field"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.element);
    const peers::GstLaunchResult r =
        peers::gstLaunch(std::string("audiotestsrc num-buffers=5 ! mulawenc ! rtppcmupay ! ") + c.element +
                         " name=srtp crypto-settings=" + c.settings + " ! fakesink");
    EXPECT_EQ(0, r.status) << r.output;
    const size_t at = r.output.find("WARNING: from element /GstPipeline:pipeline0/");
    ASSERT_NE(std::string::npos, at) << r.output;
    const std::string line = r.output.substr(at, r.output.find('\n', at) - at);
    EXPECT_NE(std::string::npos, line.find(":srtp: Invalid SRTP crypto settings: the " + std::string(c.field)))
        << line;
  }
}

TEST_F(RtpPipelines, ValidCryptoSettingsStartQuietly) {
  const peers::GstLaunchResult r = peers::gstLaunch(
      "audiotestsrc num-buffers=5 ! mulawenc ! rtppcmupay ! veksrtpencoder crypto-settings=" + kKeys +
      " ! veksrtpdecoder crypto-settings=" + kKeys + " ! rtppcmudepay ! fakesink");
  EXPECT_EQ(0, r.status) << r.output;
  EXPECT_EQ(std::string::npos, r.output.find("WARNING")) << r.output;
}
