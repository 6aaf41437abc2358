// The built KestravaSprocall with its real wrapper and call-control manager, driven through all
// 38 request names in browser framing, logging in against loopback file servers (nginx serving
// the personalisation service over HTTPS on 127.0.0.2 and the device configuration over HTTP on
// 127.0.0.3). Every reply and event, in order, must match the transcript kept beside this test
// in data/host_transcript.txt.
//
// What truly varies between runs is normalised before comparing, and nothing else:
//   - the message ids the host generates (fresh UUIDs)            -> "ID"
//   - the program's version, build revision and release texts     -> "VERSION", "REVISION", "RELEASE"
//   - the instance id init answers (the process id)                -> "PID"
//   - where the events other threads bring fall among the replies of the same step (see
//     inReportedOrder)
//   - what the machine's sound and camera devices are: the content of the getMultimediaDevices
//     reply, and whether choosing the named playout and capture device works (their error
//     member is dropped).
// Ports and addresses are fixed by the file-server fixture; no time or path reaches the page.
//
// SPROCALL_UPDATE_TRANSCRIPT=1 writes the transcript afresh from this run (then review the diff).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/BuildInfo.h"
#include "host/tests/fakes/HostProcess.h"
#include "platform/prefs/Preferences.h"
#include "platform/testsupport/FileServerFixture.h"

namespace rivez {
namespace {

using namespace testing;

const char kDevice[] = "QNTPAGE1";
const char kUser[] = "user-1";
const char kPassword[] = "pw-Loop 7";
const std::string kTranscriptFile =
    std::string(SPROCALL_SOURCE_DIR) + "/host/tests/data/host_transcript.txt";

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string deviceList() {
  return "<?xml version=\"1.0\"?>\n<devices>"
         "<device><name>" + std::string(kDevice) +
         "</name><description>Page soft phone</description><model>Soft client model 1</model></device>"
         "<device><name>SEP00AB12CD34EF</name><description>Desk</description><model>Model 503</model></device>"
         "</devices>";
}

std::string basicPassword() {
  // The personalisation service is given the Base64 text of the password.
  return base64(kPassword);
}

std::string req(const std::string& name, const std::string& id, const std::string& content = "") {
  return frame(request(name, id, content.empty() ? "" : ",\"content\":" + content));
}

std::string normalised(const std::string& text) {
  std::string t = std::regex_replace(
      text, std::regex("\"messageId\": \"[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\""),
      "\"messageId\": \"ID\"");
  t = std::regex_replace(t, std::regex("\"instanceId\": \"[0-9]+\""), "\"instanceId\": \"PID\"");
  // The revision is counted when the build is configured, so it is any number here.
  t = std::regex_replace(t, std::regex("\"plugin_revision\": \"[0-9]+\""), "\"plugin_revision\": \"REVISION\"");
  auto replaceAll = [&t](const std::string& from, const std::string& to) {
    for (size_t at = t.find(from); at != std::string::npos; at = t.find(from, at + to.size()))
      t.replace(at, from.size(), to);
  };
  replaceAll("\"plugin\": \"" + BuildInfo::productVersion() + "\"", "\"plugin\": \"VERSION\"");
  replaceAll("\"system_release\": \"" + BuildInfo::systemRelease() + "\"", "\"system_release\": \"RELEASE\"");
  if (t.find("\"replyToMessageId\": \"mm\"") != std::string::npos)
    t = std::regex_replace(t, std::regex("\"content\":[^]*?\n        \\}\n    \\}"),
                           "\"content\": \"MACHINE\"\n        }\n    }");
  if (t.find("\"replyToMessageId\": \"play\"") != std::string::npos ||
      t.find("\"replyToMessageId\": \"cap\"") != std::string::npos) {
    t = std::regex_replace(t, std::regex("\n *\"error\": \"[A-Za-z]+\","), "");
    t = std::regex_replace(t, std::regex(",\n *\"content\": \"\""), "");
  }
  return t;
}

// Events that other threads bring (the manager's and the wrapper's connect thread: log-in and
// connection events) arrive before or after the replies of the same step, and the log-in result
// before or after the manager's status events: every order is right. Within each step they are
// put after its replies and its own window events, in their order, the result after the status
// events.
bool broughtByAnotherThread(const std::string& text) {
  static const char* const names[] = {"authenticationstatuschange", "authenticationresult",
                                      "connectionstatuschange", "connectionfailure",
                                      "callcontrolmodechange"};
  if (text.find("\"replyToMessageId\"") != std::string::npos) return false;
  for (const char* name : names)
    if (text.find(std::string("\"name\": \"") + name + "\"") != std::string::npos) return true;
  return false;
}

int asyncRank(const std::string& text) {
  if (!broughtByAnotherThread(text)) return 0;
  return text.find("\"name\": \"authenticationresult\"") == std::string::npos ? 1 : 2;
}

// texts: the frames in order; frameEnds: where each frame ends in the output; stageEnds: where
// each step's wait ended.
void inReportedOrder(std::vector<std::string>& texts, const std::vector<size_t>& frameEnds,
                     const std::vector<size_t>& stageEnds) {
  size_t first = 0;
  for (size_t stage = 0; stage <= stageEnds.size() && first < texts.size(); ++stage) {
    size_t last = first;
    while (last < texts.size() && (stage == stageEnds.size() || frameEnds[last] <= stageEnds[stage])) ++last;
    std::stable_sort(texts.begin() + first, texts.begin() + last,
                     [](const std::string& a, const std::string& b) { return asyncRank(a) < asyncRank(b); });
    first = last;
  }
}

class HostTranscriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    servers_ = peers::FileServerFixture::create(error);
    if (!servers_) GTEST_SKIP() << error;
    servers_->site("127.0.0.2")
        .httpsAuth("/plorix/", kUser, basicPassword())
        .httpsFile("/plorix/Personalization", deviceList());
    servers_->site("127.0.0.3")
        .httpFile(std::string("/") + kDevice + ".cnf.xml",
                  readFile(std::string(SPROCALL_SOURCE_DIR) + "/config/tests/data/softphone_full.cnf.xml"))
        .httpFile("/Lintra/AppDialRules.xml",
                  "<DialRules><DialRule BeginsWith=\"9\" NumDigits=\"0\" DigitsToRemove=\"1\" PrefixWith=\"\"/></DialRules>")
        .httpFile("/Lintra/DirLookupDialRules.xml",
                  "<DialRules><DialRule BeginsWith=\"9\" NumDigits=\"0\" DigitsToRemove=\"1\" PrefixWith=\"0\"/></DialRules>")
        .noTftp();
    ASSERT_TRUE(servers_->start(error)) << error;
  }

  std::unique_ptr<peers::FileServerFixture> servers_;
};

TEST_F(HostTranscriptTest, EveryRequestNameAndEventMatchesTheTranscript) {
  char config[] = "/tmp/sprocall-transcript-XXXXXX";
  ASSERT_TRUE(mkdtemp(config));
  ASSERT_TRUE(nuv::Preferences(std::string(config) + "/sprocall/preferences")
                  .setBool("AlwaysAllow_example.test", true));

  std::vector<HostStage> stages;
  // Without a server: the page's own state, the queries, the settings and every call operation
  // on a call that does not exist. Each reply follows its request at once, so the stage ends on
  // the last reply.
  stages.push_back({req("init", "init") + req("getVersion", "ver") + req("getUserAuthStatus", "auth") +
                        req("showUserAuthorization", "show") + req("getProperty", "p-mode", R"("mode")") +
                        req("getProperty", "p-device", R"("device")") + req("getProperty", "p-line", R"("line")") +
                        req("getProperty", "p-status", R"("connectionStatus")") + req("getCalls", "calls") +
                        req("getAvailableDevices", "devs") + req("getMultimediaDevices", "mm") +
                        req("setRecordingDevice", "rec", R"({"deviceName":"none"})") +
                        req("setPlayoutDevice", "play", R"({"clientPlayoutID":"no such device"})") +
                        req("setCaptureDevice", "cap", R"({"clientCaptureID":"no such camera"})") +
                        req("encryptOrvexPassword", "enc", R"("")") + req("enableCertVerification", "cert-on") +
                        req("answer", "answer", R"({"callId":5})") + req("endCall", "end", R"({"callId":5})") +
                        req("hold", "hold", R"({"callId":5})") + req("resume", "resume", R"({"callId":5})") +
                        req("mute", "mute", R"({"callId":5,"muteAudio":true})") +
                        req("unmute", "unmute", R"({"callId":5,"unmuteAudio":true})") +
                        req("sendDTMF", "dtmf", R"({"callId":5,"digit":"1"})") +
                        req("setVideoDirection", "vdir", R"({"callId":5,"videoDirection":"SendRecv"})") +
                        req("iDivert", "divert", R"({"callId":5})") +
                        req("transferCall", "xfer", R"({"callId":5,"transferCallId":6})") +
                        req("joinCalls", "join", R"({"callId":5,"joinCallId":6})") +
                        req("originate", "orig", R"({"recipient":"1001"})") +
                        req("showCallInExternalWindow", "win-call", R"({"callId":5})") +
                        req("showPreviewInExternalWindow", "win-preview") +
                        req("setExternalWindowAlwaysOnTop", "win-top", R"({"alwaysOnTop":false})") +
                        req("setExternalWindowShowSelfViewPip", "win-pip", R"({"showSelfViewPip":false})") +
                        req("setExternalWindowTitle", "win-title", R"({"title":"Call"})") +
                        req("getExternalWindowState", "win-state") + req("hideExternalWindow", "win-hide") +
                        req("switchMode", "switch", R"({"phoneMode":"SoftPhone"})") +
                        req("connect", "connect-bad", R"({"phoneMode":"SoftPhone"})") +
                        req("authenticate", "auth-none", R"({"username":"user-1","password":"pw"})"),
                    "\"replyToMessageId\": \"auth-none\""});
  // Log-in against the loopback personalisation service: the reply at once, the result later.
  stages.push_back({req("disableCertVerification", "cert-off") +
                        req("setProperty", "plorix", R"({"PlorixAddressList":["127.0.0.2"]})") +
                        req("setProperty", "tftp", R"({"TftpAddressList":["127.0.0.3"]})") +
                        req("authenticate", "login",
                            std::string(R"({"username":")") + kUser + R"(","password":")" + kPassword + "\"}"),
                    "\"name\": \"authenticationresult\"", 1, "\"content\": \"eAuthenticated\""});
  // The user's phones, then the softphone: its configuration comes from 127.0.0.3, and the
  // program's own address towards a loopback server is 127.0.0.1, which is no address, so the
  // connection fails (host_softphone_peer_test connects for real).
  stages.push_back({req("getAvailableDevices", "devs-2") +
                        req("connect", "connect", std::string(R"({"deviceName":")") + kDevice +
                                                      R"(","phoneMode":"SoftPhone"})"),
                    "\"name\": \"connectionfailure\""});
  stages.push_back({req("getProperty", "p-status-2", R"("connectionStatus")") + req("logout", "logout"),
                    "\"replyToMessageId\": \"logout\""});

  std::set<std::string> names;
  static const std::regex nameMember("\"name\":\"([A-Za-z]+)\"");
  for (const HostStage& stage : stages)
    for (std::sregex_iterator m(stage.input.begin(), stage.input.end(), nameMember), end; m != end; ++m)
      names.insert((*m)[1]);
  EXPECT_EQ(names.size(), 38u) << "every request name once at least";

  const HostRun run = runHostStages(kProgram, {kExtension}, stages,
                                    {"XDG_CONFIG_HOME=" + std::string(config)});
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> texts;
  std::vector<size_t> frameEnds;
  for (const std::string& text : unframe(run.out)) {
    frameEnds.push_back((frameEnds.empty() ? 0 : frameEnds.back()) + 4 + text.size());
    texts.push_back(normalised(text));
  }
  inReportedOrder(texts, frameEnds, run.stageEnds);
  std::string transcript;
  for (const std::string& text : texts) transcript += text + "\n";
  EXPECT_EQ(run.logText.find(kPassword), std::string::npos) << "password reached the log";

  if (const char* update = std::getenv("SPROCALL_UPDATE_TRANSCRIPT"); update && *update == '1') {
    std::ofstream(kTranscriptFile, std::ios::binary) << transcript;
    GTEST_SKIP() << "transcript written to " << kTranscriptFile;
  }
  const std::string expected = readFile(kTranscriptFile);
  ASSERT_FALSE(expected.empty()) << "no transcript at " << kTranscriptFile;
  EXPECT_EQ(transcript, expected);
}

}  // namespace
}  // namespace rivez
