#pragma once
// The dial plan and KPML on the test's thread: "GSMQ" and "SIPQ" queues, the manual timer
// clock and the recording neighbours. The test calls the modules as the GSM task would, runs
// the GSM queue (dial-plan, KPML and timer messages go to their modules; CC messages meant
// for the call machines are recorded), and reads what went to the SIP task's subscription
// manager.

#include <cstdint>
#include <string>
#include <vector>

#include "sipstack/common/zpr_msgq.h"
#include "sipstack/gsm/tests/fakes/dial_plan_neighbours.h"
#include "sipstack/src-common/ccxml_rcc_request.h"

namespace dptest {

/// One subscription message to the SIP task, in short: "ACK 7 200", "NOTIFY 7 200 OK '5'",
/// "NOTIFY 7 200 Trying" (no body), "NOTIFY 7 423 Timer Expired final", "TERM 7".
struct SubOut {
  std::string text;
  std::string body;  // the kpml-response document, empty without one
};

class DialPlanBench {
 public:
  DialPlanBench();
  ~DialPlanBench();
  DialPlanBench(const DialPlanBench&) = delete;
  DialPlanBench& operator=(const DialPlanBench&) = delete;

  /// Handles queued GSM messages until the queue is empty.
  void run();
  /// Steps the manual clock by `ms` (10 ms ticks), running the queue after each.
  void advance_ms(uint32_t ms);
  /// The CC messages meant for the call machines since the last call: "DIALSTRING 1/3 '123'",
  /// "DIGIT_BEGIN 1/3 5", "ONHOOK 1/3", "RELEASE 1/3 6", "FEATURE 1/3 ABBRDIAL 7" ...
  std::vector<std::string> cc();
  /// What went to the subscription manager since the last call.
  std::vector<SubOut> sip();
  std::vector<std::string> sip_texts();

  /// A KPML SUBSCRIBE indication as the subscription manager sends it.
  void subscribe(uint32_t sub_id, uint16_t line, uint16_t call_id, int32_t expires, const char* pattern,
                 int persist = 0, const char* enterkey = "", const char* tag = "t1");
  void notify_answered(uint32_t sub_id, uint16_t line, uint16_t call_id, uint32_t status = 200);
  void terminated(uint32_t sub_id, uint16_t line, uint16_t call_id, uint32_t reason = 0);

  /// Switches remote call control on (remoteCcEnabled) and starts it.
  void start_rcc();
  /// A remote-call-control indication as the subscription manager sends it: one request,
  /// optionally followed by raw data (a datapassthroughreq's).
  void rcc_request(uint32_t sub_id, uint16_t line, uint16_t call_id, const rcc_request_rec_t& request,
                   bool norefersub = false, uint32_t mark = 0, const char* raw = nullptr);

 private:
  zprMsgQueue_t gsm_queue_ = nullptr;
  zprMsgQueue_t sip_queue_ = nullptr;
  std::vector<std::string> cc_;
};

}  // namespace dptest
