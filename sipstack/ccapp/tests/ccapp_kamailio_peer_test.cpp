// The whole stack as an embedding program drives it, against kamailio as the call-control
// server: create and start bring the device in service with its line bound at the registrar
// (the configuration fetch answered with a fixture document), and destroy joins the four task
// threads; twice in one process. The host places a call to baresip, holds, resumes and ends it,
// and reads the call log; it starts a transfer and consults a second baresip. A conference bridge played by SIPp sends its roster in INFO.
// After an outage (the server refuses the registration) the alarm the host kept reaches the
// server's alarm service (SIPp behind kamailio) once, at the next start.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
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

std::string fixture(const std::string& server, unsigned short port, unsigned short local_port) {
  std::ifstream in(std::string(SPROCALL_SOURCE_DIR) + "/sipstack/ccapp/tests/data/kamailio.cnf.xml");
  std::stringstream text;
  text << in.rdbuf();
  std::string doc = text.str();
  for (auto [key, value] : {std::pair<std::string, std::string>{"@SERVER@", server},
                            {"@PORT@", std::to_string(port)},
                            {"@LOCAL_PORT@", std::to_string(local_port)}}) {
    for (size_t at = doc.find(key); at != std::string::npos; at = doc.find(key)) doc.replace(at, key.size(), value);
  }
  return doc;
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

// Create and start the service, and answer the configuration fetch naming `server`:`port` as
// the call-control server.
void start_service(const std::string& server, unsigned short port, unsigned short local_port) {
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
  const std::string doc = fixture(server, port, local_port);
  CCAPI_Config_response(CC_DEVICE_ID, doc.c_str(), 1);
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

// Completing the transfer is the call-control server's work (the device refers the server to
// it), which kamailio does not play: the test stops at the consultation.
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

}  // namespace
}  // namespace ccapptest
