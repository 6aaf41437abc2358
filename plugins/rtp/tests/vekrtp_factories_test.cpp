// The plug-in as gst-inspect-1.0 sees it: every factory with its details, pad templates,
// properties and signals, compared against a table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/testsupport/PeerProcess.h"
#include "platform/testsupport/UninstrumentedTool.h"

namespace {

// A property as gst-inspect shows it: its line with the blurb, then flags, then type, range
// and default. Empty fields are not compared (base-class properties).
struct Prop {
  std::string name;
  std::string blurb;
  std::string flags;
  std::string detail;
  // Deliberately not explicit, so the table can list a base-class property as a bare name such as
  // "pt". The other fields stay empty, and since an empty string is found in every text, only the
  // property's presence is checked.
  Prop(const char* n) : name(n) {}
  Prop(const char* n, const char* b, const char* f, const char* d) : name(n), blurb(b), flags(f), detail(d) {}
};

// These two are matched as substrings. The read-only text ends with a newline because "flags:
// readable" alone would also match a writable property; the other has no newline, so further flags
// may follow it.
const char* kRW = "flags: readable, writable";
const char* kRO = "flags: readable\n";

// What is expected of one factory. The table fills these fields by position, so their order can't
// change without the table. Rank, long name and class are looked up on their own lines, properties
// within their own block, templates and signals anywhere in the output.
struct Factory {
  const char* name;
  const char* rank;
  const char* longName;
  const char* klass;
  std::vector<std::string> templates;  // "SINK template: 'sink'" etc.
  std::vector<Prop> properties;
  std::vector<std::string> signals;
};

// Texts are compared character by character with what gst-inspect-1.0 prints, including the
// run-together words in some blurbs and the padding inside the float range. A blurb, range or
// default changed in an element has to change here too. The lists needn't be complete: a property
// or signal missing from the table goes unnoticed, while a new factory also breaks the element
// count in PluginListsItsFifteenFactories.
const std::vector<Factory> kFactories = {
    {"rtpg7221pay", "none (0)", "RTP packet payloader", "Codec/Payloader/Network",
     {"SINK template: 'sink'", "SRC template: 'src'", "encoding-name: G7221", "clock-rate: 16000"},
     {"pt", "ssrc", "mtu"}, {}},
    {"rtpg7221depay", "marginal (64)", "RTP packet depayloader", "Codec/Depayloader/Network",
     {"SRC template: 'src'", "SINK template: 'sink'", "layout: g7221", "bitrate: { (int)24000, (int)32000 }"}, {}, {}},
    {"rtpaacldpay", "none (0)", "RTP packet payloader", "Codec/Payloader/Network",
     {"audio/MP4A-LATM", "encoding-name: MP4A-LATM"}, {"pt"}, {}},
    {"rtpaaclddepay", "marginal (64)", "RTP packet depayloader", "Codec/Depayloader/Network",
     {"audio/MP4A-LATM", "bitrate: 64000"}, {}, {}},
    {"veksrtpencoder", "none (0)", "SRTP Packet Encoder", "Codec/Payloader/Network",
     {"SINK template: 'sink'", "SRC template: 'src'"},
     {{"crypto-settings", "SRTP encryption/decryption crypto settings", kRW, "String. Default: \"crypto key\""},
      {"packet-type", "Defines whether to operate on RTP or RTCP packets", kRW, "Unsigned Integer. Range: 0 - 1 Default: 0"},
      {"ssrc", "The SSRC (Syncronization Source) of the partner system", kRW,
       "Unsigned Integer. Range: 0 - 4294967295 Default: 0"},
      {"crypto-enabled", "Enables (TRUE) or Disables (FALSE) the use ofencryption", kRW, "Boolean. Default: false"},
      {"crypto-method", "Crypto method in a displayable form for status text", kRO, "String. Default: \"Unencrypted\""},
      {"vek-compatible-unencrypted-srtcp", "", kRW, "Boolean. Default: false"}},
     {}},
    {"veksrtpdecoder", "none (0)", "SRTP Packet Decoder", "Codec/Payloader/Network",
     {"SINK template: 'sink'", "SRC template: 'src'"},
     {{"crypto-settings", "SRTP encryption/decryption crypto settings", kRW, "String. Default: \"crypto key\""},
      {"authentication-failures", "The number of consecutive authentication failuresthat have been logged at present",
       kRO, "Unsigned Integer. Range: 0 - 1000 Default: 0"},
      {"authentication-failure-threshold",
       "The number of consecutive authentication failuresbefore authentication_failed message is passed tothe host "
       "application",
       kRW, "Unsigned Integer. Range: 1 - 1000 Default: 100"},
      {"packet-type", "Defines whether to operate on RTP or RTCP packets", kRW, "Unsigned Integer. Range: 0 - 1 Default: 0"},
      {"ssrc", "The SSRC (Syncronization Source) of the partner system", kRW,
       "Unsigned Integer. Range: 0 - 4294967295 Default: 0"},
      {"crypto-enabled", "Enables (TRUE) or Disables (FALSE) the use ofencryption", kRW, "Boolean. Default: false"},
      {"crypto-method", "Crypto method in a displayable form for status text", kRO, "String. Default: \"Unencrypted\""},
      {"vek-compatible-unencrypted-srtcp", "", kRW, "Boolean. Default: false"}},
     {"\"vek-compatible-unencrypted-srtcp-detected\"", "\"reset-authentication-failure-counter\"",
      "\"set-crypto-enabled\""}},
    {"vekrtpfecencoder", "none (0)", "RTP FEC Packet Encoder", "Codec/Payloader/Network",
     {"SINK template: 'sink'", "SRC template: 'src'"},
     {{"enabled", "Enables (TRUE) or Disables (FALSE) the use of FEC", kRW, "Boolean. Default: false"},
      {"max-interval", "Max number of packets between each FEC packet", kRW, "Unsigned Integer. Range: 1 - 16 Default: 4"},
      {"payload-number", "Payload number used for FEC packets", kRW, "Unsigned Integer. Range: 0 - 127 Default: 22"},
      {"stats", "Only total fec sent at the momenet", kRO, "Unsigned Integer. Range: 0 - 4294967295 Default: 0"},
      {"use-frame-type", "Protect only certian frames", kRW, "Boolean. Default: false"},
      {"unique-fec-ssrc", "SSRC of FEC packet will not be media SSRC", kRW, "Boolean. Default: false"}},
     {}},
    {"vekrtpfecdecoder", "none (0)", "RTP FEC Packet Decoder", "Codec/Payloader/Network",
     {"SINK template: 'sink'", "SRC template: 'src'"},
     {{"fec-states", "Enables (TRUE) or Disables (FALSE) the use of FEC", kRW, "Pointer."},
      {"payload-number", "Payload number us of packets recovered by FEC", kRW,
       "Unsigned Integer. Range: 0 - 127 Default: 22"},
      {"stats", "Current FEC statistics for each SSRC", kRO, "Boxed pointer of type \"GValueArray\""},
      {"toggle-dry-run-decoding", "Enables (TRUE) or Disables (FALSE) the use of dry-run-decoding (to detect corrupt FEC)",
       kRW, "Boolean. Default: true"},
      {"corrupt-fec-detected", "Corrupt FEC has been detected, ignoring FEC", kRO, "Pointer."}},
     {}},
    {"vekrtph224pay", "none (0)", "H224 RTP packet payloader", "Payloader/Network",
     {"application/h224", "encoding-name: h224"}, {"pt"}, {}},
    {"vekrtph224depay", "marginal (64)", "RTP packet depayloader", "Codec/Depayloader/Network",
     {"application/h224"}, {}, {}},
    {"vekudpsrc", "none (0)", "UDP src", "Codec/Source/Network", {"SRC template: 'src'"},
     {{"socket-id", "socket id", kRW, "Unsigned Integer. Range: 0 - 4294967295 Default: 0"}},
     {"\"receive-buffer\""}},
    {"vekudpsink", "none (0)", "UDP sink", "Codec/Source/Network", {"SINK template: 'sink'"},
     {{"socket-id", "socket id used in send-buffer signal", kRW, "Unsigned Integer. Range: 0 - 4294967295 Default: 0"}},
     {"\"send-buffer\""}},
    {"vekrtcpdemux", "none (0)", "Demux rtcp packets based on ssrc", "Filter/Network/RTP",
     {"SRC template: 'src'", "SRC template: 'src_%u'", "SINK template: 'sink'", "Availability: On request",
      "application/x-rtcp"},
     {}, {}},
    {"vekpacer", "none (0)", "Buffer Pacer", "Network", {"SRC template: 'src'", "SINK template: 'sink'"},
     {{"bitrate", "Target bitrate (in kbps)", kRW, "Unsigned Integer. Range: 0 - 4294967295 Default: 0"},
      {"strictness", "A modifier on the strictness of pacing.", kRW, "Float. Range:            0.01 -               1 Default:               1"},
      {"queue-limit", "Max limit of unique timestamps in queue before it's considered too much", kRW,
       "Unsigned Integer. Range: 0 - 4294967295 Default: 2"},
      {"use-rtp-payload", "If TRUE then buffers are tread as RTP and only payload is used in calculation.", kRW,
       "Boolean. Default: false"},
      {"use-clock-id", "If TRUE then clock_id_wait is used to schedule playout of buffers", kRW,
       "Boolean. Default: false"}},
     {}},
    {"vekpayloderbin", "none (0)", "MORLUND TELECOM payloader bin", "Encode/Video", {},
     {{"pt", "The payload number of the packets", kRW, "Unsigned Integer. Range: 0 - 128 Default: 110"}}, {}},
};

// gst-inspect-1.0's output, standard error after standard output; empty when it cannot run.
std::string run(const std::string& what, int* status) {
  // A missing tool gives an empty path and then status -1, which no caller can mistake for
  // success.
  const std::string tool = peers::findProgram("gst-inspect-1.0");
  std::string out, errors;
  *status = tool.empty() ? -1 : peers::runTool(peers::uninstrumentedTool({tool, what}), "", out, &errors);
  // With the error text appended, a failed ASSERT that prints the output also shows why the tool
  // stopped.
  return out + errors;
}

// Points GStreamer at the plug-in directory of this build and tries the tool once before each
// test. Where it can't run, the tests are skipped instead of failing.
class GstInspect : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to be set before the tool is started; the 1 replaces a value that is already in the
    // environment.
    setenv("GST_PLUGIN_PATH", SPROCALL_GST_PLUGIN_DIR, 1);
    int status = 0;
    // Both conditions count: a tool that starts but fails still prints something, and one that is
    // missing prints nothing. Skipping in SetUp() keeps the test body from running.
    if (run("--version", &status).empty() || status != 0) GTEST_SKIP() << "gst-inspect-1.0 cannot run";
  }
};

// Looks at the first place where key occurs and searches for value from there to the end of that
// line. Value may be a part of the text, so "1.0" also matches a longer version number. Later
// occurrences of key aren't tried, so a key has to be one that first shows up on the wanted line.
bool hasLine(const std::string& text, const std::string& key, const std::string& value) {
  size_t at = text.find(key);
  if (at == std::string::npos) return false;
  size_t end = text.find('\n', at);
  // Without a final newline, end is npos and the count is huge; substr() then simply stops at the
  // end of the text.
  return text.substr(at, end - at).find(value) != std::string::npos;
}

// The property's three lines (name and blurb, flags, type), or empty when absent. A property
// line starts with two spaces and the name, then padding or the colon.
std::string propertyBlock(const std::string& text, const std::string& name) {
  // Short names are padded with spaces, long ones run straight into the colon. One of the two has
  // to follow, otherwise a name would also match a longer one that starts with it.
  for (const char* after : {" ", ":"}) {
    // The newline and two spaces tie the match to the start of a line, so the same word inside a
    // blurb isn't taken for the property.
    size_t at = text.find("\n  " + name + after);
    if (at == std::string::npos) continue;
    // Steps over the matched newline. The loop then moves end to the newline closing the first,
    // second and third line in turn, or stops at npos if the text ends sooner.
    size_t end = at + 1;
    for (int line = 0; line < 3 && end != std::string::npos; ++line) end = text.find('\n', end + 1);
    // Starting at at + 1, a length of end - at takes in the third newline too. With at = 0 and
    // that newline at 17, it is the characters 1 to 17.
    return text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at);
  }
  return {};
}

// Given the plug-in's name, the tool prints the plug-in's details and one line per element.
TEST_F(GstInspect, PluginListsItsFifteenFactories) {
  int status = 0;
  std::string out = run("vekrtp", &status);
  ASSERT_EQ(0, status) << out;
  EXPECT_TRUE(hasLine(out, "Description", "\"MORLUND RTP protocol elements\""));
  EXPECT_TRUE(hasLine(out, "Version", "1.0"));
  EXPECT_TRUE(hasLine(out, "Source module", "gst-plugins-vek"));
  EXPECT_TRUE(hasLine(out, "Binary package", "MORLUND GStreamer Plugins"));
  EXPECT_TRUE(hasLine(out, "Origin URL", "MORLUND Telecom"));
  // The count catches an element that the table doesn't know, the loop below one that is missing
  // or renamed.
  EXPECT_NE(std::string::npos, out.find("15 elements"));
  // The colon closes the name, so a longer factory name with the same beginning doesn't count.
  for (const auto& f : kFactories) EXPECT_NE(std::string::npos, out.find(std::string(f.name) + ":")) << f.name;
  EXPECT_EQ(std::string::npos, out.find("vekstunkeepalive"));
}

// Inspects each factory by itself. A tool failure or an absent property ends the test at once,
// since nothing after it could be compared; other differences are collected, so one run shows them
// all.
TEST_F(GstInspect, EveryFactoryMatchesTheTable) {
  for (const auto& f : kFactories) {
    SCOPED_TRACE(f.name);
    int status = 0;
    std::string out = run(f.name, &status);
    ASSERT_EQ(0, status) << out;
    EXPECT_TRUE(hasLine(out, "Rank", f.rank));
    EXPECT_TRUE(hasLine(out, "Long-name", f.longName));
    EXPECT_TRUE(hasLine(out, "Klass", f.klass));
    for (const auto& t : f.templates) EXPECT_NE(std::string::npos, out.find(t)) << t;
    for (const auto& p : f.properties) {
      // Searching the property's own three lines keeps the flags or default of a neighbour from
      // satisfying the check.
      std::string block = propertyBlock(out, p.name);
      ASSERT_FALSE(block.empty()) << p.name;
      for (const std::string& part : {p.blurb, p.flags, p.detail})
        EXPECT_NE(std::string::npos, block.find(part)) << p.name << ": " << part << "\n" << block;
    }
    // The quotes in the table belong to the searched text, so a signal isn't confused with a
    // property of a similar name.
    for (const auto& s : f.signals) EXPECT_NE(std::string::npos, out.find(s)) << s;
  }
}

TEST_F(GstInspect, KeepAliveFactoryIsNotRegistered) {
  int status = 0;
  run("vekstunkeepalive", &status);
  // SetUp() has already shown that the tool runs, so a failure here comes from the name being
  // unknown and not from a missing tool.
  EXPECT_NE(0, status);
}

}  // namespace
