// Peer test: SIPp as the call-control server answers every REGISTER with 423 Interval Too
// Brief. The device asks again only with a Min-Expires that is a number above what it asked
// for, at most three times in an attempt; anything else fails the attempt at once, so a
// registrar that keeps answering 423 is not sent REGISTERs without end.

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/testsupport/PeerProcess.h"
#include "platform/testsupport/UdpPort.h"
#include "sipstack/testsupport/sip_peer_support.h"
#include "sipstack/testsupport/sip_reg_fixture.h"

namespace siptest {
namespace {

struct IntervalCase {
  const char* name;
  const char* scenario;
  const char* header;  // the 423's Min-Expires line (-key minexp), or null for the scenario's own
  std::vector<int> expires;  // the Expires of each REGISTER the device sends; 0: above the one before
};

const IntervalCase kCases[] = {
    {"Absent", "uas_register_423.xml", "Server: registrar", {3600}},
    {"NotANumber", "uas_register_423.xml", "Min-Expires: soon", {3600}},
    {"Negative", "uas_register_423.xml", "Min-Expires: -7200", {3600}},
    {"EqualToTheValueSent", "uas_register_423.xml", "Min-Expires: 3600", {3600}},
    {"BelowTheValueSent", "uas_register_423.xml", "Min-Expires: 1800", {3600}},
    {"AboveOnceThenNoLonger", "uas_register_423.xml", "Min-Expires: 7200", {3600, 7200}},
    {"RisingEveryTime", "uas_register_423_rising.xml", nullptr, {3600, 0, 0, 0}},
};

class SippInterval : public ::testing::TestWithParam<IntervalCase> {
 protected:
  void SetUp() override {
    sipp_ = peers::findProgram("sipp");
    if (sipp_.empty()) GTEST_SKIP() << "sipp is not installed (scripts/install-deps installs sip-tester)";
    port_ = free_udp_port();
    local_ = free_udp_port();
  }
  void TearDown() override {
    harness_.reset();
    wire_.reset();
    app_events().clear();
  }

  bool start_sipp() {
    const std::string name = log_dir() + "/register_423-" + GetParam().name;
    std::vector<std::string> argv = {
        sipp_, "-sf", std::string(SPROCALL_SOURCE_DIR) + "/sipstack/sipstack/tests/peers/" + GetParam().scenario,
        "-i", "127.0.0.1", "-p", std::to_string(port_), "-t", "u1", "-m", "1", "-nostdin", "-timeout", "30s",
        // Over UDP SIPp answers the source of a request; the stack listens on its SIP port.
        "-rsa", "127.0.0.1:" + std::to_string(local_), "-trace_err", "-error_file", name + "-errors.log",
        "-trace_msg", "-message_file", name + "-messages.log"};
    if (GetParam().header) argv.insert(argv.end(), {"-key", "minexp", GetParam().header});
    return sipp_process_.start(argv, name + ".log") && peers::waitForUdpPort(port_, 10000);
  }

  void start_stack() {
    wire_ = std::make_unique<WireCheck>(std::string("register_423-") + GetParam().name);
    harness_ = std::make_unique<Harness>(2, port_, local_);
    prepare_call_registration();
    harness_->start();
  }

  // The Expires of every REGISTER the device sent.
  std::vector<int> register_expires() const {
    std::vector<int> out;
    const std::string wire = wire_->all();
    std::regex re("(^|\n----\n)REGISTER [^\r]*\r\n(?:[^\r]*\r\n)*?Expires: ([0-9]+)\r\n");
    for (auto it = std::sregex_iterator(wire.begin(), wire.end(), re); it != std::sregex_iterator(); ++it) {
      out.push_back(std::stoi((*it)[2].str()));
    }
    return out;
  }

  std::string sipp_;
  unsigned short port_ = 0;
  unsigned short local_ = 0;
  peers::ChildProcess sipp_process_;
  std::unique_ptr<Harness> harness_;
  std::unique_ptr<WireCheck> wire_;
};

TEST_P(SippInterval, RegistrarAnswering423EveryTimeGetsABoundedNumberOfRegisters) {
  ASSERT_TRUE(start_sipp());
  start_stack();
  // The attempt fails as a refusal does: with one server, registration has failed everywhere.
  ASSERT_TRUE(harness_->run_until_within([] { return sip_reg_all_failed; }, 10))
      << "still registering after " << register_expires().size() << " REGISTERs; see register_423-"
      << GetParam().name << "-messages.log";
  harness_->cycles(8);  // nothing more goes out once the attempt failed
  std::vector<int> sent = register_expires();
  ASSERT_EQ(GetParam().expires.size(), sent.size()) << wire_->all();
  for (size_t i = 0; i < sent.size(); ++i) {
    SCOPED_TRACE(i);
    if (GetParam().expires[i] == 0) {
      EXPECT_GT(sent[i], sent[i - 1]);
    } else {
      EXPECT_EQ(GetParam().expires[i], sent[i]);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(MinExpires, SippInterval, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace siptest
