// The plug-in as gst-inspect-1.0 sees it: every factory with its details, pad templates,
// properties and signals, compared against a table.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Text expected in the output for one element. Rank, long name and class must stand on their
// labelled line, properties at the start of a line, templates and signals anywhere. The lists name
// what must be there; further output does not fail a test.
struct Factory {
  const char* name;
  const char* rank;
  const char* longName;
  const char* klass;
  std::vector<std::string> templates;  // "SINK template: 'sink'" etc.
  std::vector<std::string> properties;
  std::vector<std::string> signals;
};

// One row per registered element. The plug-in test also checks the literal text "15 elements", so
// adding or removing an element means changing both. Values such as "(int)24000" follow the way
// GStreamer prints typed caps, and signal names carry their quotes so that a plain mention
// elsewhere does not match. An empty list means nothing is checked for that part.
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
     {"crypto-settings", "packet-type", "ssrc", "crypto-enabled", "crypto-method", "vek-compatible-unencrypted-srtcp"},
     {}},
    {"veksrtpdecoder", "none (0)", "SRTP Packet Decoder", "Codec/Payloader/Network",
     {"SINK template: 'sink'", "SRC template: 'src'"},
     {"crypto-settings", "authentication-failures", "authentication-failure-threshold", "packet-type", "ssrc",
      "crypto-enabled", "crypto-method", "vek-compatible-unencrypted-srtcp"},
     {"\"vek-compatible-unencrypted-srtcp-detected\"", "\"reset-authentication-failure-counter\"",
      "\"set-crypto-enabled\""}},
    {"vekrtpfecencoder", "none (0)", "RTP FEC Packet Encoder", "Codec/Payloader/Network",
     {"SINK template: 'sink'", "SRC template: 'src'"},
     {"enabled", "max-interval", "payload-number", "stats", "use-frame-type", "unique-fec-ssrc"}, {}},
    {"vekrtpfecdecoder", "none (0)", "RTP FEC Packet Decoder", "Codec/Payloader/Network",
     {"SINK template: 'sink'", "SRC template: 'src'"},
     {"fec-states", "payload-number", "stats", "toggle-dry-run-decoding", "corrupt-fec-detected"}, {}},
    {"vekrtph224pay", "none (0)", "H224 RTP packet payloader", "Payloader/Network",
     {"application/h224", "encoding-name: h224"}, {"pt"}, {}},
    {"vekrtph224depay", "marginal (64)", "RTP packet depayloader", "Codec/Depayloader/Network",
     {"application/h224"}, {}, {}},
    {"vekudpsrc", "none (0)", "UDP src", "Codec/Source/Network", {"SRC template: 'src'"}, {"socket-id"},
     {"\"receive-buffer\""}},
    {"vekudpsink", "none (0)", "UDP sink", "Codec/Source/Network", {"SINK template: 'sink'"}, {"socket-id"},
     {"\"send-buffer\""}},
    {"vekrtcpdemux", "none (0)", "Demux rtcp packets based on ssrc", "Filter/Network/RTP",
     {"SRC template: 'src'", "SRC template: 'src_%u'", "SINK template: 'sink'", "Availability: On request",
      "application/x-rtcp"},
     {}, {}},
    {"vekpacer", "none (0)", "Buffer Pacer", "Network", {"SRC template: 'src'", "SINK template: 'sink'"},
     {"bitrate", "strictness", "queue-limit", "use-rtp-payload", "use-clock-id"}, {}},
    {"vekpayloderbin", "none (0)", "MORLUND TELECOM payloader bin", "Encode/Video", {}, {"pt"}, {}},
};

// Runs the tool through the shell and returns its output with stderr merged in, so a failed
// assertion can show the error text. status receives the raw value of pclose, which is 0 only when
// the command exited with 0.
std::string run(const std::string& args, int* status) {
  std::string cmd = "gst-inspect-1.0 " + args + " 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  // Here status keeps the caller's value, which is why SetUp tests for empty output as well as for
  // a non-zero status.
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  *status = pclose(p);
  return out;
}

class GstInspect : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tool runs as a child process and inherits this environment, so the path has to be set
    // before the first run. The final 1 replaces a value already set.
    setenv("GST_PLUGIN_PATH", SPROCALL_GST_PLUGIN_DIR, 1);
    int status = 0;
    // A missing tool still produces output, the shell's own message, so the status has to be
    // looked at too. Skipping in SetUp keeps the test body from running.
    if (run("--version", &status).empty() || status != 0) GTEST_SKIP() << "gst-inspect-1.0 cannot run";
  }
};

// Looks only at the first place where key occurs and searches from there to the end of that line.
// A key that also appears earlier in the output would hide the wanted line. On a last line without
// a newline, substr simply stops at the end of the text.
bool hasLine(const std::string& text, const std::string& key, const std::string& value) {
  size_t at = text.find(key);
  if (at == std::string::npos) return false;
  size_t end = text.find('\n', at);
  return text.substr(at, end - at).find(value) != std::string::npos;
}

// A property line starts with two spaces and the name, then padding or the colon.
bool hasProperty(const std::string& text, const std::string& name) {
  // The character after the name stops a shorter name from matching a longer one: "payload" is not
  // satisfied by "payload-number". The newline and two spaces in front rule out mentions inside
  // descriptions.
  for (const char* after : {" ", ":"})
    if (text.find("\n  " + name + after) != std::string::npos) return true;
  return false;
}

TEST_F(GstInspect, PluginListsItsFifteenFactories) {
  int status = 0;
  std::string out = run("vekrtp", &status);
  ASSERT_EQ(0, status) << out;
  EXPECT_TRUE(hasLine(out, "Description", "\"MORLUND RTP protocol elements\""));
  EXPECT_TRUE(hasLine(out, "Version", "1.0"));
  EXPECT_TRUE(hasLine(out, "Source module", "gst-plugins-vek"));
  EXPECT_TRUE(hasLine(out, "Binary package", "MORLUND GStreamer Plugins"));
  EXPECT_TRUE(hasLine(out, "Origin URL", "MORLUND Telecom"));
  EXPECT_NE(std::string::npos, out.find("15 elements"));
  // The colon ends the name in the listing, so one element's name can't be met by a longer one
  // that begins with it.
  for (const auto& f : kFactories) EXPECT_NE(std::string::npos, out.find(std::string(f.name) + ":")) << f.name;
  EXPECT_EQ(std::string::npos, out.find("vekstunkeepalive"));
}

TEST_F(GstInspect, EveryFactoryMatchesTheTable) {
  for (const auto& f : kFactories) {
    SCOPED_TRACE(f.name);
    int status = 0;
    std::string out = run(f.name, &status);
    // Without a successful run every comparison below would fail for the same reason, so this one
    // stops the test and prints the output. The later checks are EXPECTs and report all
    // differences of a factory at once.
    ASSERT_EQ(0, status) << out;
    EXPECT_TRUE(hasLine(out, "Rank", f.rank));
    EXPECT_TRUE(hasLine(out, "Long-name", f.longName));
    EXPECT_TRUE(hasLine(out, "Klass", f.klass));
    for (const auto& t : f.templates) EXPECT_NE(std::string::npos, out.find(t)) << t;
    for (const auto& p : f.properties) EXPECT_TRUE(hasProperty(out, p)) << p;
    for (const auto& s : f.signals) EXPECT_NE(std::string::npos, out.find(s)) << s;
  }
}

// Asks for the element by name, so it would also be noticed if it were registered outside the
// plug-in listing checked above.
TEST_F(GstInspect, KeepAliveFactoryIsNotRegistered) {
  int status = 0;
  run("vekstunkeepalive", &status);
  EXPECT_NE(0, status);
}

}  // namespace
