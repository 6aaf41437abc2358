#include "host/PtreeUtil.h"

#include <gtest/gtest.h>

#include "host/tests/fakes/RecordingLog.h"
#include "host/tests/fakes/Trees.h"

namespace rivez {
namespace {

using testing::RecordingLog;
using testing::treeOf;

TEST(PtreeUtilTest, CheckPtreeIsEmptyNamesWhatIsThere) {
  struct Case {
    const char* json;
    bool empty;
    std::vector<std::string> lines;
  } cases[] = {
      {R"({"v":{"a":1,"b":2}})", false,
       {"Invalid argument: unexpected key [a]", "Invalid argument: unexpected key [b]"}},
      {R"({"v":"text"})", false, {"Invalid argument: unexpected arguments"}},
      {R"({"v":[1,2]})", false, {"Invalid argument: unexpected arguments"}},
      {R"({"v":{}})", true, {}},
      {R"({"v":""})", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    RecordingLog log;
    const ContentTree node = treeOf(c.json).get_child("v");
    EXPECT_EQ(PtreeUtil::checkPtreeIsEmpty(node, &log), c.empty);
    EXPECT_EQ(log.lines(), c.lines);
    EXPECT_EQ(PtreeUtil::ptreeIsEmpty(node), c.empty);
  }
  EXPECT_TRUE(PtreeUtil::ptreeIsEmpty(ContentTreePtr()));
}

TEST(PtreeUtilTest, DuplicateKeyIsLoggedOnce) {
  RecordingLog log;
  EXPECT_TRUE(PtreeUtil::containsDuplicateKey(treeOf(R"({"a":1,"b":2,"a":3,"a":4})"), &log));
  EXPECT_EQ(log.lines(), std::vector<std::string>{"Invalid argument: Duplicate key [a]"});
  log.clear();
  EXPECT_FALSE(PtreeUtil::containsDuplicateKey(treeOf(R"({"v":[1,1]})").get_child("v"), &log));
  EXPECT_TRUE(log.lines().empty());
  EXPECT_FALSE(PtreeUtil::containsDuplicateKey(ContentTreePtr(), &log));
}

TEST(PtreeUtilTest, RemoveAtKeyTakesOnlyTheFirstExactMatch) {
  RecordingLog log;
  ContentTree tree = treeOf(R"({"k":"1","K":"x","k":"2"})");
  ContentTree out;
  EXPECT_TRUE(PtreeUtil::removeAtKey("k", tree, out, &log));
  EXPECT_EQ(out.data(), "1");
  EXPECT_EQ(PtreeUtil::getKeys(tree), (std::vector<std::string>{"K", "k"}));
  EXPECT_FALSE(PtreeUtil::removeAtKey("missing", tree, out, &log));
  EXPECT_TRUE(log.lines().empty());
  EXPECT_FALSE(PtreeUtil::removeAtKey("", tree, out, &log));
  EXPECT_TRUE(log.has("UNEXPECTED PtreeUtil::removePtreeAtKey Invalid parameter: empty key"));
}

TEST(PtreeUtilTest, PtreeToStringRefusesObjects) {
  RecordingLog log;
  std::string out = "keep";
  EXPECT_FALSE(PtreeUtil::ptreeToString(treeOf(R"({"a":1})"), out, &log));
  EXPECT_EQ(out, "keep");
  EXPECT_TRUE(log.has("Invalid argument: Expecting string, found object."));
  EXPECT_TRUE(PtreeUtil::ptreeToString(ContentTree("x"), out, &log));
  EXPECT_EQ(out, "x");
}

TEST(PtreeUtilTest, StringVectorTable) {
  struct Case {
    const char* json;
    bool ok;
    std::vector<std::string> values;
    std::vector<std::string> lines;
  } cases[] = {
      {R"({"v":["x","y"]})", true, {"x", "y"}, {}},
      {R"({"v":[]})", true, {}, {}},
      {R"({"v":{}})", true, {}, {}},
      {R"({"v":["x",{"a":1}]})", false, {},
       {"Invalid argument: Expecting string, found object.",
        "Invalid argument: not a vector of strings."}},
      {R"({"v":"text"})", false, {}, {"Invalid argument: not a vector."}},
      {R"({"v":{"a":"1"}})", false, {}, {"Invalid argument: not a vector."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    RecordingLog log;
    std::vector<std::string> out{"untouched"};
    EXPECT_EQ(PtreeUtil::ptreeToStringVector(treeOf(c.json).get_child("v"), out, &log), c.ok);
    EXPECT_EQ(out, c.ok ? c.values : std::vector<std::string>{"untouched"});
    EXPECT_EQ(log.lines(), c.lines);
  }
}

}  // namespace
}  // namespace rivez
