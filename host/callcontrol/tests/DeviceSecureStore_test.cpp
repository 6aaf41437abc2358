// The device store of the secure configuration road: what is stored comes back, on disk only
// for its user, a pair is replaced whole, and names or files that are not what they should be
// are refused rather than followed.

#include "host/callcontrol/DeviceSecureStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace rivez {
namespace {

namespace fs = std::filesystem;

class DeviceSecureStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/sprocall-store-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    root_ = dir_ + "/config/sprocall/devices";
  }
  void TearDown() override { fs::remove_all(dir_); }

  static mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
  }
  static std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  std::string dir_, root_;
};

TEST_F(DeviceSecureStoreTest, WhatIsStoredComesBackPrivateToTheUser) {
  DeviceSecureStore store(root_);
  EXPECT_EQ(store.loadCTL("QNTDEV1"), "") << "nothing stored yet";
  EXPECT_EQ(store.loadLSC("QNTDEV1"), std::make_pair(std::string(), std::string()));

  const std::string trust("trust\0list\xff", 11);
  const std::pair<std::string, std::string> lsc{std::string("cert\0der", 8), std::string("\0key", 4)};
  store.storeCTL("QNTDEV1", trust);
  ASSERT_TRUE(store.storeLSC("QNTDEV1", lsc));

  // Another instance of the program (a later run) reads the same.
  DeviceSecureStore later(root_);
  EXPECT_EQ(later.loadCTL("QNTDEV1"), trust);
  EXPECT_EQ(later.loadLSC("QNTDEV1"), lsc);
  EXPECT_EQ(later.loadCTL("QNTDEV2"), "") << "devices are kept apart";

  EXPECT_EQ(modeOf(root_), 0700u);
  EXPECT_EQ(modeOf(root_ + "/QNTDEV1"), 0700u);
  EXPECT_EQ(modeOf(root_ + "/QNTDEV1/trust-list.tlv"), 0600u);
  EXPECT_EQ(modeOf(root_ + "/QNTDEV1/lsc"), 0600u);
  EXPECT_EQ(contents(root_ + "/QNTDEV1/trust-list.tlv"), trust);
}

TEST_F(DeviceSecureStoreTest, ANewPairReplacesTheOldWholeAndLeavesNoTemporaryFile) {
  DeviceSecureStore store(root_);
  ASSERT_TRUE(store.storeLSC("D", {"old certificate, longer", "old key"}));
  ASSERT_TRUE(store.storeLSC("D", {"new", "new key"}));
  EXPECT_EQ(store.loadLSC("D"), std::make_pair(std::string("new"), std::string("new key")));
  store.storeCTL("D", "first");
  store.storeCTL("D", "second");
  EXPECT_EQ(store.loadCTL("D"), "second");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(root_ + "/D")) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"lsc", "trust-list.tlv"}));
}

TEST_F(DeviceSecureStoreTest, HalfAPairIsNotStored) {
  DeviceSecureStore store(root_);
  ASSERT_TRUE(store.storeLSC("D", {"cert", "key"}));
  EXPECT_FALSE(store.storeLSC("D", {"cert", ""}));
  EXPECT_FALSE(store.storeLSC("D", {"", "key"}));
  EXPECT_EQ(store.loadLSC("D"), std::make_pair(std::string("cert"), std::string("key")));
}

TEST_F(DeviceSecureStoreTest, NamesThatWouldLeaveTheStoreAreRefused) {
  DeviceSecureStore store(root_);
  for (const std::string& name : std::vector<std::string>{"", ".", "..", "../escape", "a/b", "/abs", ".hidden",
                                                          "sp ace", std::string("nul\0x", 5), std::string(129, 'a')}) {
    SCOPED_TRACE("name \"" + name + "\"");
    EXPECT_FALSE(DeviceSecureStore::isUsableDeviceName(name));
    store.storeCTL(name, "trust");
    EXPECT_FALSE(store.storeLSC(name, {"cert", "key"}));
    EXPECT_EQ(store.loadCTL(name), "");
  }
  EXPECT_FALSE(fs::exists(dir_ + "/config/sprocall/escape")) << "nothing written outside the store";
  EXPECT_FALSE(fs::exists(root_)) << "nothing written at all";
  for (const std::string& name : std::vector<std::string>{"QNT00AB12CD34EF", "a", "dev-1_x.y", std::string(128, 'z')})
    EXPECT_TRUE(DeviceSecureStore::isUsableDeviceName(name)) << name;
}

TEST_F(DeviceSecureStoreTest, ADamagedCertificateFileReadsAsNoCertificate) {
  DeviceSecureStore store(root_);
  ASSERT_TRUE(store.storeLSC("D", {"cert", "key"}));
  for (const std::string& damaged : {std::string("LSC1"), std::string("XXXX\0\0\0\x01ck", 10),
                                    std::string("LSC1\0\0\0\x09" "cert", 12), std::string("LSC1\xff\xff\xff\xff", 8)}) {
    std::ofstream(root_ + "/D/lsc", std::ios::binary | std::ios::trunc) << damaged;
    EXPECT_EQ(store.loadLSC("D"), std::make_pair(std::string(), std::string())) << ::testing::PrintToString(damaged);
  }
}

TEST_F(DeviceSecureStoreTest, PairBytesRoundTrip) {
  for (const auto& pair : {std::make_pair(std::string("c"), std::string("k")),
                           std::make_pair(std::string(300, 'c'), std::string(70000, 'k'))}) {
    std::pair<std::string, std::string> back;
    ASSERT_TRUE(DeviceSecureStore::decodePair(DeviceSecureStore::encodePair(pair), back));
    EXPECT_EQ(back, pair);
  }
}

TEST_F(DeviceSecureStoreTest, AStoreThatCannotBeWrittenFailsAndKeepsNothing) {
  // A file where the store's folder should be: no folder can be made there.
  fs::create_directories(fs::path(root_).parent_path());
  std::ofstream(root_) << "not a folder";
  DeviceSecureStore store(root_);
  EXPECT_FALSE(store.storeLSC("D", {"cert", "key"}));
  store.storeCTL("D", "trust");
  EXPECT_EQ(store.loadCTL("D"), "");
  EXPECT_EQ(store.loadLSC("D"), std::make_pair(std::string(), std::string()));
  EXPECT_EQ(contents(root_), "not a folder");
}

TEST_F(DeviceSecureStoreTest, TheDefaultStoreLivesInTheProgramsConfigurationFolder) {
  const char* before = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = before ? before : "";
  setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
  DeviceSecureStore store;
  EXPECT_EQ(store.root(), root_);
  if (before) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace rivez
