// Readers of the remote-call-control call requests. Each reader is one table of fields (see
// ccxml_rcc_rules.h); the log labels are those the remote-cc debug output has always used.

#include "sipstack/src-common/ccxml_rcc_call_request.h"

#include "sipstack/src-common/ccxml_mappers.h"
#include "sipstack/src-common/ccxml_rcc_rules.h"

using ccxml::field_rule_t;
using ccxml::run_field_rules;

namespace {

#define LOGGED_DIALOG_IDS(T, M) \
  RCC_DIALOG_IDS(nullptr, T, M, RCC_LOG("callid = %s"), RCC_LOG("localtag = %s"), RCC_LOG("remotetag = %s"))

const field_rule_t kInitCall[] = {
    RCC_ROW("dialstring", nullptr, nullptr, dial_string, rcc_initcallreq_t, dialstring, nullptr, keep, 0, nullptr,
            RCC_LOG("dialstring = %s")),
    RCC_TEXT("dialstringtype", rcc_initcallreq_t, dialstringtype, RCC_LOG("dialstringtype = %s")),
    RCC_INT16("linenumber", rcc_initcallreq_t, linenumber, RCC_LOG("linenumber = %d")),
    RCC_TEXT("globalcallid", rcc_initcallreq_t, globalcallid, RCC_LOG("globalcallid = %s")),
    RCC_TEXT("userdata", rcc_initcallreq_t, userdata, RCC_LOG("userdata = %s")),
};

const field_rule_t kMonitorCall[] = {
    RCC_TEXT("agentDN", rcc_monitorcallreq_t, agentDN, RCC_LOG("agentDN = %s")),
    RCC_INT16("linenumber", rcc_monitorcallreq_t, linenumber, RCC_LOG("linenumber = %d")),
    RCC_TEXT("globalcallid", rcc_monitorcallreq_t, globalcallid, RCC_LOG("globalcallid = %s")),
    RCC_MAPPED("mode", rcc_monitorcallreq_t, mode, rccMonitorMode, RCC_LOG("mode = %d")),
};

const field_rule_t kDialCall[] = {
    RCC_INT16("linenumber", rcc_dialcallreq_t, linenumber, RCC_LOG("linenumber = %d")),
    RCC_ROW("dialstring", nullptr, nullptr, dial_string, rcc_dialcallreq_t, dialstring, nullptr, keep, 0, nullptr,
            RCC_LOG("dialstring = %s")),
    RCC_TEXT("dialstringtype", rcc_dialcallreq_t, dialstringtype, RCC_LOG("dialstringtype = %s")),
};

const field_rule_t kDialDtmf[] = {
    LOGGED_DIALOG_IDS(rcc_dialdtmfreq_t, dialogid),
    RCC_TEXT("dialstring", rcc_dialdtmfreq_t, dialstring, RCC_LOG("dialstring = %s")),
};

const field_rule_t kDialog[] = {LOGGED_DIALOG_IDS(rcc_dialogreq_t, dialogid)};

const field_rule_t kTransferSetup[] = {
    LOGGED_DIALOG_IDS(rcc_transfersetupreq_t, dialogid),
    RCC_TEXT("dialstring", rcc_transfersetupreq_t, dialstring, RCC_LOG("dialstring = %s")),
    RCC_TEXT("globalcallid", rcc_transfersetupreq_t, globalcallid, RCC_LOG("globalcallID = %s")),
    RCC_TEXT("userdata", rcc_transfersetupreq_t, userdata, RCC_LOG("userData = %s")),
    RCC_ROW("nomedia", nullptr, nullptr, uint8, rcc_transfersetupreq_t, nomedia, trueOrfalse, value, 0, nullptr,
            RCC_LOG("noMedia = %d")),
};

const field_rule_t kConfSetup[] = {
    LOGGED_DIALOG_IDS(rcc_confsetupreq_t, dialogid),
    RCC_TEXT("dialstring", rcc_confsetupreq_t, dialstring, RCC_LOG("dialstring = %s")),
    RCC_TEXT("globalcallid", rcc_confsetupreq_t, globalcallid, RCC_LOG("globalcallid = %s")),
    RCC_TEXT("userdata", rcc_confsetupreq_t, userdata, RCC_LOG("userdata = %s")),
};

const field_rule_t kComplete[] = {
    RCC_DIALOG_IDS("dialogid", rcc_completereq_t, dialogid, RCC_LOG("dialog callid = %s"),
                   RCC_LOG("dialog localtag = %s"), RCC_LOG("dialog remotetag = %s")),
    RCC_DIALOG_IDS("consultdialogid", rcc_completereq_t, consultdialogid, RCC_LOG("consultdialog callid = %s"),
                   RCC_LOG("consultdialog localtag = %s"), RCC_LOG("consultdialog remotetag = %s")),
};

const field_rule_t kJoin[] = {
    RCC_DIALOG_IDS("dialogid", rcc_joinreq_t, dialogid, nullptr, nullptr, nullptr),
    RCC_DIALOG_IDS("joindialogid", rcc_joinreq_t, joindialogid, nullptr, nullptr, nullptr),
};

const field_rule_t kHoldReversion[] = {
    LOGGED_DIALOG_IDS(rcc_holdreversionreq_t, dialogid),
    RCC_INT32("revertinterval", rcc_holdreversionreq_t, revertinterval, RCC_LOG("revertinterval = %d")),
};

const field_rule_t kSelect[] = {
    RCC_DIALOG_IDS(nullptr, rcc_selectreq_t, dialogid, nullptr, nullptr, nullptr),
    RCC_ROW("status", nullptr, nullptr, uint8, rcc_selectreq_t, status, trueOrfalse, keep, 0, nullptr, nullptr),
};

const field_rule_t kPrivacy[] = {
    RCC_ROW("status", nullptr, nullptr, uint8, rcc_privacyreq_t, status, trueOrfalse, keep, 0, nullptr, nullptr),
};

const field_rule_t kPlayTone[] = {
    LOGGED_DIALOG_IDS(rcc_playtonereq_t, dialogid),
    RCC_MAPPED("tonetype", rcc_playtonereq_t, tonetype, rccToneType, RCC_LOG("toneType = %d")),
    RCC_MAPPED("direction", rcc_playtonereq_t, direction, rccToneDirection, RCC_LOG("direction = %d")),
    RCC_INT32("duration", rcc_playtonereq_t, duration, RCC_LOG("duration = %d")),
};

const field_rule_t kStopTone[] = {
    LOGGED_DIALOG_IDS(rcc_stoptonereq_t, dialogid),
    RCC_MAPPED("tonetype", rcc_stoptonereq_t, tonetype, rccToneType, RCC_LOG("tonetype = %d")),
    RCC_MAPPED("direction", rcc_stoptonereq_t, direction, rccToneDirection, RCC_LOG("direction = %d")),
};

const field_rule_t kPickup[] = {
    RCC_MAPPED("pickuptype", rcc_pickupreq_t, pickuptype, pickupType, RCC_LOG("type = %d")),
    RCC_TEXT("dialstring", rcc_pickupreq_t, dialstring, RCC_LOG("dialstring = %s")),
    RCC_INT16("linenumber", rcc_pickupreq_t, linenumber, RCC_LOG("linenumber = %d")),
    RCC_TEXT("globalcallid", rcc_pickupreq_t, globalcallid, RCC_LOG("globalCallID = %s")),
};

const field_rule_t kMonitorUpdate[] = {
    LOGGED_DIALOG_IDS(rcc_monitorupdatereq_t, dialogid),
    RCC_MAPPED("mode", rcc_monitorupdatereq_t, mode, rccMonitorMode, RCC_LOG("mode = %d")),
};

const field_rule_t kDigitCode[] = {
    LOGGED_DIALOG_IDS(rcc_digitcodereq_t, dialogid),
    RCC_TEXT("dialednumber", rcc_digitcodereq_t, dialednumber, RCC_LOG("toneType = %s")),
    RCC_MAPPED("hidecode", rcc_digitcodereq_t, hidecode, trueOrfalse, RCC_LOG("direction = %d")),
};

}  // namespace

void parse_rcc_initcallreq(xmlNode* start, xmlDoc*, rcc_initcallreq_t* req) {
  run_field_rules(start, req, kInitCall, "parse_rcc_initcallreq");
}
void parse_rcc_monitorcallreq(xmlNode* start, xmlDoc*, rcc_monitorcallreq_t* req) {
  run_field_rules(start, req, kMonitorCall, "parse_rcc_monitorcallreq");
}
void parse_rcc_dialcallreq(xmlNode* start, xmlDoc*, rcc_dialcallreq_t* req) {
  run_field_rules(start, req, kDialCall, "parse_rcc_dialcallreq");
}
void parse_rcc_dialdtmfreq(xmlNode* start, xmlDoc*, rcc_dialdtmfreq_t* req) {
  run_field_rules(start, req, kDialDtmf, "parse_rcc_dialdtmfreq");
}
void parse_rcc_anscallreq(xmlNode* start, xmlDoc*, rcc_dialogreq_t* req) {
  run_field_rules(start, req, kDialog, "parse_rcc_anscallreq");
}
void parse_rcc_disccallreq(xmlNode* start, xmlDoc*, rcc_dialogreq_t* req) {
  run_field_rules(start, req, kDialog, "parse_rcc_disccallreq");
}
void parse_rcc_transfersetupreq(xmlNode* start, xmlDoc*, rcc_transfersetupreq_t* req) {
  run_field_rules(start, req, kTransferSetup, "parse_rcc_transfersetupreq");
}
void parse_rcc_transfercompletereq(xmlNode* start, xmlDoc*, rcc_completereq_t* req) {
  run_field_rules(start, req, kComplete, "parse_rcc_transfercompletereq");
}
void parse_rcc_confsetupreq(xmlNode* start, xmlDoc*, rcc_confsetupreq_t* req) {
  run_field_rules(start, req, kConfSetup, "parse_rcc_confsetupreq");
}
void parse_rcc_confcompletereq(xmlNode* start, xmlDoc*, rcc_completereq_t* req) {
  run_field_rules(start, req, kComplete, "parse_rcc_confcompletereq");
}
void parse_rcc_holdreq(xmlNode* start, xmlDoc*, rcc_dialogreq_t* req) {
  run_field_rules(start, req, kDialog, "parse_rcc_holdreq");
}
void parse_rcc_holdretrievereq(xmlNode* start, xmlDoc*, rcc_dialogreq_t* req) {
  run_field_rules(start, req, kDialog, "parse_rcc_holdretrievereq");
}
void parse_rcc_holdreversionreq(xmlNode* start, xmlDoc*, rcc_holdreversionreq_t* req) {
  run_field_rules(start, req, kHoldReversion, "parse_rcc_holdreversionreq");
}
void parse_rcc_selectreq(xmlNode* start, xmlDoc*, rcc_selectreq_t* req) {
  run_field_rules(start, req, kSelect, "parse_rcc_selectreq");
}
void parse_rcc_joinreq(xmlNode* start, xmlDoc*, rcc_joinreq_t* req) {
  run_field_rules(start, req, kJoin, "parse_rcc_joinreq");
}
void parse_rcc_privacyreq(xmlNode* start, xmlDoc*, rcc_privacyreq_t* req) {
  run_field_rules(start, req, kPrivacy, "parse_rcc_privacyreq");
}
void parse_rcc_playtonereq(xmlNode* start, xmlDoc*, rcc_playtonereq_t* req) {
  run_field_rules(start, req, kPlayTone, "parse_rcc_playtonereq");
}
void parse_rcc_stoptonereq(xmlNode* start, xmlDoc*, rcc_stoptonereq_t* req) {
  run_field_rules(start, req, kStopTone, "parse_rcc_stoptonereq");
}
void parse_rcc_parkreq(xmlNode* start, xmlDoc*, rcc_dialogreq_t* req) {
  run_field_rules(start, req, kDialog, "parse_rcc_parkreq");
}
void parse_rcc_talkbackreq(xmlNode* start, xmlDoc*, rcc_dialogreq_t* req) {
  run_field_rules(start, req, kDialog, "parse_rcc_talkbackreq");
}
void parse_rcc_recordreq(xmlNode* start, xmlDoc*, rcc_dialogreq_t* req) {
  run_field_rules(start, req, kDialog, "parse_rcc_recordreq");
}
void parse_rcc_pickupreq(xmlNode* start, xmlDoc*, rcc_pickupreq_t* req) {
  run_field_rules(start, req, kPickup, "parse_rcc_pickupreq");
}
void parse_rcc_monitorupdatereq(xmlNode* start, xmlDoc*, rcc_monitorupdatereq_t* req) {
  run_field_rules(start, req, kMonitorUpdate, "parse_rcc_monitorupdatereq");
}
void parse_rcc_digitcodereq(xmlNode* start, xmlDoc*, rcc_digitcodereq_t* req) {
  run_field_rules(start, req, kDigitCode, "parse_rcc_digitcodereq");
}
