// Calls through kamailio (record-route, relay to the location table) between the device and
// baresip: the device registers line 1 itself, baresip registers as 2001. Calls go both ways;
// each is answered, held and resumed by re-INVITE from either side, and hung up from either
// side. Every in-dialog request the device sends carries kamailio's Record-Route as its Route
// and reaches kamailio (its log lists each in-dialog request with the Route it came with).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/testsupport/PeerProcess.h"
#include "sipstack/sipstack/ccsip_core.h"
#include "sipstack/sipstack/ccsip_register.h"
#include "sipstack/sipstack/tests/baresip_peer.h"
#include "sipstack/sipstack/tests/fakes/cc_driver.h"
#include "sipstack/sipstack/tests/kamailio_proxy.h"
#include "sipstack/sipstack/tests/sip_peer_support.h"
#include "sipstack/sipstack/tests/sip_reg_fixture.h"
#include "sipstack/sipstack/tests/sip_stack_harness.h"

namespace siptest {
namespace {

enum class Caller { kDevice, kBaresip };

struct CallCase {
  const char* name;
  Caller caller;
  Caller hangs_up;
  int transport;  // of the device toward kamailio: 1 TCP, 2 UDP
};

std::string header_of(const std::string& text, const std::string& name) {
  std::regex re("\r\n" + name + ":[ \t]*([^\r\n]*)", std::regex::icase);
  std::smatch m;
  return std::regex_search(text, m, re) ? m[1].str() : std::string();
}

class KamailioCall : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why = KamailioProxy::missing(false);
    if (why.empty()) why = BaresipPeer::missing();
    if (!why.empty()) GTEST_SKIP() << why;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    log_name_ = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : log_name_) c = c == '/' ? '-' : c;
    ASSERT_TRUE(kamailio_.start(KamailioSetup{}, log_dir() + "/" + log_name_ + ".log"))
        << "kamailio did not start; see " << log_name_ << ".log";
    start_stack();
    ASSERT_TRUE(run_until([this] { return harness_->ccb(REG_CCB_START)->state == SIP_REG_STATE_REGISTERED; }))
        << "line 1 registers with kamailio; see " << log_name_ << ".log";
    BaresipSetup setup;
    setup.registrar = kamailio_.address() + ":" + std::to_string(kamailio_.port());
    std::string error;
    ASSERT_TRUE(baresip_.start(setup, log_dir() + "/" + log_name_ + "-baresip.log", error)) << error;
    // (Its REGISTER_OK event may come before the control connection: ask the location table.)
    ASSERT_TRUE(run_until([this] { return kamailio_.ul_dump().find("AoR: 2001") != std::string::npos; }))
        << "baresip registers with kamailio; see " << log_name_ << "-baresip.log";
  }

  void TearDown() override {
    if (driver_) driver_->poll();
    harness_.reset();
    driver_.reset();
    wire_.reset();
  }

  /// How the device reaches kamailio: 1 TCP, 2 UDP.
  virtual int transport() const { return 2; }

  /// The device in server mode with kamailio as its server; call control answers.
  void start_stack() {
    wire_ = std::make_unique<WireCheck>(log_name_);
    harness_ = std::make_unique<Harness>(transport(), kamailio_.port());
    set_text(CFGID_brixa1_address, kamailio_.address().c_str());
    set_int(CFGID_brixa1_sipPort, kamailio_.port());
    set_int(CFGID_brixa1_isValid, 1);
    set_int(CFGID_registerWithProxy, 1);
    set_int(CFGID_timerRegisterExpires, 3600);
    set_int(CFGID_timerRegisterDelta, 5);
    set_int(CFGID_sipInviteRetx, 6);
    for (int line = 2; line <= 8; ++line) set_text(CFGID_LINE_Name + line - 1, "");
    app_events().clear();
    regall_fail_attempt = false;
    registration_reject = false;
    sip_reg_all_failed = false;
    driver_ = std::make_unique<CcDriver>();
    driver_->set_auto_answer(true);
    harness_->start();
    ASSERT_TRUE(sip.taskInited.load());
  }

  /// Runs the stack, its clock (10 ms a cycle) and call control until `done` holds (~10 s).
  bool run_until(const std::function<bool()>& done, int cycles = 400) {
    for (int i = 0; i < cycles; ++i) {
      driver_->poll();
      if (done()) return true;
      harness_->cycles(1);
      harness_->ticks(1);
    }
    driver_->poll();
    return done();
  }

  size_t features(uint32_t msg_id, uint32_t feature) const {
    size_t n = 0;
    for (const auto& event : driver_->events()) n += event.msg_id == msg_id && event.feature == feature;
    return n;
  }
  size_t feature_acks() const {
    size_t n = 0;
    for (const auto& event : driver_->events()) n += event.msg_id == CC_MSG_FEATURE_ACK;
    return n;
  }
  int call_state() { return harness_->ccb(0)->state; }

  /// The in-dialog requests the device sent (everything but REGISTER), as sent.
  std::vector<std::string> device_in_dialog_requests() const {
    std::vector<std::string> out;
    std::string all = wire_->all();
    for (size_t at = 0, end; at < all.size(); at = end + 6) {
      end = all.find("\n----\n", at);
      if (end == std::string::npos) break;
      std::string message = all.substr(at, end - at);
      if (message.rfind("SIP/2.0", 0) == 0 || message.rfind("REGISTER", 0) == 0) continue;
      if (header_of(message, "To").find(";tag=") == std::string::npos) continue;
      out.push_back(message);
    }
    return out;
  }

  /// The in-dialog requests kamailio received from anyone but baresip.
  std::vector<std::string> kamailio_lines_from_device() const {
    std::vector<std::string> out;
    const std::string from_baresip = "from 127.0.0.1:" + std::to_string(baresip_.sip_port()) + " ";
    for (const auto& line : kamailio_.in_dialog_lines()) {
      if (line.find(from_baresip) == std::string::npos) out.push_back(line);
    }
    return out;
  }

  /// baresip calls the device's AoR; kamailio finds it by the device's binding; both hang up.
  void reach_the_device_and_hang_up() {
    const std::string dump = kamailio_.ul_dump();
    ASSERT_NE(dump.find("AoR: 1001"), std::string::npos) << dump;
    // Over UDP the contact names the device's SIP port; over TCP its end of the connection.
    const std::string contact = transport() == 1 ? ";transport=tcp" : "127.0.0.1:" + std::to_string(harness_->local_port());
    ASSERT_NE(dump.find(contact), std::string::npos) << "the binding names the device's own contact\n" << dump;

    ASSERT_TRUE(baresip_.command("dial", aor("1001")));
    ASSERT_TRUE(run_until([this] { return baresip_.count("CALL_ESTABLISHED") > 0 && driver_->saw(CC_MSG_CONNECTED_ACK); }))
        << ::testing::PrintToString(driver_->names()) << "\n" << baresip_.transcript();
    ASSERT_FALSE(driver_->events().empty());
    EXPECT_EQ(driver_->names()[0], "SETUP");
    // The INVITE came through kamailio: the device's answer carries kamailio's Via and Record-Route.
    std::string answer;
    std::string all = wire_->all();
    size_t ok = all.find("SIP/2.0 200 OK");
    while (ok != std::string::npos && answer.empty()) {
      std::string message = all.substr(ok, all.find("\n----\n", ok) - ok);
      if (header_of(message, "CSeq").find("INVITE") != std::string::npos) answer = message;
      ok = all.find("SIP/2.0 200 OK", ok + 1);
    }
    ASSERT_FALSE(answer.empty()) << all;
    const std::string proxy = kamailio_.address() + ":" + std::to_string(kamailio_.port());
    EXPECT_NE(answer.find(std::string("Via: SIP/2.0/") + (transport() == 1 ? "TCP " : "UDP ") + proxy), std::string::npos) << answer;
    EXPECT_NE(header_of(answer, "Record-Route").find(proxy), std::string::npos) << answer;

    ASSERT_TRUE(baresip_.command("hangup"));
    EXPECT_TRUE(run_until([this] { return driver_->saw(CC_MSG_RELEASE) && baresip_.count("CALL_CLOSED") > 0; }))
        << ::testing::PrintToString(driver_->names());
  }

  std::string aor(const std::string& user) const {
    return "sip:" + user + "@" + kamailio_.address() + ":" + std::to_string(kamailio_.port());
  }

  std::string log_name_;
  KamailioProxy kamailio_;
  BaresipPeer baresip_;
  std::unique_ptr<WireCheck> wire_;
  std::unique_ptr<Harness> harness_;
  std::unique_ptr<CcDriver> driver_;
};

TEST_F(KamailioCall, BaresipReachesTheDeviceThroughItsOwnRegistration) { reach_the_device_and_hang_up(); }

/// The device registered over TCP: kamailio brings the call over the device's own connection.
class KamailioCallOverTcp : public KamailioCall {
 protected:
  int transport() const override { return 1; }
};

TEST_F(KamailioCallOverTcp, BaresipReachesTheDeviceThroughItsOwnRegistration) { reach_the_device_and_hang_up(); }

class KamailioCallBothWays : public KamailioCall, public ::testing::WithParamInterface<CallCase> {
 protected:
  int transport() const override { return GetParam().transport; }
};

TEST_P(KamailioCallBothWays, IsAnsweredHeldResumedAndHungUpAlongTheRouteSet) {
  const CallCase& c = GetParam();
  uint16_t call_id = 0;
  if (c.caller == Caller::kDevice) {
    call_id = driver_->setup("2001", cc_answer_sdp(21000));
    ASSERT_TRUE(run_until([this] {
      return driver_->saw(CC_MSG_CONNECTED) && call_state() == SIP_STATE_ACTIVE && baresip_.count("CALL_ESTABLISHED") > 0;
    })) << ::testing::PrintToString(driver_->names()) << "\n" << baresip_.transcript();
  } else {
    ASSERT_TRUE(baresip_.command("dial", aor("1001")));
    ASSERT_TRUE(run_until([this] {
      return driver_->saw(CC_MSG_CONNECTED_ACK) && call_state() == SIP_STATE_ACTIVE &&
             baresip_.count("CALL_ESTABLISHED") > 0;
    })) << ::testing::PrintToString(driver_->names()) << "\n" << baresip_.transcript();
    call_id = driver_->events()[0].call_id;
  }

  // baresip holds and resumes: two offers reach call control as new media and are answered.
  ASSERT_TRUE(baresip_.command("hold"));
  ASSERT_TRUE(run_until([this] { return features(CC_MSG_FEATURE, CC_FEATURE_NEW_MEDIA) >= 1 && call_state() == SIP_STATE_ACTIVE; }))
      << ::testing::PrintToString(driver_->names());
  EXPECT_NE(driver_->events().back().sdp.find("a=sendonly"), std::string::npos) << driver_->events().back().sdp;
  ASSERT_TRUE(baresip_.command("resume"));
  ASSERT_TRUE(run_until([this] { return features(CC_MSG_FEATURE, CC_FEATURE_NEW_MEDIA) >= 2 && call_state() == SIP_STATE_ACTIVE; }))
      << ::testing::PrintToString(driver_->names());

  // The device holds and resumes: each re-INVITE is answered and acknowledged to call control.
  size_t offers = baresip_.count("CALL_REMOTE_SDP");
  driver_->hold(call_id, cc_answer_sdp(21002, "sendonly"));
  ASSERT_TRUE(run_until([this] { return feature_acks() >= 1 && call_state() == SIP_STATE_ACTIVE; }))
      << ::testing::PrintToString(driver_->names());
  driver_->resume(call_id, cc_answer_sdp(21002, "sendrecv"));
  ASSERT_TRUE(run_until([this] { return feature_acks() >= 2 && call_state() == SIP_STATE_ACTIVE; }))
      << ::testing::PrintToString(driver_->names());
  EXPECT_TRUE(driver_->saw(CC_MSG_FEATURE_ACK, CC_CAUSE_NORMAL));
  EXPECT_GE(baresip_.count("CALL_REMOTE_SDP"), offers + 2) << baresip_.transcript();

  if (c.hangs_up == Caller::kDevice) {
    driver_->release(call_id);
  } else {
    ASSERT_TRUE(baresip_.command("hangup"));
  }
  // Our BYE is answered (RELEASE_COMPLETE up), or baresip's BYE is a RELEASE to call control.
  const uint32_t ended = c.hangs_up == Caller::kDevice ? CC_MSG_RELEASE_COMPLETE : CC_MSG_RELEASE;
  ASSERT_TRUE(run_until([&] { return baresip_.count("CALL_CLOSED") > 0 && driver_->saw(ended); }))
      << ::testing::PrintToString(driver_->names()) << "\n" << baresip_.transcript();
  if (c.hangs_up == Caller::kBaresip) {
    EXPECT_TRUE(driver_->saw(CC_MSG_RELEASE, CC_CAUSE_NORMAL));
  }

  // The route set: each in-dialog request of the device names kamailio in its Route and was
  // received by kamailio, which consumed that Route.
  const std::string proxy = kamailio_.address() + ":" + std::to_string(kamailio_.port());
  std::vector<std::string> sent = device_in_dialog_requests();
  std::vector<std::string> methods;
  for (const auto& request : sent) {
    methods.push_back(request.substr(0, request.find(' ')));
    EXPECT_NE(header_of(request, "Route").find("sip:" + proxy), std::string::npos) << request;
    // Loose routing: the request line names baresip's own contact, not kamailio.
    std::string target = request.substr(0, request.find("\r\n"));
    EXPECT_NE(target.find("@127.0.0.1:" + std::to_string(baresip_.sip_port())), std::string::npos) << target;
  }
  std::vector<std::string> expected = {"INVITE", "ACK", "INVITE", "ACK"};
  if (c.caller == Caller::kDevice) expected.insert(expected.begin(), "ACK");
  if (c.hangs_up == Caller::kDevice) expected.push_back("BYE");
  EXPECT_EQ(methods, expected);
  std::vector<std::string> received = kamailio_lines_from_device();
  ASSERT_EQ(received.size(), sent.size()) << ::testing::PrintToString(received);
  for (size_t i = 0; i < received.size(); ++i) {
    EXPECT_EQ(received[i].find(std::string(kInDialogMark) + " " + methods[i] + " "), 0u) << received[i];
    EXPECT_NE(received[i].find("route=<<sip:" + proxy), std::string::npos) << received[i];
  }

  int frames = 0;
  int malformed = 0;
  if (wire_->check(&frames, &malformed)) {
    EXPECT_EQ(malformed, 0) << wire_->all();
  }
}

const CallCase kCalls[] = {
    {"DeviceCallsDeviceHangsUp", Caller::kDevice, Caller::kDevice, 2},
    {"DeviceCallsBaresipHangsUp", Caller::kDevice, Caller::kBaresip, 2},
    {"BaresipCallsDeviceHangsUp", Caller::kBaresip, Caller::kDevice, 2},
    {"BaresipCallsBaresipHangsUp", Caller::kBaresip, Caller::kBaresip, 2},
    // The device on TCP, baresip on UDP: kamailio records both legs of its route.
    {"OverTcpDeviceCallsBaresipHangsUp", Caller::kDevice, Caller::kBaresip, 1},
    {"OverTcpBaresipCallsDeviceHangsUp", Caller::kBaresip, Caller::kDevice, 1},
};
INSTANTIATE_TEST_SUITE_P(Calls, KamailioCallBothWays, ::testing::ValuesIn(kCalls),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace siptest
