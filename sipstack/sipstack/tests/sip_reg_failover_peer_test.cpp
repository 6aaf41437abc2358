// Peer test: failover and fallback between three kamailio registrars, primary, secondary and
// tertiary, each on a loopback address of its own (the stack tells servers apart by address).
// The stack's timers run on the manual clock, moved on by the test, while every message goes
// over real sockets: stopping the primary moves the lines to the secondary once the clock has
// passed the refresh and the 32 s attempt; restarting it brings them back by fallback, with
// the registration token granted by the primary.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/testsupport/PeerProcess.h"
#include "sipstack/sipstack/ccsip_transport_send.h"
#include "sipstack/testsupport/sip_peer_support.h"
#include "sipstack/testsupport/sip_reg_fixture.h"

namespace siptest {
namespace {

// A registrar that keeps bindings in memory and grants at most 60 s, so that the lines
// refresh after 55 s of the stack's clock; it grants the registration token only when it is
// asked for it as the device asks (Refer-To the token, Require norefersub).
std::string registrar_config(const std::string& address, unsigned short port, const std::string& dir) {
  std::string at = address + ":" + std::to_string(port);
  return "#!KAMAILIO\n"
         "debug=2\nlog_stderror=yes\nchildren=1\ntcp_children=1\nauto_aliases=no\n"
         "listen=udp:" + at + "\nlisten=tcp:" + at + "\n"
         "mpath=\"/usr/lib/x86_64-linux-gnu/kamailio/modules/\"\n"
         "loadmodule \"tm.so\"\nloadmodule \"sl.so\"\nloadmodule \"pv.so\"\nloadmodule \"maxfwd.so\"\n"
         "loadmodule \"textops.so\"\nloadmodule \"siputils.so\"\nloadmodule \"xlog.so\"\n"
         "loadmodule \"usrloc.so\"\nloadmodule \"registrar.so\"\n"
         "loadmodule \"ctl.so\"\nloadmodule \"kex.so\"\n"
         "modparam(\"ctl\", \"binrpc\", \"unix:" + dir + "/kamailio_ctl\")\n"
         "modparam(\"usrloc\", \"db_mode\", 0)\n"
         "modparam(\"registrar\", \"max_expires\", 60)\n"
         "request_route {\n"
         "  if (!mf_process_maxfwd_header(\"10\")) { sl_send_reply(\"483\", \"Too Many Hops\"); exit; }\n"
         "  if (is_method(\"REGISTER\")) {\n"
         "    if (!save(\"location\")) { sl_reply_error(); }\n"
         "    exit;\n"
         "  }\n"
         "  if (is_method(\"REFER\")) {\n"
         "    if ($hdr(Refer-To) =~ \"token-registration\" && $hdr(Require) =~ \"norefersub\") {\n"
         "      xlog(\"L_INFO\", \"token granted to $fU\\n\");\n"
         "      sl_send_reply(\"200\", \"OK\");\n"
         "    } else {\n"
         "      sl_send_reply(\"403\", \"Forbidden\");\n"
         "    }\n"
         "    exit;\n"
         "  }\n"
         "  sl_send_reply(\"405\", \"Method Not Allowed\");\n"
         "}\n";
}

/// One kamailio on its own address, with its own control socket.
class KamailioRegistrar {
 public:
  KamailioRegistrar(std::string address, std::string name) : address_(std::move(address)), name_(std::move(name)) {}

  bool start() {
    kamailio_ = peers::findProgram("kamailio");
    kamcmd_ = peers::findProgram("kamcmd");
    if (kamailio_.empty() || kamcmd_.empty()) return false;
    if (!port_) port_ = peers::freeUdpPort();
    dir_.write("kamailio.cfg", registrar_config(address_, port_, dir_.path()));
    return process_.start({kamailio_, "-DD", "-E", "-f", dir_.path() + "/kamailio.cfg", "-Y", dir_.path(), "-w",
                           dir_.path()},
                          log_dir() + "/kamailio-" + name_ + ".log") &&
           peers::waitForTcpPort(address_, port_, 10000);
  }
  void stop() { process_.stop(); }

  /// The location table (`kamcmd ul.dump`).
  std::string dump() const {
    std::string out;
    peers::runTool({kamcmd_, "-s", "unix:" + dir_.path() + "/kamailio_ctl", "ul.dump"}, "", out);
    return out;
  }
  bool holds(const std::string& user) const { return dump().find("AoR: " + user) != std::string::npos; }
  /// What kamailio logged since it was last started.
  std::string log() const {
    std::ifstream in(log_dir() + "/kamailio-" + name_ + ".log");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  const std::string& address() const { return address_; }
  unsigned short port() const { return port_; }

 private:
  std::string address_;
  std::string name_;
  std::string kamailio_, kamcmd_;
  unsigned short port_ = 0;
  peers::TempDir dir_;
  peers::ChildProcess process_;
};

std::atomic<int> g_sent{0};

class KamailioFailover : public ::testing::Test {
 protected:
  void SetUp() override {
    for (size_t i = 0; i < servers_.size(); ++i) {
      static const char* const kAddresses[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4"};
      static const char* const kNames[] = {"primary", "secondary", "tertiary"};
      servers_[i] = std::make_unique<KamailioRegistrar>(kAddresses[i], kNames[i]);
      if (!servers_[i]->start()) GTEST_SKIP() << "kamailio/kamcmd are not installed or did not start";
    }
    sip_wire_tap = [](const char*, uint32_t) { ++g_sent; };
  }

  void TearDown() override {
    harness_.reset();
    sip_wire_tap = nullptr;
    app_events().clear();
  }

  void start_stack() {
    harness_ = std::make_unique<Harness>(2, servers_[0]->port());
    static const int kAddressIds[] = {CFGID_brixa1_address, CFGID_brixa2_address, CFGID_brixa3_address};
    static const int kPortIds[] = {CFGID_brixa1_sipPort, CFGID_brixa2_sipPort, CFGID_brixa3_sipPort};
    static const int kValidIds[] = {CFGID_brixa1_isValid, CFGID_brixa2_isValid, CFGID_brixa3_isValid};
    for (size_t i = 0; i < servers_.size(); ++i) {
      set_text(kAddressIds[i], servers_[i]->address().c_str());
      set_int(kPortIds[i], servers_[i]->port());
      set_int(kValidIds[i], 1);
    }
    set_text(CFGID_brixaBocqIpAddr, "");
    set_int(CFGID_brixaBocq_isValid, 0);
    set_int(CFGID_registerWithProxy, 1);
    set_int(CFGID_timerRegisterExpires, 3600);
    set_int(CFGID_timerRegisterDelta, 5);
    set_int(CFGID_timerKeepaliveExpires, 120);
    set_int(CFGID_connectionMonitorDuration, 120);
    set_text(CFGID_LINE_Name + 1, "1002");
    set_int(CFGID_LINE_Feat + 1, 9);
    for (int line = 3; line <= 8; ++line) set_text(CFGID_LINE_Name + line - 1, "");
    app_events().clear();
    regall_fail_attempt = false;
    registration_reject = false;
    registration_failure_reason = 0;
    sip_reg_all_failed = false;
    config_update_required = false;
    wan_failure = false;
    harness_->start();
  }

  /// Runs the task loop in real time for `ms` while the registrars answer (an idle cycle waits
  /// on the sockets for a short while, so this does not spin).
  void settle(int ms = 60) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) harness_->cycles(1);
  }

  /// Runs the loop in real time until the predicate holds (at most `ms`).
  template <typename Predicate>
  bool run_until(Predicate done, int ms = 8000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done() && std::chrono::steady_clock::now() < end) harness_->cycles(1);
    return done();
  }

  /// Moves the stack's clock on by `ms` in 10 ms ticks, or until the predicate holds. Whenever
  /// the stack sent something, the loop runs in real time until it has been quiet for a while,
  /// so that the answers arrive at the stack's time they were asked for.
  template <typename Predicate>
  bool advance_until(int ms, Predicate done) {
    for (int t = 0; t < ms; t += 10) {
      if (done()) return true;
      int before = g_sent;
      harness_->ticks(1);
      if (zprGetDepth(harness_->queue()) != 0) harness_->cycles(2);
      for (int rounds = 0; g_sent != before && rounds < 20; ++rounds) {
        before = g_sent;
        settle();
      }
    }
    return done();
  }
  void advance(int ms) {
    advance_until(ms, [] { return false; });
  }

  sip_server_rec_t* active() { return BRIXA_Active_Standby_Table.active; }
  sip_server_rec_t* standby() { return BRIXA_Active_Standby_Table.standby; }
  bool lines_registered() {
    return harness_->ccb(REG_CCB_START)->state == SIP_REG_STATE_REGISTERED &&
           harness_->ccb(REG_CCB_START + 1)->state == SIP_REG_STATE_REGISTERED;
  }
  KamailioRegistrar& server(int i) { return *servers_[static_cast<size_t>(i)]; }

  std::array<std::unique_ptr<KamailioRegistrar>, 3> servers_;
  std::unique_ptr<Harness> harness_;
};

TEST_F(KamailioFailover, StoppingThePrimaryMovesTheLinesAndRestartingItBringsThemBack) {
  start_stack();
  ASSERT_TRUE(run_until([this] { return lines_registered(); }));
  ASSERT_NE(active(), nullptr);
  EXPECT_EQ(active()->server_index, PRIMARY_BRIXA);
  ASSERT_NE(standby(), nullptr);
  EXPECT_EQ(standby()->server_index, SECONDARY_BRIXA);
  EXPECT_TRUE(server(0).holds("1001"));
  EXPECT_TRUE(server(0).holds("1002"));
  EXPECT_FALSE(server(1).holds("1001"));  // the standby is only kept alive (Expires 0)

  // The primary goes away: the refresh at 55 s goes unanswered, the attempt ends 32 s later.
  server(0).stop();
  ASSERT_TRUE(advance_until(100 * 1000, [] { return app_count(CCAPP_FAILOVER_IND) == 1; }));
  EXPECT_TRUE(sip_regmgr_isFailedOverStarted());
  EXPECT_TRUE(ccapp_answer_registration_move(CCAPP_FAILOVER_IND));
  ASSERT_TRUE(run_until([this] { return lines_registered() && !sip_regmgr_isFailedOverStarted(); }));
  EXPECT_EQ(active()->server_index, SECONDARY_BRIXA);
  ASSERT_NE(standby(), nullptr);
  EXPECT_EQ(standby()->server_index, TERTIARY_BRIXA);
  EXPECT_TRUE(run_until([this] { return server(1).holds("1001") && server(1).holds("1002"); }, 3000))
      << server(1).dump();

  // The primary is back: the fallback CCB that watches it sees it answer, the stability check
  // passes, the token is granted, and the application moves the lines back.
  ASSERT_TRUE(server(0).start());
  EXPECT_FALSE(server(0).holds("1001"));
  ASSERT_TRUE(advance_until(300 * 1000, [] { return app_count(CCAPP_FALLBACK_IND) == 1; }));
  EXPECT_EQ(BRIXA_Fallback_Table, BRIXA_Config_Table[0][PRIMARY_BRIXA]);
  EXPECT_NE(server(0).log().find("token granted to 1001"), std::string::npos) << server(0).log();
  EXPECT_TRUE(ccapp_answer_registration_move(CCAPP_FALLBACK_IND));
  ASSERT_TRUE(run_until([this] {
    return lines_registered() && active() && active()->server_index == PRIMARY_BRIXA && !BRIXA_Fallback_Table;
  }));
  ASSERT_NE(standby(), nullptr);
  EXPECT_EQ(standby()->server_index, SECONDARY_BRIXA);
  EXPECT_TRUE(run_until([this] { return server(0).holds("1001") && server(0).holds("1002"); }, 3000))
      << server(0).dump();
  EXPECT_EQ(sip_regmgr_fallback_count(), 0);
}

}  // namespace
}  // namespace siptest
