#include "config/OrvexVersion.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using nuv::ecc::OrvexVersion;
using nuv::ecc::OrvexVersionData;

class OrvexVersionTest : public testing::Test {
 protected:
  void SetUp() override { OrvexVersion::clearForTesting(); }
  void TearDown() override { OrvexVersion::clearForTesting(); }
};

TEST_F(OrvexVersionTest, CompareVersions) {
  const struct {
    const char* a;
    const char* b;
    int result;
  } cases[] = {
      {"9.0", "9.0", 0},   {"9", "9.0", -1},      {"9.0", "9", 1},       {"8.5", "8.5.0", -1},
      {"08.5", "8.5", 1},  {"10.5", "9.0", 1},    {"8.6.1", "8.6.2", -1}, {"7.1.3", "7.1", 1},
      {"", "5.0", -1},     {"5.0", "", 1},        {"abc", "0", 1},        {"8.", "8", 1},
      {"1234567890.1", "0", -1},  // a component longer than 9 characters ends the splitting
      {"123456789.1", "123456789", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(c.result, OrvexVersion::compareVersions(c.a, c.b));
  }
}

TEST_F(OrvexVersionTest, ConvertBothWays) {
  const struct {
    const char* version;
    unsigned quoz;
  } cases[] = {
      {"4.1", 0x80000},   {"5.0", 0x80000},   {"6.0", 0x90000},    {"6.5", 0x90000},
      {"7.0", 0xA0000},   {"7.1.3", 0xA0002}, {"7.1.5", 0xA0002},  {"8.0", 0xB0000},
      {"8.5", 0xC0000},   {"8.6.1", 0xD0000}, {"8.6.2", 0xD0001},  {"9.0", 0xE0000},
      {"10.5", 0xE0000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    unsigned quoz = 0;
    OrvexVersion::convertOrvexVersionToQuozVersion(c.version, quoz);
    EXPECT_EQ(c.quoz, quoz);
  }
  unsigned quoz = 0;
  EXPECT_EQ(0, OrvexVersion::convertOrvexVersionToQuozVersion("9.0", quoz));
  EXPECT_EQ(1, OrvexVersion::convertOrvexVersionToQuozVersion("9.1", quoz));
  EXPECT_EQ(-1, OrvexVersion::convertOrvexVersionToQuozVersion("4.0", quoz));
  EXPECT_EQ(0x80000u, quoz);

  const struct {
    unsigned quoz;
    const char* version;
  } back[] = {
      {0x80000, "5.0"}, {0xA0002, "7.1.3"}, {0xD0001, "8.6.2"}, {0xE0000, "9.0"},
      {0xF0000, "9.0"}, {0xA0001, ""},      {0, ""},            {0x70000, ""},
  };
  for (const auto& c : back) {
    SCOPED_TRACE(c.quoz);
    std::string version = "old";
    OrvexVersion::convertQuozVersionToOrvexVersion(c.quoz, version);
    EXPECT_EQ(c.version, version);
  }
}

TEST_F(OrvexVersionTest, UnknownServer) {
  EXPECT_TRUE(OrvexVersion::serverSupportWEXA("cc1"));
  std::string version = "x";
  unsigned quoz = 7;
  EXPECT_FALSE(OrvexVersion::getVersion("cc1", version));
  EXPECT_EQ("", version);
  EXPECT_FALSE(OrvexVersion::getQuozVersion("cc1", quoz));
  EXPECT_EQ(0u, quoz);
  OrvexVersionData data;
  EXPECT_FALSE(OrvexVersion::getOrvexVersionData("cc1", data));
}

TEST_F(OrvexVersionTest, RecordingVersions) {
  const struct {
    const char* version;
    unsigned quoz;
    bool wexa;
  } cases[] = {{"8.0", 0xB0000, false}, {"8.5", 0xC0000, true}, {"10.5", 0xE0000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    const std::string server = std::string("cc-") + c.version;
    OrvexVersion::addVersion(server, c.version);
    OrvexVersionData data;
    ASSERT_TRUE(OrvexVersion::getOrvexVersionData(server, data));
    EXPECT_EQ(c.version, data.version);
    EXPECT_EQ(c.quoz, data.quozVersion);
    EXPECT_EQ(c.wexa, data.wexaSupported);
    EXPECT_EQ(c.wexa, OrvexVersion::serverSupportWEXA(server));
  }
}

TEST_F(OrvexVersionTest, RecordingQuozVersions) {
  OrvexVersion::addQuozVersion("a", 0xF0000);
  std::string version;
  EXPECT_TRUE(OrvexVersion::getVersion("a", version));
  EXPECT_EQ("9.0", version);
  OrvexVersion::addQuozVersion("b", 0xA0001);
  EXPECT_FALSE(OrvexVersion::getVersion("b", version));
  OrvexVersion::addQuozVersion("", 0xE0000);
  OrvexVersion::addVersion("", "9.0");
  OrvexVersion::addVersion("c", "");
  OrvexVersion::addVersion("c", "9.0", 0);
  EXPECT_FALSE(OrvexVersion::getVersion("c", version));
  EXPECT_FALSE(OrvexVersion::getVersion("", version));
}

TEST_F(OrvexVersionTest, SameQuozVersionOrSameTextKeepsTheEntry) {
  OrvexVersion::addVersion("s", "8.0", 0xB0000);
  OrvexVersion::addVersion("s", "8.0", 0xC0000);
  OrvexVersion::addVersion("s", "8.5", 0xB0000);
  OrvexVersionData data;
  ASSERT_TRUE(OrvexVersion::getOrvexVersionData("s", data));
  EXPECT_EQ("8.0", data.version);
  EXPECT_EQ(0xB0000u, data.quozVersion);
  EXPECT_FALSE(data.wexaSupported);
  OrvexVersion::addVersion("s", "9.0", 0xE0000);
  ASSERT_TRUE(OrvexVersion::getOrvexVersionData("s", data));
  EXPECT_EQ("9.0", data.version);
  EXPECT_TRUE(data.wexaSupported);
}

TEST_F(OrvexVersionTest, ConcurrentRecordsAndQueries) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 2000; ++i) {
        const std::string server = "cc" + std::to_string((i + t) % 50);
        if (t % 2) OrvexVersion::addVersion(server, i % 2 ? "8.0" : "9.0");
        else OrvexVersion::addQuozVersion(server, i % 2 ? 0xB0000 : 0xE0000);
        OrvexVersion::serverSupportWEXA(server);
      }
    });
  }
  for (auto& t : threads) t.join();
  for (int i = 0; i < 50; ++i) {
    OrvexVersionData data;
    ASSERT_TRUE(OrvexVersion::getOrvexVersionData("cc" + std::to_string(i), data));
    EXPECT_TRUE((data.version == "8.0" && data.quozVersion == 0xB0000 && !data.wexaSupported) ||
                (data.version == "9.0" && data.quozVersion == 0xE0000 && data.wexaSupported));
  }
}

}  // namespace
