// Registration over streams, in server mode: the real registration machine registers lines
// 1-4 with kamailio (digest authentication, one password for every user) over TCP, and over
// TLS through the secure-socket layer, where the device verifies kamailio's certificate from
// the test CA against its trust list. `kamcmd ul.dump` shows each contact, bound to the
// stream socket, with its +sip.instance; shutting down removes the bindings.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sipstack/sipstack/ccsip_register.h"
#include "sipstack/testsupport/kamailio_proxy.h"
#include "sipstack/testsupport/sip_peer_support.h"
#include "sipstack/testsupport/sip_reg_fixture.h"
#include "sipstack/testsupport/sip_stack_harness.h"
#include "softphonewrapper/tests/peers/tls_peer_support.h"

namespace tlspeer {
namespace {

struct StreamCase {
  const char* name;
  int transport;  // 1 TCP, 3 TLS
};

class KamailioStreamLines : public SecureSocketsPeerTest, public ::testing::WithParamInterface<StreamCase> {
 protected:
  bool tls() const { return GetParam().transport == 3; }

  void TearDown() override {
    harness_.reset();
    SecureSocketsPeerTest::TearDown();
  }

  /// kamailio on 127.0.0.2, TLS with the test CA's call-control certificate (or `credential`).
  void start_kamailio(const sectest::Credential* credential = nullptr) {
    if (!credential) credential = orvex_;
    std::string why = siptest::KamailioProxy::missing(tls());
    if (!why.empty()) GTEST_SKIP() << why;
    siptest::KamailioSetup setup;
    if (tls()) {
      setup.tls_port = peers::freeSipPort();
      setup.tls_cert = credential->certPem;
      setup.tls_key = credential->keyPem;
    }
    std::string log = std::string("kamailio-stream-") + GetParam().name;
    ASSERT_TRUE(kamailio_.start(setup, siptest::log_dir() + "/" + log + ".log")) << "see " << log << ".log";
  }

  /// The stack's task in server mode with kamailio as the primary server over the stream.
  void start_stack() {
    unsigned short port = tls() ? kamailio_.setup().tls_port : kamailio_.port();
    harness_ = std::make_unique<siptest::Harness>(GetParam().transport, port);
    // Line records of an earlier test in the process (the machine sets them when it starts).
    for (int line = 1; line <= 8; ++line) harness_->ccb(REG_CCB_START + line - 1)->state = SIP_REG_STATE_NONE;
    siptest::set_text(CFGID_brixa1_address, kamailio_.address().c_str());
    siptest::set_int(CFGID_brixa1_sipPort, port);
    siptest::set_int(CFGID_brixa1_isValid, 1);
    siptest::set_int(CFGID_brixa1_securityLevel, tls() ? 2 : 0);
    siptest::set_int(CFGID_registerWithProxy, 1);
    siptest::set_int(CFGID_timerRegisterExpires, 3600);
    siptest::set_int(CFGID_timerRegisterDelta, 5);
    for (int line = 2; line <= 4; ++line) {
      siptest::set_text(CFGID_LINE_Name + line - 1, ("100" + std::to_string(line)).c_str());
      siptest::set_int(CFGID_LINE_Feat + line - 1, 9);
    }
    for (int line = 5; line <= 8; ++line) siptest::set_text(CFGID_LINE_Name + line - 1, "");
    siptest::app_events().clear();
    regall_fail_attempt = false;
    registration_reject = false;
    sip_reg_all_failed = false;
    harness_->start();
  }


  siptest::KamailioProxy kamailio_;
  std::unique_ptr<siptest::Harness> harness_;
};

TEST_P(KamailioStreamLines, LinesOneToFourRegisterWithDigestAndShutdownRemovesThem) {
  start_kamailio();
  if (IsSkipped()) return;
  start_stack();
  ASSERT_TRUE(harness_->run_until_within([this] { return harness_->registered_lines() == 4; }))
      << harness_->registered_lines() << " lines registered; see kamailio-stream-" << GetParam().name << ".log";
  if (tls()) {
    ASSERT_NE(BRIXA_Active_Standby_Table.active, nullptr);
    EXPECT_EQ(BRIXA_Active_Standby_Table.active->conn_type, 3) << "the server is reached over TLS";
  }

  // Each AoR is bound once, over the stream socket it came in on, with the device's instance.
  std::string dump = kamailio_.ul_dump();
  const std::string socket = std::string(tls() ? "tls:" : "tcp:") + kamailio_.address() + ":" +
                             std::to_string(tls() ? kamailio_.setup().tls_port : kamailio_.port());
  for (int line = 1; line <= 4; ++line) {
    EXPECT_NE(dump.find("AoR: 100" + std::to_string(line)), std::string::npos) << dump;
  }
  size_t instances = 0;
  // kamailio keeps the Contact's +sip.instance as the binding's Instance.
  const std::string instance = "Instance: <urn:uuid:00000000-0000-0000-0000-001b2c3d4e5f>";
  for (size_t at = dump.find(instance); at != std::string::npos; at = dump.find(instance, at + 1)) {
    ++instances;
  }
  EXPECT_EQ(instances, 4u) << dump;
  size_t sockets = 0;
  for (size_t at = dump.find("Socket: " + socket); at != std::string::npos; at = dump.find("Socket: " + socket, at + 1)) {
    ++sockets;
  }
  EXPECT_EQ(sockets, 4u) << "every binding on " << socket << "\n" << dump;
  EXPECT_EQ(ccsip_register_get_register_state(), SIP_REG_REGISTERED);

  ccsip_register_cancel(TRUE, TRUE);
  ASSERT_TRUE(harness_->run_until_within(
      [] { return ccsip_register_all_unregistered() && ccsip_register_get_register_state() == SIP_REG_IDLE; }));
  bool emptied = false;
  for (int i = 0; i < 50 && !emptied; ++i) {
    harness_->cycles(1);
    emptied = kamailio_.ul_dump().find("AoR: 100") == std::string::npos;
  }
  EXPECT_TRUE(emptied) << kamailio_.ul_dump();
}

class KamailioTlsLines : public KamailioStreamLines {};

TEST_P(KamailioTlsLines, AServerCertificateOutsideTheTrustListRegistersNoLine) {
  // Another certificate of the same test CA, not listed for the call-control role.
  start_kamailio(&kit_->credential("tls-stranger"));
  if (IsSkipped()) return;
  start_stack();
  harness_->cycles(40);
  EXPECT_EQ(harness_->registered_lines(), 0);
  EXPECT_FALSE(BRIXA_Active_Standby_Table.active && BRIXA_Active_Standby_Table.active->handle != -1)
      << "no connection to kamailio";
  EXPECT_TRUE(log_.contains("SSL session setup Cert Verification - Certificate is invalid."));
  EXPECT_EQ(kamailio_.ul_dump().find("AoR: 100"), std::string::npos);
}

const StreamCase kStreams[] = {{"tcp", 1}, {"tls", 3}};
INSTANTIATE_TEST_SUITE_P(Transports, KamailioStreamLines, ::testing::ValuesIn(kStreams),
                         [](const auto& info) { return std::string(info.param.name); });

const StreamCase kTls[] = {{"tls", 3}};
INSTANTIATE_TEST_SUITE_P(Transports, KamailioTlsLines, ::testing::ValuesIn(kTls),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tlspeer
