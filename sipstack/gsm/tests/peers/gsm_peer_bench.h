#pragma once
// The whole call path against real peers: kamailio on 127.0.0.2 as registrar and proxy, the
// device's SIP task registering line 1 there, the call machines on top of it with the media
// negotiation and the line manager over the fake host media layer (tests/fakes/vcm_fake.h: its
// receive ports are real UDP sockets), and baresip user agents (2001, 2002) registered at
// kamailio; SIPp scenarios can be played as further far ends. The test acts as the user
// (off hook, digits, features, on hook). The SIP task, the GSM task and the stack clock (10 ms
// a turn) run on the test's thread.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/testsupport/PeerProcess.h"
#include "sipstack/gsm/fsm.h"
#include "sipstack/gsm/fsmdef.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/gsm/gsm_task.h"
#include "sipstack/gsm/gsmsdp.h"
#include "sipstack/gsm/lsm.h"
#include "sipstack/gsm/tests/fakes/vcm_fake.h"
#include "sipstack/sipstack/ccsip_register.h"
#include "sipstack/sipstack/sdp_src_dest_pair.h"
#include "sipstack/testsupport/baresip_peer.h"
#include "sipstack/testsupport/kamailio_proxy.h"
#include "sipstack/testsupport/sip_peer_support.h"
#include "sipstack/testsupport/sip_reg_fixture.h"
#include "sipstack/testsupport/sip_stack_harness.h"

namespace gsmtest {

using siptest::BaresipPeer;
using siptest::KamailioProxy;
using siptest::KamailioSetup;

/// The direction the far end offered or answered last for the call's audio ("" before any).
inline std::string remote_direction_of(uint16_t call_id) {
  const fsmdef_dcb_t* dcb = fsmdef_get_dcb_by_call_id(call_id);
  const fsmdef_media_t* audio = dcb ? gsmsdp_find_audio_media(const_cast<fsmdef_dcb_t*>(dcb)) : nullptr;
  if (!audio || !dcb->sdp || !dcb->sdp->dest_sdp) return {};
  switch (sdp_get_media_direction(dcb->sdp->dest_sdp, audio->level, 0)) {
    case SDP_DIRECTION_INACTIVE: return "inactive";
    case SDP_DIRECTION_SENDONLY: return "sendonly";
    case SDP_DIRECTION_RECVONLY: return "recvonly";
    default: return "sendrecv";
  }
}

/// A header's value in a SIP message ("" when absent).
inline std::string header_value(const std::string& message, const std::string& name) {
  std::regex re("\r\n" + name + ":[ \t]*([^\r\n]*)", std::regex::icase);
  std::smatch m;
  return std::regex_search(message, m, re) ? m[1].str() : std::string();
}

/// The parameter `name` of a header value ("tag" of a From), "" when absent.
inline std::string parameter(const std::string& value, const std::string& name) {
  std::regex re(";" + name + "=([^;>\\s]+)", std::regex::icase);
  std::smatch m;
  return std::regex_search(value, m, re) ? m[1].str() : std::string();
}

/// The body of a SIP message ("" when it has none).
inline std::string body_of(const std::string& message) {
  const size_t at = message.find("\r\n\r\n");
  return at == std::string::npos ? std::string() : message.substr(at + 4);
}

/// A transport of a test run against SIPp: the device's setting and SIPp's -t.
struct SippTransport {
  const char* name;
  int device;        // 1 TCP, 2 UDP
  const char* sipp;  // "t1", "u1"
};
inline const SippTransport kSippTransports[] = {{"udp", 2, "u1"}, {"tcp", 1, "t1"}};

class GsmPeerBench {
 public:
  /// Empty when kamailio and baresip can run; else why not.
  static std::string missing() {
    std::string why = KamailioProxy::missing(false);
    return why.empty() ? BaresipPeer::missing() : why;
  }

  ~GsmPeerBench() {
    if (gsm_queue_) {
      drain_gsm();
      gsm_task_stop();
    }
    harness_.reset();
    if (gsm_queue_) {
      drain_gsm();
      zprDestroyMessageQueue(gsm_queue_);
      gsm_msgq = nullptr;
    }
    wire_.reset();
    reset_vcm();
    fsmdef_set_random_source(nullptr);
  }

  /// Starts kamailio, the device (registered as 1001 over `transport`: 2 UDP, 3 TLS to the
  /// setup's TLS port) with its call machines, and `baresips` user agents (2001, 2002 ...,
  /// set up as `far_end` says otherwise) registered at kamailio. `configure` runs before the
  /// device starts. Fatal failure otherwise.
  void start(const KamailioSetup& setup = {}, int baresips = 1, int transport = 2,
             const std::function<void()>& configure = nullptr, const siptest::BaresipSetup& far_end_setup = {}) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    log_name_ = std::string("gsm-") + info->test_suite_name() + "-" + info->name();
    for (char& c : log_name_) c = c == '/' ? '-' : c;
    reset_vcm();
    ASSERT_TRUE(kamailio_.start(setup, log_path(".log"))) << "kamailio did not start; see " << log_path(".log");
    wire_ = std::make_unique<siptest::WireCheck>(log_name_);
    const unsigned short server_port = transport == 3 ? setup.tls_port : kamailio_.port();
    harness_ = std::make_unique<siptest::Harness>(transport, server_port);
    siptest::set_text(CFGID_brixa1_address, kamailio_.address().c_str());
    siptest::set_int(CFGID_brixa1_sipPort, server_port);
    siptest::set_int(CFGID_brixa1_isValid, 1);
    siptest::prepare_call_registration();
    gsm_queue_ = zprCreateMessageQueue("GSMQ");
    gsm_msgq = gsm_queue_;
    gsm_task_start(gsm_queue_);
    gsm_set_initialized();
    if (configure) configure();
    harness_->start();
    ASSERT_TRUE(run_until([this] { return harness_->ccb(REG_CCB_START)->state == SIP_REG_STATE_REGISTERED; }))
        << "line 1 registers with kamailio; see " << log_path(".log");
    for (int i = 0; i < baresips; ++i) {
      auto peer = std::make_unique<BaresipPeer>();
      siptest::BaresipSetup far_end = far_end_setup;
      far_end.user = std::to_string(2001 + i);
      far_end.registrar = kamailio_.address() + ":" + std::to_string(kamailio_.port());
      std::string error;
      ASSERT_TRUE(peer->start(far_end, log_path("-baresip" + far_end.user + ".log"), error)) << error;
      const std::string aor = "AoR: " + far_end.user;
      ASSERT_TRUE(run_until([&] { return kamailio_.ul_dump().find(aor) != std::string::npos; }))
          << far_end.user << " registers with kamailio";
      baresips_.push_back(std::move(peer));
    }
  }

  /// Runs the GSM task, the SIP task and the stack clock until `done` holds; false after
  /// `seconds` of real time (a bound for a loaded machine, not a speed check).
  bool run_until(const std::function<bool()>& done, int seconds = 30) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < give_up) {
      drain_gsm();
      if (done()) return true;
      turn();
    }
    drain_gsm();
    return done();
  }

  /// `ticks` turns of 10 ms of stack clock each (as fast as the machine goes). With `sip_every`
  /// above 1 the SIP task gets a cycle only every that many ticks (its cycle waits on its queue
  /// and sockets; long stretches of clock with nothing on the wire need not pay for it).
  void advance(int ticks, int sip_every = 1) {
    for (int i = 0; i < ticks; ++i) {
      drain_gsm();
      if (sip_every <= 1 || (i + 1) % sip_every == 0) harness_->cycles(1);
      harness_->ticks(1);
    }
    drain_gsm();
  }

  // ---- the user ----
  uint16_t dial(const std::string& number) {
    const uint16_t call = cc_get_new_call_id();
    cc_int_offhook(CC_SRC_UI, CC_SRC_GSM, 0, 0, call, 1, nullptr, 0, 0);
    cc_int_dialstring(CC_SRC_UI, CC_SRC_GSM, call, 1, number.c_str(), nullptr, 0, CC_DIALED_TYPE_DN);
    drain_gsm();
    return call;
  }
  void feature(uint16_t call, uint32_t feature, cc_feature_data_t* data = nullptr) {
    cc_int_feature(CC_SRC_UI, CC_SRC_GSM, call, line_of(call), feature, data);
    drain_gsm();
  }
  void digits(uint16_t call, const std::string& number) {
    cc_int_dialstring(CC_SRC_UI, CC_SRC_GSM, call, line_of(call), number.c_str(), nullptr, 0, CC_DIALED_TYPE_DN);
    drain_gsm();
  }
  void hang_up(uint16_t call) {
    cc_int_onhook(CC_SRC_UI, CC_SRC_GSM, 0, 0, call, line_of(call), FALSE, 0);
    drain_gsm();
  }

  // ---- what happened ----
  int state(uint16_t call) const {
    const fsm_fcb_rec_t* fcb = fsm_get_fcb_by_call_id_and_type(call, FSM_TYPE_DEF);
    return fcb ? fcb->state : -1;
  }
  /// The call in `state` other than `except`, 0 when none.
  uint16_t call_in(int wanted, uint16_t except = 0) const {
    const fsmdef_dcb_t* dcbs = fsmdef_dcb_table();
    for (int i = 0; dcbs && i < FSM_MAX_CALLS; ++i) {
      if (dcbs[i].call_id && dcbs[i].call_id != except && dcbs[i].fcb && dcbs[i].fcb->state == wanted) {
        return dcbs[i].call_id;
      }
    }
    return 0;
  }
  /// Every message the device sent whose first line starts with `start` ("INVITE ", "SIP/2.0 200").
  std::vector<std::string> sent(const std::string& start) const {
    std::vector<std::string> out;
    const std::string all = wire_->all();
    for (size_t at = 0, end; at < all.size(); at = end + 6) {
      end = all.find("\n----\n", at);
      if (end == std::string::npos) break;
      std::string message = all.substr(at, end - at);
      if (message.rfind(start, 0) == 0) out.push_back(message);
    }
    return out;
  }
  size_t sent_count(const std::string& start) const { return sent(start).size(); }

  std::string aor(const std::string& user) const {
    return "sip:" + user + "@" + kamailio_.address() + ":" + std::to_string(kamailio_.port());
  }
  BaresipPeer& baresip(int index = 0) { return *baresips_.at(static_cast<size_t>(index)); }
  KamailioProxy& kamailio() { return kamailio_; }
  siptest::WireCheck& wire() { return *wire_; }
  std::string log_path(const std::string& suffix) const { return siptest::log_dir() + "/" + log_name_ + suffix; }
  const std::string& log_name() const { return log_name_; }

  /// Plays a SIPp scenario of sipstack/gsm/tests/peers as a far end that sends its first
  /// request to kamailio; `keys` fill its [keyword]s; `transport` is SIPp's ("u1" UDP, "t1"
  /// TCP). The process ends with the bench.
  void start_sipp(const std::string& scenario, const std::vector<std::pair<std::string, std::string>>& keys = {},
                  const std::string& transport = "u1") {
    const std::string sipp = peers::findProgram("sipp");
    ASSERT_FALSE(sipp.empty());
    const std::string base = log_path("-sipp");
    std::vector<std::string> argv = {sipp, "-sf", std::string(SPROCALL_SOURCE_DIR) + "/sipstack/gsm/tests/peers/" + scenario,
                                     kamailio_.address() + ":" + std::to_string(kamailio_.port()), "-i", "127.0.0.1",
                                     "-p", std::to_string(peers::freeSipPort()), "-m", "1", "-nostdin", "-timeout",
                                     "60s", "-trace_err", "-error_file", base + "-errors.log", "-trace_msg",
                                     "-message_file", base + "-messages.log", "-t", transport};
    for (const auto& [key, value] : keys) {
      argv.push_back("-key");
      argv.push_back(key);
      argv.push_back(value);
    }
    sipp_status_ = -1;
    ASSERT_TRUE(sipp_.start(argv, base + ".log"));
  }
  /// SIPp's exit status once it ended (0: its scenario ran through), -1 while it runs.
  int sipp_status() {
    if (sipp_status_ == -1) sipp_status_ = siptest::exit_status(sipp_.pid());
    return sipp_status_;
  }
  /// What SIPp logged about its messages (for failure reports).
  std::string sipp_messages() const {
    std::ifstream in(log_path("-sipp-messages.log"));
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

 private:
  uint16_t line_of(uint16_t call) const {
    const fsmdef_dcb_t* dcb = fsmdef_get_dcb_by_call_id(call);
    return dcb && dcb->line ? dcb->line : 1;
  }

  void drain_gsm() {
    if (!gsm_queue_) return;
    while (zprGetDepth(gsm_queue_) > 0) {
      zpr_msg_header_rec_t* header = nullptr;
      void* buffer = zprGetMessage(gsm_queue_, 0, &header);
      if (!header && !buffer) break;
      gsm_task_handle(header, buffer);
    }
  }

  void turn() {
    harness_->cycles(1);
    harness_->ticks(1);
  }

  std::string log_name_;
  KamailioProxy kamailio_;
  std::vector<std::unique_ptr<BaresipPeer>> baresips_;
  std::unique_ptr<siptest::WireCheck> wire_;
  std::unique_ptr<siptest::Harness> harness_;
  zprMsgQueue_t gsm_queue_ = nullptr;
  peers::ChildProcess sipp_;
  int sipp_status_ = -1;
};

}  // namespace gsmtest
