// The subscription manager against SIPp as the call-control server: as presence notifier it
// challenges the device's SUBSCRIBE, accepts the answer its verifyauth checks and NOTIFYs
// PIDF states that become busy-lamp states (over UDP and TCP); as the server sending requests
// its remote-call-control, service-control and configuration REFERs are taken; the same
// requests from 127.0.0.3 get 481 and nothing is done. tshark dissects what the device sent.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/testsupport/PeerProcess.h"
#include "platform/testsupport/UdpPort.h"
#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/ccapp/configapp.h"
#include "sipstack/ccapp/pres_sub_not_handler.h"
#include "sipstack/common/zpr_msgq.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/cc_msg.h"
#include "sipstack/sipstack/ccsip_core.h"
#include "sipstack/sipstack/ccsip_neighbours.h"
#include "sipstack/sipstack/ccsip_shared_line.h"
#include "sipstack/sipstack/ccsip_transport.h"
#include "sipstack/sipstack/ccsip_subs_event.h"
#include "sipstack/sipstack/ccsip_subsmanager.h"
#include "sipstack/sipstack/tests/fakes/cc_driver.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/src-common/ccxml.h"
#include "sipstack/src-common/config.h"
#include "sipstack/testsupport/recording_queue.h"
#include "sipstack/testsupport/sip_peer_support.h"
#include "sipstack/testsupport/sip_stack_harness.h"

// The real dispatch and subscription manager run here: nothing is recorded in their place.
namespace sipfake {
void clear() {}
}  // namespace sipfake

// The stack's KPML and remote-call-control applications do not register: the test takes the
// packages itself.
void kpml_init_left_out() __asm__("__wrap__Z9kpml_initv");
void kpml_init_left_out() {}
void rcc_init_left_out() __asm__("__wrap__Z8rcc_initv");
void rcc_init_left_out() {}

namespace {

struct TransportCase {
  const char* name;
  int transport;  // 1 TCP, 2 UDP
  const char* sipp_transport;
};

// What the test's applications on the SIP task were given.
struct Seen {
  std::vector<uint32_t> results;         // SUBSCRIBE answers
  std::vector<int> lamps;                // lamp state of each NOTIFY's body
  std::vector<subs_app_msg_t> notifies;  // unanswered NOTIFYs
  std::vector<uint32_t> indications;     // unanswered SUBSCRIBE / REFER indications (sub ids)
  std::vector<rcc_request_rec_t> rcc;    // remote-call-control requests
};
Seen seen;

void on_result(subs_app_msg_t* msg) { seen.results.push_back(msg->u.subs_result.status); }
void on_notify(subs_app_msg_t* msg) {
  seen.lamps.push_back(extract_blf_state(msg->u.notify_ind.event_data, 0));
  free_event_data(msg->u.notify_ind.event_data);
  msg->u.notify_ind.event_data = nullptr;
  seen.notifies.push_back(*msg);
}
void on_indication(subs_app_msg_t* msg) {
  for (const sip_event_body_rec_t* record = msg->u.subs_ind.event_data; record; record = record->next) {
    if (record->type == EVT_BODY_REMOTECC_REQUEST) seen.rcc.push_back(record->u.rcc_request);
  }
  free_event_data(msg->u.subs_ind.event_data);
  msg->u.subs_ind.event_data = nullptr;
  seen.indications.push_back(msg->sub_id);
}
void ignore(subs_app_msg_t*) {}

std::string scenario(const char* name) {
  return std::string(SPROCALL_SOURCE_DIR) + "/sipstack/sipstack/tests/peers/" + name;
}

int status_of(const std::string& text) { return text.rfind("SIP/2.0 ", 0) == 0 ? atoi(text.c_str() + 8) : 0; }

std::string cseq_of(const std::string& text) {
  size_t at = text.find("\r\nCSeq:");
  if (at == std::string::npos) return "";
  size_t end = text.find("\r\n", at + 2);
  return text.substr(at + 8, end == std::string::npos ? std::string::npos : end - at - 8);
}

class SippSubs : public ::testing::TestWithParam<TransportCase> {
 protected:
  void SetUp() override {
    sipp_ = peers::findProgram("sipp");
    if (sipp_.empty()) GTEST_SKIP() << "sipp is not installed (scripts/install-deps installs sip-tester)";
    seen = Seen{};
    port_ = GetParam().transport == 1 ? peers::freeTcpPort() : siptest::free_udp_port();
    local_ = siptest::free_udp_port();
  }
  void TearDown() override {
    sipp_process_.reset();
    harness_.reset();
    driver_.reset();
    wire_.reset();
    seen = Seen{};
  }

  /// Names the logs of the test's peers and captures.
  void name(const std::string& name) { log_name_ = name + "-" + GetParam().name; }

  // The stack after a server it connects to (over TCP) listens; `configure` runs before it starts.
  void start_stack(const std::function<void()>& configure = nullptr) {
    wire_ = std::make_unique<siptest::WireCheck>(log_name_);
    harness_ = std::make_unique<siptest::Harness>(GetParam().transport, port_, local_);
    driver_ = std::make_unique<siptest::CcDriver>();
    if (configure) configure();
    harness_->start();
    ASSERT_TRUE(sip.taskInited.load());
    for (uint32_t package : {CC_SUBSCRIPTIONS_KPML_EXT, CC_SUBSCRIPTIONS_REMOTECC_EXT}) {
      sub_request_msg_t registration = {};
      registration.subnot_register.event_package = package;
      registration.subnot_register.subs_ind_cb = on_indication;
      registration.subnot_register.callback_task = -1;
      registration.subnot_register.term_cb = ignore;
      ASSERT_EQ(0, subsmanager_handle_ev_app_subscribe_register(&registration));
    }
  }

  // SIPp on `ip`: a UAS scenario listening on port_, or (with `inf`) a UAC scenario that sends
  // its requests to the device, one call per line of the injection file.
  void start_sipp(const char* file, const std::string& ip = "127.0.0.1", const std::string& inf = "", int calls = 1) {
    std::string name = log_name_ + "-" + std::string(file).substr(0, std::string(file).find('.'));
    std::vector<std::string> argv = {sipp_, "-sf", scenario(file), "-i", ip, "-p", std::to_string(port_),
                                     "-t", GetParam().sipp_transport, "-m", std::to_string(calls), "-l", "1",
                                     "-nostdin", "-timeout", "30s", "-trace_err", "-error_file",
                                     siptest::log_dir() + "/" + name + "-errors.log", "-trace_msg", "-message_file",
                                     siptest::log_dir() + "/" + name + "-messages.log"};
    if (!inf.empty()) {
      argv.insert(argv.end(), {"-inf", inf, "127.0.0.1:" + std::to_string(local_)});
    } else if (GetParam().transport == 2) {
      // SIPp answers the source of a request; the stack listens on its SIP port.
      argv.insert(argv.end(), {"-rsa", "127.0.0.1:" + std::to_string(local_)});
    }
    sipp_process_ = std::make_unique<peers::ChildProcess>();
    ASSERT_TRUE(sipp_process_->start(argv, siptest::log_dir() + "/" + name + ".log"));
    if (inf.empty() && GetParam().transport == 1) {
      ASSERT_TRUE(peers::waitForTcpPort(port_, 10000));
    } else if (inf.empty()) {
      ASSERT_TRUE(peers::waitForUdpPort(port_, 10000)) << "SIPp did not bind UDP port " << port_;
    }
  }

  // Runs the stack until SIPp ends, answering what the applications were given: NOTIFYs with
  // 200, SUBSCRIBE and REFER indications with `indication_code`. SIPp's exit status.
  int run(int indication_code = 200, const std::function<void()>& each = nullptr) {
    return siptest::run_until_exit(sipp_process_->pid(), [&] {
      harness_->cycles(1);
      driver_->poll();
      if (each) each();
      for (const subs_app_msg_t& notify : seen.notifies) {
        sub_request_msg_t answer = {};
        answer.notify_ack.sub_id = static_cast<int32_t>(notify.sub_id);
        answer.notify_ack.response_code = 200;
        answer.notify_ack.cseq = notify.u.notify_ind.cseq;
        subsmanager_handle_ev_app_notify_response(&answer);
      }
      seen.notifies.clear();
      for (uint32_t id : seen.indications) {
        sub_request_msg_t answer = {};
        answer.subscribe_ack.sub_id = static_cast<int32_t>(id);
        answer.subscribe_ack.response_code = static_cast<uint16_t>(indication_code);
        subsmanager_handle_ev_app_subscribe_response(&answer);
      }
      seen.indications.clear();
    });
  }

  // The statuses of the device's answers to requests of `method`, in order.
  std::vector<int> answers_to(const std::string& method) const {
    std::vector<int> out;
    for (const std::string& text : wire_->messages()) {
      std::string cseq = cseq_of(text);
      if (status_of(text) != 0 && cseq.size() > method.size() &&
          cseq.compare(cseq.size() - method.size(), method.size(), method) == 0) {
        out.push_back(status_of(text));
      }
    }
    return out;
  }

  void check_wire(size_t at_least) { EXPECT_EQ("", wire_->problems(at_least)); }

  std::string sipp_;
  uint16_t port_ = 0;
  uint16_t local_ = 0;
  std::unique_ptr<peers::ChildProcess> sipp_process_;
  std::unique_ptr<siptest::Harness> harness_;
  std::unique_ptr<siptest::CcDriver> driver_;
  std::unique_ptr<siptest::WireCheck> wire_;
  std::string log_name_;
};

class SippNotifier : public SippSubs {
 protected:
  // The lamp of a key watching sip:2002: a presence subscription at the server.
  static int watch_presence_of_2002(uint32_t request_id) {
    sub_request_msg_t message = {};
    sub_subscribe_req_t& request = message.subscribe;
    request.sub_id = -1;
    request.event_package = CC_SUBSCRIPTIONS_PRESENCE_EXT;
    request.duration = 3600;
    sstrncpy(request.target, "sip:2002@127.0.0.1", sizeof(request.target));
    request.request_id = request_id;
    request.subs_result_cb = on_result;
    request.notify_cb = on_notify;
    request.term_cb = ignore;
    request.callback_task = -1;
    request.line = 1;
    return subsmanager_handle_ev_app_subscribe(&message);
  }
};
class SippSendsRequests : public SippSubs {};

TEST_P(SippNotifier, ChallengedPresenceWatchTurnsNotifiesIntoLampStates) {
  name("subs-presence");
  start_sipp("uas_presence_notifier.xml");
  start_stack();
  ASSERT_EQ(0, watch_presence_of_2002(1));
  EXPECT_EQ(0, run()) << "see " << log_name_ << "-*-errors.log";
  ASSERT_FALSE(seen.results.empty());
  EXPECT_EQ(200u, seen.results.back()) << "the second SUBSCRIBE, with the line's credentials, was accepted";
  EXPECT_EQ((std::vector<int>{CC_SIP_BLF_IDLE, CC_SIP_BLF_INUSE, CC_SIP_BLF_DND, CC_SIP_BLF_UNKNOWN}), seen.lamps)
      << "the NOTIFY with a foreign To tag changed nothing";
  EXPECT_EQ((std::vector<int>{200, 200, 481, 200, 200}), answers_to("NOTIFY"));
  check_wire(7);
}

TEST_P(SippNotifier, SilenceEndsTheWatchAfterTheResendsOrTheTransactionTimer) {
  name("subs-silence");
  start_sipp("uas_silent_notifier.xml");
  start_stack();
  ASSERT_EQ(0, watch_presence_of_2002(2));
  // 250 ms of the stack's clock per turn: T1 500 ms, T2 4 s, sipRetx 10.
  int ticks = 0;
  EXPECT_TRUE(siptest::run_within([&] {
    harness_->cycles(1);
    harness_->ticks(25);
    ticks += 25;
    return !seen.results.empty();
  }));
  ASSERT_EQ(1u, seen.results.size());
  EXPECT_EQ(static_cast<uint32_t>(SUB_STATUS_TIMED_OUT), seen.results[0]);
  int subscribes = 0;
  for (const std::string& text : wire_->messages()) subscribes += text.rfind("SUBSCRIBE ", 0) == 0;
  if (GetParam().transport == 2) {
    // Resends after min(T2, T1 * 2^n): 0.5, 1, 2, then 4 s each, ten of them.
    EXPECT_EQ(11, subscribes);
    EXPECT_GE(ticks * 10, 500 + 1000 + 2000 + 7 * 4000);
  } else {
    // Over TCP the transport is reliable: one SUBSCRIBE, and one timer of 64 * T1.
    EXPECT_EQ(1, subscribes);
    EXPECT_GE(ticks * 10, 64 * 500);
    EXPECT_LE(ticks * 10, 64 * 500 + 1000);
  }
  check_wire(1);
}

TEST_P(SippNotifier, SharedLineDialogsReachTheSharedLineMachine) {
  name("subs-shared-line");
  start_sipp("uas_shared_line_notifier.xml");
  start_stack([] { siptest::set_int(CFGID_LINE_Shared, 1); });
  // A normal call-control server is the active one; the call plane's queue is the test's.
  CC_Config_Table[0].mode = CC_CONFIG_BRIXA;
  static sip_server_rec_t server;  // outlives the test body: the stack reads it until it stops
  server = BRIXA_Device_Specific_Config_Table[0];
  server.server_index = 1;
  BRIXA_Active_Standby_Table.active = &server;
  zprMsgQueue_t previous_gsm = gsm_msgq;
  zprMsgQueue_t gsm = zprCreateMessageQueue("GSMQ-shline");
  gsm_msgq = gsm;
  sip_dm_subscribe_shared_line(1, TRUE);
  EXPECT_EQ(0, run()) << "see " << log_name_ << "-*-errors.log";
  std::vector<uint32_t> states;
  for (;;) {
    zpr_msg_header_rec_t* header = nullptr;
    void* buffer = zprGetMessage(gsm, 0, &header);
    if (!buffer && !header) break;
    if (header) zprReleaseSysHeader(header);
    if (!buffer) continue;
    auto* msg = static_cast<cc_msg_t*>(buffer);
    if (msg->h.msg_id == CC_MSG_FEATURE && msg->feature.feature_id == CC_FEATURE_NOTIFY) {
      states.push_back(msg->feature.data.notify.dialog.dialog_state);
    }
    cc_free_msg(msg);
  }
  gsm_msgq = previous_gsm;
  zprDestroyMessageQueue(gsm);
  EXPECT_EQ(DM_SUB_S_ACTIVE, dm_shr_scbs[0].state);
  EXPECT_EQ(2u, dm_shr_scbs[0].version) << "the full state, then the partial update";
  EXPECT_EQ((std::vector<uint32_t>{3, 4}), states) << "early, then confirmed, on the line's call plane";
  EXPECT_EQ((std::vector<int>{200, 200}), answers_to("NOTIFY"));
  sip_dm_subscribe_shared_line(1, FALSE);
  harness_->cycles(4);
  check_wire(3);
}

// Requests of the server (127.0.0.1) and of a stranger (127.0.0.3), one per line of an
// injection file of the method's scenario: three headers; Content-Type; body.
std::string injection_file(const std::string& name, const std::vector<std::string>& lines) {
  std::string path = siptest::log_dir() + "/" + name + ".csv";
  std::ofstream out(path);
  out << "SEQUENTIAL\n";
  for (const std::string& line : lines) out << line << "\n";
  return path;
}

const char kRcc[] =
    "Refer-To: <cid:1@srv>;Content-Id: <1@srv>;Require: norefersub;application/x-kestrava-remotecc-request+xml;"
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><x-kestrava-remotecc-request><dialcallreq><linenumber>1</linenumber>"
    "<dialstring>2002</dialstring></dialcallreq></x-kestrava-remotecc-request>";
const char kServiceControl[] = "Refer-To: <cid:1@srv>;Subject: service;Subject: control;text/plain;action=reset";
const char kConfiguration[] =
    "Refer-To: <cid:reg-1@dev>;Content-Id: <reg-1@dev>;Require: norefersub;application/x-kestrava-config+xml;"
    "<device><kpml>0</kpml></device>";
const char kKpml[] = "Event: kpml;Expires: 300;Accept: application/kpml-response+xml;application/kpml-request+xml;"
                     "<?xml version=\"1.0\"?><kpml-request xmlns=\"urn:ietf:params:xml:ns:kpml-request\" "
                     "version=\"1.0\"><pattern><regex>[x*#]</regex></pattern></kpml-request>";
const char kPresence[] = "Event: presence;Subscription-State: active;Subject: presence;application/pidf+xml;"
                         "<?xml version=\"1.0\"?><presence xmlns=\"urn:ietf:params:xml:ns:pidf\" "
                         "entity=\"sip:2002@127.0.0.1\"><tuple id=\"t\"><status><basic>open</basic></status>"
                         "</tuple></presence>";

TEST_P(SippSendsRequests, ServersReferIsTakenAndAStrangersRequestsAre481) {
  name("subs-requests");
  start_stack();
  siptest::RecordingQueue ccapp(ccapp_msgq, true);
  siptest::RecordingQueue misc(misc_app_msgq);
  sstrncpy(harness_->ccb(REG_CCB_START)->sip_call_id, "reg-1@dev", sizeof(harness_->ccb(REG_CCB_START)->sip_call_id));
  siptest::set_int(CFGID_kpml, 3);
  // The configuration application runs on the MiscApp task: the test plays that task.
  auto misc_task = [&] {
    for (const auto& posted : misc.take()) {
      if (posted.command != CONFIGAPP_SUBSCRIBE_IND) continue;
      subs_app_msg_t indication = posted.as<subs_app_msg_t>();
      configapp_process_msg(posted.command, &indication);
    }
  };
  start_sipp("uac_refer_request.xml", "127.0.0.1",
             injection_file(log_name_ + "-server", {kRcc, kServiceControl, kConfiguration}), 3);
  EXPECT_EQ(0, run(200, misc_task)) << "see " << log_name_ << "-*-errors.log";
  EXPECT_EQ((std::vector<int>{200, 200, 200}), answers_to("REFER"));
  ASSERT_EQ(1u, seen.rcc.size()) << "the remote-call-control request reached its application";
  EXPECT_EQ(1, seen.rcc[0].line);
  bool reset = false;
  for (const auto& posted : ccapp.take()) {
    reset |= posted.command == CCAPP_FEATURE_UPDATE &&
             posted.as<ccapp_feature_update_t>().feature_id == DEVICE_FEATURE_RESET;
  }
  EXPECT_TRUE(reset) << "the service-control REFER asked for a reset";
  int kpml = -1;
  config_get_value(CFGID_kpml, &kpml, sizeof(kpml));
  EXPECT_EQ(0, kpml) << "the configuration REFER switched KPML off";

  // The same kinds of request from an address that is no server and no proxy.
  size_t before = wire_->size();
  siptest::set_int(CFGID_kpml, 3);
  sip_bulk_reg_info.unot_presence = 1;  // from the server it would be taken
  struct Batch {
    const char* scenario;
    std::vector<std::string> requests;
  } batches[] = {{"uac_refer_request.xml", {kRcc, kServiceControl, kConfiguration}},
                 {"uac_subscribe_request.xml", {kKpml}},
                 {"uac_notify_request.xml", {kPresence}}};
  for (const Batch& batch : batches) {
    SCOPED_TRACE(batch.scenario);
    start_sipp(batch.scenario, "127.0.0.3", injection_file(log_name_ + "-stranger", batch.requests),
               static_cast<int>(batch.requests.size()));
    EXPECT_EQ(0, run(200, misc_task)) << "see " << log_name_ << "-*-errors.log";
  }
  std::vector<int> statuses;
  for (size_t i = before; i < wire_->size(); ++i) statuses.push_back(status_of(wire_->messages()[i]));
  EXPECT_EQ((std::vector<int>{481, 481, 481, 481, 481}), statuses);
  EXPECT_EQ(1u, seen.rcc.size()) << "nothing reached an application";
  EXPECT_TRUE(ccapp.take().empty()) << "no reset";
  config_get_value(CFGID_kpml, &kpml, sizeof(kpml));
  EXPECT_EQ(3, kpml) << "the configuration was left alone";
  sip_bulk_reg_info.unot_presence = 0;
  harness_->ccb(REG_CCB_START)->sip_call_id[0] = '\0';
  check_wire(8);
}

const TransportCase kBoth[] = {{"udp", 2, "u1"}, {"tcp", 1, "t1"}};
const TransportCase kUdpOnly[] = {{"udp", 2, "u1"}};

INSTANTIATE_TEST_SUITE_P(Transports, SippNotifier, ::testing::ValuesIn(kBoth),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Transports, SippSendsRequests, ::testing::ValuesIn(kUdpOnly),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
