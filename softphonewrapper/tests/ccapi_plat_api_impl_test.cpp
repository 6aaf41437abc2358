// The softphone's answers to the stack's platform questions: model, unregistration reason,
// phrases, versions, credentials, random bytes and load names.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "callcontrol/src/callcontrol/CC_TOVAKService.h"
#include "platform/logging/NUVLog.h"
#include "sipstack/ccapp/ccapi_host.h"
#include "sipstack/common/plat_api.h"
#include "sipstack/gsm/vcm.h"
#include "softphonewrapper/ccapi_plat_api_impl.h"

namespace {

using nuv::ecc::DeviceTypeEnum;

TEST(PlatformModel, OneTextPerDeviceTypeAndTypeZeroForTheRest) {
  nuv::ecc::CC_TOVAKService::setModel(DeviceTypeEnum::eSlate);
  const std::string slate = platGetModel();
  nuv::ecc::CC_TOVAKService::setModel(static_cast<DeviceTypeEnum::DeviceType>(7));
  EXPECT_STREQ(platGetModel(), platformModelOf(0));
  nuv::ecc::CC_TOVAKService::setModel(DeviceTypeEnum::eNUV);
  EXPECT_STREQ(platGetModel(), "Soft client model 1");
  EXPECT_EQ(slate, "Soft client model 2");
}

TEST(PlatformUnregisterReason, UnknownCodesAreStoredAndReported) {
  std::vector<std::string> errors;
  nuvlog::setObserver([&errors](const nuvlog::Record& record) {
    if (record.level == NUVLogLevel_Error) errors.push_back(record.message);
  });
  platSetUnregReason(15);
  nuvlog::setObserver(nullptr);
  EXPECT_EQ(platGetUnregReason(), 15);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Unknown reason code (15) passed to platSetUnregReason()");
  platSetUnregReason(106);
  EXPECT_EQ(platGetUnregReason(), 106);
}

struct PhraseCase {
  int index;
  int size;
  const char* expected;
};

TEST(PlatformPhrases, WholePhraseOrQuestionMarks) {
  const PhraseCase cases[] = {
      {149, 80, "?????"},
      {149, 84, "Unable to create a call; the maximum number of calls for this line has been reached"},
      {152, 50, "Conference"},
      {964, 50, "Conference"},
      {158, 50, "Voicemail"},
      {158, 9, "?????"},   // "Voicemail" would not fit with its terminator
      {12345, 50, "?????"},
      {45, 4, "???"},      // "?????" itself cut to the buffer
  };
  for (const PhraseCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.index) + "/" + std::to_string(c.size));
    char buffer[128];
    std::memset(buffer, 'x', sizeof(buffer));
    EXPECT_EQ(platGetPhraseText(c.index, buffer, c.size), 0);
    EXPECT_STREQ(buffer, c.expected);
  }
  EXPECT_EQ(platGetPhraseText(158, nullptr, 50), -1);
}

TEST(PlatformVersions, ServicesAndProtocolVersions) {
  char version[4];
  platGetYOXAVersion(version, sizeof(version));
  EXPECT_STREQ(version, "8.5");
  platSetSISProtocolVer(3, 1, 2, nullptr);
  uint32_t major = 0, minor = 0, additional = 0;
  char name[64] = "junk";
  platGetSISProtocolVer(&major, &minor, &additional, name);
  EXPECT_EQ(major, 3u);
  EXPECT_EQ(minor, 1u);
  EXPECT_EQ(additional, 2u);
  EXPECT_STREQ(name, "");
  platSetSISProtocolVer(1, 0, 0, std::string(100, 'n').c_str());
  platGetSISProtocolVer(nullptr, nullptr, nullptr, name);
  EXPECT_EQ(std::strlen(name), 63u);
  char active[8], inactive[8];
  EXPECT_EQ(platGetActiveInactivePhoneLoadName(active, inactive, 6), 1);
  EXPECT_STREQ(active, "image");
  EXPECT_STREQ(inactive, "image");
}

TEST(PlatformCredentials, NoneAreEverStored) {
  EXPECT_EQ(platSetAuthCreds("alice", "secret"), 0);
  char name[16] = "x";
  char password[16] = "y";
  platGetAuthCreds(name, password);
  EXPECT_STREQ(name, "");
  EXPECT_STREQ(password, "");
}

TEST(PlatformRandom, FillsWithTheSystemsRandomBytes) {
  uint8_t first[256] = {};
  uint8_t second[256] = {};
  int length = sizeof(first);
  EXPECT_NE(platGenerateCryptoRand(first, &length), 0);
  EXPECT_EQ(length, 256);
  length = sizeof(second);
  EXPECT_NE(platGenerateCryptoRand(second, &length), 0);
  EXPECT_NE(std::memcmp(first, second, sizeof(first)), 0);
  EXPECT_EQ(platGenerateCryptoRand(nullptr, &length), 0);
}

TEST(PlatformFixedAnswers, WhatASoftphoneHasNot) {
  EXPECT_EQ(platGetFeatureAllowed(1), 1);
  EXPECT_EQ(platGetMWIStatus(), 1);
  EXPECT_EQ(platIsNetworkInterfaceChanged(), 1);
  EXPECT_FALSE(platWlanISActive());
  EXPECT_EQ(platGetSpeakerHeadsetMode(), 1);
  EXPECT_EQ(platGetDefaultgw(), 0u);
  EXPECT_EQ(platGetAlarmXML(), nullptr);
  EXPECT_STREQ(platGetNeiIpv4Addr(), "");
  EXPECT_EQ(debugif_printf("%s %d", "value", 3), 1);
}

}  // namespace
