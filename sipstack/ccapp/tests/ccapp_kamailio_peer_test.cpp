// The whole stack as an embedding program drives it, against kamailio as the call-control
// server: create and start bring the device in service with its line bound at the registrar
// (the configuration fetch answered with a fixture document), and destroy joins the four task
// threads; twice in one process. The host places a call to baresip, holds, resumes and ends it,
// and reads the call log; it starts a transfer and consults a second baresip. With SIPp as the
// call-control server on the far end of both calls, the host completes a transfer: the REFER
// names the consultation dialog to replace; and asks the server, in a REFER out of any dialog,
// to join the two calls in a conference. A conference bridge played by SIPp sends its roster
// in INFO.
// Registrars that answer at once without a challenge bring the device in service; a refusal is
// the cause of the outage the host is told.
// After an outage (the server refuses the registration) the alarm the host kept reaches the
// server's alarm service (SIPp behind kamailio) once, at the next start.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sipstack/ccapp/ccapi_call.h"
#include "sipstack/ccapp/ccapi_call_info.h"
#include "sipstack/ccapp/ccapi_call_log.h"
#include "sipstack/ccapp/ccapi_config.h"
#include "sipstack/ccapp/ccapi_device.h"
#include "sipstack/ccapp/ccapi_service.h"
#include "sipstack/ccapp/ccapi_types.h"
#include "sipstack/ccapp/tests/fakes/host_recorder.h"
#include "sipstack/common/zpr_msgq.h"
#include "sipstack/common/zpr_timer.h"
#include "sipstack/gsm/cc_msg.h"
#include "sipstack/sipstack/ccsip_transport_send.h"
#include "sipstack/src-common/ccinit.h"
#include "platform/testsupport/PeerProcess.h"
#include "platform/testsupport/UdpPort.h"
#include "sipstack/testsupport/baresip_peer.h"
#include "sipstack/testsupport/kamailio_proxy.h"
#include "sipstack/testsupport/sip_peer_support.h"

namespace ccapptest {
namespace {

using siptest::KamailioProxy;
using siptest::KamailioSetup;

// A device document of tests/data with its @KEY@ placeholders filled in.
std::string device_document(const std::string& name, const std::vector<std::pair<std::string, std::string>>& values) {
  std::ifstream in(std::string(SPROCALL_SOURCE_DIR) + "/sipstack/ccapp/tests/data/" + name);
  std::stringstream text;
  text << in.rdbuf();
  std::string doc = text.str();
  for (const auto& [key, value] : values) {
    for (size_t at = doc.find(key); at != std::string::npos; at = doc.find(key)) doc.replace(at, key.size(), value);
  }
  return doc;
}

std::string fixture(const std::string& server, unsigned short port, unsigned short local_port) {
  return device_document("kamailio.cnf.xml",
                         {{"@SERVER@", server}, {"@PORT@", std::to_string(port)}, {"@LOCAL_PORT@", std::to_string(local_port)}});
}

// Waits (bounded for a loaded machine, not a speed check) until `done` holds.
template <typename Done>
bool eventually(Done done, int seconds = 30) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < give_up) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

bool recorded(HostEvent::Kind kind, const std::function<bool(const HostEvent&)>& match) {
  for (const auto& event : HostRecorder::instance().events(kind)) {
    if (match(event)) return true;
  }
  return false;
}

// A test that stops half-way still takes the stack down, so that the next one starts clean.
class CcappKamailio : public ::testing::Test {
 protected:
  void TearDown() override {
    if (ccapp_thread || sip_thread) CCAPI_Service_destroy();
    HostRecorder::instance().on_call = nullptr;
  }
};

// Create and start the service, and answer the configuration fetch with `doc`.
void start_service_with(const std::string& doc) {
  HostRecorder& host = HostRecorder::instance();
  ASSERT_EQ(CCAPI_Service_create("SEP001B0C0A002F"), 0);
  ASSERT_NE(sip_thread, nullptr);
  ASSERT_NE(gsm_thread, nullptr);
  ASSERT_NE(misc_app_thread, nullptr);
  ASSERT_NE(ccapp_thread, nullptr);
  CCAPI_Device_IP_Update(CC_DEVICE_ID, "127.0.0.1", "lo", 1, "127.0.0.1", "lo", 1, 0);
  ASSERT_EQ(CCAPI_Service_start(), 0);
  // The host fetches the configuration (as the program does, off the stack's task).
  ASSERT_TRUE(eventually([&] {
    std::lock_guard<std::mutex> lock(host.mutex);
    return host.config_fetches > 0;
  }));
  CCAPI_Config_response(CC_DEVICE_ID, doc.c_str(), 1);
}

// Create and start the service, and answer the configuration fetch naming `server`:`port` as
// the call-control server.
void start_service(const std::string& server, unsigned short port, unsigned short local_port) {
  start_service_with(fixture(server, port, local_port));
}

// Create, start, answer the configuration fetch and wait for service and the binding.
void bring_in_service(const KamailioProxy& kamailio, unsigned short local_port) {
  HostRecorder::instance().reset();
  start_service(kamailio.address(), kamailio.port(), local_port);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(eventually([] {
    return recorded(HostEvent::kDevice, [](const HostEvent& event) { return event.state == CC_STATE_INS; });
  })) << "the device comes in service";
  ASSERT_TRUE(eventually([] {
    return recorded(HostEvent::kLine, [](const HostEvent& event) { return event.text == "1001" && event.state == 1; });
  })) << "line 1001 reports its registration";
  ASSERT_TRUE(eventually([&] { return kamailio.ul_dump().find("AoR: 1001") != std::string::npos; }))
      << kamailio.ul_dump();
}

void destroy_service() {
  ASSERT_EQ(CCAPI_Service_destroy(), 0);
  EXPECT_EQ(sip_thread, nullptr);
  EXPECT_EQ(gsm_thread, nullptr);
  EXPECT_EQ(misc_app_thread, nullptr);
  EXPECT_EQ(ccapp_thread, nullptr);
}

TEST_F(CcappKamailio, CreateAndStartBringTheDeviceInServiceAndDestroyJoinsTheTasksTwice) {
  const std::string why = KamailioProxy::missing(false);
  if (!why.empty()) GTEST_SKIP() << why;
  KamailioProxy kamailio;
  const std::string log = ::testing::TempDir() + "ccapp-kamailio.log";
  ASSERT_TRUE(kamailio.start({}, log)) << "kamailio did not start; see " << log;

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    bring_in_service(kamailio, static_cast<unsigned short>(5160 + round));
    if (HasFatalFailure()) return;
    destroy_service();
    EXPECT_TRUE(eventually([&] { return kamailio.ul_dump().find("AoR: 1001") == std::string::npos; }, 10))
        << "destroy unregisters the line: " << kamailio.ul_dump();
  }
}

// Many registrars trust their network and save a binding at once, answering the first
// REGISTER with 200: the device comes in service without ever being challenged.
TEST_F(CcappKamailio, ARegistrarThatAnswersAtOnceWithoutAChallengeBringsTheDeviceInService) {
  const std::string why = KamailioProxy::missing(false);
  if (!why.empty()) GTEST_SKIP() << why;
  KamailioProxy kamailio;
  KamailioSetup setup;
  setup.authenticate = false;
  const std::string log = ::testing::TempDir() + "ccapp-kamailio-open.log";
  ASSERT_TRUE(kamailio.start(setup, log)) << "kamailio did not start; see " << log;
  bring_in_service(kamailio, 5165);
  if (HasFatalFailure()) return;
  destroy_service();
}

// A registrar that refuses the line outright, at the first attempt after a start: the host is
// told the refusal (24) as the cause of the outage, and no later step of the same outage (the
// connections torn down, 14) takes its place. Twice in one process: the second outage is told
// as well.
TEST_F(CcappKamailio, ARefusedRegistrationTellsTheHostTheRefusalAsTheOneCauseOfTheOutage) {
  const std::string why = KamailioProxy::missing(false);
  if (!why.empty()) GTEST_SKIP() << why;
  HostRecorder& host = HostRecorder::instance();
  for (const char* code : {"403", "404"}) {
    SCOPED_TRACE(code);
    host.reset();
    KamailioProxy refusing;
    KamailioSetup setup;
    setup.first_route = std::string("  if (is_method(\"REGISTER\")) { sl_send_reply(\"") + code +
                        "\", \"Refused\"); exit; }\n";
    const std::string log = ::testing::TempDir() + "ccapp-kamailio-refusing-" + code + ".log";
    ASSERT_TRUE(refusing.start(setup, log)) << "kamailio did not start; see " << log;
    start_service(refusing.address(), refusing.port(), 5175);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(eventually([&] {
      std::lock_guard<std::mutex> lock(host.mutex);
      return host.unreg_reason == CC_UNREG_REASON_PHONE_REG_REJ;
    })) << "the refusal is the reason the host holds";
    destroy_service();
    std::lock_guard<std::mutex> lock(host.mutex);
    std::vector<int> outage;  // what the host was told after the start ("initialized", 25)
    for (int reason : host.unreg_reasons_told) {
      if (reason != CC_UNREG_REASON_INITIALIZED) outage.push_back(reason);
    }
    EXPECT_EQ(outage, std::vector<int>{CC_UNREG_REASON_PHONE_REG_REJ});
    EXPECT_NE(host.stored_alarm.find("name=\"ReasonForOutOfService\">24<"), std::string::npos) << host.stored_alarm;
  }
}

std::vector<std::string> participant_names(cc_call_handle_t handle) {
  std::vector<std::string> names;
  cc_callinfo_ref_t info = CCAPI_Call_getCallInfo(handle);
  if (!info) return names;
  cc_participant_ref_t participants[8] = {};
  int count = 8;
  CCAPI_CallInfo_getConfParticipants(info, participants, &count);
  for (int i = 0; i < count; ++i) {
    const char* name = CCAPI_CallInfo_getConfParticipantName(info, participants[i]);
    names.push_back(name ? name : "");
  }
  CCAPI_Call_releaseCallInfo(info);
  return names;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(CcappKamailio, TheBridgesRosterInInfoIsReadableAndADtmfInfoKeepsIt) {
  std::string why = KamailioProxy::missing(false);
  if (why.empty() && peers::findProgram("sipp").empty()) why = "sipp is not installed (scripts/install-deps installs it)";
  if (!why.empty()) GTEST_SKIP() << why;
  KamailioProxy kamailio;
  const std::string log = ::testing::TempDir() + "ccapp-kamailio-roster.log";
  ASSERT_TRUE(kamailio.start({}, log)) << "kamailio did not start; see " << log;
  bring_in_service(kamailio, 5170);
  if (HasFatalFailure()) return;

  const std::string base = ::testing::TempDir() + "ccapp-roster-sipp";
  peers::ChildProcess sipp;
  ASSERT_TRUE(sipp.start({peers::findProgram("sipp"), "-sf",
                          std::string(SPROCALL_SOURCE_DIR) + "/sipstack/ccapp/tests/peers/uac_conference_info.xml",
                          kamailio.address() + ":" + std::to_string(kamailio.port()), "-i", "127.0.0.1", "-p",
                          std::to_string(peers::freeUdpPort()), "-m", "1", "-nostdin", "-timeout", "60s",
                          "-trace_msg", "-message_file", base + "-messages.log"},
                         base + ".log"));
  cc_call_handle_t call = 0;
  ASSERT_TRUE(eventually([&] {
    for (const auto& event : HostRecorder::instance().events(HostEvent::kCall)) {
      if (event.state == RINGIN) call = event.handle;
    }
    return call != 0;
  })) << "the bridge's call rings";
  EXPECT_EQ(CCAPI_Call_answerCall(call, CC_SDP_DIRECTION_SENDRECV), 0);

  const std::vector<std::string> roster = {"Desk 1001", "Lina Orrest"};
  ASSERT_TRUE(eventually([] {
    return recorded(HostEvent::kCall,
                    [](const HostEvent& event) { return event.event == CCAPI_CALL_EV_CONF_PARTICIPANT_INFO; });
  })) << read_file(base + "-messages.log");
  EXPECT_EQ(participant_names(call), roster);
  // The DTMF relay INFO is answered (refused) and the roster stands (the bridge waits before its
  // BYE).
  EXPECT_TRUE(eventually([&] {
    const std::string messages = read_file(base + "-messages.log");
    const size_t dtmf = messages.find("CSeq: 3 INFO");
    return dtmf != std::string::npos && messages.find("SIP/2.0 415", dtmf) != std::string::npos;
  })) << read_file(base + "-messages.log");
  EXPECT_EQ(participant_names(call), roster);
  int status = -1;
  EXPECT_TRUE(eventually([&] { return (status = siptest::exit_status(sipp.pid())) != -1; }))
      << read_file(base + "-messages.log");
  EXPECT_EQ(status, 0) << read_file(base + "-messages.log");
  destroy_service();
}

// SIPp playing the call-control server on 127.0.0.1:`port` for `calls` requests, logging to `base`.
bool start_sipp_server(peers::ChildProcess& sipp, const char* scenario, unsigned short port, int calls,
                       const std::string& base) {
  return sipp.start({peers::findProgram("sipp"), "-sf",
                     std::string(SPROCALL_SOURCE_DIR) + "/sipstack/ccapp/tests/peers/" + scenario, "-i", "127.0.0.1",
                     "-p", std::to_string(port), "-m", std::to_string(calls), "-nostdin", "-timeout", "60s",
                     "-trace_err", "-error_file", base + "-errors.log", "-trace_msg", "-message_file",
                     base + "-messages.log"},
                    base + ".log") &&
         peers::waitForUdpPort(port, 10000);
}

// The body of the first request of `method` in a SIPp message log ("" when none came).
std::string request_body(const std::string& log, const std::string& method) {
  const std::string text = read_file(log);
  const size_t at = text.find("\n" + method + " sip:");
  if (at == std::string::npos) return "";
  const size_t body = text.find("\r\n\r\n", at);
  if (body == std::string::npos) return "";
  const size_t end = text.find("\n-----------------------------------------------", body);
  return text.substr(body + 4, (end == std::string::npos ? text.size() : end) - body - 4);
}

// SIPp as a registrar that answers every REGISTER with a bare 200 (no Contact, no Expires):
// the device takes its own interval and comes in service.
TEST_F(CcappKamailio, ARegistrarAnsweringABare200AtOnceBringsTheDeviceInService) {
  if (peers::findProgram("sipp").empty()) GTEST_SKIP() << "sipp is not installed (scripts/install-deps installs it)";
  HostRecorder::instance().reset();
  const std::string base = ::testing::TempDir() + "ccapp-open-registrar";
  const unsigned short port = peers::freeUdpPort();
  constexpr unsigned short kLocalPort = 5166;
  peers::ChildProcess sipp;
  // Over UDP SIPp answers the source of a request; the stack listens on its SIP port. Every
  // Call-ID is a call of SIPp's (the alarm a previous outage left comes first, in a REFER).
  ASSERT_TRUE(sipp.start({peers::findProgram("sipp"), "-sf",
                          std::string(SPROCALL_SOURCE_DIR) + "/sipstack/ccapp/tests/peers/uas_registrar_open.xml",
                          "-i", "127.0.0.1", "-p", std::to_string(port), "-rsa",
                          "127.0.0.1:" + std::to_string(kLocalPort), "-m", "100", "-nostdin", "-timeout", "60s",
                          "-trace_msg", "-message_file", base + "-messages.log"},
                         base + ".log") &&
              peers::waitForUdpPort(port, 10000));
  start_service("127.0.0.1", port, kLocalPort);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(eventually([] {
    return recorded(HostEvent::kDevice, [](const HostEvent& event) { return event.state == CC_STATE_INS; });
  })) << read_file(base + "-messages.log");
  EXPECT_TRUE(eventually([] {
    return recorded(HostEvent::kLine, [](const HostEvent& event) { return event.text == "1001" && event.state == 1; });
  })) << "line 1001 reports its registration";
  destroy_service();
}

TEST_F(CcappKamailio, TheAlarmOfAnOutageReachesTheServerAfterTheNextStart) {
  std::string why = KamailioProxy::missing(false);
  if (why.empty() && peers::findProgram("sipp").empty()) why = "sipp is not installed (scripts/install-deps installs it)";
  if (!why.empty()) GTEST_SKIP() << why;
  HostRecorder& host = HostRecorder::instance();
  host.reset();
  const std::string base = ::testing::TempDir() + "ccapp-alarm";

  // The outage: the server refuses the registration, and the device hands the host an alarm
  // that says why, to keep until the next start.
  std::string kept;
  {
    KamailioProxy refusing;
    KamailioSetup setup;
    setup.first_route = "  if (is_method(\"REGISTER\")) { sl_send_reply(\"403\", \"Forbidden\"); exit; }\n";
    ASSERT_TRUE(refusing.start(setup, base + "-refusing.log")) << "kamailio did not start";
    start_service(refusing.address(), refusing.port(), 5200);
    if (HasFatalFailure()) return;
    // The start itself is kept as "initialized" (25); the outage replaces it.
    ASSERT_TRUE(eventually([&] {
      std::lock_guard<std::mutex> lock(host.mutex);
      kept = host.stored_alarm;
      return !host.unreg_reasons_told.empty() && host.unreg_reasons_told.back() != 25 &&
             kept.find("name=\"ReasonForOutOfService\">") != std::string::npos &&
             kept.find("name=\"ReasonForOutOfService\">25<") == std::string::npos;
    })) << "no alarm of the outage kept: " << kept;
    destroy_service();
  }

  // The next start: the host gives the kept alarm back and the device comes in service; the
  // server's alarm service (SIPp, reached through kamailio) takes the alarm, once.
  const unsigned short alarm_port = peers::freeUdpPort();
  peers::ChildProcess sipp;
  ASSERT_TRUE(start_sipp_server(sipp, "uas_alarm_server.xml", alarm_port, 5, base));
  KamailioProxy kamailio;
  KamailioSetup setup;
  setup.first_route = "  if (is_method(\"REFER\") && $cT =~ \"alarm\") { $du = \"sip:127.0.0.1:" +
                      std::to_string(alarm_port) + "\"; t_relay(); exit; }\n";
  ASSERT_TRUE(kamailio.start(setup, base + "-kamailio.log")) << "kamailio did not start";
  host.reset();
  host.alarm_for_start = kept.c_str();
  start_service(kamailio.address(), kamailio.port(), 5200);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(eventually([] {
    return recorded(HostEvent::kDevice, [](const HostEvent& event) { return event.state == CC_STATE_INS; });
  })) << "the device comes in service";
  ASSERT_TRUE(eventually([&] { return !request_body(base + "-messages.log", "REFER").empty(); }))
      << "no alarm reached the server; see " << base + "-kamailio.log";
  EXPECT_EQ(request_body(base + "-messages.log", "REFER"), kept);
  if (!peers::findProgram("xmllint").empty()) {
    std::string out;
    EXPECT_EQ(peers::runTool({peers::findProgram("xmllint"), "--noout", "-"}, kept, out), 0) << out;
  }
  const std::string messages = read_file(base + "-messages.log");
  EXPECT_NE(messages.find("Content-Type: application/x-kestrava-alarm+xml"), std::string::npos) << messages;
  size_t refers = 0;
  for (size_t at = messages.find("\nREFER sip:"); at != std::string::npos; at = messages.find("\nREFER sip:", at + 1)) {
    ++refers;
  }
  EXPECT_EQ(refers, 1u) << "the alarm goes out once";
  destroy_service();
  host.alarm_for_start = nullptr;
}

// What the host saw of a call when it ended, read from the snapshot inside the callback.
struct EndedCall {
  std::mutex mutex;
  bool ended = false;
  int disposition = -1;
  std::string remote_number;
};

TEST_F(CcappKamailio, TheHostCallsBaresipHoldsResumesAndEndsAndTheCallLogReadsBack) {
  std::string why = KamailioProxy::missing(false);
  if (why.empty()) why = siptest::BaresipPeer::missing();
  if (!why.empty()) GTEST_SKIP() << why;
  KamailioProxy kamailio;
  const std::string log = ::testing::TempDir() + "ccapp-kamailio-call.log";
  ASSERT_TRUE(kamailio.start({}, log)) << "kamailio did not start; see " << log;
  siptest::BaresipPeer far;
  siptest::BaresipSetup setup;
  setup.registrar = kamailio.address() + ":" + std::to_string(kamailio.port());
  std::string error;
  ASSERT_TRUE(far.start(setup, ::testing::TempDir() + "ccapp-baresip2001.log", error)) << error;
  ASSERT_TRUE(eventually([&] { return kamailio.ul_dump().find("AoR: 2001") != std::string::npos; }));
  bring_in_service(kamailio, 5180);
  if (HasFatalFailure()) return;

  auto ended = std::make_shared<EndedCall>();
  HostRecorder::instance().on_call = [ended](const HostEvent& event, cc_callinfo_ref_t info) {
    if (event.state != ONHOOK) return;
    cc_calllog_ref_t record = CCAPI_CallInfo_getCallLogRef(info);
    std::lock_guard<std::mutex> lock(ended->mutex);
    ended->ended = true;
    if (record) {
      ended->disposition = record->logDisposition;
      ended->remote_number = record->remotePartyNumber[0] ? record->remotePartyNumber[0] : "";
    }
  };
  auto call_in = [](cc_call_handle_t handle, int state) {
    return eventually([=] {
      return recorded(HostEvent::kCall,
                      [=](const HostEvent& event) { return event.handle == handle && event.state == state; });
    });
  };

  const cc_call_handle_t call = CCAPI_Device_CreateCall();
  ASSERT_NE(call, 0u);
  ASSERT_EQ(CCAPI_Call_originateCall(call, CC_SDP_DIRECTION_SENDRECV, "2001"), 0);
  ASSERT_TRUE(call_in(call, CONNECTED)) << far.transcript();
  ASSERT_TRUE(eventually([&] { return far.count("CALL_ESTABLISHED") > 0; })) << far.transcript();
  cc_callinfo_ref_t info = CCAPI_Call_getCallInfo(call);
  EXPECT_EQ(CCAPI_CallInfo_getCallState(info), CONNECTED);
  EXPECT_STREQ(CCAPI_CallInfo_getCalledPartyNumber(info), "2001");
  CCAPI_Call_releaseCallInfo(info);

  EXPECT_EQ(CCAPI_Call_hold(call, CC_HOLD_REASON_NONE), 0);
  EXPECT_TRUE(call_in(call, HOLD)) << far.transcript();
  auto connected_events = [call] {
    size_t count = 0;
    for (const auto& event : HostRecorder::instance().events(HostEvent::kCall)) {
      if (event.handle == call && event.state == CONNECTED) ++count;
    }
    return count;
  };
  const size_t before_resume = connected_events();
  EXPECT_EQ(CCAPI_Call_resume(call, CC_SDP_DIRECTION_SENDRECV), 0);
  EXPECT_TRUE(eventually([&] { return connected_events() > before_resume; })) << far.transcript();

  EXPECT_EQ(CCAPI_Call_endCall(call), 0);
  EXPECT_TRUE(eventually([&] { return far.count("CALL_CLOSED") > 0; })) << far.transcript();
  EXPECT_TRUE(eventually([&] {
    std::lock_guard<std::mutex> lock(ended->mutex);
    return ended->ended;
  }));
  {
    std::lock_guard<std::mutex> lock(ended->mutex);
    EXPECT_EQ(ended->disposition, CC_LOGD_SENT);
    EXPECT_EQ(ended->remote_number, "2001");
  }
  destroy_service();
}

// Completing the transfer is the call-control server's work (the device refers the far end to
// the consultation), which baresip does not play: this test stops at the consultation and
// CompletingATransfer... below completes one against SIPp.
TEST_F(CcappKamailio, StartingATransferHoldsTheCallAndConsultsTheSecondBaresip) {
  std::string why = KamailioProxy::missing(false);
  if (why.empty()) why = siptest::BaresipPeer::missing();
  if (!why.empty()) GTEST_SKIP() << why;
  KamailioProxy kamailio;
  const std::string log = ::testing::TempDir() + "ccapp-kamailio-transfer.log";
  ASSERT_TRUE(kamailio.start({}, log)) << "kamailio did not start; see " << log;
  siptest::BaresipPeer first;
  siptest::BaresipPeer second;
  for (auto [peer, user] : {std::pair<siptest::BaresipPeer*, const char*>{&first, "2001"}, {&second, "2002"}}) {
    siptest::BaresipSetup setup;
    setup.user = user;
    setup.registrar = kamailio.address() + ":" + std::to_string(kamailio.port());
    std::string error;
    ASSERT_TRUE(peer->start(setup, ::testing::TempDir() + "ccapp-baresip" + user + ".log", error)) << error;
    ASSERT_TRUE(eventually([&] { return kamailio.ul_dump().find(std::string("AoR: ") + user) != std::string::npos; }));
  }
  bring_in_service(kamailio, 5190);
  if (HasFatalFailure()) return;
  auto call_in = [](cc_call_handle_t handle, int state) {
    return eventually([=] {
      return recorded(HostEvent::kCall,
                      [=](const HostEvent& event) { return event.handle == handle && event.state == state; });
    });
  };

  const cc_call_handle_t call = CCAPI_Device_CreateCall();
  ASSERT_EQ(CCAPI_Call_originateCall(call, CC_SDP_DIRECTION_SENDRECV, "2001"), 0);
  ASSERT_TRUE(call_in(call, CONNECTED)) << first.transcript();
  ASSERT_EQ(CCAPI_Call_transferStart(call, CC_SDP_DIRECTION_SENDRECV), 0);
  cc_call_handle_t consult = 0;
  ASSERT_TRUE(eventually([&] {
    for (const auto& event : HostRecorder::instance().events(HostEvent::kCall)) {
      if (event.handle != call && event.handle != 0) consult = event.handle;
    }
    return consult != 0;
  })) << "transferring opens a consultation call";
  EXPECT_TRUE(call_in(call, HOLD));
  ASSERT_EQ(CCAPI_Call_originateCall(consult, CC_SDP_DIRECTION_SENDRECV, "2002"), 0);
  ASSERT_TRUE(call_in(consult, CONNECTED)) << second.transcript();
  ASSERT_TRUE(eventually([&] { return second.count("CALL_ESTABLISHED") > 0; })) << second.transcript();
  // The consultation ends; the first call is resumed and ended.
  EXPECT_EQ(CCAPI_Call_endConsultativeCall(consult), 0);
  EXPECT_TRUE(call_in(consult, ONHOOK)) << second.transcript();
  EXPECT_TRUE(eventually([&] { return second.count("CALL_CLOSED") > 0; })) << second.transcript();
  EXPECT_EQ(CCAPI_Call_resume(call, CC_SDP_DIRECTION_SENDRECV), 0);
  EXPECT_TRUE(eventually([&] {
    size_t connected = 0;
    for (const auto& event : HostRecorder::instance().events(HostEvent::kCall)) {
      if (event.handle == call && event.state == CONNECTED) ++connected;
    }
    return connected > 1;
  })) << first.transcript();
  EXPECT_EQ(CCAPI_Call_endCall(call), 0);
  EXPECT_TRUE(call_in(call, ONHOOK)) << first.transcript();
  EXPECT_TRUE(eventually([&] { return first.count("CALL_CLOSED") > 0; })) << first.transcript();
  destroy_service();
}


// The index of the first message of the SIPp message log that starts with `start_line` (a
// request or status line) at or after `from`; npos when none.
size_t message_at(const std::string& messages, const std::string& start_line, size_t from = 0) {
  const size_t at = messages.find("\n" + start_line, from);
  return at == std::string::npos ? at : at + 1;
}

// The value of `header` in the message starting at `at` of a SIPp message log ("" when absent).
std::string header_of(const std::string& messages, size_t at, const std::string& header) {
  const size_t end = messages.find("\r\n\r\n", at);
  const size_t line = messages.find("\n" + header + ":", at);
  if (line == std::string::npos || line > end) return "";
  size_t value = line + header.size() + 2;
  while (value < messages.size() && messages[value] == ' ') ++value;
  return messages.substr(value, messages.find('\r', value) - value);
}

// SIPp playing the call-control server behind kamailio: kamailio registers the device and
// hands the server the device's calls to 2001 and 2002 and its requests out of any dialog
// (REFER); the device comes in service on local port `local_port`.
void serve_calls_through(const char* scenario, int calls, const std::string& base, unsigned short local_port,
                         peers::ChildProcess& sipp, KamailioProxy& kamailio) {
  const unsigned short server_port = peers::freeUdpPort();
  ASSERT_TRUE(start_sipp_server(sipp, scenario, server_port, calls, base));
  KamailioSetup setup;
  setup.first_route = "  if (!has_totag() && ((is_method(\"REFER\") && $cT =~ \"remotecc\") || (is_method(\"INVITE\") && $rU =~ \"^200[12]$\"))) { "
                      "record_route(); $du = \"sip:127.0.0.1:" + std::to_string(server_port) +
                      "\"; t_relay(); exit; }\n";
  ASSERT_TRUE(kamailio.start(setup, base + "-kamailio.log")) << "kamailio did not start";
  bring_in_service(kamailio, local_port);
}

bool call_reached(cc_call_handle_t handle, int state) {
  return eventually([=] {
    return recorded(HostEvent::kCall, [=](const HostEvent& event) { return event.handle == handle && event.state == state; });
  });
}

// The call the stack opened beside `call` (a consultation), 0 when none came.
cc_call_handle_t other_call(cc_call_handle_t call) {
  cc_call_handle_t other = 0;
  eventually([&] {
    for (const auto& event : HostRecorder::instance().events(HostEvent::kCall)) {
      if (event.handle != call && event.handle != 0) other = event.handle;
    }
    return other != 0;
  });
  return other;
}

// A call to 2001 that `start` (the transfer or the conference) holds for a consultation, and
// that consultation placed to 2002 and connected.
struct CallAndConsultation {
  cc_call_handle_t call = 0;
  cc_call_handle_t consult = 0;
};
void consult_beside_a_call(const std::function<int(cc_call_handle_t)>& start, const std::string& log,
                           CallAndConsultation* calls) {
  calls->call = CCAPI_Device_CreateCall();
  ASSERT_EQ(CCAPI_Call_originateCall(calls->call, CC_SDP_DIRECTION_SENDRECV, "2001"), 0);
  ASSERT_TRUE(call_reached(calls->call, CONNECTED)) << read_file(log);
  ASSERT_EQ(start(calls->call), 0);
  calls->consult = other_call(calls->call);
  ASSERT_NE(calls->consult, 0u) << "the feature opens a consultation call";
  ASSERT_TRUE(call_reached(calls->call, HOLD)) << read_file(log);
  ASSERT_EQ(CCAPI_Call_originateCall(calls->consult, CC_SDP_DIRECTION_SENDRECV, "2002"), 0);
  ASSERT_TRUE(call_reached(calls->consult, CONNECTED)) << read_file(log);
}

// The server's SIPp message log, with where the INVITEs to 2001 and 2002 and the REFER start.
struct ServerLog {
  std::string messages;
  size_t first = std::string::npos;
  size_t second = std::string::npos;
  size_t refer = std::string::npos;
};
// Waits for the server (SIPp, logging to `base`) to end its scenario well, and reads its log.
void server_done(const peers::ChildProcess& sipp, const std::string& base, ServerLog* out) {
  const std::string log = base + "-messages.log";
  int status = -1;
  EXPECT_TRUE(eventually([&] { return (status = siptest::exit_status(sipp.pid())) != -1; })) << read_file(log);
  EXPECT_EQ(status, 0) << read_file(base + "-errors.log") << read_file(log);
  out->messages = read_file(log);
  out->first = message_at(out->messages, "INVITE sip:2001@");
  out->second = message_at(out->messages, "INVITE sip:2002@");
  out->refer = message_at(out->messages, "REFER sip:");
  ASSERT_NE(out->first, std::string::npos) << out->messages;
  ASSERT_NE(out->second, std::string::npos) << out->messages;
  ASSERT_NE(out->refer, std::string::npos) << out->messages;
}

TEST_F(CcappKamailio, CompletingATransferRefersTheServerToReplaceTheConsultationAndEndsBothCalls) {
  std::string why = KamailioProxy::missing(false);
  if (why.empty() && peers::findProgram("sipp").empty()) why = "sipp is not installed (scripts/install-deps installs it)";
  if (!why.empty()) GTEST_SKIP() << why;
  const std::string base = ::testing::TempDir() + "ccapp-transfer-server";
  peers::ChildProcess sipp;
  KamailioProxy kamailio;
  serve_calls_through("uas_transfer_server.xml", 2, base, 5210, sipp, kamailio);
  if (HasFatalFailure()) return;
  auto call_in = call_reached;
  const std::string log = base + "-messages.log";
  CallAndConsultation calls;
  consult_beside_a_call([](cc_call_handle_t call) { return CCAPI_Call_transferStart(call, CC_SDP_DIRECTION_SENDRECV); },
                        log, &calls);
  if (HasFatalFailure()) return;
  const cc_call_handle_t call = calls.call;
  const cc_call_handle_t consult = calls.consult;

  EXPECT_EQ(CCAPI_Call_transferComplete(consult, call, CC_SDP_DIRECTION_SENDRECV), 0);
  // The server reports the transfer done: the device hangs the first call up, and the server
  // clears the consultation it replaced.
  EXPECT_TRUE(call_in(call, ONHOOK)) << read_file(log);
  EXPECT_TRUE(call_in(consult, ONHOOK)) << read_file(log);
  // The first call ends as a completed feature, not as a dropped call.
  EXPECT_TRUE(recorded(HostEvent::kCall, [&](const HostEvent& event) {
    return event.handle == call && event.state == ONHOOK && event.cause == CC_CAUSE_ONHOOK_FEAT_COMP;
  }));

  // The REFER goes in the first call's dialog and names the consultation dialog to replace.
  ServerLog server;
  server_done(sipp, base, &server);
  if (HasFatalFailure()) return;
  const std::string& messages = server.messages;
  const size_t first = server.first, second = server.second, refer = server.refer;
  EXPECT_EQ(header_of(messages, refer, "Call-ID"), header_of(messages, first, "Call-ID"));
  std::string consult_id = header_of(messages, second, "Call-ID");
  for (size_t at = consult_id.find('@'); at != std::string::npos; at = consult_id.find('@')) {
    consult_id.replace(at, 1, "%40");
  }
  const std::string refer_to = header_of(messages, refer, "Refer-To");
  EXPECT_NE(refer_to.find("?Replaces=" + consult_id + "%3Bto-tag%3D"), std::string::npos) << refer_to;
  std::string consult_from = header_of(messages, second, "From");
  consult_from = consult_from.substr(consult_from.find(";tag=") + 5);
  EXPECT_NE(refer_to.find("%3Bfrom-tag%3D" + consult_from + ">"), std::string::npos) << refer_to;
  destroy_service();
}

TEST_F(CcappKamailio, ASecondCallIsJoinedByTheServerAsTheDeviceAsksInAReferAndTheServerClearsTheConsultation) {
  std::string why = KamailioProxy::missing(false);
  if (why.empty() && peers::findProgram("sipp").empty()) why = "sipp is not installed (scripts/install-deps installs it)";
  if (!why.empty()) GTEST_SKIP() << why;
  const std::string base = ::testing::TempDir() + "ccapp-conference-server";
  peers::ChildProcess sipp;
  KamailioProxy kamailio;
  serve_calls_through("uas_conference_server.xml", 3, base, 5220, sipp, kamailio);
  if (HasFatalFailure()) return;
  const std::string log = base + "-messages.log";
  CallAndConsultation calls;
  consult_beside_a_call(
      [](cc_call_handle_t call) { return CCAPI_Call_conferenceStart(call, CC_SDP_DIRECTION_SENDRECV); }, log, &calls);
  if (HasFatalFailure()) return;
  const cc_call_handle_t call = calls.call;
  const cc_call_handle_t consult = calls.consult;

  EXPECT_EQ(CCAPI_Call_conferenceComplete(consult, call, CC_SDP_DIRECTION_SENDRECV), 0);
  // The server takes the request and holds the conference: the consultation leg goes.
  EXPECT_TRUE(call_reached(consult, ONHOOK)) << read_file(log);
  EXPECT_EQ(CCAPI_Call_endCall(call), 0);
  EXPECT_TRUE(call_reached(call, ONHOOK)) << read_file(log);

  // The REFER names the two dialogs the server knows: the first call's and the consultation's.
  ServerLog server;
  server_done(sipp, base, &server);
  if (HasFatalFailure()) return;
  const std::string& messages = server.messages;
  const size_t first = server.first, second = server.second, refer = server.refer;
  auto element = [&](const std::string& name) {
    const size_t open = messages.find("<" + name + ">", refer);
    const size_t close = messages.find("</" + name + ">", open);
    return open == std::string::npos || close == std::string::npos ? std::string() : messages.substr(open, close - open);
  };
  EXPECT_NE(element("dialogid").find("<callid>" + header_of(messages, first, "Call-ID") + "</callid>"), std::string::npos)
      << element("dialogid");
  EXPECT_NE(element("consultdialogid").find("<callid>" + header_of(messages, second, "Call-ID") + "</callid>"),
            std::string::npos)
      << element("consultdialogid");
  // The body is the part the Refer-To points at.
  EXPECT_EQ("<" + header_of(messages, refer, "Refer-To").substr(4) + ">", header_of(messages, refer, "Content-Id"));
  EXPECT_EQ(header_of(messages, refer, "Require"), "") << "the device subscribes to the outcome";
  destroy_service();
}


std::atomic<int> g_sent{0};
std::mutex g_sent_mutex;
std::vector<std::string> g_sent_lines;  // the first line of each message the stack sent

// The last `count` first lines the stack sent, one a line (for failure messages).
std::string last_sent(size_t count = 40) {
  std::lock_guard<std::mutex> lock(g_sent_mutex);
  std::string text;
  for (size_t i = g_sent_lines.size() > count ? g_sent_lines.size() - count : 0; i < g_sent_lines.size(); ++i) {
    text += g_sent_lines[i] + "\n";
  }
  return text;
}

// The stack's timers on the manual clock while its four threads and the peers run in real
// time: the test moves the clock from one timer's expiry to the next, and whenever the stack
// sent something it waits (in real time) until the exchange has died down, so that answers
// arrive at the stack's time they were asked for and no protocol timer is waited for really.
class ManualStackClock {
 public:
  ManualStackClock() {
    zprTimerUseManualClock(TRUE);
    {
      std::lock_guard<std::mutex> lock(g_sent_mutex);
      g_sent_lines.clear();
    }
    sip_wire_tap = [](const char* text, uint32_t length) {
      std::string message(text, length);
      std::lock_guard<std::mutex> lock(g_sent_mutex);
      g_sent_lines.push_back(message.substr(0, message.find('\r')));
      ++g_sent;
    };
  }
  ~ManualStackClock() { release(); }
  // Back to the running clock (a stack taken down waits on its own timers).
  void release() {
    zprTimerUseManualClock(FALSE);
    sip_wire_tap = nullptr;
  }

  // Moves the clock on by at most `ms` or until `done` holds; true when it holds.
  template <typename Done>
  bool advance_until(int ms, Done done) {
    for (int elapsed = 0;;) {
      quiet();
      if (done()) return true;
      if (elapsed >= ms) return false;
      // With no timer running, nothing can happen before the time is up.
      const int left = std::max(1, (ms - elapsed) / 10);
      const int32_t next = zprTimerTicksToNextExpiry();
      const int ticks = next < 0 ? left : std::min(std::max(1, static_cast<int>(next)), left);
      for (int i = 0; i < ticks; ++i) zprTimerStepTick();
      elapsed += ticks * 10;
    }
  }

  // Lets the clock run at its own pace for at most `seconds` or until `done` holds: for a peer
  // that takes its own (real) time to act.
  template <typename Done>
  bool follow(int seconds, Done done) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done() && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      zprTimerStepTick();
    }
    return done();
  }

 private:
  // True when no task has a message waiting.
  static bool queues_empty() {
    for (zprMsgQueue_t queue : {sip_msgq, gsm_msgq, misc_app_msgq, ccapp_msgq}) {
      if (queue && zprGetDepth(queue) > 0) return false;
    }
    return true;
  }

  // Returns once every task's queue has stayed empty and nothing has been sent for 80 ms (at
  // most 5 s): what a fired timer set off has run its course.
  static void quiet() {
    using std::chrono::steady_clock;
    const auto give_up = steady_clock::now() + std::chrono::seconds(5);
    int seen = g_sent;
    auto last = steady_clock::now() - std::chrono::milliseconds(80);
    if (seen != settled_) last = steady_clock::now();
    int calm = 0;  // checks in a row that found the queues empty
    while (steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      calm = queues_empty() ? calm + 1 : 0;
      if (g_sent != seen) {
        seen = g_sent;
        last = steady_clock::now();
      }
      if (calm >= 3 && steady_clock::now() - last >= std::chrono::milliseconds(80)) break;
    }
    settled_ = seen;
  }
  static inline int settled_ = 0;
};

TEST_F(CcappKamailio, ThePrimaryStoppingDuringACallPreservesItThenTheLineMovesToTheSecondaryAndBack) {
  std::string why = KamailioProxy::missing(false);
  if (why.empty()) why = siptest::BaresipPeer::missing();
  if (!why.empty()) GTEST_SKIP() << why;
  const std::string base = ::testing::TempDir() + "ccapp-failover";
  // Both registrars answer on one port of their own address. As call-control servers do, each
  // answers a REGISTER that only asks whether it is up (Expires 0) at once, and grants the
  // registration token a device asks for before it moves back.
  const unsigned short port = peers::freeUdpPort();
  KamailioProxy primary;
  KamailioProxy secondary;
  KamailioSetup primary_setup;
  primary_setup.address = "127.0.0.2";
  primary_setup.port = port;
  primary_setup.first_route =
      "  if (is_method(\"REGISTER\") && $hdr(Expires) == \"0\") { sl_send_reply(\"200\", \"OK\"); exit; }\n"
      "  if (is_method(\"REFER\") && $hdr(Refer-To) =~ \"token-registration\") { sl_send_reply(\"200\", \"OK\"); exit; }\n";
  KamailioSetup secondary_setup = primary_setup;
  secondary_setup.address = "127.0.0.3";
  ASSERT_TRUE(primary.start(primary_setup, base + "-primary.log")) << "kamailio did not start";
  ASSERT_TRUE(secondary.start(secondary_setup, base + "-secondary.log")) << "kamailio did not start";
  siptest::BaresipPeer far;
  siptest::BaresipSetup far_setup;
  far_setup.registrar = primary.address() + ":" + std::to_string(port);
  std::string error;
  ASSERT_TRUE(far.start(far_setup, base + "-baresip.log", error)) << error;
  ASSERT_TRUE(eventually([&] { return primary.ul_dump().find("AoR: 2001") != std::string::npos; }));
  auto holds_line = [](const KamailioProxy& server) { return server.ul_dump().find("AoR: 1001") != std::string::npos; };

  ManualStackClock clock;
  HostRecorder::instance().reset();
  start_service_with(device_document("kamailio_failover.cnf.xml", {{"@PRIMARY@", primary.address()},
                                                                    {"@SECONDARY@", secondary.address()},
                                                                    {"@PORT@", std::to_string(port)},
                                                                    {"@LOCAL_PORT@", "5230"}}));
  if (HasFatalFailure()) return;
  ASSERT_TRUE(clock.follow(30, [&] {
    return recorded(HostEvent::kDevice, [](const HostEvent& event) { return event.state == CC_STATE_INS; }) &&
           holds_line(primary);
  })) << "the device comes in service at the primary: " << last_sent();
  EXPECT_FALSE(holds_line(secondary)) << "the standby is only kept alive";

  const cc_call_handle_t call = CCAPI_Device_CreateCall();
  ASSERT_EQ(CCAPI_Call_originateCall(call, CC_SDP_DIRECTION_SENDRECV, "2001"), 0);
  auto call_in = [call](int state) {
    return recorded(HostEvent::kCall, [=](const HostEvent& event) { return event.handle == call && event.state == state; });
  };
  ASSERT_TRUE(clock.follow(30, [&] { return call_in(CONNECTED) && far.count("CALL_ESTABLISHED") > 0; }))
      << far.transcript();

  // The primary goes away: the refresh goes unanswered and the attempt ends; the connected call
  // is kept up, and the line stays where it is while it lasts.
  primary.stop();
  ASSERT_TRUE(clock.advance_until(300 * 1000, [] {
    return recorded(HostEvent::kCall, [](const HostEvent& event) { return event.event == CCAPI_CALL_EV_PRESERVATION; });
  })) << "the call is preserved";
  // A preserved call can only be ended.
  EXPECT_TRUE(recorded(HostEvent::kCall, [call](const HostEvent& event) {
    return event.handle == call && event.event == CCAPI_CALL_EV_PRESERVATION &&
           event.capabilities[CCAPI_CALL_CAP_ENDCALL] == 1 && event.capabilities[CCAPI_CALL_CAP_HOLD] == 0;
  }));
  EXPECT_FALSE(call_in(ONHOOK));
  EXPECT_FALSE(holds_line(secondary)) << "nothing moves during the preserved call";

  // The user hangs up: the move goes ahead and the line registers at the secondary.
  EXPECT_EQ(CCAPI_Call_endCall(call), 0);
  EXPECT_TRUE(clock.advance_until(120 * 1000, [&] { return call_in(ONHOOK) && holds_line(secondary); }))
      << secondary.ul_dump();

  // The primary is back: after it has stayed up a while, the line moves back to it.
  ASSERT_TRUE(primary.start(primary_setup, base + "-primary-again.log")) << "kamailio did not start again";
  EXPECT_TRUE(clock.advance_until(600 * 1000, [&] { return holds_line(primary); })) << last_sent();
  clock.release();
  destroy_service();
}

}  // namespace
}  // namespace ccapptest
