#pragma once
// The GSM task on the test's thread: its queue, the SIP and application queues it posts to,
// the configuration block and the manual timer clock. The test posts CC messages as the SIP
// task, the user interface or the GSM task itself would, runs the loop until the queue is
// empty, and reads what reached the SIP queue, the line manager and the application task.

#include <cstdint>
#include <string>
#include <vector>

#include "sipstack/common/zpr_msgq.h"
#include "sipstack/gsm/cc_msg.h"
#include "sipstack/gsm/gsm_sub.h"
#include "sipstack/gsm/tests/fakes/ccapp_recorder.h"
#include "sipstack/gsm/tests/fakes/line_manager_fake.h"
#include "sipstack/gsm/tests/fakes/stack_apps_fake.h"
#include "sipstack/src-common/tests/fakes/config_block.h"

namespace gsmtest {

/// One message the GSM side queued to the SIP task. `msg` is a copy whose texts and bodies are
/// gone (their pointers are cleared); what they said is kept in the strings.
struct SipOut {
  uint32_t command = 0;
  cc_msg_t msg{};
  std::string body;            // first body part of the message or its feature data
  std::string called_number;   // SETUP
  sub_request_msg_t sub{};     // commands 105 to 110
  uint32_t msg_id() const { return msg.h.msg_id; }
  uint16_t call_id() const { return msg.h.call_id; }
  uint32_t feature() const { return msg.feature.feature_id; }
  /// "SETUP", "RELEASE(16)", "FEATURE HOLD", "FEATURE_ACK RESUME", "SUB 106" ...
  std::string name() const;
};

void set_int(int id, int value);
void set_text(int id, const char* text);
void set_line_int(int id, uint16_t line, int value);
void set_line_text(int id, uint16_t line, const char* text);

/// A body list with one SDP part holding `text`; the message it goes into owns it.
cc_msg_body_info_t sdp_body(const char* text = "v=0 far");

class GsmHarness {
 public:
  GsmHarness();
  ~GsmHarness();
  GsmHarness(const GsmHarness&) = delete;
  GsmHarness& operator=(const GsmHarness&) = delete;

  /// Handles queued messages until the GSM queue is empty (aborts when it never gets empty).
  void run();
  /// Steps the manual clock by `ms` (10 ms ticks), running the loop after every tick.
  void advance_ms(uint32_t ms);
  /// Everything the GSM side queued to the SIP task since the last call.
  std::vector<SipOut> sip();
  /// The names of sip(), for comparing whole sequences.
  std::vector<std::string> sip_names();
  /// Drops what is queued to the SIP task and what the fakes recorded.
  void forget();
  /// The default machine's state of the call, -1 when it has none.
  int state(uint16_t call_id) const;
  /// The state of the call's FCB of another machine kind, -1 without one.
  int state_of(uint16_t call_id, int kind) const;
  zprMsgQueue_t gsm_queue() const { return gsm_queue_; }
  /// The display name the next SETUPs from the far end carry.
  std::string calling_name = "Far End";

  // ---- as the SIP task ----
  uint16_t sip_setup(const char* calling = "2002", bool with_sdp = true, uint16_t line = 1,
                     const cc_call_info_t* info = nullptr, bool replaces = false, uint16_t call_id = 0);
  void sip_setup_ack(uint16_t call_id);
  void sip_proceeding(uint16_t call_id);
  void sip_alerting(uint16_t call_id, bool with_sdp = false);
  void sip_connected(uint16_t call_id, bool with_sdp = true);
  void sip_connected_ack(uint16_t call_id, bool with_sdp = false);
  void sip_release(uint16_t call_id, uint32_t cause = CC_CAUSE_NORMAL);
  void sip_release_complete(uint16_t call_id, uint32_t cause = CC_CAUSE_NORMAL);
  void sip_feature(uint16_t call_id, uint32_t feature, cc_feature_data_t* data = nullptr);
  void sip_feature_ack(uint16_t call_id, uint32_t feature, uint32_t cause = CC_CAUSE_OK, cc_feature_data_t* data = nullptr);

  // ---- as the user interface ----
  uint16_t ui_offhook(uint16_t line = 1, uint16_t call_id = 0);
  void ui_dial(uint16_t call_id, const char* digits, uint16_t line = 1);
  void ui_onhook(uint16_t call_id, uint16_t line = 1);
  void ui_feature(uint16_t call_id, uint32_t feature, cc_feature_data_t* data = nullptr, uint16_t line = 1);

  // ---- whole steps ----
  /// A call from the far end, answered and acknowledged: CONNECTED.
  uint16_t incoming_connected(const char* calling = "2002");
  /// A call placed by the user, answered by the far end: CONNECTED.
  uint16_t outgoing_connected(const char* digits = "3003");
  /// Holds the call and answers the re-offer: HOLDING.
  void hold(uint16_t call_id);

 private:
  ConfigBlock config_;
  zprMsgQueue_t gsm_queue_ = nullptr;
  zprMsgQueue_t sip_queue_ = nullptr;
};

}  // namespace gsmtest
