#pragma once
// Calls through kamailio (record-route, relay to the location table) between the device and
// baresip: kamailio on 127.0.0.2, the device in server mode registering line 1 itself over
// UDP, TCP or TLS, baresip (UDP) registered as 2001, and the scriptable call control
// answering. The checks of a whole call live here so that the TLS variant, which needs the
// secure-socket layer, runs them as they are.
//
// Every in-dialog request the device sends must carry kamailio's Record-Route as its Route,
// name baresip's contact in its request line (loose routing) and reach kamailio, whose log
// lists each in-dialog request with the Route it came with.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/testsupport/PeerProcess.h"
#include "sipstack/sipstack/ccsip_core.h"
#include "sipstack/sipstack/ccsip_register.h"
#include "sipstack/testsupport/baresip_peer.h"
#include "sipstack/sipstack/tests/fakes/cc_driver.h"
#include "sipstack/testsupport/kamailio_proxy.h"
#include "sipstack/testsupport/sip_peer_support.h"
#include "sipstack/testsupport/sip_reg_fixture.h"
#include "sipstack/testsupport/sip_stack_harness.h"

namespace siptest {

enum class Caller { kDevice, kBaresip };

inline std::string header_of(const std::string& text, const std::string& name) {
  std::regex re("\r\n" + name + ":[ \t]*([^\r\n]*)", std::regex::icase);
  std::smatch m;
  return std::regex_search(text, m, re) ? m[1].str() : std::string();
}

class KamailioCallBench {
 public:
  /// Empty when kamailio (with its TLS module when asked) and baresip can run; else why not.
  static std::string missing(bool tls) {
    std::string why = KamailioProxy::missing(tls);
    return why.empty() ? BaresipPeer::missing() : why;
  }

  ~KamailioCallBench() {
    if (driver_) driver_->poll();
    harness_.reset();
    driver_.reset();
    wire_.reset();
  }

  /// Starts kamailio (`setup`), the device reaching it over `transport` (1 TCP, 2 UDP, 3 TLS;
  /// over TLS `configure` sets up the secure side before the task starts) and baresip; returns
  /// when both are registered (fatal failure otherwise). Logs are named after the running test.
  void start(int transport, const KamailioSetup& setup = {}, const std::function<void()>& configure = nullptr) {
    transport_ = transport;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    log_name_ = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : log_name_) c = c == '/' ? '-' : c;
    ASSERT_TRUE(kamailio_.start(setup, log_dir() + "/" + log_name_ + ".log"))
        << "kamailio did not start; see " << log_name_ << ".log";
    start_stack(configure);
    ASSERT_TRUE(run_until([this] { return harness_->ccb(REG_CCB_START)->state == SIP_REG_STATE_REGISTERED; }))
        << "line 1 registers with kamailio; see " << log_name_ << ".log";
    BaresipSetup far_end;
    far_end.registrar = kamailio_.address() + ":" + std::to_string(kamailio_.port());
    std::string error;
    ASSERT_TRUE(baresip_.start(far_end, log_dir() + "/" + log_name_ + "-baresip.log", error)) << error;
    // (Its REGISTER_OK event may come before the control connection: ask the location table.)
    ASSERT_TRUE(run_until([this] { return kamailio_.ul_dump().find("AoR: 2001") != std::string::npos; }))
        << "baresip registers with kamailio; see " << log_name_ << "-baresip.log";
  }

  /// How the device reaches kamailio: 1 TCP, 2 UDP, 3 TLS.
  int transport() const { return transport_; }
  /// kamailio's port for the device's transport.
  unsigned short server_port() const { return transport_ == 3 ? kamailio_.setup().tls_port : kamailio_.port(); }

  /// The device in server mode with kamailio as its server; call control answers.
  void start_stack(const std::function<void()>& configure) {
    wire_ = std::make_unique<WireCheck>(log_name_);
    harness_ = std::make_unique<Harness>(transport(), server_port());
    set_text(CFGID_brixa1_address, kamailio_.address().c_str());
    set_int(CFGID_brixa1_sipPort, server_port());
    set_int(CFGID_brixa1_isValid, 1);
    prepare_call_registration();
    driver_ = std::make_unique<CcDriver>();
    driver_->set_auto_answer(true);
    if (configure) configure();
    harness_->start();
    ASSERT_TRUE(sip.taskInited.load());
  }

  /// Runs the stack, its clock (10 ms a cycle) and call control until `done` holds, or gives
  /// up after `seconds` of real time (a bound for a loaded machine, not a speed check).
  bool run_until(const std::function<bool()>& done, int seconds = 30) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < give_up) {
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

  /// baresip calls the device's AoR, kamailio finds the device by its binding, call control
  /// answers; then baresip hangs up.
  void reach_the_device_and_hang_up() {
    const std::string dump = kamailio_.ul_dump();
    ASSERT_NE(dump.find("AoR: 1001"), std::string::npos) << dump;
    // Over UDP the contact names the device's SIP port; over TCP its end of the connection.
    const std::string contact = transport() == 2 ? "127.0.0.1:" + std::to_string(harness_->local_port())
                                                 : transport() == 1 ? ";transport=tcp" : ";transport=tls";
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
    // kamailio's entry toward the device (over TLS, the first of the two it records).
    const std::string proxy = kamailio_.address() + ":" + std::to_string(server_port());
    EXPECT_NE(answer.find("Via: SIP/2.0/" + transport_word() + " " + kamailio_.address() + ":" +
                          std::to_string(server_port())),
              std::string::npos)
        << answer;
    EXPECT_NE(header_of(answer, "Record-Route").find(proxy), std::string::npos) << answer;

    ASSERT_TRUE(baresip_.command("hangup"));
    EXPECT_TRUE(run_until([this] { return driver_->saw(CC_MSG_RELEASE) && baresip_.count("CALL_CLOSED") > 0; }))
        << ::testing::PrintToString(driver_->names());
  }

  /// A call placed by `caller`, answered, held and resumed by re-INVITE from baresip and then
  /// from the device, and hung up by `hangs_up`; then the device's route set is checked.
  void call_hold_resume_hang_up(Caller caller, Caller hangs_up) {
    uint16_t call_id = 0;
    if (caller == Caller::kDevice) {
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

    if (hangs_up == Caller::kDevice) {
      driver_->release(call_id);
    } else {
      ASSERT_TRUE(baresip_.command("hangup"));
    }
    // Our BYE is answered (RELEASE_COMPLETE up), or baresip's BYE is a RELEASE to call control.
    const uint32_t ended = hangs_up == Caller::kDevice ? CC_MSG_RELEASE_COMPLETE : CC_MSG_RELEASE;
    ASSERT_TRUE(run_until([&] { return baresip_.count("CALL_CLOSED") > 0 && driver_->saw(ended); }))
        << ::testing::PrintToString(driver_->names()) << "\n" << baresip_.transcript();
    if (hangs_up == Caller::kBaresip) {
      EXPECT_TRUE(driver_->saw(CC_MSG_RELEASE, CC_CAUSE_NORMAL));
    }

    // The route set: each in-dialog request of the device names kamailio in its Route and was
    // received by kamailio, which consumed that Route.
    // The device's next hop is kamailio's entry toward the device.
    const std::string proxy = kamailio_.address() + ":" + std::to_string(server_port());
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
    if (caller == Caller::kDevice) expected.insert(expected.begin(), "ACK");
    if (hangs_up == Caller::kDevice) expected.push_back("BYE");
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

  std::string transport_word() const { return transport_ == 1 ? "TCP" : transport_ == 3 ? "TLS" : "UDP"; }

  std::string aor(const std::string& user) const {
    return "sip:" + user + "@" + kamailio_.address() + ":" + std::to_string(kamailio_.port());
  }

  int transport_ = 2;
  std::string log_name_;
  KamailioProxy kamailio_;
  BaresipPeer baresip_;
  std::unique_ptr<WireCheck> wire_;
  std::unique_ptr<Harness> harness_;
  std::unique_ptr<CcDriver> driver_;
};

}  // namespace siptest
