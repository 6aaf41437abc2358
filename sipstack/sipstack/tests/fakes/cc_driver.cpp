#include "sipstack/sipstack/tests/fakes/cc_driver.h"

#include <cstring>

#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_msgq.h"
#include "sipstack/src-common/ccinit.h"

namespace siptest {
namespace {

cc_msg_body_info_t sdp_body(const std::string& sdp) {
  cc_msg_body_info_t body = {};
  if (sdp.empty()) return body;
  body.num_parts = 1;
  body.parts[0].content_type = cc_content_type_SDP;
  body.parts[0].content_disposition.disposition = 2;  // session
  body.parts[0].content_disposition.required_handling = 1;
  body.parts[0].body = static_cast<char*>(zpr_malloc(sdp.size() + 1));
  memcpy(body.parts[0].body, sdp.c_str(), sdp.size() + 1);
  body.parts[0].body_length = static_cast<uint32_t>(sdp.size());
  return body;
}

std::string first_body(const cc_msg_body_info_t& body) {
  if (body.num_parts == 0 || !body.parts[0].body) return {};
  return std::string(body.parts[0].body, body.parts[0].body_length);
}

const char* text(string_t value) { return value ? value : ""; }

std::string precedence_of(const cc_mlpp_info_t& mlpp) {
  if (!mlpp.network_domain[0] && !mlpp.precedence_domain[0] && !mlpp.precedence[0]) return {};
  return std::string(mlpp.network_domain) + "/" + mlpp.precedence_domain + "/" + mlpp.precedence;
}

CcCallInfo callinfo_of(const cc_msg_t& msg) {
  CcCallInfo info;
  info.call_id = msg.h.call_id;
  if (!msg.feature.data_valid) return info;
  const cc_feature_data_callinfo_t& data = msg.feature.data.callinfo;
  const cc_caller_id_t& id = data.caller_id;
  info.feature_flag = data.feature_flag;
  info.call_type = data.call_type;
  info.security = data.security;
  info.orientation = data.orientation;
  info.update_received = data.update_received;
  info.calling_name = text(id.calling_name);
  info.calling_number = text(id.calling_number);
  info.calling_uri = text(id.calling_uri);
  info.alt_calling_number = text(id.alt_calling_number);
  info.display_calling_number = id.display_calling_number;
  info.called_name = text(id.called_name);
  info.called_number = text(id.called_number);
  info.called_uri = text(id.called_uri);
  info.display_called_number = id.display_called_number;
  info.orig_called_rpid_name = text(id.orig_called_rpid_name);
  info.orig_called_rpid_number = text(id.orig_called_rpid_number);
  info.orig_called_number = text(id.orig_called_number);
  info.last_redirect_name = text(id.last_redirect_name);
  info.last_redirect_number = text(id.last_redirect_number);
  info.precedence = precedence_of(id.mlpp);
  return info;
}

}  // namespace

std::string cc_answer_sdp(uint16_t rtp_port, const char* direction) {
  return "v=0\r\n"
         "o=- 4711 1 IN IP4 127.0.0.1\r\n"
         "s=-\r\n"
         "c=IN IP4 127.0.0.1\r\n"
         "t=0 0\r\n"
         "m=audio " + std::to_string(rtp_port) + " RTP/AVP 0 101\r\n"
         "a=rtpmap:0 PCMU/8000\r\n"
         "a=rtpmap:101 telephone-event/8000\r\n"
         "a=fmtp:101 0-15\r\n"
         "a=" + direction + "\r\n";
}

CcDriver::CcDriver() {
  previous_ = gsm_msgq;
  queue_ = zprCreateMessageQueue("GSMQ-test");
  gsm_msgq = queue_;
}

CcDriver::~CcDriver() {
  poll();
  gsm_msgq = previous_;
  zprDestroyMessageQueue(queue_);
}

size_t CcDriver::poll() {
  size_t handled = 0;
  for (;;) {
    zpr_msg_header_rec_t* header = nullptr;
    void* buffer = zprGetMessage(queue_, 0, &header);
    if (!buffer && !header) break;
    uint32_t command = header ? header->command : 0;
    if (header) zprReleaseSysHeader(header);
    if (!buffer) continue;
    if (command != GSM_CC_MSG) {
      zprReleaseBuffer(buffer);
      continue;
    }
    cc_msg_t* msg = static_cast<cc_msg_t*>(buffer);
    if (msg->h.msg_id == CC_MSG_FEATURE && msg->feature.feature_id == CC_FEATURE_CALLINFO) {
      callinfos_.push_back(callinfo_of(*msg));
      cc_free_msg(msg);
      ++handled;
      continue;
    }
    CcEvent event;
    event.msg_id = msg->h.msg_id;
    event.call_id = msg->h.call_id;
    event.line = msg->h.line;
    switch (msg->h.msg_id) {
      case CC_MSG_SETUP:
        event.sdp = first_body(msg->setup.msg_body);
        event.calling_number = text(msg->setup.caller_id.calling_number);
        event.called_number = text(msg->setup.caller_id.called_number);
        event.call_info = msg->setup.call_info;
        event.calling_name = text(msg->setup.caller_id.calling_name);
        event.display_calling_number = msg->setup.caller_id.display_calling_number;
        event.alert_info = msg->setup.alert_info;
        event.alerting_ring = msg->setup.alerting_ring;
        event.alerting_tone = msg->setup.alerting_tone;
        event.precedence = precedence_of(msg->setup.caller_id.mlpp);
        event.last_redirect_number = text(msg->setup.caller_id.last_redirect_number);
        event.orig_called_number = text(msg->setup.caller_id.orig_called_number);
        event.recv_info_list = text(msg->setup.recv_info_list);
        break;
      case CC_MSG_DIGIT_BEGIN:
        event.digit = msg->digit_begin.digit;
        break;
      case CC_MSG_DIALSTRING:
        event.dialstring = msg->dialstring.dialstring;
        event.global_call_id = msg->dialstring.global_call_id;
        event.monitor_mode = msg->dialstring.monitor_mode;
        event.dialstring_type = msg->dialstring.dialstring_type;
        break;
      case CC_MSG_ALERTING:
        event.sdp = first_body(msg->alerting.msg_body);
        event.cause = msg->alerting.cause;
        break;
      case CC_MSG_CONNECTED:
        event.sdp = first_body(msg->connected.msg_body);
        event.recv_info_list = text(msg->connected.recv_info_list);
        break;
      case CC_MSG_CONNECTED_ACK:
        event.sdp = first_body(msg->connected_ack.msg_body);
        break;
      case CC_MSG_RELEASE:
        event.cause = msg->release.cause;
        break;
      case CC_MSG_RELEASE_COMPLETE:
        event.cause = msg->release_complete.cause;
        break;
      case CC_MSG_FEATURE:
      case CC_MSG_FEATURE_ACK: {
        bool ack = msg->h.msg_id == CC_MSG_FEATURE_ACK;
        event.feature = ack ? msg->feature_ack.feature_id : msg->feature.feature_id;
        event.data_valid = ack ? msg->feature_ack.data_valid : msg->feature.data_valid;
        if (ack) event.cause = msg->feature_ack.cause;
        const cc_feature_data_t& data = ack ? msg->feature_ack.data : msg->feature.data;
        if (event.data_valid) {
          if (event.feature == CC_FEATURE_HOLD || event.feature == CC_FEATURE_UPDATE) {
            event.sdp = first_body(data.hold.msg_body);
          } else if (event.feature == CC_FEATURE_RESUME || event.feature == CC_FEATURE_NEW_MEDIA) {
            event.sdp = first_body(data.resume.msg_body);
          } else if (event.feature == CC_FEATURE_XFER || event.feature == CC_FEATURE_BLIND_XFER) {
            event.dialstring = data.xfer.dialstring;
            event.referred_by = data.xfer.referred_by;
          } else if (event.feature == CC_FEATURE_NOTIFY) {
            event.notify_code = data.notify.response_code;
            event.notify_failed = data.notify.failed;
          }
        }
        break;
      }
      default:
        break;
    }
    cc_free_msg(msg);
    events_.push_back(event);
    ++handled;
    if (auto_answer_) handle(event);
  }
  return handled;
}

void CcDriver::handle(const CcEvent& event) {
  switch (event.msg_id) {
    case CC_MSG_SETUP:
      if (refuse_cause_) {
        release(event.call_id, refuse_cause_, event.line);
        return;
      }
      proceeding(event.call_id, event.line);
      alerting(event.call_id, event.line);
      if (answer_incoming_) connected(event.call_id, cc_answer_sdp(next_rtp_port_++), event.line);
      break;
    case CC_MSG_CONNECTED:
      connected_ack(event.call_id, event.line);
      break;
    case CC_MSG_RELEASE:
      release_complete(event.call_id, event.line);
      break;
    case CC_MSG_AUDIT: {
      cc_msg_body_info_t body = sdp_body(cc_answer_sdp(next_rtp_port_));
      cc_int_audit_sdp_ack(CC_SRC_GSM, CC_SRC_SIP, event.call_id, event.line, &body);
      break;
    }
    case CC_MSG_FEATURE:
      if (event.feature == CC_FEATURE_NEW_MEDIA) {
        std::string direction = event.sdp.find("a=sendonly") != std::string::npos ? "recvonly" : "sendrecv";
        feature_ack(event.call_id, CC_FEATURE_NEW_MEDIA, cc_answer_sdp(next_rtp_port_, direction.c_str()),
                    CC_CAUSE_NORMAL, event.line);
      } else if (event.feature == CC_FEATURE_XFER || event.feature == CC_FEATURE_BLIND_XFER) {
        // Accept the transfer; the new call toward the target gets the next id.
        transfer_ack(event.call_id, event.feature, cc_get_new_call_id(), CC_CAUSE_OK, event.line);
      }
      break;
    default:
      break;
  }
}

std::vector<std::string> CcDriver::names() const {
  std::vector<std::string> out;
  for (const CcEvent& event : events_) {
    std::string name = cc_msg_name(static_cast<int>(event.msg_id));
    if (event.msg_id == CC_MSG_FEATURE || event.msg_id == CC_MSG_FEATURE_ACK) {
      name += std::string(event.msg_id == CC_MSG_FEATURE ? "" : " ") + cc_feature_name(static_cast<int>(event.feature));
    }
    out.push_back(name);
  }
  return out;
}

bool CcDriver::saw(uint32_t msg_id, int cause) const {
  for (const CcEvent& event : events_) {
    if (event.msg_id == msg_id && (cause < 0 || event.cause == static_cast<uint32_t>(cause))) return true;
  }
  return false;
}

size_t CcDriver::count(uint32_t msg_id) const {
  size_t n = 0;
  for (const CcEvent& event : events_) n += event.msg_id == msg_id;
  return n;
}

uint16_t CcDriver::setup(const std::string& dialled, const std::string& sdp_offer, uint16_t line) {
  uint16_t call_id = cc_get_new_call_id();
  cc_caller_id_t caller = {};
  caller.called_number = STRLIB_MALLOC(dialled.c_str());
  caller.calling_number = STRLIB_MALLOC("1001");
  cc_msg_body_info_t body = sdp_body(sdp_offer);
  cc_int_setup(CC_SRC_GSM, CC_SRC_SIP, call_id, line, &caller, 1, 2, 0, nullptr, nullptr, FALSE, nullptr, &body,
               FALSE);
  cc_free_caller_id(&caller);
  return call_id;
}

void CcDriver::proceeding(uint16_t call_id, uint16_t line) {
  cc_int_proceeding(CC_SRC_GSM, CC_SRC_SIP, call_id, line, nullptr);
}

void CcDriver::alerting(uint16_t call_id, uint16_t line) {
  cc_int_alerting(CC_SRC_GSM, CC_SRC_SIP, call_id, line, nullptr, nullptr, FALSE, CC_CAUSE_NORMAL);
}

void CcDriver::connected(uint16_t call_id, const std::string& sdp, uint16_t line) {
  cc_msg_body_info_t body = sdp_body(sdp);
  cc_int_connected(CC_SRC_GSM, CC_SRC_SIP, call_id, line, nullptr, nullptr, &body);
}

void CcDriver::connected_ack(uint16_t call_id, uint16_t line) {
  cc_int_connected_ack(CC_SRC_GSM, CC_SRC_SIP, call_id, line, nullptr, nullptr);
}

void CcDriver::release(uint16_t call_id, uint32_t cause, uint16_t line) {
  cc_int_release(CC_SRC_GSM, CC_SRC_SIP, call_id, line, cause, nullptr, nullptr);
}

void CcDriver::release_complete(uint16_t call_id, uint16_t line) {
  cc_int_release_complete(CC_SRC_GSM, CC_SRC_SIP, call_id, line, CC_CAUSE_NORMAL, nullptr);
}

void CcDriver::hold(uint16_t call_id, const std::string& sdp, uint16_t line) {
  cc_feature_data_t data = {};
  data.hold.msg_body = sdp_body(sdp);
  cc_int_feature(CC_SRC_GSM, CC_SRC_SIP, call_id, line, CC_FEATURE_HOLD, &data);
}

void CcDriver::feature(uint16_t call_id, uint32_t feature, cc_feature_data_t* data, uint16_t line) {
  cc_int_feature(CC_SRC_GSM, CC_SRC_SIP, call_id, line, feature, data);
}

void CcDriver::auth_info(uint16_t call_id, const std::string& user, const std::string& password, uint16_t line) {
  cc_feature_data_t data = {};
  data.auth_info.user = static_cast<char*>(zpr_malloc(user.size() + 1));
  memcpy(data.auth_info.user, user.c_str(), user.size() + 1);
  data.auth_info.password = static_cast<char*>(zpr_malloc(password.size() + 1));
  memcpy(data.auth_info.password, password.c_str(), password.size() + 1);
  cc_int_feature(CC_SRC_GSM, CC_SRC_SIP, call_id, line, CC_FEATURE_AUTH_INFO, &data);
}

void CcDriver::resume(uint16_t call_id, const std::string& sdp, uint16_t line) {
  cc_feature_data_t data = {};
  data.resume.msg_body = sdp_body(sdp);
  cc_int_feature(CC_SRC_GSM, CC_SRC_SIP, call_id, line, CC_FEATURE_RESUME, &data);
}

void CcDriver::feature_ack(uint16_t call_id, uint32_t feature, const std::string& sdp, uint32_t cause, uint16_t line) {
  cc_feature_data_t data = {};
  if (feature == CC_FEATURE_HOLD || feature == CC_FEATURE_UPDATE) data.hold.msg_body = sdp_body(sdp);
  else data.resume.msg_body = sdp_body(sdp);
  cc_int_feature_ack(CC_SRC_GSM, CC_SRC_SIP, call_id, line, feature, sdp.empty() ? nullptr : &data, cause);
}

void CcDriver::transfer_ack(uint16_t call_id, uint32_t feature, uint16_t target_call_id, uint32_t cause,
                            uint16_t line) {
  cc_feature_data_t data = {};
  data.xfer.method = 2;
  data.xfer.target_call_id = target_call_id;
  cc_int_feature_ack(CC_SRC_GSM, CC_SRC_SIP, call_id, line, feature, &data, cause);
}

void CcDriver::info(uint16_t call_id, const std::string& package, const std::string& type, const std::string& body,
                    uint16_t line) {
  cc_int_info(CC_SRC_GSM, CC_SRC_SIP, call_id, line, package.c_str(), type.c_str(), body.c_str());
}

}  // namespace siptest
