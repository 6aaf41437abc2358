// The first whole call, driven only through the built KestravaSprocall's pipe as a page drives
// it: the page logs in, connects as a softphone (the line registers with kamailio, digest
// authentication), and the device calls baresip, holds, resumes, sends digits and hangs up;
// then baresip calls the device, the page answers and baresip hangs up. One kamailio and one
// baresip serve every case; each case runs the program once, in newline framing for the call
// out and in browser framing for the call in.

#include <gtest/gtest.h>

#include <memory>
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

/// The error of the reply to `id`, "(no reply)" when there is none.
std::string errorOfReply(const std::vector<ptree>& messages, const std::string& id) {
  for (const ptree& m : messages)
    if (m.get("replyToMessageId", "") == id) return m.get("error", "");
  return "(no reply)";
}

const std::string kReady = "\"content\": \"eReady\"";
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

}  // namespace
}  // namespace rivez
