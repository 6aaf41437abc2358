// The first whole call, driven only through the built KestravaSprocall's pipe as a page drives
// it: the page logs in, connects as a softphone (the line registers with kamailio, digest
// authentication), and the device calls baresip, holds, resumes, sends digits and hangs up;
// then baresip calls the device, the page answers and baresip hangs up. One kamailio and one
// baresip serve every case; each case runs the program once, in newline framing for the call
// out and in browser framing for the call in.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "host/tests/fakes/CallRig.h"
#include "host/tests/fakes/HostProcess.h"
#include "sipstack/testsupport/sip_peer_support.h"

namespace rivez {
namespace {

using namespace testing;
using boost::property_tree::ptree;

enum class Framing { kNewline, kBrowser };

std::string inFraming(Framing framing, const std::string& text) {
  return framing == Framing::kBrowser ? frame(text) : text + "\n";
}

/// Each channel message the program wrote, as its server message: framed in browser framing,
/// pretty-printed JSON followed by a line feed in newline framing.
std::vector<ptree> messagesOf(Framing framing, const std::string& out) {
  std::vector<std::string> texts;
  if (framing == Framing::kBrowser) {
    texts = unframe(out);
  } else {
    size_t from = 0;
    // Pretty-printed JSON, then the line feed that ends each reply.
    for (size_t end; (end = out.find("\n}\n\n", from)) != std::string::npos; from = end + 4)
      texts.push_back(out.substr(from, end + 2 - from));
    EXPECT_EQ(from, out.size()) << "nothing but whole messages on standard output";
  }
  std::vector<ptree> messages;
  for (const std::string& text : texts) {
    ptree tree;
    std::istringstream in(text);
    read_json(in, tree);
    messages.push_back(tree.get_child("kestravaChannelMessage.kestravaSDKServerMessage"));
  }
  return messages;
}

/// "callEvent(callState)" of each call-state event the page heard, in order.
std::vector<std::string> callHistory(const std::vector<ptree>& messages) {
  std::vector<std::string> history;
  for (const ptree& m : messages)
    if (m.get("replyToMessageId", "").empty() && m.get("name", "") == "callstatechange")
      history.push_back(m.get("content.callEvent", "") + "(" + m.get("content.callState", "") + ")");
  return history;
}

/// `history` holds `steps` in this order, other events (call information, media) between them.
bool inOrder(const std::vector<std::string>& history, const std::vector<std::string>& steps) {
  size_t next = 0;
  for (const std::string& entry : history)
    if (next < steps.size() && entry == steps[next]) ++next;
  return next == steps.size();
}

/// The error of the reply to `id`, "(no reply)" when there is none.
std::string errorOfReply(const std::vector<ptree>& messages, const std::string& id) {
  for (const ptree& m : messages)
    if (m.get("replyToMessageId", "") == id) return m.get("error", "");
  return "(no reply)";
}

const std::string kReady = "\"content\": \"eReady\"";
const std::string kDestroyed = "\"callEvent\": \"evDestroyed\"";

std::string stateText(const std::string& state) { return "\"callState\": \"" + state + "\""; }

/// Output holds `state` after the last `after`.
std::function<bool(const std::string&)> reachedAfter(const std::string& state, const std::string& after) {
  return [state = stateText(state), after = stateText(after)](const std::string& out) {
    const size_t last = out.rfind(after);
    return last != std::string::npos && out.find(state, last) != std::string::npos;
  };
}

/// The id of the first call the page heard about, as the page reads it from the event.
std::string firstCallId(const std::string& out) {
  std::smatch match;
  if (std::regex_search(out, match, std::regex("\"callId\": \"?([0-9]+)"))) return match[1];
  return "0";
}

class HostCallTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    rig_ = new CallRig;
    std::string error;
    const CallRig::Start started = rig_->start(siptest::log_dir(), error);
    if (started != CallRig::Start::kStarted) {
      skipWhy_ = started == CallRig::Start::kUnavailable ? error : "";
      failWhy_ = started == CallRig::Start::kFailed ? error : "";
      delete rig_;
      rig_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete rig_;
    rig_ = nullptr;
  }

  void SetUp() override {
    if (!skipWhy_.empty()) GTEST_SKIP() << skipWhy_;
    ASSERT_TRUE(rig_) << failWhy_;
  }

  /// The page's stages up to "eReady": log in, then connect.
  std::vector<HostStage> loginAndConnect(Framing framing) {
    std::string login;
    for (const std::string& text : rig_->loginRequests()) login += inFraming(framing, text);
    return {{login, "\"name\": \"authenticationresult\""},
            {inFraming(framing, rig_->connectRequest()), kReady}};
  }

  HostRun run(Framing framing, std::vector<HostStage> stages) {
    stages.push_back({inFraming(framing, pageRequest("logout", "logout")), "\"replyToMessageId\": \"logout\""});
    return runHostStages(kProgram, framing == Framing::kBrowser ? std::vector<std::string>{kExtension}
                                                                  : std::vector<std::string>{},
                         stages, {"XDG_CONFIG_HOME=" + rig_->configHome()});
  }

  /// The line registered with digest authentication before the page heard "eReady".
  void expectRegisteredFirst(const HostRun& result) {
    const size_t registering = result.out.find("\"content\": \"eRegistering\"");
    const size_t ready = result.out.find(kReady);
    ASSERT_NE(ready, std::string::npos) << result.out << "\nsee kamailio-call.log and " << result.logDir;
    EXPECT_LT(registering, ready);
    EXPECT_EQ(result.out.find("\"name\": \"connectionfailure\""), std::string::npos) << result.out;
    EXPECT_EQ(result.logText.find(sppeer::kLinePassword), std::string::npos) << "line password reached the log";
    EXPECT_EQ(result.logText.find(kRigPassword), std::string::npos) << "password reached the log";
  }

  static CallRig* rig_;
  static std::string skipWhy_;
  static std::string failWhy_;
};

CallRig* HostCallTest::rig_ = nullptr;
std::string HostCallTest::skipWhy_;
std::string HostCallTest::failWhy_;

TEST_F(HostCallTest, ThePageConnectsAsASoftphoneAndTheLineRegistersWithDigest) {
  std::vector<HostStage> stages = loginAndConnect(Framing::kNewline);
  std::string registered;
  HostStage look("");
  look.makeInput = [&](const std::string&) {
    registered = rig_->kamailio().ul_dump();
    return std::string();
  };
  stages.push_back(std::move(look));
  const HostRun result = run(Framing::kNewline, std::move(stages));
  EXPECT_EQ(result.status, 0);
  expectRegisteredFirst(result);
  EXPECT_NE(result.out.find("\"content\": \"eAuthenticated\""), std::string::npos) << result.out;
  EXPECT_EQ(errorOfReply(messagesOf(Framing::kNewline, result.out), "connect"), "") << result.out;
  // kamailio challenged the line's REGISTER and took the answer: the line was in its table
  // while the page was connected.
  EXPECT_NE(registered.find("AoR: 4001"), std::string::npos) << registered;
}

TEST_F(HostCallTest, ThePageCallsBaresipHoldsResumesSendsDigitsAndHangsUp) {
  const Framing framing = Framing::kNewline;
  siptest::BaresipPeer& far = rig_->baresip();
  const size_t established = far.count("CALL_ESTABLISHED");
  const size_t closed = far.count("CALL_CLOSED");
  const size_t inDialog = rig_->kamailio().in_dialog_lines().size();

  std::vector<HostStage> stages = loginAndConnect(framing);
  auto callRequest = [&](const std::string& name, const std::string& id, const std::string& extra = "") {
    HostStage stage("");
    stage.makeInput = [=](const std::string& out) {
      return inFraming(framing, pageRequest(name, id, R"({"callId":)" + firstCallId(out) + extra + "}"));
    };
    return stage;
  };
  stages.push_back({inFraming(framing, pageRequest("originate", "orig", std::string(R"({"recipient":")") +
                                                                           kFarNumber + "\"}")),
                    stateText("Connected")});
  stages.push_back(callRequest("hold", "hold"));
  stages.back().waitFor = stateText("Hold");
  stages.push_back(callRequest("resume", "resume"));
  stages.back().until = reachedAfter("Connected", "Hold");
  for (const char* digit : {"1", "2", "3", "#"}) {
    stages.push_back(callRequest("sendDTMF", std::string("dtmf-") + digit,
                                 std::string(R"(,"digit":")") + digit + "\""));
    stages.back().waitFor = std::string("\"replyToMessageId\": \"dtmf-") + digit + "\"";
  }
  stages.push_back(callRequest("endCall", "end"));
  stages.back().waitFor = kDestroyed;

  const HostRun result = run(framing, std::move(stages));
  EXPECT_EQ(result.status, 0);
  expectRegisteredFirst(result);
  const std::vector<ptree> messages = messagesOf(framing, result.out);
  for (const char* id : {"orig", "hold", "resume", "dtmf-1", "dtmf-2", "dtmf-3", "dtmf-#", "end"})
    EXPECT_EQ(errorOfReply(messages, id), "") << id << "\n" << result.out;
  const std::vector<std::string> history = callHistory(messages);
  EXPECT_TRUE(inOrder(history, {"evStateChanged(Ringout)", "evCallStarted(Connected)", "evStateChanged(Hold)",
                                 "evStateChanged(Connected)", "evStateChanged(OnHook)", "evDestroyed(OnHook)"}))
      << ::testing::PrintToString(history);
  EXPECT_EQ(std::count(history.begin(), history.end(), "evCallStarted(Connected)"), 1)
      << ::testing::PrintToString(history);

  EXPECT_EQ(far.count("CALL_ESTABLISHED"), established + 1) << far.transcript();
  EXPECT_TRUE(waitUntil([&] { return far.count("CALL_CLOSED") == closed + 1; }, 5000))
      << far.transcript();
  // The hold and the resume are re-INVITEs, the end a BYE, all from the device in the dialog.
  std::string ours;
  const std::vector<std::string> lines = rig_->kamailio().in_dialog_lines();
  for (size_t i = inDialog; i < lines.size(); ++i)
    if (lines[i].find(" from " + rig_->address()) != std::string::npos) ours += lines[i] + "\n";
  EXPECT_EQ(countOf(ours, "IN-DIALOG INVITE "), 2u) << ours;
  EXPECT_EQ(countOf(ours, "IN-DIALOG BYE "), 1u) << ours;
}

TEST_F(HostCallTest, BaresipCallsThePageWhichAnswersAndBaresipHangsUp) {
  const Framing framing = Framing::kBrowser;
  siptest::BaresipPeer& far = rig_->baresip();
  const size_t established = far.count("CALL_ESTABLISHED");
  const size_t closed = far.count("CALL_CLOSED");

  std::vector<HostStage> stages = loginAndConnect(framing);
  HostStage dial("", stateText("Ringin"));
  dial.makeInput = [&](const std::string&) {
    EXPECT_TRUE(far.command("dial", "sip:4001@" + rig_->address() + ":" + std::to_string(rig_->kamailio().port())));
    return std::string();
  };
  stages.push_back(std::move(dial));
  HostStage answer("", stateText("Connected"));
  answer.makeInput = [&](const std::string& out) {
    return inFraming(framing, pageRequest("answer", "answer", R"({"callId":)" + firstCallId(out) + "}"));
  };
  stages.push_back(std::move(answer));
  HostStage hangUp("", kDestroyed);
  hangUp.makeInput = [&](const std::string&) {
    EXPECT_TRUE(waitUntil([&] { return far.count("CALL_ESTABLISHED") == established + 1; }, 5000))
        << far.transcript();
    EXPECT_TRUE(far.command("hangup"));
    return std::string();
  };
  stages.push_back(std::move(hangUp));

  const HostRun result = run(framing, std::move(stages));
  EXPECT_EQ(result.status, 0);
  expectRegisteredFirst(result);
  const std::vector<ptree> messages = messagesOf(framing, result.out);
  EXPECT_EQ(errorOfReply(messages, "answer"), "") << result.out;
  const std::vector<std::string> history = callHistory(messages);
  EXPECT_TRUE(inOrder(history, {"evCreated(Ringin)", "evCallStarted(Connected)", "evStateChanged(OnHook)",
                                 "evDestroyed(OnHook)"}))
      << ::testing::PrintToString(history);
  EXPECT_TRUE(waitUntil([&] { return far.count("CALL_CLOSED") == closed + 1; }, 5000))
      << far.transcript();
}

}  // namespace
}  // namespace rivez
