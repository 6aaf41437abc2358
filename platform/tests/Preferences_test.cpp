/*
 * Tests the Preferences store, a text file of key=value lines with escaping for characters that
 * would break that form. Each test gets its own temporary folder from the fixture, and Preferences
 * objects share state only through the file at the given path. A second instance, or a direct
 * write to the file, therefore shows what is really stored. Failures come back as false and not as
 * exceptions.
 */
#include "platform/prefs/Preferences.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

namespace nuv {
namespace {

class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place with the name it chose.
    char pattern[] = "/tmp/sprocall-prefs-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    // The "sub" folder does not exist yet, so the first write has to create it.
    path_ = folder_ + "/sub/preferences";
  }
  void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }

  std::string folder_;
  std::string path_;
};

TEST_F(PreferencesTest, StoredTextsComeBackInANewInstance) {
  struct Row {
    const char* key;
    const char* value;
  };
  // Keys and values containing the format's own special characters: the equals sign, line ends and
  // the percent sign. The keys are all different, so the number of entries read back must equal
  // the number of rows.
  const Row rows[] = {{"AlwaysAllow_site-a.test", "true"},
                      {"with=equals", "a=b"},
                      {"line\nbreak", "two\r\nlines"},
                      {"percent%41", "%25 stays"},
                      {"", "empty key"},
                      {"empty value", ""},
                      {"utf8 ключ", "значение"}};
  {
    Preferences prefs(path_);
    for (const Row& r : rows) ASSERT_TRUE(prefs.setString(r.key, r.value)) << r.key;
  }
  Preferences again(path_);
  EXPECT_EQ(again.readAll().size(), std::size(rows));
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key);
    // Preset so that a getString() that reports success without writing its result is noticed.
    std::string value = "untouched";
    ASSERT_TRUE(again.getString(r.key, value));
    EXPECT_EQ(value, r.value);
  }
}

TEST_F(PreferencesTest, BooleanReadsTrueOnlyForTrueTexts) {
  Preferences prefs(path_);
  struct Row {
    const char* value;
    bool expected;
  };
  // Each round overwrites the same key. Only the exact texts "true" and "1" count as true, and the
  // comparison is case-sensitive.
  for (const Row& r : {Row{"true", true}, Row{"1", true}, Row{"false", false}, Row{"TRUE", false},
                       Row{"yes", false}, Row{"", false}}) {
    SCOPED_TRACE(r.value);
    ASSERT_TRUE(prefs.setString("k", r.value));
    EXPECT_EQ(prefs.getBool("k"), r.expected);
  }
  EXPECT_FALSE(prefs.getBool("missing"));
}

TEST_F(PreferencesTest, RemoveDeletesTheKeyAndMissingKeysAreFine) {
  Preferences prefs(path_);
  // Removing a key that does not exist counts as success, here even before the file has been
  // created.
  EXPECT_TRUE(prefs.remove("never there"));
  ASSERT_TRUE(prefs.setBool("a", true));
  ASSERT_TRUE(prefs.setBool("b", true));
  ASSERT_TRUE(prefs.remove("a"));
  std::string value;
  EXPECT_FALSE(prefs.getString("a", value));
  EXPECT_TRUE(prefs.getBool("b"));
}

TEST_F(PreferencesTest, ForeignLinesAreSkipped) {
  Preferences prefs(path_);
  ASSERT_TRUE(prefs.setBool("x", true));
  {
    // The inner scope closes the stream, so the lines are on disk before the next read. The
    // existing instance has to read the file again to see them.
    std::ofstream out(path_, std::ios::app);
    // The first line contains an equals sign and must be skipped for its leading #. In the last
    // one the carriage return must be dropped, or "1\r" would not read as true. With x from
    // before, two entries remain.
    out << "# a comment=true\nno equals sign\r\ny=1\r\n";
  }
  EXPECT_TRUE(prefs.getBool("y"));
  EXPECT_EQ(prefs.readAll().size(), 2u);
}

TEST_F(PreferencesTest, UnwritableFolderIsAFailureNotACrash) {
  // Folders cannot be created under /proc even by root, so the write fails whoever runs the test.
  Preferences prefs("/proc/sprocall-no/preferences");
  EXPECT_FALSE(prefs.setBool("a", true));
  EXPECT_FALSE(prefs.getBool("a"));
}

TEST_F(PreferencesTest, ConcurrentWritersLoseNoChange) {
  std::vector<std::thread> writers;
  for (int w = 0; w < 4; ++w) {
    writers.emplace_back([this, w] {
      // One instance per thread, so a lock inside a single object would not be enough. If two
      // writers read the same old content, the later write would drop the other's key and the
      // total would fall below 4 times 25.
      Preferences prefs(path_);
      for (int i = 0; i < 25; ++i) prefs.setBool("w" + std::to_string(w) + "-" + std::to_string(i), true);
    });
  }
  for (auto& t : writers) t.join();
  EXPECT_EQ(Preferences(path_).readAll().size(), 100u);
}

TEST_F(PreferencesTest, DefaultPathFollowsXdgConfigHome) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  // Copied because setenv may invalidate the pointer that getenv returned.
  const std::string saved = old ? old : "";
  ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(Preferences::defaultPath(), "/cfg/sprocall/preferences");
  // The environment belongs to the whole process, so it is put back for later tests. A variable
  // that was not set is removed again and not left empty.
  if (old) {
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
}

}  // namespace
}  // namespace nuv
