// Calls over TCP as such a phone receives them: the device opens the connection to its
// call-control server and registers line 1; the server's calls come back on that same
// connection. SIPp plays the server (listening, -t t1): each scenario answers the REGISTER and
// then calls the registered contact. Every case is checked at both ends: SIPp's exit status
// and statistics, and what call control heard with the state the call ended in; the device
// keeps to the one connection it opened.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testsupport/PeerProcess.h"
#include "sipstack/sipstack/ccsip_core.h"
#include "sipstack/sipstack/ccsip_register.h"
#include "sipstack/sipstack/ccsip_trx.h"
#include "sipstack/sipstack/sip_tcp_conn.h"
#include "sipstack/sipstack/tests/fakes/cc_driver.h"
#include "sipstack/testsupport/sip_peer_support.h"
#include "sipstack/testsupport/sip_reg_fixture.h"
#include "sipstack/testsupport/sip_stack_harness.h"

namespace siptest {
namespace {

/// A CC message call control must hear (feature and cause only when not -1), at least
/// `times` times.
struct Heard {
  uint32_t msg_id;
  int feature;
  int cause;
  size_t times = 1;
};

/// How call control and the line behave in a case.
enum CaseFlags : unsigned {
  kRings = 0,                  // call control lets the call ring
  kAnswers = 1 << 0,           // call control answers the incoming call
  kDeviceHangsUp = 1 << 1,     // call control ends the call once it is up
  kCompletesTransfer = 1 << 2, // call control reports the transfer's outcome (a final NOTIFY)
};

struct TcpCallCase {
  const char* name;
  const char* scenario;
  unsigned flags;  // CaseFlags
  std::vector<Heard> heard;
  std::vector<Heard> not_heard;
  bool has(CaseFlags flag) const { return (flags & flag) != 0; }
};

std::string scenario_path(const char* name) {
  return std::string(SPROCALL_SOURCE_DIR) + "/sipstack/sipstack/tests/peers/" + name;
}

/// The last value of a column of SIPp's statistics file (-trace_stat), or -1.
long sipp_statistic(const std::string& file, const std::string& column) {
  std::ifstream in(file);
  std::string header;
  std::string line;
  std::string last;
  while (std::getline(in, line)) {
    if (line.rfind("StartTime;", 0) == 0) {
      header = line;
    } else if (!line.empty()) {
      last = line;
    }
  }
  std::stringstream names(header);
  std::stringstream values(last);
  std::string name;
  std::string value;
  while (std::getline(names, name, ';') && std::getline(values, value, ';')) {
    if (name == column) return value.empty() ? -1 : std::stol(value);
  }
  return -1;
}

bool heard(const CcDriver& driver, const Heard& want) {
  size_t times = 0;
  for (const auto& event : driver.events()) {
    if (event.msg_id != want.msg_id) continue;
    if (want.feature != -1 && event.feature != static_cast<uint32_t>(want.feature)) continue;
    if (want.cause != -1 && event.cause != static_cast<uint32_t>(want.cause)) continue;
    ++times;
  }
  return times >= want.times;
}

class SippServerCallsOverTcp : public ::testing::TestWithParam<TcpCallCase> {
 protected:
  void SetUp() override {
    sipp_ = peers::findProgram("sipp");
    if (sipp_.empty()) GTEST_SKIP() << "sipp is not installed (scripts/install-deps installs sip-tester)";
    port_ = peers::freeTcpPort();
    log_name_ = std::string("call-tcp-") + GetParam().name;
    stat_file_ = log_dir() + "/" + log_name_ + "-stats.csv";
    std::remove(stat_file_.c_str());
  }
  void TearDown() override {
    if (driver_) driver_->poll();
    harness_.reset();
    driver_.reset();
    wire_.reset();
  }

  /// SIPp as the device's server, listening on 127.0.0.1:port_ over TCP.
  void start_sipp() {
    const std::string base = log_dir() + "/" + log_name_;
    std::vector<std::string> argv = {sipp_, "-sf", scenario_path(GetParam().scenario), "-i", "127.0.0.1",
                                     "-p", std::to_string(port_), "-t", "t1", "-m", "1", "-nostdin",
                                     "-timeout", "40s", "-trace_stat", "-stf", stat_file_,
                                     "-trace_err", "-error_file", base + "-errors.log",
                                     "-trace_msg", "-message_file", base + "-messages.log"};
    ASSERT_TRUE(sipp_process_.start(argv, base + ".log"));
    ASSERT_TRUE(peers::waitForTcpPort(port_, 10000)) << "SIPp did not listen on TCP port " << port_;
    ASSERT_EQ(exit_status(sipp_process_.pid()), -1) << "SIPp ended at once; see " << log_name_ << "-errors.log";
  }

  /// The device in server mode with SIPp as its only server over TCP; call control answers.
  void start_stack() {
    wire_ = std::make_unique<WireCheck>(log_name_);
    harness_ = std::make_unique<Harness>(1, port_);
    prepare_call_registration();
    gGlobInfo.backup_active_count = 0;
    driver_ = std::make_unique<CcDriver>();
    driver_->set_auto_answer(true);
    driver_->set_answer_incoming(GetParam().has(kAnswers));
    harness_->start();
    ASSERT_TRUE(sip.taskInited.load());
  }

  /// One turn: call control, the stack, 10 ms of its clock; notes the open connections.
  void step() {
    driver_->poll();
    if (GetParam().has(kDeviceHangsUp) && !released_ && driver_->saw(CC_MSG_CONNECTED_ACK) &&
        harness_->ccb(0)->state == SIP_STATE_ACTIVE) {
      driver_->release(driver_->events()[0].call_id);
      released_ = true;
    }
    harness_->cycles(1);
    harness_->ticks(1);
    registered_ |= harness_->ccb(REG_CCB_START)->state == SIP_REG_STATE_REGISTERED;
    if (GetParam().has(kCompletesTransfer) && !transfer_done_) complete_transfer();
    for (const auto& entry : sip_tcp_conn_tab) {
      if (entry.fd != -1) connections_.insert(entry.fd);
    }
  }

  /// Once the first NOTIFY of an accepted blind transfer is answered, call control reports
  /// that the call to the target was answered: the device sends the final NOTIFY.
  void complete_transfer() {
    sip_ccb_rec_t* call = harness_->ccb(0);
    if (call->state != SIP_STATE_BLIND_XFER_PENDING) return;
    if (wire_->all().find("NOTIFY sip:") == std::string::npos) return;
    if (get_method_request_trx_index(call, sipMethodNotify, TRUE) >= 0) return;
    cc_feature_data_t data = {};
    data.notify.response_code = 200;
    data.notify.final = 1;
    driver_->feature(driver_->events()[0].call_id, CC_FEATURE_NOTIFY, &data);
    transfer_done_ = true;
  }

  std::string sipp_;
  uint16_t port_ = 0;
  std::string log_name_;
  std::string stat_file_;
  peers::ChildProcess sipp_process_;
  std::unique_ptr<Harness> harness_;
  std::unique_ptr<CcDriver> driver_;
  std::unique_ptr<WireCheck> wire_;
  bool released_ = false;
  bool registered_ = false;
  bool transfer_done_ = false;
  std::set<int> connections_;  // descriptors of every connection seen open
};

TEST_P(SippServerCallsOverTcp, CallArrivesOnTheDevicesOwnConnection) {
  const TcpCallCase& c = GetParam();
  start_sipp();
  start_stack();
  int status = run_until_exit(sipp_process_.pid(), [this] { step(); });
  // SIPp's last message may still be on its way to call control.
  run_within([&] {
    step();
    bool all = harness_->ccb(0)->state == SIP_STATE_IDLE;
    for (const auto& want : c.heard) all = all && heard(*driver_, want);
    return all;
  });
  const std::string transcript = ::testing::PrintToString(driver_->names());

  EXPECT_EQ(status, 0) << "see " << log_name_ << "-errors.log";
  EXPECT_EQ(sipp_statistic(stat_file_, "SuccessfulCall(C)"), 1) << stat_file_;
  EXPECT_EQ(sipp_statistic(stat_file_, "FailedCall(C)"), 0) << stat_file_;
  EXPECT_EQ(sipp_statistic(stat_file_, "OutOfCallMsgs(C)"), 0) << "SIPp heard messages of no call";
  EXPECT_EQ(sipp_statistic(stat_file_, "DeadCallMsgs(C)"), 0) << "SIPp heard messages after the call";

  EXPECT_TRUE(registered_) << "line 1 registered on the connection";
  ASSERT_FALSE(driver_->events().empty()) << "no call reached call control";
  EXPECT_EQ(driver_->names()[0], "SETUP");
  for (const auto& want : c.heard) {
    EXPECT_TRUE(heard(*driver_, want)) << cc_msg_name(static_cast<int>(want.msg_id)) << " feature " << want.feature
                                       << " cause " << want.cause << " was not heard " << want.times
                                       << " times; heard " << transcript;
  }
  for (const auto& never : c.not_heard) {
    EXPECT_FALSE(heard(*driver_, never)) << cc_msg_name(static_cast<int>(never.msg_id)) << " feature "
                                         << never.feature << " was heard; heard " << transcript;
  }
  EXPECT_EQ(harness_->ccb(0)->state, SIP_STATE_IDLE) << "the call is over; heard " << transcript;
  EXPECT_EQ(connections_.size(), 1u) << "every message went over the connection the device opened";
  int frames = 0;
  int malformed = 0;
  ASSERT_TRUE(wire_->check(&frames, &malformed)) << "tshark or text2pcap is missing";
  EXPECT_EQ(malformed, 0) << wire_->all();
}

const Heard kAnswered{CC_MSG_CONNECTED_ACK, -1, -1};
const Heard kEndedByTheServer{CC_MSG_RELEASE, -1, CC_CAUSE_NORMAL};

const TcpCallCase kCases[] = {
    {"AnsweredThenHungUpByTheServer", "uac_tcp_answer_bye.xml", kAnswers, {kAnswered, kEndedByTheServer}, {}},
    {"AnsweredThenHungUpByTheDevice", "uac_tcp_device_bye.xml", kAnswers | kDeviceHangsUp,
     {kAnswered, {CC_MSG_RELEASE_COMPLETE, -1, -1}},
     {{CC_MSG_RELEASE, -1, -1}}},
    {"AnswersFollowTheConnectionNotTheVia", "uac_tcp_via_elsewhere.xml", kAnswers, {kAnswered, kEndedByTheServer}, {}},
    {"CancelledWhileRingingGets487", "uac_tcp_cancel.xml", kRings, {kEndedByTheServer}, {kAnswered}},
    {"HoldAndResumeByReInvite", "uac_tcp_reinvite.xml", kAnswers,
     {kAnswered, {CC_MSG_FEATURE, CC_FEATURE_NEW_MEDIA, -1, 2}, kEndedByTheServer},
     {}},
    {"UpdateWithAndWithoutAnOffer", "uac_tcp_update.xml", kAnswers,
     {kAnswered, {CC_MSG_FEATURE, CC_FEATURE_UPDATE, -1}, kEndedByTheServer},
     {}},
    {"InfoAnswered200415And489", "uac_tcp_info.xml", kAnswers, {kAnswered, kEndedByTheServer}, {}},
    {"OptionsInTheCall", "uac_tcp_options.xml", kAnswers, {kAnswered, kEndedByTheServer}, {}},
    {"ReferGets202AndASipfragNotify", "uac_tcp_refer.xml", kAnswers | kCompletesTransfer,
     {kAnswered, {CC_MSG_FEATURE, CC_FEATURE_BLIND_XFER, -1}, kEndedByTheServer},
     {}},
};

void PrintTo(const TcpCallCase& c, std::ostream* out) { *out << c.name; }

INSTANTIATE_TEST_SUITE_P(Cases, SippServerCallsOverTcp, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace siptest
