// KPML in a call against SIPp as the call-control server, over UDP and TCP: the server calls
// the device through kamailio and subscribes to the keys of that call in its dialog. The
// device answers "Trying" without a body, reports the key pressed before the subscription
// (kept in quarantine), then the key pressed afterwards, and ends with a 487 report when the
// server unsubscribes. Every report validates against the RFC 4730 schema as sent.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testsupport/PeerProcess.h"
#include "sipstack/gsm/dialplanint.h"
#include "sipstack/gsm/kpmlmap.h"
#include "sipstack/gsm/tests/peers/gsm_peer_bench.h"
#include "sipstack/src-common/config_ids.h"

namespace gsmtest {
namespace {

class KpmlSippCall : public ::testing::TestWithParam<SippTransport> {
 protected:
  void SetUp() override {
    std::string why = GsmPeerBench::missing();
    if (why.empty() && peers::findProgram("sipp").empty()) why = "sipp is not installed (scripts/install-deps installs it)";
    if (!why.empty()) GTEST_SKIP() << why;
    bench_.start({}, 0, GetParam().device, [] { siptest::set_int(CFGID_kpml, CC_KPML_BOTH); });
  }

  GsmPeerBench bench_;
};

TEST_P(KpmlSippCall, ReportsTheQuarantinedKeyThenEachKeyPressed) {
  bench_.start_sipp("uac_kpml.xml", {}, GetParam().sipp);
  ASSERT_TRUE(bench_.run_until([&] { return bench_.call_in(FSMDEF_S_INCOMING_ALERTING) != 0; })) << bench_.sipp_messages();
  const uint16_t call = bench_.call_in(FSMDEF_S_INCOMING_ALERTING);
  bench_.feature(call, CC_FEATURE_ANSWER);
  ASSERT_TRUE(bench_.run_until([&] { return bench_.state(call) == FSMDEF_S_CONNECTED; })) << bench_.sipp_messages();

  // A key before any subscription waits in quarantine; the server subscribes once the hold's
  // re-INVITE reached it.
  dp_int_update_keypress(1, call, '3');
  bench_.feature(call, CC_FEATURE_HOLD);
  ASSERT_TRUE(bench_.run_until([&] { return bench_.sent_count("NOTIFY ") >= 2; })) << bench_.sipp_messages();
  dp_int_update_keypress(1, call, '5');
  ASSERT_TRUE(bench_.run_until([&] { return bench_.sipp_status() != -1 && bench_.state(call) == -1; }))
      << bench_.sipp_messages();
  EXPECT_EQ(bench_.sipp_status(), 0) << bench_.sipp_messages();

  const std::vector<std::string> notifies = bench_.sent("NOTIFY ");
  ASSERT_EQ(notifies.size(), 4u) << bench_.wire().all();
  EXPECT_EQ(header_value(notifies[0], "Content-Length"), "0");
  EXPECT_NE(header_value(notifies[0], "Subscription-State").find("active"), std::string::npos);
  EXPECT_NE(header_value(notifies[3], "Subscription-State").find("terminated"), std::string::npos);
  const std::string xmllint = peers::findProgram("xmllint");
  if (xmllint.empty()) GTEST_SKIP() << "xmllint not installed (libxml2-utils): the bodies were not validated";
  const std::string schema = std::string(SPROCALL_SOURCE_DIR) + "/sipstack/src-common/tests/data/schemas/kpml-response.xsd";
  for (size_t i = 1; i < notifies.size(); ++i) {
    EXPECT_EQ(header_value(notifies[i], "Content-Type"), "application/kpml-response+xml");
    std::string output;
    std::string errors;
    EXPECT_EQ(peers::runTool({xmllint, "--noout", "--nonet", "--schema", schema, "-"}, body_of(notifies[i]), output, &errors), 0)
        << errors << "\n" << notifies[i];
  }
  int frames = 0;
  int malformed = 0;
  if (bench_.wire().check(&frames, &malformed)) {
    EXPECT_EQ(malformed, 0) << bench_.wire().all();
  }
}

INSTANTIATE_TEST_SUITE_P(Transports, KpmlSippCall, ::testing::ValuesIn(kSippTransports),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gsmtest
