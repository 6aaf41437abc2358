#pragma once
// A scriptable call control for tests of the SIP call machine: it owns the GSM queue, records
// every CC message the SIP side sends up, and sends CC messages down as call control would
// (SETUP to place a call; PROCEEDING, ALERTING, CONNECTED with an SDP answer; hold, resume,
// transfer acknowledgements, release). With auto-answer on, it answers on its own: incoming
// SETUP gets PROCEEDING, ALERTING and CONNECTED; an answered outgoing call gets CONNECTED_ACK;
// RELEASE gets RELEASE_COMPLETE; a far-side offer (NEW_MEDIA) gets its answer; a transfer
// request is accepted.

#include <cstdint>
#include <string>
#include <vector>

#include "sipstack/gsm/cc_msg.h"

namespace siptest {

/// One CC message the SIP side sent up, as plain values.
struct CcEvent {
  uint32_t msg_id = 0;
  uint16_t call_id = 0;
  uint16_t line = 0;
  uint32_t cause = 0;
  uint32_t feature = 0;
  uint8_t data_valid = 0;
  std::string sdp;        // the first body part, when there is one
  std::string dialstring;  // XFER/BLIND_XFER data
  std::string referred_by;  // XFER/BLIND_XFER data
  uint32_t notify_code = 0;
  uint32_t notify_failed = 0;
  std::string calling_number;
  std::string called_number;
  cc_call_info_t call_info{};   // SETUP
  uint32_t digit = 0;           // DIGIT_BEGIN
  std::string global_call_id;   // DIALSTRING
  uint32_t monitor_mode = 0;    // DIALSTRING
  uint32_t dialstring_type = 0; // DIALSTRING
  std::string calling_name;     // SETUP
  uint8_t display_calling_number = 0;  // SETUP
  uint32_t alert_info = 0;      // SETUP
  uint32_t alerting_ring = 0;   // SETUP
  uint32_t alerting_tone = 0;   // SETUP
  std::string precedence;       // SETUP: namespace, priority domain and level, "/"-joined
  std::string last_redirect_number;  // SETUP
  std::string orig_called_number;    // SETUP
  std::string recv_info_list;        // SETUP, CONNECTED: INFO packages the far side accepts
};

/// One call-information update (FEATURE CALLINFO) the SIP side sent up. Kept apart from the
/// other messages: call control takes it whenever it comes and answers nothing.
struct CcCallInfo {
  uint16_t call_id = 0;
  uint16_t feature_flag = 0;
  uint32_t call_type = 0;
  uint32_t security = 0;
  uint32_t orientation = 0;
  uint8_t update_received = 0;
  std::string calling_name, calling_number, calling_uri, alt_calling_number;
  uint8_t display_calling_number = 0;
  std::string called_name, called_number, called_uri;
  uint8_t display_called_number = 0;
  std::string orig_called_rpid_name, orig_called_rpid_number;
  std::string orig_called_number, last_redirect_name, last_redirect_number;
  std::string precedence;  // namespace, priority domain and level, "/"-joined
};

/// An answer SDP for the given port, in the form the SDP library writes.
std::string cc_answer_sdp(uint16_t rtp_port, const char* direction = "sendrecv");

class CcDriver {
 public:
  CcDriver();
  ~CcDriver();

  /// Reads everything queued so far (handles it when auto-answer is on); returns the count.
  size_t poll();
  const std::vector<CcEvent>& events() const { return events_; }
  /// The call-information updates, in order (not part of events()).
  const std::vector<CcCallInfo>& callinfos() const { return callinfos_; }
  /// The ids of the messages sent up, in order ("SETUP", "RELEASE" ...).
  std::vector<std::string> names() const;
  /// True when a message with this id (and, when given, this cause) was sent up.
  bool saw(uint32_t msg_id, int cause = -1) const;
  size_t count(uint32_t msg_id) const;
  void clear() {
    events_.clear();
    callinfos_.clear();
  }

  void set_auto_answer(bool on) { auto_answer_ = on; }
  /// Whether an incoming call is answered (else it rings until told).
  void set_answer_incoming(bool on) { answer_incoming_ = on; }
  void set_release_cause(uint32_t cause) { refuse_cause_ = cause; }

  // ---- call control's side, sent to the SIP task ----
  uint16_t setup(const std::string& dialled, const std::string& sdp_offer, uint16_t line = 1);
  void proceeding(uint16_t call_id, uint16_t line = 1);
  void alerting(uint16_t call_id, uint16_t line = 1);
  void connected(uint16_t call_id, const std::string& sdp, uint16_t line = 1);
  void connected_ack(uint16_t call_id, uint16_t line = 1);
  void release(uint16_t call_id, uint32_t cause = CC_CAUSE_NORMAL, uint16_t line = 1);
  void release_complete(uint16_t call_id, uint16_t line = 1);
  void hold(uint16_t call_id, const std::string& sdp, uint16_t line = 1);
  void resume(uint16_t call_id, const std::string& sdp, uint16_t line = 1);
  void feature_ack(uint16_t call_id, uint32_t feature, const std::string& sdp, uint32_t cause, uint16_t line = 1);
  /// Any feature with its data (null: none), as call control sends it.
  void feature(uint16_t call_id, uint32_t feature, cc_feature_data_t* data, uint16_t line = 1);
  /// MLPP AUTH INFO with the credentials the user gave.
  void auth_info(uint16_t call_id, const std::string& user, const std::string& password, uint16_t line = 1);
  void transfer_ack(uint16_t call_id, uint32_t feature, uint16_t target_call_id, uint32_t cause, uint16_t line = 1);
  void info(uint16_t call_id, const std::string& package, const std::string& type, const std::string& body,
            uint16_t line = 1);

 private:
  void handle(const CcEvent& event);

  zprMsgQueue_t queue_ = nullptr;
  zprMsgQueue_t previous_ = nullptr;
  std::vector<CcEvent> events_;
  std::vector<CcCallInfo> callinfos_;
  bool auto_answer_ = false;
  bool answer_incoming_ = true;
  uint32_t refuse_cause_ = 0;
  uint16_t next_rtp_port_ = 20000;
};

}  // namespace siptest
