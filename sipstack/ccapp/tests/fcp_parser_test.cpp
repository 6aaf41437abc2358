// The feature control policy document: features in order, their limits, the version stamp,
// the reader's quirks the servers' documents rely on, and documents that try to reach outside.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "sipstack/ccapp/capability_set.h"
#include "sipstack/ccapp/fcp_parser.h"
#include "sipstack/ccapp/tests/fakes/neighbour_recorder.h"
#include "sipstack/common/tests/fakes/log_capture.h"
#include "sipstack/gsm/cc_call_types.h"
#include "platform/testsupport/PeerProcess.h"

namespace ccapptest {
namespace {

// The line breaks between the tags matter: the parser does not see a featureDef that has no text
// directly inside it. Values go in unescaped, so they must not contain markup.
std::string feature(const std::string& name, const std::string& id, const std::string& enable) {
  return "<featureDef name=\"" + name + "\">\n  <id>" + id + "</id>\n  <enable>" + enable + "</enable>\n</featureDef>\n";
}

int load(const std::string& doc) { return fcp_init_template_from_memory(doc.c_str(), static_cast<int>(doc.size())); }

// Asks the capability table rather than the parser, so a true result shows that the policy was
// actually applied. The index must be below CCAPI_CALL_CAP_MAX.
bool connected_has(int cap) {
  uint8_t flags[CCAPI_CALL_CAP_MAX];
  capset_get_allowed_features(CC_MODE_BRIXA, CONNECTED, flags);
  return flags[cap] != 0;
}

// The policy and the capabilities it sets outlive a test, so fcp_init runs on both sides: before,
// for a known start, and after, so that nothing leaks into other tests.
class FcpParser : public ::testing::Test {
 protected:
  void SetUp() override {
    NeighbourRecorder::instance().reset();
    fcp_init();
  }
  void TearDown() override { fcp_init(); }
};

TEST_F(FcpParser, LaterEntriesOverrideEarlierOnes) {
  // Both orders are tried, since one alone could pass merely because true, or false, always won.
  ASSERT_EQ(load("<policy>" + feature("Park", "2", "true") + feature("Park again", "2", "false") + "</policy>"), 0);
  EXPECT_FALSE(connected_has(CCAPI_CALL_CAP_PARK));
  ASSERT_EQ(load("<policy>" + feature("Park", "2", "false") + feature("Park again", "2", "true") + "</policy>"), 0);
  EXPECT_TRUE(connected_has(CCAPI_CALL_CAP_PARK));
  // A new document starts from the defaults.
  ASSERT_EQ(load("<policy>" + feature("Mcid", "16", "true") + "</policy>"), 0);
  // Park was on after the previous document, so finding it off shows that loading went back to the
  // defaults first.
  EXPECT_FALSE(connected_has(CCAPI_CALL_CAP_PARK));
  EXPECT_TRUE(connected_has(CCAPI_CALL_CAP_MCID));
}

TEST_F(FcpParser, SixteenFeaturesAtMost) {
  std::string doc = "<policy>";
  // Sixteen entries switch Park off and the 17th switches it on, so Park would be on if the extra
  // entry were applied.
  for (int i = 0; i < 16; ++i) doc += feature("Park", "2", "false");
  doc += feature("Park", "2", "true") + "</policy>";
  LogCapture log;
  ASSERT_EQ(load(doc), 0);
  EXPECT_FALSE(connected_has(CCAPI_CALL_CAP_PARK)) << "the 17th entry is ignored";
  // Four spare slots make sure the count is limited by the parser and not by the size of this
  // array.
  fcp_feature_def_t features[FCP_MAX_FEATURES + 4];
  EXPECT_EQ(fcp_get_features(features, FCP_MAX_FEATURES + 4), FCP_MAX_FEATURES);
}

TEST_F(FcpParser, IdsOutsideOneToSixteenAreRejected) {
  for (const char* id : {"17", "-1", "park", ""}) {
    SCOPED_TRACE(id);
    LogCapture log;
    ASSERT_EQ(load(std::string("<policy>") + feature("Park", id, "true") + "</policy>"), 0);
    fcp_feature_def_t entry;
    ASSERT_EQ(fcp_get_features(&entry, 1), 1);
    // A bad id does not drop the entry: it stays in the list with id 0, and it is the capability
    // step that refuses it.
    EXPECT_EQ(entry.featureId, 0);
    EXPECT_TRUE(log.contains("Unable to set capability of unknown feature [0]"));
    EXPECT_FALSE(connected_has(CCAPI_CALL_CAP_PARK));
  }
}

TEST_F(FcpParser, OnlyTheWordTrueEnables) {
  // The comparison is exact: case counts and a leading blank is not trimmed.
  for (const char* word : {"TRUE", "1", "yes", " true"}) {
    ASSERT_EQ(load(std::string("<policy>") + feature("Park", "2", word) + "</policy>"), 0);
    EXPECT_FALSE(connected_has(CCAPI_CALL_CAP_PARK)) << word;
  }
}

TEST_F(FcpParser, TheVersionStampIsKeptUpTo64Characters) {
  // A stamp of 65 characters is accepted and cut to 64, while one of 66 is dropped altogether.
  // Loading the long one second also shows that the earlier stamp does not survive.
  ASSERT_EQ(load("<policy><versionStamp>" + std::string(65, 'v') + "</versionStamp></policy>"), 0);
  EXPECT_EQ(std::string(fcp_get_version_stamp()), std::string(64, 'v'));
  LogCapture log;
  ASSERT_EQ(load("<policy><versionStamp>" + std::string(66, 'v') + "</versionStamp></policy>"), 0);
  EXPECT_STREQ(fcp_get_version_stamp(), "");
  EXPECT_TRUE(log.contains("is crazy large"));
  ASSERT_EQ(load("<policy><versionStamp>1702546800-fcp</versionStamp></policy>"), 0);
  EXPECT_STREQ(fcp_get_version_stamp(), "1702546800-fcp");
  fcp_init();
  EXPECT_STREQ(fcp_get_version_stamp(), "");
}

TEST_F(FcpParser, AFeatureWrittenWithoutAnyTextInsideIsNotSeen) {
  // Same content as the Park entries elsewhere, but with no white space between the tags, so the
  // entry is skipped while the load still succeeds.
  ASSERT_EQ(load("<policy><featureDef name=\"Park\"><id>2</id><enable>true</enable></featureDef></policy>"), 0);
  EXPECT_FALSE(connected_has(CCAPI_CALL_CAP_PARK));
  EXPECT_EQ(fcp_get_features(nullptr, 0), 0);
  // Found at any depth, whatever the root is called.
  ASSERT_EQ(load("<a><b>\n" + feature("Park", "2", "true") + "</b></a>"), 0);
  EXPECT_TRUE(connected_has(CCAPI_CALL_CAP_PARK));
}

TEST_F(FcpParser, FeatureNamesAreCutAndTerminated) {
  const std::string long_name(40, 'n');
  // The second entry has a line break inside, so the missing name is what gets it skipped.
  ASSERT_EQ(load("<policy>" + feature(long_name, "2", "true") + "<featureDef>\n<id>4</id></featureDef></policy>"), 0);
  fcp_feature_def_t entries[2];
  ASSERT_EQ(fcp_get_features(entries, 2), 1) << "a feature without a name is skipped";
  EXPECT_EQ(std::string(entries[0].featureName), std::string(FCP_FEATURE_NAME_LEN, 'n'));
  // The id and the enable flag are checked too, to show that cutting the name left them intact.
  EXPECT_EQ(entries[0].featureId, 2);
  EXPECT_TRUE(entries[0].featureEnabled);
}

TEST_F(FcpParser, UnreadableDocumentsKeepTheDefaults) {
  LogCapture log;
  EXPECT_EQ(fcp_init_template("/nonexistent/policy.xml"), -1);
  EXPECT_TRUE(log.contains("FCP - Unable to xmlReadFile"));
  // The Park entry itself is complete, yet a document that fails to parse must not be applied in
  // part.
  EXPECT_EQ(load("<policy>" + feature("Park", "2", "true")), -1) << "unclosed";
  EXPECT_FALSE(connected_has(CCAPI_CALL_CAP_PARK));
  // No file name at all counts as success, unlike a name that cannot be opened.
  EXPECT_EQ(fcp_init_template(nullptr), 0);
}

TEST_F(FcpParser, ADocumentFromAFile) {
  peers::TempDir dir;
  std::string path = dir.path() + "/policy.xml";
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before the parser opens it.
  std::ofstream(path) << "<?xml version=\"1.0\"?>\n<policy>\n<versionStamp>file-1</versionStamp>\n"
                      << feature("Mcid", "16", "true") << "</policy>\n";
  ASSERT_EQ(fcp_init_template(path.c_str()), 0);
  EXPECT_STREQ(fcp_get_version_stamp(), "file-1");
  EXPECT_TRUE(connected_has(CCAPI_CALL_CAP_MCID));
}

TEST_F(FcpParser, EntitiesAreNeitherExpandedNorFetched) {
  peers::TempDir dir;
  std::string secret = dir.path() + "/secret.txt";
  std::ofstream(secret) << "s3cret";
  const std::string external = "<!DOCTYPE policy [<!ENTITY e SYSTEM \"file://" + secret +
                               "\">]>\n<policy><versionStamp>&e;</versionStamp></policy>";
  // The document itself is accepted; what counts is that the file's content does not end up in the
  // stamp.
  EXPECT_EQ(load(external), 0);
  EXPECT_EQ(std::string(fcp_get_version_stamp()).find("s3cret"), std::string::npos);
  // A billion laughs: the reader refuses the document and the defaults stand.
  std::string laughs = "<!DOCTYPE policy [<!ENTITY a \"aaaaaaaaaa\">";
  // Each entity refers ten times to the one before. Starting from 10 characters in a, b stands for
  // 100, and after nine such steps j would expand to 10,000,000,000.
  for (char name = 'b'; name <= 'j'; ++name) {
    std::string body;
    for (int i = 0; i < 10; ++i) body += std::string("&") + static_cast<char>(name - 1) + ";";
    laughs += std::string("<!ENTITY ") + name + " \"" + body + "\">";
  }
  laughs += "]>\n<policy><versionStamp>&j;</versionStamp>\n" + feature("Park", "2", "true") + "</policy>";
  // Refusal covers the whole document, so the valid Park entry after the stamp has no effect
  // either.
  EXPECT_EQ(load(laughs), -1);
  EXPECT_STREQ(fcp_get_version_stamp(), "");
  EXPECT_FALSE(connected_has(CCAPI_CALL_CAP_PARK));
}

}  // namespace
}  // namespace ccapptest
