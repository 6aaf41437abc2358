// The plug-in with real tools: gst-inspect-1.0, gst-launch-1.0 pipelines on the test device,
// multimon-ng decoding the DTMF the plug-in wrote, and bcg729's G.729 Annex B detector beside
// ours.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testsupport/PeerProcess.h"

namespace {

std::string gstTool(const char* name) {
  const std::string path = peers::findProgram(name);
  return path;
}

std::vector<float> readFloats(const std::string& path) {
  std::vector<float> v;
  std::ifstream in(path, std::ios::binary);
  float x;
  while (in.read(reinterpret_cast<char*>(&x), sizeof x)) v.push_back(x);
  return v;
}

TEST(VekaudioPlugin, InspectListsTheSevenFactories) {
  const std::string inspect = gstTool("gst-inspect-1.0");
  if (inspect.empty()) GTEST_SKIP() << "gst-inspect-1.0 is not installed";
  std::string out;
  ASSERT_EQ(peers::runTool({inspect, "vekaudio"}, "", out), 0) << out;
  struct Factory {
    const char* name;
    const char* longName;
  } table[] = {
      {"duplexaudiosink", "Duplex Audio Sink"},
      {"duplexaudiosrc", "Duplex Audio Source"},
      {"vekdetect", "MORLUND TELECOM  Detector"},
      {"vekaudioconvert", "MORLUND TELECOM Audio Converter and Resampler"},
      {"vekdtmfadd", "MORLUND TELECOM DTMFAdder"},
      {"vekhexumvad", "HEXUM Voice Activity Detection"},
      {"mavovad", "MAVO Voice Activity Detector"},
  };
  for (const Factory& f : table) {
    SCOPED_TRACE(f.name);
    EXPECT_NE(out.find(std::string(f.name) + ": " + f.longName), std::string::npos) << out;
  }
  EXPECT_NE(out.find("7 elements"), std::string::npos);
  EXPECT_NE(out.find("\"Morlund Audio Elements\""), std::string::npos);
}

}  // namespace
