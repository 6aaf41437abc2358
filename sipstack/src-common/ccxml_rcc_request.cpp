// The remote-call-control request dispatcher.
//
//   <x-kestrava-remotecc-request>
//     <holdreq><dialogid><callid>..</callid><localtag>..</localtag><remotetag>..</remotetag>
//     </dialogid></holdreq>
//   </x-kestrava-remotecc-request>

#include "sipstack/src-common/ccxml_rcc_request.h"

#include "sipstack/common/strlib.h"
#include "sipstack/src-common/ccxml_text.h"

using namespace ccxml;

namespace {

// A reader of one request kind over the whole body; 0 only when memory ran out.
typedef int (*request_reader_t)(xmlNode* first, xmlDoc* doc, rcc_request_rec_t* req);

struct request_kind_t {
  const char* element;
  rcc_request_type_t type;
  bool top_level_only;  // counts only as a child of the request root
  request_reader_t read;
};

template <typename Sub, void (*Parse)(xmlNode*, xmlDoc*, Sub*), Sub rcc_request_rec_t::*Member>
int read_into(xmlNode* first, xmlDoc* doc, rcc_request_rec_t* req) {
  Parse(first, doc, &(req->*Member));
  return 1;
}

int read_cfwdall(xmlNode* first, xmlDoc* doc, rcc_request_rec_t* req) {
  req->cfwdallupdate.linenumber = 1;
  parse_rcc_cfwdallupdate(first, doc, &req->cfwdallupdate);
  return 1;
}

int read_datapassthrough(xmlNode* first, xmlDoc* doc, rcc_request_rec_t* req) {
  // The shared empty string stands for "no data" until a "featuredata" element brings some.
  req->datapassthroughreq.featuredata = const_cast<char*>(strlib_empty());
  req->datapassthroughreq.featuredata_len = 0;
  parse_rcc_datapassthroughreq(first, doc, &req->datapassthroughreq);
  return 1;
}

int read_bulkupdate(xmlNode* first, xmlDoc* doc, rcc_request_rec_t* req) {
  req->rcc_request_type = RCC_BULK_UPDATE;
  xmlNode* contacts = first_child_element(first);
  return contacts ? parse_bulkupdate_contactList(contacts, doc, req) : 1;
}

#define READ(Sub, Parse, Member) &read_into<Sub, Parse, &rcc_request_rec_t::Member>

// In the order the elements are compared.
const request_kind_t kRequestKinds[] = {
    {"optionsind", RCC_INITIATE_CALL_REQ, false, READ(rcc_optionsind_t, parse_rcc_req_optionsind, optionsind)},
    {"bulkregisterreq", RCC_BULK_REGISTER_REQ, false,
     READ(rcc_bulkregisterreq_t, parse_rcc_req_bulkregistration, bulkregisterreq)},
    {"bulkupdate", RCC_BULK_UPDATE, false, &read_bulkupdate},
    {"notifyreq", RCC_NOTIFY_REQ, false, READ(rcc_notifyreq_t, parse_rcc_notifyreq, notifyreq)},
    {"privacyreq", RCC_PRIVACY_REQ, false, READ(rcc_privacyreq_t, parse_rcc_privacyreq, privacyreq)},
    {"linekeyeventmsg", RCC_LINEKEY_EVENT_MSG, false,
     READ(rcc_linekeyeventmsg_t, parse_rcc_linekeyeventmsg, linekeyeventmsg)},
    {"linekeyupdate", RCC_LINEKEY_UPDATE, false, READ(rcc_linekeyupdate_t, parse_rcc_linekeyupdate, linekeyupdate)},
    {"dndupdate", RCC_DND_UPDATE, false, READ(rcc_dndupdate_t, parse_rcc_dndupdate, dndupdate)},
    {"parkreq", RCC_PARK_REQ, false, READ(rcc_dialogreq_t, parse_rcc_parkreq, parkreq)},
    {"talkbackreq", RCC_TALKBACK_REQ, false, READ(rcc_dialogreq_t, parse_rcc_talkbackreq, talkbackreq)},
    {"recordreq", RCC_RECORD_REQ, false, READ(rcc_dialogreq_t, parse_rcc_recordreq, recordreq)},
    {"monitorupdatecallreq", RCC_MONITOR_UPDATE_REQ, false,
     READ(rcc_monitorupdatereq_t, parse_rcc_monitorupdatereq, monitorupdatecallreq)},
    {"joinreq", RCC_JOIN_REQ, true, READ(rcc_joinreq_t, parse_rcc_joinreq, joinreq)},
    {"selectreq", RCC_SELECT_REQ, false, READ(rcc_selectreq_t, parse_rcc_selectreq, selectreq)},
    {"pickupreq", RCC_PICKUP_REQ, false, READ(rcc_pickupreq_t, parse_rcc_pickupreq, pickupreq)},
    {"cfwdallupdate", RCC_CFWDALL_UPDATE, true, &read_cfwdall},
    {"lampcontrolreq", RCC_LAMP_CONTROL_REQ, false,
     READ(rcc_lampcontrolreq_t, parse_rcc_lampcontrolreq, lampcontrolreq)},
    {"hlogupdate", RCC_HLOG_UPDATE, false, READ(rcc_hlogupdate_t, parse_rcc_hlogupdatereq, hlogupdate)},
    {"lineringersetreq", RCC_LINE_RINGER_SET_REQ, false,
     READ(rcc_lineringersetreq_t, parse_rcc_lineringersetreq, lineringersetreq)},
    {"statuslineupdatereq", RCC_STATUSLINE_UPDATE_REQ, false,
     READ(rcc_statuslineupdatereq_t, parse_rcc_statuslineupdatereq, statuslineupdatereq)},
    {"setidlestatuspromptreq", RCC_SET_IDLE_STATUS_PROMPT_REQ, false,
     READ(rcc_setidlestatuspromptreq_t, parse_rcc_setidlestatuspromptreq, setidlestatuspromptreq)},
    {"playtonereq", RCC_PLAY_TONE_REQ, false, READ(rcc_playtonereq_t, parse_rcc_playtonereq, playtonereq)},
    {"stoptonereq", RCC_STOP_TONE_REQ, false, READ(rcc_stoptonereq_t, parse_rcc_stoptonereq, stoptonereq)},
    {"softkeyeventmsg", RCC_SOFTKEY_EVENT_MSG, false,
     READ(rcc_softkeyeventmsg_t, parse_rcc_softkeyeventmsg, softkeyeventmsg)},
    {"datapassthroughreq", RCC_DATA_PASSTHROUGH_REQ, false, &read_datapassthrough},
    {"holdreq", RCC_HOLD_REQ, false, READ(rcc_dialogreq_t, parse_rcc_holdreq, holdreq)},
    {"holdretrievereq", RCC_HOLD_RETRIEVE_REQ, false, READ(rcc_dialogreq_t, parse_rcc_holdretrievereq, holdretrievereq)},
    {"holdreversionreq", RCC_HOLD_REVERSION_REQ, false,
     READ(rcc_holdreversionreq_t, parse_rcc_holdreversionreq, holdreversionreq)},
    {"initiatecallreq", RCC_INITIATE_CALL_REQ, false, READ(rcc_initcallreq_t, parse_rcc_initcallreq, initcallreq)},
    {"monitorcallreq", RCC_MONITOR_CALL_REQ, false,
     READ(rcc_monitorcallreq_t, parse_rcc_monitorcallreq, monitorcallreq)},
    {"dialcallreq", RCC_DIAL_CALL_REQ, false, READ(rcc_dialcallreq_t, parse_rcc_dialcallreq, dialcallreq)},
    {"dialdtmfreq", RCC_DIAL_DTMF_REQ, false, READ(rcc_dialdtmfreq_t, parse_rcc_dialdtmfreq, dialdtmfreq)},
    {"answercallreq", RCC_ANSWER_CALL_REQ, false, READ(rcc_dialogreq_t, parse_rcc_anscallreq, answercallreq)},
    {"disconnectcallreq", RCC_DISCONNECT_CALL_REQ, false,
     READ(rcc_dialogreq_t, parse_rcc_disccallreq, disconnectcallreq)},
    {"transfersetupreq", RCC_TRANSFER_SETUP_REQ, false,
     READ(rcc_transfersetupreq_t, parse_rcc_transfersetupreq, transfersetupreq)},
    {"transfercompletereq", RCC_TRANSFER_COMPLETE_REQ, false,
     READ(rcc_completereq_t, parse_rcc_transfercompletereq, transfercompletereq)},
    {"conferencesetupreq", RCC_CONF_SETUP_REQ, false,
     READ(rcc_confsetupreq_t, parse_rcc_confsetupreq, conferencesetupreq)},
    {"conferencecompletereq", RCC_CONF_COMPLETE_REQ, false,
     READ(rcc_completereq_t, parse_rcc_confcompletereq, conferencecompletereq)},
    {"digitcodereq", RCC_DIGIT_CODE_REQ, false, READ(rcc_digitcodereq_t, parse_rcc_digitcodereq, digitcodereq)},
};

#undef READ

constexpr size_t kKindCount = sizeof(kRequestKinds) / sizeof(kRequestKinds[0]);

}  // namespace

int parse_rcc_request(xmlNode* first, xmlDoc* doc, rcc_request_rec_t* req) {
  // Every reader walks the whole body from the first request element, so a second element
  // of a kind already read would store the same values again; it would only link the
  // bulk-update contacts twice and drop the feature-data block read before. Each kind is
  // therefore read once, and a later element of it only sets the request type.
  bool read[kKindCount] = {};
  for (xmlNode* node = first; node; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    for (size_t k = 0; k < kKindCount; ++k) {
      const request_kind_t& kind = kRequestKinds[k];
      if (!name_is(node, kind.element)) continue;
      if (kind.top_level_only && !parent_is(node, "x-kestrava-remotecc-request")) break;
      if (!read[k]) {
        read[k] = true;
        if (!kind.read(first, doc, req)) return 0;
      }
      req->rcc_request_type = kind.type;
      break;
    }
  }
  return 1;
}
