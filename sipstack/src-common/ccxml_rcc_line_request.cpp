// Readers of the remote-call-control line, device and application requests.
//
// Bulk update, one node per contact:
//   <bulkupdate><contact line="2" low=".." high=".." all="false"><mwi>yes</mwi>
//     <voice-msg new="2" old="5"/><voice-msg-hp .../><fax-msg .../><fax-msg-hp .../>
//     <cfwdallupdate><fwdaddress>..</fwdaddress><tovoicemail>off</tovoicemail></cfwdallupdate>
//   </contact>...</bulkupdate>

#include "sipstack/src-common/ccxml_rcc_line_request.h"

#include "sipstack/common/zpr_memory.h"
#include "sipstack/src-common/ccxml_mappers.h"
#include "sipstack/src-common/ccxml_rcc_request.h"
#include "sipstack/src-common/ccxml_rcc_rules.h"
#include "sipstack/src-common/ccxml_text.h"

using namespace ccxml;

namespace {

// Each table maps element names to the fields of one request record, and the matching reader
// further down passes its table to run_field_rules along with the start element and the record. A
// new field therefore needs only a member in the record and a row here. The row's type must match
// the member's width, which is why int16_t members use RCC_INT16 while int32_t ones use RCC_INT32,
// RCC_MAPPED or a full RCC_ROW.
const field_rule_t kLinekeyUpdate[] = {
    RCC_INT16("linenumber", rcc_linekeyupdate_t, linenumber, RCC_LOG("linenumber = %d")),
    RCC_INT16("featureid", rcc_linekeyupdate_t, featureid, RCC_LOG("featureid = %d")),
    RCC_TEXT("featurelabel", rcc_linekeyupdate_t, featurelabel, RCC_LOG("featurelable = %s")),
    RCC_TEXT("subscribeuserpart", rcc_linekeyupdate_t, subscribeuserpart, RCC_LOG("SubscribeUserpart = %s")),
    RCC_TEXT("speeddial", rcc_linekeyupdate_t, speeddial, RCC_LOG("SpeedDial = %s")),
};

// The two words become numbers through linekeyEvent and onOroff, for example "speeddial" to 1. The
// null first argument of RCC_DIALOG_IDS takes the three identifiers wherever they stand; that is
// enough here because the event carries a single dialog.
const field_rule_t kLinekeyEvent[] = {
    RCC_ROW("linekeyevent", nullptr, nullptr, int32, rcc_linekeyeventmsg_t, linekeyevent, linekeyEvent, value, 0,
            nullptr, nullptr),
    RCC_ROW("status", nullptr, nullptr, int32, rcc_linekeyeventmsg_t, status, onOroff, value, 0, nullptr, nullptr),
    RCC_DIALOG_IDS(nullptr, rcc_linekeyeventmsg_t, dialogid, nullptr, nullptr, nullptr),
    RCC_INT16("linekeynumber", rcc_linekeyeventmsg_t, linekeynumber, nullptr),
};

// Both values stay as words, so whoever uses the record compares text, not numbers.
const field_rule_t kDndUpdate[] = {
    RCC_TEXT("state", rcc_dndupdate_t, state, nullptr),
    RCC_TEXT("option", rcc_dndupdate_t, option, nullptr),
};

const field_rule_t kCfwdallUpdate[] = {
    RCC_ROW("linenumber", nullptr, nullptr, int32, rcc_cfwdallupdate_t, linenumber, nullptr, value, 1, nullptr,
            RCC_LOG("line = %d")),
    RCC_TEXT("fwdaddress", rcc_cfwdallupdate_t, fwdaddress, RCC_LOG("fwdaddress = %s")),
    RCC_ROW("tovoicemail", nullptr, nullptr, int32, rcc_cfwdallupdate_t, tovoicemail, onOroff, value, 0, nullptr,
            RCC_LOG("tovoicemail = %d")),
};

// The status text has a reader of its own because it must keep its entities: "a &amp; b" is stored
// as nine characters, not as the five of "a & b".
const field_rule_t kStatusLine[] = {
    RCC_TEXT("action", rcc_statuslineupdatereq_t, action, nullptr),
    RCC_DIALOG_IDS(nullptr, rcc_statuslineupdatereq_t, dialogid, nullptr, nullptr, nullptr),
    RCC_INT16("requesttype", rcc_statuslineupdatereq_t, requesttype, nullptr),
    RCC_ROW("statustext", nullptr, nullptr, status_text, rcc_statuslineupdatereq_t, statustext, nullptr, keep, 0,
            nullptr, nullptr),
    RCC_INT16("displaytimeout", rcc_statuslineupdatereq_t, displaytimeout, nullptr),
    RCC_INT16("priority", rcc_statuslineupdatereq_t, priority, nullptr),
    RCC_INT16("linenumber", rcc_statuslineupdatereq_t, linenumber, nullptr),
};

const field_rule_t kIdlePrompt[] = {
    RCC_TEXT("idlePromptBOCQ", rcc_setidlestatuspromptreq_t, idlePromptBOCQ, RCC_LOG("idleprompt = %s")),
};

const field_rule_t kLampControl[] = {
    RCC_MAPPED("status", rcc_lampcontrolreq_t, status, rccLampStatus, RCC_LOG("status = %d")),
};

const field_rule_t kHlogUpdate[] = {
    RCC_MAPPED("status", rcc_hlogupdate_t, status, rccHlogStatus, RCC_LOG("status = %d")),
};

// Mode 0 is also what a body without "ringmode" leaves, so "default" and an absent mode look the
// same to the receiver.
const field_rule_t kLineRingerSet[] = {
    RCC_MAPPED("ringmode", rcc_lineringersetreq_t, ringmode, rccRingMode, RCC_LOG("ringmode = %d")),
    RCC_INT16("linenumber", rcc_lineringersetreq_t, linenumber, RCC_LOG("linenumber = %d")),
};

// The status does not tell one word from another: whatever text the element holds, the field
// becomes 1.
const field_rule_t kNotify[] = {
    RCC_DIALOG_IDS(nullptr, rcc_notifyreq_t, dialogid, nullptr, nullptr, nullptr),
    RCC_TEXT("feature", rcc_notifyreq_t, feature, nullptr),
    RCC_MAPPED("status", rcc_notifyreq_t, status, rccNotifyreqStatus, nullptr),
};

// The second column restricts the first two rows to children of "contact", while the third column
// makes the other four read attributes of "contact" itself. There is one record and no list, so
// with several contacts each later one replaces these values; bulk update keeps them apart in
// parse_bulkupdate_contactList.
const field_rule_t kBulkRegistration[] = {
    RCC_ROW("register", "contact", nullptr, text, rcc_bulkregisterreq_t, reg, nullptr, text, 0, "na", nullptr),
    RCC_ROW("unregister", "contact", nullptr, text, rcc_bulkregisterreq_t, unreg, nullptr, text, 0, "na", nullptr),
    RCC_ROW("contact", nullptr, "line", int32, rcc_bulkregisterreq_t, line, nullptr, value, 0, nullptr, nullptr),
    RCC_ROW("contact", nullptr, "low", int32, rcc_bulkregisterreq_t, low, nullptr, value, 0, nullptr, nullptr),
    RCC_ROW("contact", nullptr, "high", int32, rcc_bulkregisterreq_t, high, nullptr, value, 0, nullptr, nullptr),
    RCC_ROW("contact", nullptr, "all", int32, rcc_bulkregisterreq_t, all, trueOrfalse, value, 0, nullptr, nullptr),
};

// "featuredata" needs its own row kind because its member is a pointer to a block, not an array
// inside the record. Its length is kept in 16 bits: a text of 65540 bytes gives a featuredata_len
// of 4.
const field_rule_t kDataPassthrough[] = {
    RCC_INT32("applicationid", rcc_datapassthroughreq_t, applicationid, RCC_LOG("applicationid = %d")),
    RCC_INT32("transactionid", rcc_datapassthroughreq_t, transactionid, RCC_LOG("transactionid = %d")),
    RCC_MAPPED("stationsequence", rcc_datapassthroughreq_t, stationsequence, stationSequence,
               RCC_LOG("stationsequence = %d")),
    RCC_INT16("displaypriority", rcc_datapassthroughreq_t, displaypriority, RCC_LOG("displaypriority = %d")),
    RCC_INT16("appinstance", rcc_datapassthroughreq_t, appinstance, RCC_LOG("appinstance = %d")),
    RCC_INT32("routingid", rcc_datapassthroughreq_t, routingid, RCC_LOG("routingid = %d")),
    RCC_INT32("confid", rcc_datapassthroughreq_t, confid, RCC_LOG("confid = %d")),
    RCC_ROW("featuredata", nullptr, nullptr, feature_data, rcc_datapassthroughreq_t, featuredata, nullptr, keep, 0,
            nullptr, nullptr),
};

// Three dialogs share the child names "callid", "localtag" and "remotetag", so each group of rows
// names its parent element; without that the last dialog in the body would overwrite the other
// two. The remaining rows match at any depth, which lets "softkeyid" and "applicationid" be found
// inside "eventdata", where frame_rcc_softkey_event_msg puts them.
const field_rule_t kSoftkeyEvent[] = {
    RCC_TEXT("softkeyevent", rcc_softkeyeventmsg_t, softkeyevent, nullptr),
    RCC_DIALOG_IDS("dialogid", rcc_softkeyeventmsg_t, dialogid, nullptr, nullptr, nullptr),
    RCC_INT16("linenumber", rcc_softkeyeventmsg_t, linenumber, nullptr),
    RCC_INT16("participantnum", rcc_softkeyeventmsg_t, participantnum, nullptr),
    RCC_DIALOG_IDS("consultdialogid", rcc_softkeyeventmsg_t, consultdialogid, nullptr, nullptr, nullptr),
    RCC_ROW("state", nullptr, nullptr, uint8, rcc_softkeyeventmsg_t, state, trueOrfalse, keep, 0, nullptr, nullptr),
    RCC_DIALOG_IDS("joindialogid", rcc_softkeyeventmsg_t, joindialogid, nullptr, nullptr, nullptr),
    // The invocation type is the text directly inside "eventdata", not its child's.
    RCC_MAPPED("eventdata", rcc_softkeyeventmsg_t, eventdata.invocationtype, softkeyInvokeType, nullptr),
    RCC_TEXT("userdata", rcc_softkeyeventmsg_t, eventdata.userdata, nullptr),
    RCC_INT16("softkeyid", rcc_softkeyeventmsg_t, softkeyid, nullptr),
    RCC_INT16("applicationid", rcc_softkeyeventmsg_t, applicationid, nullptr),
};

// The new and old counts of one message kind; -1 for an absent attribute.
void read_counts(const xmlNode* node, int32_t* new_count, int32_t* old_count) {
  // Both counts are written on every call, so new="2" alone gives 2 and -1, and the -1 also
  // replaces an old count carried over from the contact before. A count of 0 means the body said
  // zero.
  const auto fresh = attribute(node, "new");
  const auto old = attribute(node, "old");
  *new_count = fresh ? xml_atoi(*fresh) : -1;
  *old_count = old ? xml_atoi(*old) : -1;
}

// An absent attribute gives 0 here, not the -1 of read_counts, so it cannot be told from one
// written as "0".
int32_t attribute_number(const xmlNode* node, const char* name) {
  const auto value = attribute(node, name);
  return value ? xml_atoi(*value) : 0;
}

}  // namespace

void parse_rcc_linekeyupdate(xmlNode* start, xmlDoc*, rcc_linekeyupdate_t* req) {
  run_field_rules(start, req, kLinekeyUpdate, "parse_rcc_linekeyupdate");
}
void parse_rcc_linekeyeventmsg(xmlNode* start, xmlDoc*, rcc_linekeyeventmsg_t* req) {
  run_field_rules(start, req, kLinekeyEvent, "parse_rcc_linekeyeventmsg");
}
void parse_rcc_dndupdate(xmlNode* start, xmlDoc*, rcc_dndupdate_t* req) {
  run_field_rules(start, req, kDndUpdate, "parse_rcc_dndupdate");
}
// Reads a forwarding update that is a request of its own. The element of the same name inside a
// bulk-update contact goes through parse_each_bulkupdate_contact instead, which knows no
// "linenumber".
void parse_rcc_cfwdallupdate(xmlNode* start, xmlDoc*, rcc_cfwdallupdate_t* req) {
  run_field_rules(start, req, kCfwdallUpdate, "parse_rcc_cfwdallupdate");
}
void parse_rcc_statuslineupdatereq(xmlNode* start, xmlDoc*, rcc_statuslineupdatereq_t* req) {
  run_field_rules(start, req, kStatusLine, "parse_rcc_statuslineupdatereq");
}
void parse_rcc_setidlestatuspromptreq(xmlNode* start, xmlDoc*, rcc_setidlestatuspromptreq_t* req) {
  run_field_rules(start, req, kIdlePrompt, "parse_rcc_setidlestatuspromptreq");
}
void parse_rcc_lampcontrolreq(xmlNode* start, xmlDoc*, rcc_lampcontrolreq_t* req) {
  run_field_rules(start, req, kLampControl, "parse_rcc_lampcontrolreq");
}
void parse_rcc_hlogupdatereq(xmlNode* start, xmlDoc*, rcc_hlogupdate_t* req) {
  run_field_rules(start, req, kHlogUpdate, "parse_rcc_hlogupdatereq");
}
void parse_rcc_lineringersetreq(xmlNode* start, xmlDoc*, rcc_lineringersetreq_t* req) {
  run_field_rules(start, req, kLineRingerSet, "parse_rcc_lineringersetreq");
}
void parse_rcc_notifyreq(xmlNode* start, xmlDoc*, rcc_notifyreq_t* req) {
  run_field_rules(start, req, kNotify, "parse_rcc_notifyreq");
}
void parse_rcc_req_bulkregistration(xmlNode* start, xmlDoc*, rcc_bulkregisterreq_t* req) {
  run_field_rules(start, req, kBulkRegistration, "parse_rcc_req_bulkregistration");
}
void parse_rcc_datapassthroughreq(xmlNode* start, xmlDoc*, rcc_datapassthroughreq_t* req) {
  run_field_rules(start, req, kDataPassthrough, "parse_rcc_datapassthroughreq");
}
void parse_rcc_softkeyeventmsg(xmlNode* start, xmlDoc*, rcc_softkeyeventmsg_t* req) {
  run_field_rules(start, req, kSoftkeyEvent, "parse_rcc_softkeyeventmsg");
}

// The start must be the first child of a contact, not the contact: the walk also covers following
// siblings, so starting at the contact would mix the next contacts into this one. Since it covers
// descendants too, "fwdaddress" and "tovoicemail" are found inside "cfwdallupdate" without a
// nested loop.
void parse_each_bulkupdate_contact(xmlNode* start, xmlDoc*, rcc_request_rec_t* req, uint8_t* cfwdallupdate) {
  rcc_bulkupdate_contact_t* contact = &req->bulkupdate;
  walk_elements(start, [contact, cfwdallupdate](xmlNode* node) {
    if (name_is(node, "mwi")) {
      const auto text = element_text(node);
      // An "mwi" without text counts as no, while a word that is neither yes nor no gives 2.
      contact->mwi = text ? yesOrno(text->c_str()) : 0;
    } else if (name_is(node, "voice-msg")) {
      read_counts(node, &contact->voice_msg_new, &contact->voice_msg_old);
    } else if (name_is(node, "voice-msg-hp")) {
      read_counts(node, &contact->voice_msg_hp_new, &contact->voice_msg_hp_old);
    } else if (name_is(node, "fax-msg")) {
      read_counts(node, &contact->fax_msg_new, &contact->fax_msg_old);
    } else if (name_is(node, "fax-msg-hp")) {
      read_counts(node, &contact->fax_msg_hp_new, &contact->fax_msg_hp_old);
    } else if (name_is(node, "cfwdallupdate")) {
      *cfwdallupdate = 1;
    } else if (name_is(node, "fwdaddress")) {
      const auto text = element_text(node);
      // An empty element clears the address carried over from the contact before; leaving the
      // element out keeps it.
      copy_text(contact->fwdaddress, text ? *text : std::string());
    } else if (name_is(node, "tovoicemail")) {
      const auto text = element_text(node);
      contact->tovoicemail = text ? onOroff(text->c_str()) : 0;
    }
  });
}

int parse_bulkupdate_contactList(xmlNode* start, xmlDoc* doc, rcc_request_rec_t* req) {
  rcc_bulkupdate_contact_t* contact = &req->bulkupdate;
  for (xmlNode* node = start; node; node = node->next) {
    if (!name_is(node, "contact")) continue;
    // The four attributes are set anew for every contact, so they do not carry over: a contact
    // without "line" gets 0, not the line before it.
    contact->line = attribute_number(node, "line");
    contact->low = attribute_number(node, "low");
    contact->high = attribute_number(node, "high");
    const auto all = attribute(node, "all");
    contact->all = all ? trueOrfalse(all->c_str()) : 0;

    // The working contact carries over: what a contact does not mention repeats the one
    // before it.
    uint8_t cfwdallupdate = 0;
    if (xmlNode* first = first_child_element(node)) {
      // A contact with children but no "mwi" must read as no, so the carried value is dropped
      // first. A contact without children skips this and repeats the previous one.
      contact->mwi = 0;
      parse_each_bulkupdate_contact(first, doc, req, &cfwdallupdate);
    }

    auto* entry = static_cast<rcc_bulkupdate_node_t*>(zpr_malloc(sizeof(rcc_bulkupdate_node_t)));
    if (!entry) return 0;
    // The whole record is copied, address text included, so later changes to the working contact
    // do not reach nodes already linked.
    entry->contact = *contact;
    // The flag starts at 0 for each contact because the address itself carries over: only the flag
    // tells whether this contact brought forwarding data.
    entry->cfwdallupdate = cfwdallupdate;
    // Linking at the tail keeps the nodes in the order of the body. The list holds the address of
    // the link, which is also the address of the node because the link is its first member.
    sll_lite_link_tail(&req->bulkupdate_list, &entry->link);
  }
  // A body without any "contact" also ends here with 1 and adds nothing to the list.
  return 1;
}
