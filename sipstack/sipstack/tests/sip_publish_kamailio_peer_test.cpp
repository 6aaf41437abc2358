// Presence through kamailio's presence server (presence and presence_xml over db_text tables in
// the test's folder, digest authentication, a minimum interval), one server for the suite:
// - the do-not-disturb PUBLISH is challenged, raised to the minimum and accepted with a
//   SIP-ETag; the refresh carries SIP-If-Match and no body; after a restart with emptied tables
//   the refresh gets 412 and a fresh PUBLISH is accepted again;
// - a SIPp watcher of the device's entity sees do-not-disturb, then available;
// - SIPp publishes another user's states and the device's busy lamp for that user follows.
// tshark dissects what the device sent.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testsupport/PeerProcess.h"
#include "sipstack/ccapp/pres_sub_not_handler.h"
#include "sipstack/ccapp/publish_api.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/sipstack/ccsip_publish.h"
#include "sipstack/sipstack/ccsip_subs_event.h"
#include "sipstack/sipstack/ccsip_subsmanager.h"
#include "sipstack/sipstack/tests/fakes/cc_driver.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/src-common/ccxml.h"
#include "sipstack/src-common/config.h"
#include "sipstack/testsupport/recording_queue.h"
#include "sipstack/testsupport/sip_peer_support.h"
#include "sipstack/testsupport/sip_stack_harness.h"

// The real dispatch runs here: nothing is recorded in its place.
namespace sipfake {
void clear() {}
}  // namespace sipfake

namespace {

const char kTables[] = "/usr/share/kamailio/dbtext/kamailio";
const int32_t kResult = 158;  // the result command do-not-disturb gives its publications

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The bodies of the NOTIFYs a SIPp message log shows as received, in order.
std::vector<std::string> received_notify_bodies(const std::string& log) {
  static const char kRule[] = "\n-----------------------------------------------";
  std::vector<std::string> bodies;
  const std::string text = read_file(log);
  for (size_t at = text.find(" message received "); at != std::string::npos;
       at = text.find(" message received ", at + 1)) {
    size_t start = text.find("\n\n", at);
    if (start == std::string::npos) break;
    start += 2;
    if (text.compare(start, 7, "NOTIFY ") != 0) continue;
    const size_t end = std::min(text.find(kRule, start), text.size());
    const size_t body = text.find("\r\n\r\n", start);
    bodies.push_back(body < end ? text.substr(body + 4, end - body - 4) : std::string());
  }
  return bodies;
}

// What the device's busy-lamp subscription was given.
struct Lamp {
  std::vector<uint32_t> results;         // SUBSCRIBE answers
  std::vector<int> states;               // lamp state of each NOTIFY's body
  std::vector<subs_app_msg_t> notifies;  // NOTIFYs to answer
};
Lamp lamp;

void on_result(subs_app_msg_t* msg) { lamp.results.push_back(msg->u.subs_result.status); }
void on_notify(subs_app_msg_t* msg) {
  lamp.states.push_back(extract_blf_state(msg->u.notify_ind.event_data, 0));
  free_event_data(msg->u.notify_ind.event_data);
  msg->u.notify_ind.event_data = nullptr;
  lamp.notifies.push_back(*msg);
}
void ignore(subs_app_msg_t*) {}

// kamailio as presence server on 127.0.0.1:`port`, its tables in `dir`/db.
class PresenceServer {
 public:
  static std::string missing() {
    if (peers::findProgram("kamailio").empty()) return "kamailio is not installed (scripts/install-deps)";
    if (!std::ifstream("/usr/lib/x86_64-linux-gnu/kamailio/modules/presence_xml.so"))
      return "kamailio's presence modules are not installed (kamailio-presence-modules, scripts/install-deps)";
    if (!std::ifstream(std::string(kTables) + "/presentity")) return "kamailio's db_text table definitions are missing";
    return {};
  }

  explicit PresenceServer(unsigned short port) : port_(port) {
    const std::string p = std::to_string(port);
    dir_.write("kamailio.cfg",
               "#!KAMAILIO\ndebug=2\nlog_stderror=yes\nchildren=1\ntcp_children=1\nauto_aliases=no\n"
               "listen=udp:127.0.0.1:" + p + "\nlisten=tcp:127.0.0.1:" + p + "\nalias=\"127.0.0.1:" + p + "\"\n"
               "mpath=\"/usr/lib/x86_64-linux-gnu/kamailio/modules/\"\n"
               "loadmodule \"db_text.so\"\nloadmodule \"tm.so\"\nloadmodule \"sl.so\"\nloadmodule \"pv.so\"\n"
               "loadmodule \"maxfwd.so\"\nloadmodule \"textops.so\"\nloadmodule \"siputils.so\"\n"
               "loadmodule \"xlog.so\"\nloadmodule \"auth.so\"\nloadmodule \"presence.so\"\n"
               "loadmodule \"presence_xml.so\"\n"
               "modparam(\"auth\", \"secret\", \"kamailio-test-nonce-secret\")\n"
               "modparam(\"presence\", \"db_url\", \"text://" + dir_.path() + "/db\")\n"
               "modparam(\"presence_xml\", \"db_url\", \"text://" + dir_.path() + "/db\")\n"
               "modparam(\"presence_xml\", \"force_active\", 1)\n"
               "request_route {\n"
               "  if (is_method(\"PUBLISH\")) {\n"
               // Each user's password is "secret-" and the user's name.
               "    if (!pv_www_authenticate(\"$fd\", \"secret-$au\", \"0\")) { www_challenge(\"$fd\", \"0\"); exit; }\n"
               // The presence module bounds only SUBSCRIBE intervals: the script bounds PUBLISH.
               "    if ($(hdr(Expires){s.int}) > 0 && $(hdr(Expires){s.int}) < 60) {\n"
               "      append_to_reply(\"Min-Expires: 60\\r\\n\");\n"
               "      sl_send_reply(\"423\", \"Interval Too Brief\");\n"
               "      exit;\n"
               "    }\n"
               "    handle_publish();\n"
               "    exit;\n"
               "  }\n"
               "  if (is_method(\"SUBSCRIBE\")) { handle_subscribe(); exit; }\n"
               "  sl_send_reply(\"404\", \"Not Here\");\n"
               "}\n");
    empty_tables();
  }

  // The presence tables with no rows, and the version table that names them.
  void empty_tables() {
    std::string db = dir_.path() + "/db";
    peers::runTool({"/bin/mkdir", "-p", db}, "", scratch_);
    std::string version = "id(int,auto) table_name(string) table_version(int) \n";
    std::istringstream rows(read_file(std::string(kTables) + "/version"));
    for (std::string line; std::getline(rows, line);) {
      for (const char* table : {"presentity", "active_watchers", "watchers", "xcap"}) {
        if (line.find(std::string(":") + table + ":") != std::string::npos) version += line + "\n";
      }
    }
    dir_.write("db/version", version);
    for (const char* table : {"presentity", "active_watchers", "watchers", "xcap"}) {
      std::string header = read_file(std::string(kTables) + "/" + table);
      dir_.write(std::string("db/") + table, header.substr(0, header.find('\n') + 1));
    }
  }

  bool start(const std::string& log_file) {
    process_ = std::make_unique<peers::ChildProcess>();
    if (!process_->start({peers::findProgram("kamailio"), "-DD", "-E", "-f", dir_.path() + "/kamailio.cfg", "-Y",
                          dir_.path(), "-w", dir_.path()},
                         log_file))
      return false;
    return peers::waitForTcpPort("127.0.0.1", port_, 10000);
  }
  void stop() { process_.reset(); }

 private:
  unsigned short port_;
  peers::TempDir dir_;
  std::unique_ptr<peers::ChildProcess> process_;
  std::string scratch_;
};

class KamailioPublish : public ::testing::Test {
 protected:
  // One presence server for the suite; a test that restarts it leaves it running.
  static void SetUpTestSuite() {
    if (!PresenceServer::missing().empty()) return;
    port_ = peers::freeUdpPort();
    server_ = new PresenceServer(port_);
    if (!server_->start(siptest::log_dir() + "/publish-kamailio.log")) {
      delete server_;
      server_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override {
    std::string why = PresenceServer::missing();
    if (!why.empty()) GTEST_SKIP() << why;
    ASSERT_NE(nullptr, server_) << "kamailio did not start; see publish-kamailio.log";
    wire_ = std::make_unique<siptest::WireCheck>("publish-kamailio");
    harness_ = std::make_unique<siptest::Harness>(2, port_);
    driver_ = std::make_unique<siptest::CcDriver>();
    harness_->start();
    misc_ = std::make_unique<siptest::RecordingQueue>(misc_app_msgq);
  }
  void TearDown() override {
    publish_reset();
    sipp_.reset();
    misc_.reset();
    harness_.reset();
    driver_.reset();
    wire_.reset();
  }

  // The DND state as its application publishes it.
  static pub_req_msg_t dnd_publish(int32_t handle, int dnd, int32_t expires, const char* entity = "1001") {
    pub_req_msg_t request = {};
    request.pub_handle = handle;
    request.app_handle = 1;
    sstrncpy(request.target, entity, sizeof(request.target));
    request.expires = expires;
    request.event_package = CC_SUBSCRIPTIONS_PRESENCE_EXT;
    request.callback_task = 3;
    request.callback_msg = kResult;
    if (dnd >= 0) {
      auto* body = static_cast<sip_event_body_rec_t*>(ccAllocXML(sizeof(sip_event_body_rec_t)));
      body->type = EVT_BODY_PRESENCE;
      body->u.presence.dnd = static_cast<uint8_t>(dnd);
      sstrncpy(body->u.presence.entity, entity, sizeof(body->u.presence.entity));
      request.event_data = body;
    }
    return request;
  }

  // SIPp playing another party toward the presence server, logging its messages to `name`.
  void start_sipp(const char* scenario, const std::vector<std::string>& options, const std::string& name) {
    const std::string sipp = peers::findProgram("sipp");
    if (sipp.empty()) GTEST_SKIP() << "sipp is not installed (scripts/install-deps installs sip-tester)";
    const std::string log = siptest::log_dir() + "/" + name;
    std::remove((log + "-messages.log").c_str());
    std::vector<std::string> argv = {sipp, "-sf", std::string(SPROCALL_SOURCE_DIR) + "/sipstack/sipstack/tests/peers/" + scenario,
                                     "-i", "127.0.0.1", "-p", std::to_string(peers::freeUdpPort()), "-m", "1",
                                     "-nostdin", "-timeout", "30s", "-trace_err", "-error_file", log + "-errors.log",
                                     "-trace_msg", "-message_file", log + "-messages.log"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back("127.0.0.1:" + std::to_string(port_));
    sipp_ = std::make_unique<peers::ChildProcess>();
    ASSERT_TRUE(sipp_->start(argv, log + ".log"));
  }

  // One turn of the stack, answering the NOTIFYs the lamp's subscription was given.
  void turn() {
    harness_->cycles(1);
    for (const subs_app_msg_t& notify : lamp.notifies) {
      sub_request_msg_t answer = {};
      answer.notify_ack.sub_id = static_cast<int32_t>(notify.sub_id);
      answer.notify_ack.response_code = 200;
      answer.notify_ack.cseq = notify.u.notify_ind.cseq;
      subsmanager_handle_ev_app_notify_response(&answer);
    }
    lamp.notifies.clear();
  }

  // Runs the stack until the application heard the outcome of its PUBLISH.
  pub_rsp_msg_t outcome() {
    pub_rsp_msg_t got = {};
    bool heard = siptest::run_within([&] {
      harness_->cycles(1);
      for (const auto& posted : misc_->take()) {
        if (posted.command == static_cast<uint32_t>(kResult)) {
          got = posted.as<pub_rsp_msg_t>();
          return true;
        }
      }
      return false;
    });
    EXPECT_TRUE(heard) << "no outcome; see publish-kamailio.log";
    return got;
  }

  // The device's PUBLISHes and kamailio's answers to them (as the wire tap saw our side).
  std::vector<std::string> publishes() const {
    std::vector<std::string> out;
    for (const std::string& text : wire_->messages()) {
      if (text.rfind("PUBLISH ", 0) == 0) out.push_back(text);
    }
    return out;
  }
  static bool has_header(const std::string& text, const std::string& name) {
    return text.find("\r\n" + name + ":") != std::string::npos;
  }
  static std::string header(const std::string& text, const std::string& name) {
    size_t at = text.find("\r\n" + name + ":");
    if (at == std::string::npos) return "";
    at += name.size() + 3;
    while (at < text.size() && text[at] == ' ') ++at;
    return text.substr(at, text.find("\r\n", at) - at);
  }

  static unsigned short port_;
  static PresenceServer* server_;
  std::unique_ptr<peers::ChildProcess> sipp_;
  std::unique_ptr<siptest::WireCheck> wire_;
  std::unique_ptr<siptest::Harness> harness_;
  std::unique_ptr<siptest::CcDriver> driver_;
  std::unique_ptr<siptest::RecordingQueue> misc_;
};

unsigned short KamailioPublish::port_ = 0;
PresenceServer* KamailioPublish::server_ = nullptr;

TEST_F(KamailioPublish, ChallengeMinimumRefreshAndAFreshPublishAfterTheServerForgot) {
  // Too brief and without credentials: 401, then 423 with Min-Expires; the longer PUBLISH is a
  // new request, challenged and answered again, then 200 and an entity tag.
  pub_req_msg_t first = dnd_publish(0, 1, 30);
  ASSERT_EQ(0, publish_handle_ev_app_publish(&first));
  pub_rsp_msg_t got = outcome();
  EXPECT_EQ(200, got.resp_code);
  std::vector<std::string> sent = publishes();
  ASSERT_EQ(4u, sent.size());
  EXPECT_FALSE(has_header(sent[0], "Authorization"));
  EXPECT_TRUE(has_header(sent[1], "Authorization"));
  EXPECT_EQ("30", header(sent[1], "Expires"));
  EXPECT_EQ("60", header(sent[2], "Expires")) << "raised to the server's Min-Expires";
  EXPECT_TRUE(has_header(sent[3], "Authorization"));
  EXPECT_EQ("60", header(sent[3], "Expires"));
  EXPECT_NE(std::string::npos, sent[3].find("dnd")) << "the body says do-not-disturb";
  sip_pcb_rec_t* pcb = publish_find_pcb(static_cast<uint32_t>(got.pub_handle));
  ASSERT_NE(nullptr, pcb);
  ASSERT_NE(nullptr, pcb->entity_tag) << "kamailio's SIP-ETag is kept";
  const std::string etag = pcb->entity_tag;

  // The refresh: SIP-If-Match with that tag and no body.
  siptest::set_int(CFGID_timerSubscribeDelta, 3600);
  publish_handle_periodic_timer_expire();
  siptest::set_int(CFGID_timerSubscribeDelta, 5);
  EXPECT_EQ(200, outcome().resp_code);
  sent = publishes();
  ASSERT_GE(sent.size(), 4u);
  EXPECT_EQ(etag, header(sent.back(), "SIP-If-Match"));
  EXPECT_EQ("0", header(sent.back(), "Content-Length"));

  // kamailio restarts with emptied tables: the next refresh names a tag it no longer knows.
  server_->stop();
  server_->empty_tables();
  ASSERT_TRUE(server_->start(siptest::log_dir() + "/publish-kamailio-restarted.log"));
  siptest::set_int(CFGID_timerSubscribeDelta, 3600);
  publish_handle_periodic_timer_expire();
  siptest::set_int(CFGID_timerSubscribeDelta, 5);
  EXPECT_EQ(412, outcome().resp_code);
  EXPECT_EQ(nullptr, publish_find_pcb(static_cast<uint32_t>(got.pub_handle))) << "the publication ended";

  // What the do-not-disturb application does on 412: a fresh PUBLISH with the state.
  pub_req_msg_t fresh = dnd_publish(0, 0, 60);
  ASSERT_EQ(0, publish_handle_ev_app_publish(&fresh));
  EXPECT_EQ(200, outcome().resp_code);
  sent = publishes();
  EXPECT_FALSE(has_header(sent.back(), "SIP-If-Match"));

  EXPECT_EQ("", wire_->problems(7));
}

TEST_F(KamailioPublish, AWatcherOfTheDevicesEntitySeesDoNotDisturbThenAvailable) {
  // An entity of its own, so that no publication of another test joins in the server's view.
  const char kEntity[] = "1003";
  pub_req_msg_t dnd = dnd_publish(0, 1, 600, kEntity);
  ASSERT_EQ(0, publish_handle_ev_app_publish(&dnd));
  const pub_rsp_msg_t published = outcome();
  ASSERT_EQ(200, published.resp_code);

  const std::string messages = siptest::log_dir() + "/publish-kamailio-watcher-messages.log";
  start_sipp("uac_presence_watcher.xml", {"-key", "entity", kEntity}, "publish-kamailio-watcher");
  // The watcher holds the current state before the device changes it.
  ASSERT_TRUE(siptest::run_within([&] {
    harness_->cycles(1);
    return !received_notify_bodies(messages).empty();
  })) << "no NOTIFY reached the watcher; see publish-kamailio-watcher-errors.log";
  pub_req_msg_t available = dnd_publish(published.pub_handle, 0, 600, kEntity);
  ASSERT_EQ(0, publish_handle_ev_app_publish(&available));
  EXPECT_EQ(200, outcome().resp_code);
  EXPECT_EQ(0, siptest::run_until_exit(sipp_->pid(), [&] { harness_->cycles(1); }))
      << "see publish-kamailio-watcher-errors.log";

  const std::vector<std::string> bodies = received_notify_bodies(messages);
  ASSERT_GE(bodies.size(), 2u);
  EXPECT_NE(std::string::npos, bodies[0].find(":dnd/>")) << bodies[0];
  EXPECT_EQ(std::string::npos, bodies[0].find("available")) << bodies[0];
  EXPECT_NE(std::string::npos, bodies[1].find(":available/>")) << bodies[1];
  EXPECT_EQ(std::string::npos, bodies[1].find("dnd")) << bodies[1];
  EXPECT_EQ("", wire_->problems(4));
}

TEST_F(KamailioPublish, AnotherUsersPublicationsDriveTheBusyLampForThem) {
  // The device's lamp for 2002: a presence subscription at the server, named as the busy-lamp
  // application names it (the user; the stack adds the server).
  lamp = Lamp{};
  sub_request_msg_t message = {};
  sub_subscribe_req_t& request = message.subscribe;
  request.sub_id = -1;
  request.event_package = CC_SUBSCRIPTIONS_PRESENCE_EXT;
  request.duration = 3600;
  sstrncpy(request.target, "2002", sizeof(request.target));
  request.request_id = 1;
  request.subs_result_cb = on_result;
  request.notify_cb = on_notify;
  request.term_cb = ignore;
  request.callback_task = -1;
  request.line = 1;
  ASSERT_EQ(0, subsmanager_handle_ev_app_subscribe(&message));
  ASSERT_TRUE(siptest::run_within([&] {
    turn();
    return !lamp.results.empty() && !lamp.states.empty();
  })) << "no answer or first NOTIFY; see publish-kamailio.log";
  EXPECT_EQ(200u, lamp.results.front());
  const size_t before = lamp.states.size();

  // 2002's phone publishes open, on the phone, do not disturb, closed.
  start_sipp("uac_presence_publisher.xml", {"-au", "2002", "-ap", "secret-2002"}, "publish-kamailio-publisher");
  EXPECT_EQ(0, siptest::run_until_exit(sipp_->pid(), [&] { turn(); }))
      << "see publish-kamailio-publisher-errors.log";
  EXPECT_TRUE(siptest::run_within([&] {
    turn();
    return lamp.states.size() >= before + 4;
  }));
  EXPECT_EQ((std::vector<int>{CC_SIP_BLF_IDLE, CC_SIP_BLF_INUSE, CC_SIP_BLF_DND, CC_SIP_BLF_UNKNOWN}),
            std::vector<int>(lamp.states.begin() + static_cast<std::ptrdiff_t>(before), lamp.states.end()));
  EXPECT_EQ("", wire_->problems(3));
  lamp = Lamp{};
}

}  // namespace
