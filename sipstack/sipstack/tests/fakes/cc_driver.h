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
  uint32_t notify_code = 0;
  uint32_t notify_failed = 0;
  std::string calling_number;
  std::string called_number;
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
  /// The ids of the messages sent up, in order ("SETUP", "RELEASE" ...).
  std::vector<std::string> names() const;
  /// True when a message with this id (and, when given, this cause) was sent up.
  bool saw(uint32_t msg_id, int cause = -1) const;
  size_t count(uint32_t msg_id) const;
  void clear() { events_.clear(); }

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
  void transfer_ack(uint16_t call_id, uint32_t feature, uint16_t target_call_id, uint32_t cause, uint16_t line = 1);
  void info(uint16_t call_id, const std::string& package, const std::string& type, const std::string& body,
            uint16_t line = 1);

 private:
  void handle(const CcEvent& event);

  zprMsgQueue_t queue_ = nullptr;
  zprMsgQueue_t previous_ = nullptr;
  std::vector<CcEvent> events_;
  bool auto_answer_ = false;
  bool answer_incoming_ = true;
  uint32_t refuse_cause_ = 0;
  uint16_t next_rtp_port_ = 20000;
};

}  // namespace siptest
