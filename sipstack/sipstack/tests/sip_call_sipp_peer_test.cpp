// The call machine against SIPp: as the caller (UAC scenarios) SIPp calls the device, which
// the scriptable call control answers; as the callee (UAS scenarios) SIPp answers the
// device's calls, refuses them or challenges them. tshark dissects every exchanged message.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "platform/testsupport/PeerProcess.h"
#include "platform/testsupport/UdpPort.h"
#include "sipstack/gsm/dialplan.h"
#include "sipstack/sipstack/ccsip_core.h"
#include "sipstack/sipstack/tests/fakes/cc_driver.h"
#include "sipstack/sipstack/tests/fakes/dns_srv_records.h"
#include "sipstack/testsupport/sip_peer_support.h"
#include "sipstack/testsupport/sip_stack_harness.h"

// The real dispatch runs here: nothing is recorded in place of it.
namespace sipfake {
void clear() {}
}  // namespace sipfake

namespace {

struct TransportCase {
  const char* name;
  int transport;  // 1 TCP, 2 UDP
  const char* sipp_transport;
};

std::string scenario(const char* name) {
  return std::string(SPROCALL_SOURCE_DIR) + "/sipstack/sipstack/tests/peers/" + name;
}

class SippCall : public ::testing::TestWithParam<TransportCase> {
 protected:
  void SetUp() override {
    sipp_ = peers::findProgram("sipp");
    if (sipp_.empty()) GTEST_SKIP() << "sipp is not installed (scripts/install-deps installs sip-tester)";
    port_ = GetParam().transport == 1 ? peers::freeTcpPort() : siptest::free_udp_port();
    local_ = siptest::free_udp_port();
  }
  void TearDown() override {
    if (release_fd_ != -1) close(release_fd_);
    harness_.reset();
    driver_.reset();
    wire_.reset();
  }

  // SIPp as the call-control server's side: a UAS scenario listening on port_, or a UAC
  // scenario that calls the device.
  void start_sipp(const char* file, bool calls_device, const char* local_ip = "127.0.0.1") {
    std::string name = std::string(file);
    name = "call-" + name.substr(0, name.find('.')) + "-" + GetParam().name;
    log_name_ = name;
    std::vector<std::string> argv = {sipp_, "-sf", scenario(file), "-i", local_ip, "-p", std::to_string(port_),
                                     "-t", GetParam().sipp_transport, "-m", "1", "-nostdin", "-timeout", "30s",
                                     "-trace_err", "-error_file", siptest::log_dir() + "/" + name + "-errors.log",
                                     "-trace_msg", "-message_file", siptest::log_dir() + "/" + name + "-messages.log"};
    if (calls_device) {
      argv.push_back("127.0.0.1:" + std::to_string(local_));
    } else if (GetParam().transport == 2) {
      // SIPp answers the source of a request; the stack listens on its SIP port.
      argv.push_back("-rsa");
      argv.push_back("127.0.0.1:" + std::to_string(local_));
    }
    ASSERT_TRUE(sipp_process_.start(argv, siptest::log_dir() + "/" + name + ".log"));
    if (!calls_device && GetParam().transport == 1) {
      ASSERT_TRUE(peers::waitForTcpPort(port_, 10000));
    } else if (!calls_device) {
      ASSERT_TRUE(peers::waitForUdpPort(port_, 10000)) << "SIPp did not bind UDP port " << port_;
    }
  }

  void start_stack(const std::function<void()>& configure = nullptr) {
    wire_ = std::make_unique<siptest::WireCheck>(log_name_);
    harness_ = std::make_unique<siptest::Harness>(GetParam().transport, port_, local_);
    siptest::set_int(CFGID_sipInviteRetx, 6);
    gGlobInfo.backup_active_count = 0;  // a call of an earlier test may have moved to a backup proxy
    if (configure) configure();
    driver_ = std::make_unique<siptest::CcDriver>();
    driver_->set_auto_answer(true);
    harness_->start();
    ASSERT_TRUE(sip.taskInited.load());
  }

  // Runs the stack and call control until SIPp ends (or `until` holds); SIPp's exit status.
  int run(const std::function<void()>& each = nullptr, int cycles = 2400) {
    int status = -1;
    harness_->run_until([&] {
      driver_->poll();
      if (each) each();
      status = siptest::exit_status(sipp_process_.pid());
      return status != -1;
    }, cycles);
    driver_->poll();
    return status;
  }

  // Hangs call `id` up the first time it is connected and active; true at that moment.
  bool hang_up_once_active(uint16_t id, bool& released) {
    if (released || !driver_->saw(CC_MSG_CONNECTED) || harness_->ccb(0)->state != SIP_STATE_ACTIVE) return false;
    driver_->release(id);
    released = true;
    return true;
  }

  // The device calls SIPp (the scenario), which answers; the device hangs up once the call is
  // active. Over UDP call control is done with the call before a challenge to the BYE comes:
  // it is answered from what the ended call left. Over TCP nothing keeps an ended call (no
  // retransmissions), so the challenge reaches the call still releasing.
  void call_and_hang_up(const char* scenario) {
    start_sipp(scenario, false);
    start_stack();
    uint16_t id = driver_->setup("2002", siptest::cc_answer_sdp(21000));
    bool released = false;
    EXPECT_EQ(run([&] {
                if (hang_up_once_active(id, released) && GetParam().transport == 2) driver_->release_complete(id);
              }),
              0)
        << "see " << log_name_ << "-errors.log";
    ASSERT_TRUE(released);
  }

  // Like run(), with the stack's clock running ahead of the test's time so that its timers
  // (retransmissions, expiries) run out within a second or so: 100 ms of it per cycle and,
  // while `skip(whether SIPp ended)` holds, straight on to the next timer's expiry once the
  // stack and call control have been quiet for kQuietCycles cycles (each waits up to 25 ms for
  // the peer). Goes on after SIPp ended until `done`.
  int run_clocked(const std::function<void()>& each, const std::function<bool()>& done,
                  const std::function<bool(bool)>& skip, int cycles) {
    constexpr int kQuietCycles = 4;
    int status = -1;
    int quiet = 0;
    for (int i = 0; i < cycles; ++i) {
      driver_->poll();
      if (each) each();
      if (status == -1) status = siptest::exit_status(sipp_process_.pid());
      if (status != -1 && done()) break;
      const size_t heard = driver_->events().size();
      const int handled = sip_platform_task_cycle();
      driver_->poll();
      quiet = handled == 0 && driver_->events().size() == heard ? quiet + 1 : 0;
      if (quiet >= kQuietCycles && skip(status != -1)) {
        harness_->skip_to_next_timer();
        quiet = 0;
      } else {
        harness_->ticks(10);
      }
    }
    driver_->poll();
    return status;
  }

  // Ends a scenario that waits for the test once the device has given up (uas_silent.xml): an
  // OPTIONS in the call SIPp took, from a socket of the test's own.
  void release_waiting_sipp() {
    const std::string wire = wire_->all();
    const size_t at = wire.find("Call-ID: ");
    ASSERT_NE(at, std::string::npos) << "the device sent no request: " << wire;
    const std::string call_id = wire.substr(at + 9, wire.find("\r\n", at) - at - 9);
    const bool udp = GetParam().transport == 2;
    release_fd_ = socket(AF_INET, udp ? SOCK_DGRAM : SOCK_STREAM, 0);
    struct sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port_);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(release_fd_, reinterpret_cast<struct sockaddr*>(&to), sizeof(to)), 0);
    const std::string options = std::string("OPTIONS sip:2002@127.0.0.1:") + std::to_string(port_) +
                                " SIP/2.0\r\nVia: SIP/2.0/" + (udp ? "UDP" : "TCP") + " 127.0.0.1:" +
                                std::to_string(siptest::bound_port(release_fd_)) +
                                ";branch=z9hG4bK-test-ends\r\nFrom: <sip:test@127.0.0.1>;tag=test-ends\r\n"
                                "To: <sip:2002@127.0.0.1>\r\nCall-ID: " + call_id +
                                "\r\nCSeq: 1 OPTIONS\r\nMax-Forwards: 70\r\nContent-Length: 0\r\n\r\n";
    ASSERT_EQ(send(release_fd_, options.data(), options.size(), 0), static_cast<ssize_t>(options.size()));
  }

  void check_wire(size_t at_least) {
    int frames = 0;
    int malformed = 0;
    EXPECT_GE(wire_->size(), at_least);
    if (!wire_->check(&frames, &malformed)) {
      ADD_FAILURE() << "tshark or text2pcap is missing";
      return;
    }
    EXPECT_EQ(malformed, 0) << wire_->all();
  }

  std::string sipp_;
  uint16_t port_ = 0;
  uint16_t local_ = 0;
  peers::ChildProcess sipp_process_;
  std::unique_ptr<siptest::Harness> harness_;
  std::unique_ptr<siptest::CcDriver> driver_;
  std::unique_ptr<siptest::WireCheck> wire_;
  std::string log_name_;
  int release_fd_ = -1;
};

class SippCallsDevice : public SippCall {};
class DeviceCallsSipp : public SippCall {};

TEST_P(SippCallsDevice, AnsweredCallCarriesMidCallRequestsReferAndBye) {
  start_stack();
  start_sipp("uac_midcall.xml", true);
  EXPECT_EQ(run(), 0) << "see " << log_name_ << "-errors.log";
  std::vector<std::string> names = driver_->names();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names[0], "SETUP");
  EXPECT_TRUE(driver_->saw(CC_MSG_CONNECTED_ACK));
  bool new_media = false;
  bool transfer = false;
  for (const auto& event : driver_->events()) {
    new_media |= event.msg_id == CC_MSG_FEATURE && event.feature == CC_FEATURE_NEW_MEDIA;
    transfer |= event.msg_id == CC_MSG_FEATURE && event.feature == CC_FEATURE_BLIND_XFER;
  }
  EXPECT_TRUE(new_media);
  EXPECT_TRUE(transfer);
  check_wire(10);
}

TEST_P(SippCallsDevice, CancelOfTheRingingCallGets487) {
  start_stack();
  driver_->set_answer_incoming(false);
  start_sipp("uac_cancel.xml", true);
  EXPECT_EQ(run(), 0) << "see " << log_name_ << "-errors.log";
  EXPECT_TRUE(driver_->saw(CC_MSG_RELEASE, CC_CAUSE_NORMAL));
  check_wire(4);
}

TEST_P(SippCallsDevice, ReferWithTagsOfNoDialogGets481) {
  start_stack();
  start_sipp("uac_refer_wrong_tags.xml", true);
  EXPECT_EQ(run(), 0) << "see " << log_name_ << "-errors.log";
  EXPECT_TRUE(driver_->saw(CC_MSG_CONNECTED_ACK));
  for (const auto& event : driver_->events()) {
    EXPECT_FALSE(event.msg_id == CC_MSG_FEATURE &&
                 (event.feature == CC_FEATURE_XFER || event.feature == CC_FEATURE_BLIND_XFER))
        << "no transfer reaches call control";
  }
  EXPECT_TRUE(driver_->saw(CC_MSG_RELEASE, CC_CAUSE_NORMAL)) << "the real dialog still ends by its BYE";
}

TEST_P(SippCallsDevice, MessageWaitingNotifyFromAStrangerIsDropped) {
  start_stack();
  // 127.0.0.2 is neither the call-control server nor a line's proxy.
  start_sipp("uac_mwi_stranger.xml", true, "127.0.0.2");
  EXPECT_EQ(run(), 0) << "the stranger got an answer; see " << log_name_ << "-errors.log";
  EXPECT_FALSE(driver_->saw(CC_MSG_MWI));
}

TEST_P(DeviceCallsSipp, AnsweredCallIsAcknowledgedAndHungUp) {
  start_sipp("uas_answer.xml", false);
  start_stack();
  uint16_t id = driver_->setup("2002", siptest::cc_answer_sdp(21000));
  bool released = false;
  EXPECT_EQ(run([&] { hang_up_once_active(id, released); }), 0)
      << "see " << log_name_ << "-errors.log";
  std::vector<std::string> expected = {"PROCEEDING", "ALERTING", "CONNECTED", "RELEASE_COMPLETE", "RELEASE_COMPLETE"};
  EXPECT_EQ(driver_->names(), expected);
  check_wire(0);
}

TEST_P(DeviceCallsSipp, BusyIsAcknowledgedAndReportedAsBusy) {
  start_sipp("uas_busy.xml", false);
  start_stack();
  driver_->setup("2002", siptest::cc_answer_sdp(21000));
  EXPECT_EQ(run(), 0) << "see " << log_name_ << "-errors.log";
  EXPECT_TRUE(driver_->saw(CC_MSG_RELEASE, CC_CAUSE_BUSY));
}

TEST_P(DeviceCallsSipp, ChallengeIsAnsweredWithTheLinesCredentials) {
  start_sipp("uas_auth.xml", false);
  start_stack();
  uint16_t id = driver_->setup("2002", siptest::cc_answer_sdp(21000));
  bool released = false;
  EXPECT_EQ(run([&] { hang_up_once_active(id, released); }), 0)
      << "verifyauth refused the answer; see " << log_name_ << "-errors.log";
  EXPECT_TRUE(released) << "the challenged call was answered";
}

TEST_P(DeviceCallsSipp, ChallengedByeOfAnEndedCallSatisfiesAStrictServer) {
  ASSERT_NO_FATAL_FAILURE(call_and_hang_up("uas_bye_auth.xml"));
  const std::string wire = wire_->all();
  EXPECT_EQ(wire.find("403 Forbidden"), std::string::npos) << "verifyauth refused the digest: " << wire;
  EXPECT_NE(wire.find("Authorization: Digest"), std::string::npos) << wire;
}

// A server that challenges every BYE, however it is authenticated: the device answers three
// challenges and then gives up, as it does for INVITE and REGISTER, instead of sending BYEs
// without end.
TEST_P(DeviceCallsSipp, EndlesslyChallengedByeIsSentAgainThreeTimesOnly) {
  ASSERT_NO_FATAL_FAILURE(call_and_hang_up("uas_bye_auth_always.xml"));
  int byes = 0;
  int authorized = 0;
  const std::string wire = wire_->all();
  for (size_t at = 0; at != std::string::npos; at = wire.find("\n----\n", at + 1)) {
    const size_t start = at == 0 ? 0 : at + 6;
    if (wire.compare(start, 4, "BYE ") != 0) continue;
    ++byes;
    const std::string message = wire.substr(start, wire.find("\n----\n", start) - start);
    authorized += message.find("Authorization: Digest") != std::string::npos;
  }
  EXPECT_EQ(4, byes) << wire;
  EXPECT_EQ(3, authorized) << wire;
}

TEST_P(DeviceCallsSipp, DroppingAConferenceParticipantIsAReferTheFarEndTakesInTheDialog) {
  start_sipp("uas_drop_participant.xml", false);
  start_stack();
  uint16_t id = driver_->setup("2002", siptest::cc_answer_sdp(21000));
  bool asked = false;
  bool released = false;
  EXPECT_EQ(run([&] {
              if (!asked && driver_->saw(CC_MSG_CONNECTED) && harness_->ccb(0)->state == SIP_STATE_ACTIVE) {
                cc_feature_data_t data = {};
                snprintf(data.rm_participant.target_uri, sizeof(data.rm_participant.target_uri), "%s",
                         "sip:conf-7@192.0.2.20");
                snprintf(data.rm_participant.participant_call_id, sizeof(data.rm_participant.participant_call_id),
                         "%s", "leg-3@192.0.2.20");
                driver_->feature(id, CC_FEATURE_RM_CONF_PARTICIPANT, &data);
                asked = true;
              }
              if (asked && !released && driver_->saw(CC_MSG_FEATURE_ACK, CC_CAUSE_OK)) {
                driver_->release(id);
                released = true;
              }
            }),
            0)
      << "see " << log_name_ << "-errors.log";
  EXPECT_TRUE(released) << "the far end's 202 acknowledged the feature";
}

TEST_P(DeviceCallsSipp, RedirectionIsFollowedToTheContact) {
  start_sipp("uas_redirect.xml", false);
  start_stack();
  driver_->setup("2002", siptest::cc_answer_sdp(21000));
  EXPECT_EQ(run(), 0) << "see " << log_name_ << "-errors.log";
  EXPECT_TRUE(driver_->saw(CC_MSG_RELEASE, CC_CAUSE_BUSY));
}

TEST_P(DeviceCallsSipp, SilentFarEndTimesTheCallOut) {
  start_sipp("uas_silent.xml", false);
  start_stack();
  // Over TCP nothing is retransmitted: the INVITE's own expiry ends the attempt.
  if (GetParam().transport == 1) siptest::set_int(CFGID_timerInviteExpires, 20);
  driver_->setup("2002", siptest::cc_answer_sdp(21000));
  // The retransmissions (UDP) or the INVITE's own expiry (TCP) run out; then SIPp is let go.
  bool let_go = false;
  int status = run_clocked(
      [&] {
        if (!let_go && driver_->saw(CC_MSG_RELEASE)) {
          let_go = true;
          release_waiting_sipp();
        }
      },
      [&] { return driver_->saw(CC_MSG_RELEASE); }, [&](bool) { return !driver_->saw(CC_MSG_RELEASE); }, 2500);
  EXPECT_EQ(status, 0) << "see " << log_name_ << "-errors.log";
  EXPECT_TRUE(driver_->saw(CC_MSG_RELEASE)) << "call control hears that the call failed; state "
                                             << harness_->ccb(0)->state << ", heard "
                                             << ::testing::PrintToString(driver_->names());
  EXPECT_FALSE(driver_->saw(CC_MSG_CONNECTED));
  if (GetParam().transport == 1) {
    EXPECT_TRUE(driver_->saw(CC_MSG_RELEASE, CC_CAUSE_NO_USER_ANS));
  }
  size_t invites = 0;
  const std::string wire = wire_->all();
  for (size_t at = wire.find(" INVITE\r\n"); at != std::string::npos; at = wire.find(" INVITE\r\n", at + 1)) ++invites;
  // UDP: the INVITE and its retransmissions (sipInviteRetx 6); TCP: the INVITE alone.
  EXPECT_EQ(invites, GetParam().transport == 2 ? 7u : 1u) << wire;
}

// A line working through its own proxies (reached over UDP only).
class DeviceCallsSippThroughProxies : public SippCall {};

TEST_P(DeviceCallsSippThroughProxies, SilentPrimaryProxyHandsTheCallToTheBackupProxy) {
  int silent = siptest::udp_socket();
  start_sipp("uas_answer.xml", false);
  start_stack([&] {
    // The line's primary proxy never answers; SIPp is its backup proxy.
    siptest::set_text(CFGID_LINE_ProxyAddr, "127.0.0.1");
    siptest::set_int(CFGID_LINE_ProxyPort, siptest::bound_port(silent));
    siptest::set_text(CFGID_backupProxy, "127.0.0.1");
    siptest::set_int(CFGID_backupProxyPort, port_);
  });
  uint16_t id = driver_->setup("2002", siptest::cc_answer_sdp(21000));
  bool released = false;
  // The primary's 64 s pass, quickly while nobody answers.
  int status = run_clocked([&] { hang_up_once_active(id, released); }, [] { return true; },
                           [&](bool) { return !driver_->saw(CC_MSG_PROCEEDING); }, 4000);
  EXPECT_EQ(status, 0) << "see " << log_name_ << "-errors.log";
  EXPECT_TRUE(released) << "the backup proxy answered; heard " << ::testing::PrintToString(driver_->names());
  EXPECT_FALSE(driver_->saw(CC_MSG_RELEASE));
  int at_primary = 0;
  for (std::string got = siptest::recv_datagram(silent, 0); !got.empty(); got = siptest::recv_datagram(silent, 0)) {
    if (got.rfind("INVITE", 0) == 0) ++at_primary;
  }
  EXPECT_EQ(at_primary, 7) << "the INVITE and its six retransmissions went to the primary first";
  close(silent);
}

TEST_P(DeviceCallsSippThroughProxies, EmergencyTemplateCallsTheEmergencyServer) {
  int proxy = siptest::udp_socket();
  start_sipp("uas_answer.xml", false);
  start_stack([&] {
    // The line's proxy only listens; SIPp is the emergency server the template routes to (the
    // scenario answers 2002: the template rewrites the emergency number to it).
    siptest::set_text(CFGID_LINE_ProxyAddr, "127.0.0.1");
    siptest::set_int(CFGID_LINE_ProxyPort, siptest::bound_port(proxy));
    siptest::set_text(CFGID_emergencyProxy, "127.0.0.1");
    siptest::set_int(CFGID_emergencyProxyPort, port_);
    const std::string plan = R"(<DIALTEMPLATE><TEMPLATE MATCH="911" REWRITE="2002" ROUTE="Emergency"/></DIALTEMPLATE>)";
    EXPECT_EQ(dp_init_template(plan.c_str(), static_cast<int>(plan.size())), 0);
  });
  uint16_t id = driver_->setup("911", siptest::cc_answer_sdp(21000));
  bool released = false;
  EXPECT_EQ(run([&] { hang_up_once_active(id, released); }), 0) << "see " << log_name_ << "-errors.log";
  EXPECT_TRUE(released) << "the emergency server answered; heard " << ::testing::PrintToString(driver_->names());
  EXPECT_EQ(siptest::recv_datagram(proxy, 0), "") << "nothing of the call went to the proxy";
  EXPECT_NE(wire_->all().find("INVITE sip:2002@127.0.0.1 SIP/2.0"), std::string::npos)
      << "the rewritten number went to the emergency server: " << wire_->all();
  FreeDialTemplates();
  close(proxy);
  check_wire(0);
}

TEST_P(DeviceCallsSippThroughProxies, NamedPrimaryProxyIsReachedAtItsNewAddressAfterTheLookUp) {
  // The name first points at a host on 127.0.0.2 that never answers; while the INVITE is being
  // retransmitted there, the record moves to SIPp.
  const char* name = "proxy-b.sprocall.test";
  int dead = socket(AF_INET, SOCK_DGRAM, 0);
  struct sockaddr_in at = {};
  at.sin_family = AF_INET;
  inet_pton(AF_INET, "127.0.0.2", &at.sin_addr);
  ASSERT_EQ(bind(dead, reinterpret_cast<struct sockaddr*>(&at), sizeof(at)), 0);
  siptest::publish_srv(name, "127.0.0.2", siptest::bound_port(dead));
  start_sipp("uas_answer_named_proxy.xml", false);
  start_stack([&] {
    siptest::set_text(CFGID_LINE_ProxyAddr, name);
    siptest::set_int(CFGID_LINE_ProxyPort, siptest::bound_port(dead));
  });
  uint16_t id = driver_->setup("2002", siptest::cc_answer_sdp(21000));
  bool released = false;
  int at_old = 0;
  // The old address's 64 s pass, quickly while nobody answers.
  int status = run_clocked(
      [&] {
        for (std::string got = siptest::recv_datagram(dead, 0); !got.empty(); got = siptest::recv_datagram(dead, 0)) {
          if (got.rfind("INVITE", 0) == 0 && ++at_old == 1) siptest::publish_srv(name, "127.0.0.1", port_);
        }
        hang_up_once_active(id, released);
      },
      [] { return true; }, [&](bool) { return !driver_->saw(CC_MSG_PROCEEDING); }, 4000);
  siptest::publish_srv(name, "", 0);
  EXPECT_EQ(status, 0) << "see " << log_name_ << "-errors.log";
  EXPECT_TRUE(released) << "SIPp answered at the new address; heard " << ::testing::PrintToString(driver_->names());
  EXPECT_FALSE(driver_->saw(CC_MSG_RELEASE));
  EXPECT_EQ(at_old, 7) << "the INVITE and its six retransmissions went to the old address first";
  close(dead);
  check_wire(0);
}

// The call-control server reached over TCP.
class DeviceCallsSippOverTcp : public SippCall {};

TEST_P(DeviceCallsSippOverTcp, RingingCallStillTimesOutWhenTheServerGoesAway) {
  start_sipp("uas_ring_then_close.xml", false);
  start_stack();
  siptest::set_int(CFGID_timerInviteExpires, 20);
  driver_->setup("2002", siptest::cc_answer_sdp(21000));
  // The INVITE's 20 s expiry passes, quickly once the server has gone.
  int status = run_clocked(nullptr, [&] { return driver_->saw(CC_MSG_RELEASE); },
                           [](bool sipp_ended) { return sipp_ended; }, 2500);
  EXPECT_EQ(status, 0) << "see " << log_name_ << "-errors.log";
  EXPECT_TRUE(driver_->saw(CC_MSG_ALERTING));
  EXPECT_TRUE(driver_->saw(CC_MSG_RELEASE, CC_CAUSE_NO_USER_ANS))
      << "heard " << ::testing::PrintToString(driver_->names());
}

const TransportCase kUdpOnly[] = {{"udp", 2, "u1"}};
const TransportCase kBoth[] = {{"udp", 2, "u1"}, {"tcp", 1, "t1"}};
const TransportCase kTcpOnly[] = {{"tcp", 1, "t1"}};

INSTANTIATE_TEST_SUITE_P(Transports, SippCallsDevice, ::testing::ValuesIn(kUdpOnly),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Transports, DeviceCallsSipp, ::testing::ValuesIn(kBoth),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Transports, DeviceCallsSippThroughProxies, ::testing::ValuesIn(kUdpOnly),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Transports, DeviceCallsSippOverTcp, ::testing::ValuesIn(kTcpOnly),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
