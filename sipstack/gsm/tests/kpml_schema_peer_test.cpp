// Against xmllint: every kpml-response the KPML application sends (a key, backspace, the enter
// key, a time-out, an expiry, a refused pattern) validates against the RFC 4730 schema as
// written.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testsupport/PeerProcess.h"
#include "sipstack/gsm/dialplanint.h"
#include "sipstack/gsm/kpmlmap.h"
#include "sipstack/gsm/lsm.h"
#include "sipstack/gsm/tests/dial_plan_bench.h"
#include "sipstack/src-common/ccxml_kpml.h"

namespace {

using dptest::neighbours;

// Drives one call's KPML subscriptions on a bench, gathers the reports that have a body and pipes
// each through xmllint. The call must be connected and KPML enabled before the first subscription.
constexpr uint16_t kLine = 1;
constexpr uint16_t kCall = 3;

std::string schema() { return std::string(SPROCALL_SOURCE_DIR) + "/sipstack/src-common/tests/data/schemas/kpml-response.xsd"; }

TEST(KpmlSchema, EveryResponseValidates) {
  const std::string xmllint = peers::findProgram("xmllint");
  if (xmllint.empty()) GTEST_SKIP() << "xmllint not installed (libxml2-utils)";
  dptest::DialPlanBench bench;
  dptest::set_kpml(CC_KPML_BOTH);
  neighbours().lsm_states[kCall] = LSM_S_CONNECTED;
  std::vector<dptest::SubOut> notifies;
  // Reports without a body are left out, as there is no document to validate.
  auto collect = [&] {
    for (dptest::SubOut& out : bench.sip()) {
      if (!out.body.empty()) notifies.push_back(out);
    }
  };
  bench.subscribe(7, kLine, kCall, 3600, "bs|[1-3]", KPML_PERSISTENT, "#");
  dp_int_update_keypress(kLine, kCall, '2');
  dp_int_update_keypress(kLine, kCall, 'Z');
  dp_int_update_keypress(kLine, kCall, '#');
  bench.run();
  collect();
  // Letting the interdigit time run out produces the time-out report.
  bench.advance_ms(KPML_DEFAULT_INTERDIGIT_TIMER);
  collect();
  // An expiry of 0 ends subscription 7.
  bench.subscribe(7, kLine, kCall, 0, "x");
  collect();
  // The range runs backwards, so the pattern is refused.
  bench.subscribe(8, kLine, kCall, 3600, "[3-1]");
  collect();
  // Three keys, the time-out, the expiry and the refusal make six; a lost report would otherwise
  // pass unnoticed.
  ASSERT_EQ(notifies.size(), 6u);
  for (const dptest::SubOut& out : notifies) {
    SCOPED_TRACE(out.text);
    std::string output;
    std::string errors;
    EXPECT_EQ(peers::runTool({xmllint, "--noout", "--nonet", "--schema", schema(), "-"}, out.body, output, &errors), 0)
        << errors << "\n" << out.body;
  }
}

}  // namespace
