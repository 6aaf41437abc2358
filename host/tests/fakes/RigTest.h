#pragma once
// The whole-program call tests' fixture and what they read back from the page's side: one rig
// (kamailio, file servers, baresip) for every case of a suite, the program run through its pipe
// in either framing, and the channel messages it wrote, call states and replies picked out.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "host/tests/fakes/CallRig.h"
#include "host/tests/fakes/HostProcess.h"
#include "platform/testsupport/PacketCapture.h"
#include "platform/testsupport/PeerProcess.h"
#include "sipstack/testsupport/sip_peer_support.h"

namespace rivez {
namespace testing {

using boost::property_tree::ptree;

enum class Framing { kNewline, kBrowser };

inline std::string inFraming(Framing framing, const std::string& text) {
  return framing == Framing::kBrowser ? frame(text) : text + "\n";
}

/// Each channel message the program wrote, as its server message: framed in browser framing,
/// pretty-printed JSON followed by a line feed in newline framing.
inline std::vector<ptree> messagesOf(Framing framing, const std::string& out) {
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
inline std::vector<std::string> callHistory(const std::vector<ptree>& messages) {
  std::vector<std::string> history;
  for (const ptree& m : messages)
    if (m.get("replyToMessageId", "").empty() && m.get("name", "") == "callstatechange")
      history.push_back(m.get("content.callEvent", "") + "(" + m.get("content.callState", "") + ")");
  return history;
}

/// What broke the call-id contract a page relies on, over the events of one call; empty when it
/// holds. The first event, evCreated, brings the call's id; every event carries it up to the
/// one that reports OnHook, the last that does; later events, evDestroyed among them, carry -1.
inline std::string callIdContractBroken(const std::vector<ptree>& messages) {
  int id = 0;
  bool onHook = false, destroyed = false;
  for (const ptree& m : messages) {
    if (!m.get("replyToMessageId", "").empty() || m.get("name", "") != "callstatechange") continue;
    const std::string event = m.get("content.callEvent", "") + "(" + m.get("content.callState", "") + ")";
    const int callId = m.get("content.callId", 0);
    const int wanted = id == 0 ? callId : onHook ? -1 : id;
    if (id == 0 && (callId <= 0 || m.get("content.callEvent", "") != "evCreated"))
      return "the first event is " + event + " with callId " + std::to_string(callId);
    if (callId != wanted) return event + " carries callId " + std::to_string(callId) + ", not " + std::to_string(wanted);
    id = callId > 0 ? callId : id;
    onHook = onHook || m.get("content.callState", "") == "OnHook";
    destroyed = destroyed || m.get("content.callEvent", "") == "evDestroyed";
  }
  if (id == 0) return "no call event";
  return destroyed ? "" : "no evDestroyed";
}

/// The named keys of the first call-state event the page heard in `state`, as "key=value"
/// joined by spaces; "(no event in <state>)" when there was none.
inline std::string shownIn(const std::vector<ptree>& messages, const std::string& state,
                           const std::vector<std::string>& keys) {
  for (const ptree& m : messages) {
    if (!m.get("replyToMessageId", "").empty() || m.get("name", "") != "callstatechange" ||
        m.get("content.callState", "") != state)
      continue;
    std::string shown;
    for (const std::string& key : keys) shown += (shown.empty() ? "" : " ") + key + "=" + m.get("content." + key, "");
    return shown;
  }
  return "(no event in " + state + ")";
}

/// `history` holds `steps` in this order, other events (call information, media) between them.
inline bool inOrder(const std::vector<std::string>& history, const std::vector<std::string>& steps) {
  size_t next = 0;
  for (const std::string& entry : history)
    if (next < steps.size() && entry == steps[next]) ++next;
  return next == steps.size();
}

/// The error of the reply to `id`, "(no reply)" when there is none.
inline std::string errorOfReply(const std::vector<ptree>& messages, const std::string& id) {
  for (const ptree& m : messages)
    if (m.get("replyToMessageId", "") == id) return m.get("error", "");
  return "(no reply)";
}

inline const std::string kReady = "\"content\": \"eReady\"";
inline const std::string kDestroyed = "\"callEvent\": \"evDestroyed\"";

inline std::string stateText(const std::string& state) { return "\"callState\": \"" + state + "\""; }

/// Output holds `state` after the last `after`.
inline std::function<bool(const std::string&)> reachedAfter(const std::string& state, const std::string& after) {
  return [state = stateText(state), after = stateText(after)](const std::string& out) {
    const size_t last = out.rfind(after);
    return last != std::string::npos && out.find(state, last) != std::string::npos;
  };
}

/// The id of the first call the page heard about, as the page reads it from the event.
inline std::string firstCallId(const std::string& out) {
  std::smatch match;
  if (std::regex_search(out, match, std::regex("\"callId\": \"?([0-9]+)"))) return match[1];
  return "0";
}

/// Seconds since the epoch, as tshark's frame.time_epoch.
inline double now() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

/// One rig (kamailio, file servers, baresip) for every case of a suite, in its security mode and
/// with its far video.
template <CallRig::Security kSecurity, CallRig::FarVideo kFarVideo = CallRig::FarVideo::kNone>
class RigTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    rig_ = new CallRig(kSecurity, kFarVideo);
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

  HostRun run(Framing framing, std::vector<HostStage> stages, const std::string& dumpDir = "") {
    std::vector<std::string> env{"XDG_CONFIG_HOME=" + rig_->configHome()};
    // The program's media engine records what each call sends and receives there.
    if (!dumpDir.empty()) env.push_back("ZEL_AUDIOIO_DUMP_DIR=" + dumpDir);
    stages.push_back({inFraming(framing, pageRequest("logout", "logout")), "\"replyToMessageId\": \"logout\""});
    return runHostStages(kProgram, framing == Framing::kBrowser ? std::vector<std::string>{kExtension}
                                                                  : std::vector<std::string>{},
                         stages, env);
  }

  /// Starts `capture` on the rig's own SIP and media ports, writing into `dir`; empty when
  /// capturing, else why not.
  std::string startCapture(peers::PacketCapture& capture, const std::string& dir) {
    return capture.start(dir + "/call.pcapng", dir + "/tshark.log", rig_->sipPorts(), rig_->mediaPorts());
  }

  /// baresip's established and closed calls so far; its recordings of earlier cases removed.
  std::pair<size_t, size_t> farCallsSoFar() {
    for (const auto& entry : std::filesystem::directory_iterator(rig_->dumpDir())) std::filesystem::remove(entry);
    return {rig_->baresip().count("CALL_ESTABLISHED"), rig_->baresip().count("CALL_CLOSED")};
  }

  /// The line registered with digest authentication before the page heard "eReady".
  void expectRegisteredFirst(const HostRun& result) {
    const size_t registering = result.out.find("\"content\": \"eRegistering\"");
    const size_t ready = result.out.find(kReady);
    ASSERT_NE(ready, std::string::npos) << result.out << "\nsee kamailio-call*.log and " << result.logDir;
    EXPECT_LT(registering, ready);
    EXPECT_EQ(result.out.find("\"name\": \"connectionfailure\""), std::string::npos) << result.out;
    EXPECT_EQ(result.logText.find(sppeer::kLinePassword), std::string::npos) << "line password reached the log";
    EXPECT_EQ(result.logText.find(kRigPassword), std::string::npos) << "password reached the log";
  }

  static CallRig* rig_;
  static std::string skipWhy_;
  static std::string failWhy_;
};

template <CallRig::Security kSecurity, CallRig::FarVideo kFarVideo>
CallRig* RigTest<kSecurity, kFarVideo>::rig_ = nullptr;
template <CallRig::Security kSecurity, CallRig::FarVideo kFarVideo>
std::string RigTest<kSecurity, kFarVideo>::skipWhy_;
template <CallRig::Security kSecurity, CallRig::FarVideo kFarVideo>
std::string RigTest<kSecurity, kFarVideo>::failWhy_;

}  // namespace testing
}  // namespace rivez
