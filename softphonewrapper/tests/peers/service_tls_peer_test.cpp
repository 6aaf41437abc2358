// The softphone service registering over TLS: a configuration in encrypted mode sends the
// registration to kamailio's secured port through the platform's secure connections, which
// check kamailio's certificate from the test CA against the device's trust list. A server
// certificate outside the list never brings the device into service.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "softphonewrapper/tests/peers/ServicePeerRig.h"
#include "softphonewrapper/tests/peers/tls_peer_support.h"

namespace sppeer {
namespace {

class ServiceOverTls : public tlspeer::SecureSocketsPeerTest {
 protected:
  void SetUp() override {
    SecureSocketsPeerTest::SetUp();
    if (IsSkipped()) return;
    std::string why = siptest::KamailioProxy::missing(true);
    if (!why.empty()) GTEST_SKIP() << why;
  }

  /// kamailio on 127.0.0.4 with TLS on a port of its own, presenting `credential`.
  void startKamailio(const sectest::Credential& credential, const std::string& log) {
    siptest::KamailioSetup setup;
    setup.address = "127.0.0.4";
    setup.password = kLinePassword;
    setup.tls_port = peers::freeSipPort();
    setup.tls_cert = credential.certPem;
    setup.tls_key = credential.keyPem;
    ASSERT_TRUE(kamailio_.start(setup, siptest::log_dir() + "/" + log + ".log")) << "see " << log << ".log";
  }

  /// The encrypted configuration pointing at kamailio's TLS port, as the service gets it. The
  /// download of a configuration that asks for TLS takes the secure road (a storage helper and
  /// an enrolled device), which the retriever's own tests cover; here the document goes to the
  /// service as that road hands it over.
  std::string config() {
    return peerConfig(kamailio_.address(), kamailio_.setup().tls_port, 3, peers::freeTcpPort());
  }

  siptest::KamailioProxy kamailio_;
};

TEST_F(ServiceOverTls, TheLineRegistersOverTheVerifiedConnection) {
  startKamailio(*orvex_, "kamailio-service-tls");
  ServiceUnderTest device(config());
  ASSERT_EQ(device.service->start(), Service::eStarted) << "see kamailio-service-tls.log";
  EXPECT_TRUE(device.recorder.waitForStatus(ConnectionStatusEnum::eReady, 10000));
  EXPECT_TRUE(device.service->isInService());
  const std::string dump = kamailio_.ul_dump();
  EXPECT_NE(dump.find("AoR: 4001"), std::string::npos) << dump;
  const std::string socket =
      "Socket: tls:" + kamailio_.address() + ":" + std::to_string(kamailio_.setup().tls_port);
  EXPECT_NE(dump.find(socket), std::string::npos) << "bound over TLS\n" << dump;
}

TEST_F(ServiceOverTls, AServerOutsideTheTrustListNeverComesIntoService) {
  // Another certificate of the same test CA, not listed for the call-control role.
  startKamailio(kit_->credential("tls-stranger"), "kamailio-service-tls-stranger");
  ServiceUnderTest device(config());
  EXPECT_TRUE(device.startsAndStaysOutOfService());
  EXPECT_TRUE(log_.contains("SSL session setup Cert Verification - Certificate is invalid."));
  EXPECT_EQ(kamailio_.ul_dump().find("AoR: 4001"), std::string::npos);
}

}  // namespace
}  // namespace sppeer
