/*
 * Holds the queues to which the application task sends and turns each message into a plain
 * SentMessage record. The constructor creates the queues in the global variables that the senders
 * use, so a recorder must exist before anything is sent. take() empties all three through drain(),
 * which decodes each message, copies what it needs and then frees it. Call-control messages go
 * through decode_cc(), while the other commands are read from their raw buffers.
 */
#include "sipstack/ccapp/tests/fakes/cc_queue_recorder.h"

#include <cstring>

#include "sipstack/common/zpr_msgq.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/src-common/ccinit.h"

namespace ccapptest {
namespace {

// Copies all texts into strings, because the caller frees the message right after. Messages and
// features without a case here keep the default values but are still recorded with their ids.
SentMessage decode_cc(SentMessage::Queue queue, int command, cc_msg_t* msg) {
  SentMessage sent(queue);
  sent.command = command;
  sent.msg_id = static_cast<int>(msg->h.msg_id);
  sent.call_id = msg->h.call_id;
  sent.line = msg->h.line;
  switch (msg->h.msg_id) {
    case CC_MSG_FEATURE: {
      const cc_feature_t& feature = msg->feature;
      sent.feature = static_cast<int>(feature.feature_id);
      // Without valid data the union is not read, and just the feature id is recorded.
      if (!feature.data_valid) break;
      switch (feature.feature_id) {
        case CC_FEATURE_HOLD: sent.value = static_cast<int>(feature.data.hold.call_info.flags); break;
        case CC_FEATURE_XFER:
        case CC_FEATURE_BLIND_XFER:
          sent.value = feature.data.xfer.target_call_id;
          sent.text = feature.data.xfer.dialstring;
          break;
        case CC_FEATURE_CONF:
        case CC_FEATURE_B2BCONF: sent.value = feature.data.cnf.target_call_id; break;
        case CC_FEATURE_UPD_MEDIA_CAP:
        case CC_FEATURE_UPD_SESSION_MEDIA_CAP:
          sent.value = feature.data.media_cap.update_reason;
          sent.value2 = static_cast<int>(feature.data.media_cap.cap_index);
          sent.value3 = static_cast<int>(feature.data.media_cap.bandwidth);
          // The three numbers are taken by now, so the video preference goes into the text.
          sent.text = std::to_string(feature.data.media_cap.video_pref);
          break;
        case CC_FEATURE_ABBRDIAL: sent.value = feature.data.abbrdial.index; break;
        case CC_FEATURE_PRIVACY:
        case CC_FEATURE_APP_GENERIC: sent.value = feature.data.byte.flag; break;
        case CC_FEATURE_INTERCOM:
        case CC_FEATURE_SEND_GENERIC_SOFTKEY_EVENT: sent.text = feature.data.newcall.dialstring; break;
        case CC_FEATURE_RM_CONF_PARTICIPANT:
          sent.text = feature.data.rm_participant.target_uri;
          sent.text2 = feature.data.rm_participant.participant_call_id;
          break;
        default: break;
      }
      break;
    }
    case CC_MSG_DIALSTRING:
      sent.text = msg->dialstring.dialstring;
      sent.value3 = static_cast<int>(msg->dialstring.dialstring_type);
      break;
    case CC_MSG_ONHOOK:
      sent.value = static_cast<int>(msg->onhook.active_list);
      sent.value2 = msg->onhook.softkey;
      break;
    case CC_MSG_DIGIT_BEGIN: sent.value = static_cast<int>(msg->digit_begin.digit); break;
    case CC_MSG_INFO:
      sent.text = msg->info.message_body ? msg->info.message_body : "";
      // Package and content type are joined by a bar, for example "conference|text/plain". A null
      // part becomes empty, since a std::string must not be built from null.
      sent.text2 = std::string(msg->info.info_package ? msg->info.info_package : "") + "|" +
                   (msg->info.content_type ? msg->info.content_type : "");
      break;
    default: break;
  }
  return sent;
}

// Reads without waiting until the queue is empty. A queue that does not exist gives an empty list.
std::vector<SentMessage> drain(zprMsgQueue_t queue, SentMessage::Queue which) {
  std::vector<SentMessage> out;
  if (!queue) return out;
  for (;;) {
    zpr_msg_header_rec_t* header = nullptr;
    void* buffer = zprGetMessage(queue, 0, &header);
    // A message may come without a buffer, so just the absence of both buffer and header means the
    // end.
    if (!buffer && !header) break;
    int command = header ? header->command : -1;
    if (header) zprReleaseSysHeader(header);
    if ((command == GSM_CC_MSG || command == SIP_CC_MSG_COMMAND) && buffer) {
      auto* msg = static_cast<cc_msg_t*>(buffer);
      out.push_back(decode_cc(which, command, msg));
      // Call-control messages have their own release function, so they must not reach the
      // zprReleaseBuffer() below.
      cc_free_msg(msg);
      continue;
    }
    SentMessage sent(which);
    sent.command = command;
    if (command == FAIL_FALLBACK_RSP && buffer) {
      auto* answer = static_cast<cc_failover_fallback_t*>(buffer);
      sent.msg_id = CC_MSG_FAILOVER_FALLBACK;
      sent.value = static_cast<int>(answer->rsp_type);
      sent.value2 = static_cast<int>(answer->rsp_id);
      sent.value3 = answer->waited_for_reg;
    } else if (command == SIP_SHUTDOWN && buffer) {
      int32_t words[3];
      // Copied out rather than cast, so the buffer's alignment does not matter. The first word is
      // not recorded.
      memcpy(words, buffer, sizeof(words));
      sent.value = words[1];
      sent.value2 = words[2];
    } else if ((command == SIP_RESTART || command == SIP_REG_UPDATE) && buffer) {
      uint32_t word = 0;
      // Just two bytes are copied for SIP_REG_UPDATE. The word starts at zero, so its other bytes
      // stay defined.
      memcpy(&word, buffer, command == SIP_REG_UPDATE ? sizeof(uint16_t) : sizeof(word));
      sent.value = static_cast<int>(word);
    }
    if (buffer) zprReleaseBuffer(buffer);
    out.push_back(sent);
  }
  return out;
}

}  // namespace

CcQueueRecorder::CcQueueRecorder() {
  gsm_msgq = zprCreateMessageQueue("GSMQ");
  sip_msgq = zprCreateMessageQueue("SIPQ");
  misc_app_msgq = zprCreateMessageQueue("MISCAPPQ");
}

// Frees the messages still queued before the queues go. The globals are then set to null, so no
// stale queue pointer is left behind.
CcQueueRecorder::~CcQueueRecorder() {
  take();
  for (zprMsgQueue_t* queue : {&gsm_msgq, &sip_msgq, &misc_app_msgq}) {
    zprDestroyMessageQueue(*queue);
    *queue = nullptr;
  }
}

// Order holds within one queue: all GSM messages come first, then SIP, then MiscApp, whatever the
// order of sending between them.
std::vector<SentMessage> CcQueueRecorder::take() {
  std::vector<SentMessage> out = drain(gsm_msgq, SentMessage::kGsm);
  for (auto& sent : drain(sip_msgq, SentMessage::kSip)) out.push_back(sent);
  for (auto& sent : drain(misc_app_msgq, SentMessage::kMisc)) out.push_back(sent);
  return out;
}

// Empties the other two queues as well, so their messages are lost to a later take().
std::vector<SentMessage> CcQueueRecorder::take_gsm() {
  std::vector<SentMessage> out;
  for (auto& sent : take()) {
    // An id of -1 marks a command that was not decoded into a message id, and such entries are
    // left out.
    if (sent.queue == SentMessage::kGsm && sent.msg_id >= 0) out.push_back(sent);
  }
  return out;
}

const char* cc_msg_short_name(int msg_id) { return cc_msg_name(msg_id); }

}  // namespace ccapptest
