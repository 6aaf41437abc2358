// The plug-ins as gst-inspect-1.0 shows them: the four factories of veksimulcast with their
// details, pad templates, properties and signals, compared against a table, and the
// decoder element of vekh264decoder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/testsupport/PeerProcess.h"
#include "platform/testsupport/UninstrumentedTool.h"

namespace {

struct Prop {
  std::string name, blurb, flags, detail;
};

const char* kRW = "flags: readable, writable";
// The newline ends the flags line here, so a writable property, whose line goes on with a comma,
// cannot match.
const char* kRO = "flags: readable\n";

// Strings are looked up as substrings of the tool's output. An empty list means that nothing is
// checked, not that the output has no such entry.
struct Factory {
  const char* name;
  const char* longName;
  const char* klass;
  std::vector<std::string> templates;
  std::vector<Prop> properties;
  std::vector<std::string> signals;
};

const std::vector<Factory> kFactories = {
    {"vekenc_h264bs", "MORLUND TELECOM H.264 Encoder, Baseline Simulcast", "Encoder/Video",
     {"SINK template: 'sink'", "SRC template: 'src_%d'", "Availability: On request", "format: I420",
      "stream-format: byte-stream", "alignment: nal"},
     {{"framerate", "Current video framerate", kRO, "Unsigned Integer. Range: 0 - 4294967295 Default: 0"},
      {"total-bitrate", "Total configured bitrate on streams (in kbps)", kRO,
       "Unsigned Integer. Range: 0 - 4294967295 Default: 0"},
      {"max-bytes-per-packet", "Max number of bytes per packet generated", kRW,
       "Unsigned Integer. Range: 1 - 1344 Default: 1344"}},
     {"\"on-caps-changing\""}},
    {"vekdec_h264simulcastbin", "MORLUND TELECOM H.264 simulcast decoder bin", "Decoder/Video",
     {"SINK template: 'sink_%d'", "SRC template: 'src'", "application/x-rtp", "encoding-name: H264",
      "clock-rate: 90000", "payload: [ 96, 127 ]", "format: I420"},
     {{"use-sink-pad-map", "Whether to use the sink pad map when creating spatial decoders", kRW,
       "Boolean. Default: false"}},
     {"\"on-spatial-decoder-added\"", "\"on-temporal-to-spatial-link\"", "\"on-spatial-decoder-removed\"",
      "\"on-spatial-decoder-state-changed\"", "\"request-decoder\"", "\"set-sink-pad-group\""}},
    {"vek_h264temporalsplitter", "MORLUND TELECOM Temporal Demux", "Demux/Video",
     {"SINK template: 'sink'", "SRC template: 'src_%d'", "video/x-h264"}, {}, {}},
    {"vek_h264temporalfunnel", "MORLUND TELECOM Timestamp Multiplexer", "Mux/Video",
     {"SINK template: 'sink%d'", "SRC template: 'src'", "application/x-rtp", "stream-format: byte-stream"}, {}, {}},
};

class GstInspect : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set in the test process and inherited by the tool, which looks for the plug-ins there.
    setenv("GST_PLUGIN_PATH", SPROCALL_GST_PLUGIN_DIR, 1);
    tool_ = peers::findProgram("gst-inspect-1.0");
    if (tool_.empty()) GTEST_SKIP() << "gst-inspect-1.0 is not installed";
  }
  // Returns standard output followed by the error text, so a failed assertion shows both; status
  // gets the tool's result, which the tests need to be 0.
  std::string run(const std::string& what, int* status) {
    std::string out, errors;
    *status = peers::runTool(peers::uninstrumentedTool({tool_, what}), "", out, &errors);
    return out + errors;
  }
  std::string tool_;
};

// Looks at the first occurrence of key alone, from there to the end of its line. A key that also
// appears earlier in the text would hide the intended line.
bool hasLine(const std::string& text, const std::string& key, const std::string& value) {
  const size_t at = text.find(key);
  if (at == std::string::npos) return false;
  const size_t end = text.find('\n', at);
  return text.substr(at, end - at).find(value) != std::string::npos;
}

// A property's three lines (name and blurb, flags, type and default), empty when absent.
std::string propertyBlock(const std::string& text, const std::string& name) {
  // The newline and two spaces tie the match to the start of a line, and the character after the
  // name keeps a longer name from matching. Short names are padded before the colon; a long one
  // such as max-bytes-per-packet may touch it.
  for (const char* after : {" ", ":"}) {
    const size_t at = text.find("\n  " + name + after);
    if (at == std::string::npos) continue;
    // at is the newline before the block, so three searches, each starting past the last hit, end
    // on the newline of the third line. With fewer lines end becomes npos and the rest of the text
    // is returned.
    size_t end = at + 1;
    for (int line = 0; line < 3 && end != std::string::npos; ++line) end = text.find('\n', end + 1);
    return text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at);
  }
  return {};
}

}  // namespace

TEST_F(GstInspect, PluginListsExactlyItsFourFactories) {
  int status = 0;
  const std::string out = run("veksimulcast", &status);
  ASSERT_EQ(0, status) << out;
  EXPECT_TRUE(hasLine(out, "Description", "\"MORLUND Simulcast elements\""));
  EXPECT_TRUE(hasLine(out, "Version", "1.0"));
  EXPECT_TRUE(hasLine(out, "Source module", "gst-plugins-vek"));
  EXPECT_TRUE(hasLine(out, "Binary package", "MORLUND GStreamer Plugins"));
  EXPECT_TRUE(hasLine(out, "Origin URL", "MORLUND Telecom"));
  // The count complements the name checks below: together they show that no fifth element has been
  // added.
  EXPECT_NE(std::string::npos, out.find("4 elements"));
  for (const auto& f : kFactories) EXPECT_NE(std::string::npos, out.find(std::string(f.name) + ":")) << f.name;
}

TEST_F(GstInspect, EveryFactoryMatchesTheTable) {
  for (const auto& f : kFactories) {
    SCOPED_TRACE(f.name);
    int status = 0;
    const std::string out = run(f.name, &status);
    ASSERT_EQ(0, status) << out;
    // Rank none keeps automatic plugging from picking the element; it has to be named.
    EXPECT_TRUE(hasLine(out, "Rank", "none (0)"));
    EXPECT_TRUE(hasLine(out, "Long-name", f.longName));
    EXPECT_TRUE(hasLine(out, "Klass", f.klass));
    for (const auto& t : f.templates) EXPECT_NE(std::string::npos, out.find(t)) << t;
    for (const auto& p : f.properties) {
      // Blurb, flags and detail must all stand in this property's own block; a match under another
      // property doesn't count.
      const std::string block = propertyBlock(out, p.name);
      ASSERT_FALSE(block.empty()) << p.name;
      for (const std::string& part : {p.blurb, p.flags, p.detail})
        EXPECT_NE(std::string::npos, block.find(part)) << p.name << ": " << part << "\n" << block;
    }
    // The table's signal names include the quotes, so a name that is part of a longer one doesn't
    // match.
    for (const auto& s : f.signals) EXPECT_NE(std::string::npos, out.find(s)) << s;
  }
}

TEST_F(GstInspect, DecoderElementOffersWhatTheDecoderBinUses) {
  int status = 0;
  const std::string out = run("vekdec_h264b", &status);
  ASSERT_EQ(0, status) << out;
  for (const char* part : {"SINK template: 'sink'", "SRC template: 'src'", "video/x-h264", "format: I420",
                           "\"error-state-changed\""})
    EXPECT_NE(std::string::npos, out.find(part)) << part;
  for (const char* prop : {"width", "height"}) {
    const std::string block = propertyBlock(out, prop);
    // An absent property gives an empty block and fails here. Signed and unsigned integers both
    // pass, as the word is in both.
    EXPECT_NE(std::string::npos, block.find("Integer")) << block;
  }
}
