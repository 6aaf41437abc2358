// The plug-in as gst-inspect-1.0 shows it: one factory with its details, pad templates and no
// properties or signals of its own, compared against a table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/testsupport/PeerProcess.h"
#include "platform/testsupport/UninstrumentedTool.h"

namespace {

class GstInspect : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tool runs as a child process and inherits this variable, so it must be set before the
    // first run. The 1 replaces a value already present in the environment.
    setenv("GST_PLUGIN_PATH", SPROCALL_GST_PLUGIN_DIR, 1);
    tool_ = peers::findProgram("gst-inspect-1.0");
    // Skipping in SetUp also keeps the test body from running, so the tests never work with an
    // empty tool path.
    if (tool_.empty()) GTEST_SKIP() << "gst-inspect-1.0 is not installed (scripts/install-deps)";
  }
  std::string run(const std::string& what, int* status) {
    std::string out, errors;
    *status = peers::runTool(peers::uninstrumentedTool({tool_, what}), "", out, &errors);
    // Error output is appended, so a failed run shows its reason in the assertion message.
    return out + errors;
  }
  std::string tool_;
};

bool hasLine(const std::string& text, const std::string& key, const std::string& value) {
  // Only the first occurrence of the key is examined, and the value must follow on the same line.
  // A key that also appears earlier in the text would hide the intended line. If the last line has
  // no newline, end is npos and substr simply runs to the end of the text.
  const size_t at = text.find(key);
  if (at == std::string::npos) return false;
  const size_t end = text.find('\n', at);
  return text.substr(at, end - at).find(value) != std::string::npos;
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  // The search resumes one character after each hit, so overlapping matches count as well: "aa"
  // occurs twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

TEST_F(GstInspect, PluginHasExactlyOneFactory) {
  int status = 0;
  // The plug-in and its element share a name: the file shows the plug-in's page.
  const std::string out = run(SPROCALL_GST_PLUGIN_DIR "/libvekpacketloss.so", &status);
  ASSERT_EQ(0, status) << out;
  struct Row {
    const char* key;
    const char* value;
  } rows[] = {{"Name", "vekpacketloss"},
              {"Description", "\"MORLUND Packetloss concealment\""},
              {"Version", "1.0"},
              {"License", "Proprietary"},
              {"Source module", "gst-plugins-vek"},
              {"Binary package", "MORLUND GStreamer Plugins"},
              {"Origin URL", "MORLUND Telecom"}};
  for (const Row& r : rows) EXPECT_TRUE(hasLine(out, r.key, r.value)) << r.key;
  // The feature count and the tree line below it are matched as one string, so a second element or
  // another kind of feature would break the match.
  EXPECT_NE(std::string::npos, out.find("1 features:\n  +-- 1 elements"));
  EXPECT_NE(std::string::npos, out.find("vekpacketloss: MORLUND TELECOM Packetloss Concealer"));
}

TEST_F(GstInspect, FactoryMatchesTheTable) {
  int status = 0;
  const std::string element = run("vekpacketloss", &status);
  ASSERT_EQ(0, status) << element;
  struct Row {
    const char* key;
    const char* value;
  } rows[] = {{"Rank", "none (0)"},
              {"Long-name", "MORLUND TELECOM Packetloss Concealer"},
              {"Klass", "Processing/Audio"},
              {"Description", "Conceals packetloss"},
              {"Author", "Morlund Telecom"}};
  for (const Row& r : rows) EXPECT_TRUE(hasLine(element, r.key, r.value)) << r.key << "\n" << element;
  for (const char* part : {"SINK template: 'sink'", "SRC template: 'src'", "format: F32LE", "layout: interleaved",
                           "rate: 48000", "channels: 1"})
    EXPECT_NE(std::string::npos, element.find(part)) << part;
  // One sink and one source template make two. The format is counted in the same way, which rules
  // out a second format on either pad, whereas the loop above only asks that each text occurs at
  // least once.
  EXPECT_EQ(2u, count(element, "Availability: Always"));
  EXPECT_EQ(2u, count(element, "format: F32LE"));
  EXPECT_NE(std::string::npos, element.find("+----VekPacketLoss"));
  // No properties beyond GstObject's, no signals, no actions.
  const size_t properties = element.find("Element Properties:");
  // This has to be an assertion that stops the test: substr with npos as its start would throw.
  ASSERT_NE(std::string::npos, properties);
  const std::string tail = element.substr(properties);
  // Each property prints one flags line, and GstObject itself brings two properties, name and
  // parent. A third line would mean that the element had gained a property. Counting starts at the
  // property section so that earlier text cannot add to it.
  EXPECT_EQ(2u, count(tail, "flags: "));
  EXPECT_EQ(std::string::npos, tail.find("Element Signals"));
  EXPECT_EQ(std::string::npos, tail.find("Element Actions"));
}
