#include "callcontrol/src/callcontrol/PhoneModelLists.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/logging/NUVLog.h"
#include "platform/testsupport/PeerProcess.h"

using namespace nuv::ecc;

namespace {

// Each test reads its lists from a configuration folder of its own (empty unless the test
// writes list files into it) and puts the process's lists back afterwards.
class PhoneModelListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) savedConfigHome_ = old;
    setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
    PhoneModelLists::reload();
  }
  void TearDown() override {
    if (savedConfigHome_)
      setenv("XDG_CONFIG_HOME", savedConfigHome_->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    PhoneModelLists::reload();
  }
  void writeList(const std::string& name, const std::string& content) {
    ::mkdir((config_.path() + "/sprocall").c_str(), 0700);
    config_.write("sprocall/" + name, content);
  }

 private:
  peers::TempDir config_;
  std::optional<std::string> savedConfigHome_;
};

TEST_F(PhoneModelListsTest, ShippedListsHaveTheCatalogueCountsInOrder) {
  const auto soft = PhoneModelLists::softClientDescriptions();
  const auto others = PhoneModelLists::otherNonDeskPhoneDescriptions();
  const auto exclusions = PhoneModelLists::deskPhoneExclusions();
  ASSERT_EQ(soft.size(), 11u);
  ASSERT_EQ(others.size(), 91u);
  ASSERT_EQ(exclusions.size(), 103u);
  EXPECT_EQ(exclusions[0], PhoneModelLists::personalCommunicatorDescription());
  EXPECT_EQ(std::vector<std::string>(exclusions.begin() + 1, exclusions.begin() + 12), soft);
  EXPECT_EQ(std::vector<std::string>(exclusions.begin() + 12, exclusions.end()), others);
  EXPECT_EQ(std::set<std::string>(exclusions.begin(), exclusions.end()).size(), 103u)
      << "every entry is distinct";
}

// The shipped entries are placeholders, numbered neutral names that a deployment replaces.
TEST_F(PhoneModelListsTest, ShippedEntriesAreNeutralPlaceholders) {
  const std::regex placeholder(
      "(Soft client model|Personal communicator model|Other device model) [1-9][0-9]*");
  for (const std::string& entry : PhoneModelLists::deskPhoneExclusions()) {
    SCOPED_TRACE(entry);
    EXPECT_TRUE(std::regex_match(entry, placeholder));
  }
  EXPECT_EQ(PhoneModelLists::softClientDescriptions().front(), "Soft client model 1");
  EXPECT_EQ(PhoneModelLists::otherNonDeskPhoneDescriptions().back(), "Other device model 91");
}

TEST_F(PhoneModelListsTest, EveryListIsReplaceable) {
  PhoneModelLists::setSoftClientDescriptions({"Lab soft client"});
  PhoneModelLists::setPersonalCommunicatorDescription("Lab communicator");
  PhoneModelLists::setOtherNonDeskPhoneDescriptions({"Lab gateway", "Lab bridge"});
  EXPECT_EQ(PhoneModelLists::deskPhoneExclusions(),
            (std::vector<std::string>{"Lab communicator", "Lab soft client", "Lab gateway",
                                      "Lab bridge"}));
  EXPECT_TRUE(PhoneModelLists::isSoftClientDescription("Lab soft client"));
  EXPECT_FALSE(PhoneModelLists::isSoftClientDescription("Soft client model 1"));
  for (const char* excluded : {"Lab communicator", "Lab soft client", "Lab bridge"}) {
    SCOPED_TRACE(excluded);
    EXPECT_TRUE(PhoneModelLists::isExcludedFromDeskPhones(excluded));
  }
  EXPECT_FALSE(PhoneModelLists::isExcludedFromDeskPhones("Personal communicator model 1"));
  EXPECT_FALSE(PhoneModelLists::isExcludedFromDeskPhones("Other device model 1"));
}

TEST_F(PhoneModelListsTest, ListFilesInTheConfigurationFolderReplaceTheBuiltInLists) {
  writeList("soft-client-models",
            "# soft clients of the lab cluster\n"
            "Lab soft client\n"
            "\n"
            "  Lab tablet client  \r\n"
            "Lab soft client\n"
            "Labor-Softclient \xc3\xa4\xe2\x80\x94\xe6\x97\xa5\n");
  writeList("desk-phone-exclusions", "\xEF\xBB\xBFLab communicator\nLab gateway\n#Lab bridge\n");
  PhoneModelLists::reload();

  EXPECT_EQ(PhoneModelLists::softClientDescriptions(),
            (std::vector<std::string>{"Lab soft client", "Lab tablet client",
                                      "Labor-Softclient \xc3\xa4\xe2\x80\x94\xe6\x97\xa5"}))
      << "comments, blank lines, surrounding spaces and repeats dropped; UTF-8 kept";
  EXPECT_EQ(PhoneModelLists::personalCommunicatorDescription(), "")
      << "the exclusion file names the personal communicator itself";
  EXPECT_EQ(PhoneModelLists::deskPhoneExclusions(),
            (std::vector<std::string>{"Lab soft client", "Lab tablet client",
                                      "Labor-Softclient \xc3\xa4\xe2\x80\x94\xe6\x97\xa5",
                                      "Lab communicator", "Lab gateway"}));
  EXPECT_TRUE(PhoneModelLists::isSoftClientDescription("Lab tablet client"));
  EXPECT_FALSE(PhoneModelLists::isSoftClientDescription("Soft client model 1"));
  EXPECT_TRUE(PhoneModelLists::isExcludedFromDeskPhones("Lab communicator"));
  EXPECT_FALSE(PhoneModelLists::isExcludedFromDeskPhones("Lab bridge"));
  EXPECT_FALSE(PhoneModelLists::isExcludedFromDeskPhones(""))
      << "a record without a description stays a desk phone";
}

TEST_F(PhoneModelListsTest, EachListFallsBackToItsBuiltInListOnItsOwn) {
  writeList("soft-client-models", "Lab soft client\n");
  PhoneModelLists::reload();
  EXPECT_EQ(PhoneModelLists::softClientDescriptions(), (std::vector<std::string>{"Lab soft client"}));
  EXPECT_EQ(PhoneModelLists::personalCommunicatorDescription(), "Personal communicator model 1");
  EXPECT_EQ(PhoneModelLists::otherNonDeskPhoneDescriptions().size(), 91u);

  // An empty file is an empty list, not a missing one.
  writeList("soft-client-models", "# none here\n");
  PhoneModelLists::reload();
  EXPECT_TRUE(PhoneModelLists::softClientDescriptions().empty());
}

TEST_F(PhoneModelListsTest, AFileThatCannotBeUsedLeavesTheBuiltInList) {
  // A folder where the file should be cannot be read.
  ::mkdir((std::string(std::getenv("XDG_CONFIG_HOME")) + "/sprocall").c_str(), 0700);
  ::mkdir((std::string(std::getenv("XDG_CONFIG_HOME")) + "/sprocall/soft-client-models").c_str(), 0700);
  // Far more than any catalogue.
  writeList("desk-phone-exclusions", std::string(1 << 20, 'x') + "\n");
  PhoneModelLists::reload();
  EXPECT_EQ(PhoneModelLists::softClientDescriptions().size(), 11u);
  EXPECT_EQ(PhoneModelLists::deskPhoneExclusions().size(), 103u);
}

// The lines that explain a description which is no soft client.
class SoftClientMissLog {
 public:
  SoftClientMissLog() {
    nuvlog::setObserver([this](const nuvlog::Record& r) {
      if (r.message.find("is not a soft client") != std::string::npos) lines_.push_back(r.message);
    });
  }
  ~SoftClientMissLog() { nuvlog::setObserver({}); }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

TEST_F(PhoneModelListsTest, FirstDescriptionThatIsNoSoftClientNamesTheListFileOnce) {
  const struct {
    const char* name;
    std::optional<std::string> file;  // no file when empty
    const char* state;
  } cases[] = {
      {"no file", std::nullopt, " is missing"},
      {"file read", std::string("# lab\nLab soft client\n"), " was read and does not name it (1 listed)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.file) writeList("soft-client-models", *c.file);
    PhoneModelLists::reload();
    SoftClientMissLog log;

    EXPECT_FALSE(PhoneModelLists::isSoftClientDescription("Lab desk phone"));
    EXPECT_FALSE(PhoneModelLists::isSoftClientDescription("Lab other desk phone"));
    PhoneModelLists::isSoftClientDescription(PhoneModelLists::softClientDescriptions().front());

    ASSERT_EQ(log.lines().size(), 1u);
    const std::string& line = log.lines().front();
    EXPECT_NE(line.find("\"Lab desk phone\""), std::string::npos) << line;
    EXPECT_NE(line.find(PhoneModelLists::softClientFile() + c.state), std::string::npos) << line;
    EXPECT_NE(line.find("must hold the model descriptions under which the call-control server "
                        "lists its soft clients, one a line"),
              std::string::npos)
        << line;
    EXPECT_NE(line.find("eNoDeviceNameConfigured"), std::string::npos) << line;
    EXPECT_NE(line.find("config/examples/soft-client-models"), std::string::npos) << line;
  }
}

TEST_F(PhoneModelListsTest, ShippedExampleFileListsItsModels) {
  std::ifstream in(std::string(SPROCALL_SOURCE_DIR) + "/config/examples/soft-client-models");
  ASSERT_TRUE(in) << "the example file is missing";
  std::stringstream text;
  text << in.rdbuf();
  const std::vector<std::string> expected = {
      "Example desktop soft client",
      "Example thin client for virtual desktops A",
      "Example thin client for virtual desktops B",
      "Example tablet client",
      "Example phone client A",
      "Example phone client B",
  };

  std::vector<PhoneModelLists::Problem> problems;
  EXPECT_EQ(PhoneModelLists::parseList(text.str(), problems), expected);
  EXPECT_TRUE(problems.empty());

  // Copied into the configuration folder, as its comments say, it is the soft-client list.
  writeList("soft-client-models", text.str());
  PhoneModelLists::reload();
  EXPECT_EQ(PhoneModelLists::softClientDescriptions(), expected);
  EXPECT_TRUE(PhoneModelLists::isSoftClientDescription("Example tablet client"));
}

TEST(PhoneModelListsParse, BadLinesAreSkippedAndNamed) {
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> names;
    std::vector<int> skippedLines;
  } cases[] = {
      {"empty", "", {}, {}},
      {"no final line end", "A\nB", {"A", "B"}, {}},
      {"CR LF line ends", "A\r\nB\r\n", {"A", "B"}, {}},
      {"comment after spaces", "  # A\nB", {"B"}, {}},
      {"hash inside a name", "Model #2\n", {"Model #2"}, {}},
      {"tab inside a name", "Lab\tphone\n", {"Lab\tphone"}, {}},
      {"byte order mark only at the start", "\xEF\xBB\xBF" "A\n\xEF\xBB\xBF" "B\n",
       {"A", "\xEF\xBB\xBF" "B"}, {}},
      {"truncated UTF-8", "A\nLab \xc3\nC\n", {"A", "C"}, {2}},
      {"overlong UTF-8", "\xc0\xaf" "A\n", {}, {1}},
      {"control characters", "A\x01" "B\nC\x7f\nD\n", {"D"}, {1, 2}},
      {"NUL inside a line", std::string("A\0B\nC\n", 6), {"C"}, {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PhoneModelLists::Problem> problems;
    EXPECT_EQ(PhoneModelLists::parseList(c.text, problems), c.names);
    std::vector<int> lines;
    for (const auto& p : problems) lines.push_back(p.line);
    EXPECT_EQ(lines, c.skippedLines);
  }
}

}  // namespace
