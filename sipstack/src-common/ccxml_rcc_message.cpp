// Remote-call-control messages the phone sends and responses it receives.
//
// Options indication (with REGISTER):
//   <x-kestrava-remotecc-request><optionsind>
//     <combine max="6"><remotecc><status>..</status></remotecc><service-control>..</service-control></combine>
//     <dialog usage="hook status"><unot>..</unot><sub>..</sub></dialog>
//     <dialog usage="shared line"><unot>..</unot><sub>..</sub></dialog>
//     <presence usage="blf speed dial"><unot>..</unot><sub>..</sub></presence>
//     <joinreq/><cfwdall-anyline/><coaching/>[<join-dxfer-policy/>]<oosalarm/><bfcp/>
//     [<mobile-connect-status-refresh/>]
//   </optionsind></x-kestrava-remotecc-request>
// Response:
//   <x-kestrava-remotecc-response><response><code/><reason/><applicationid/><transactionid/>
//     <stationsequence/><displaypriority/><appinstance/><linenumber/><routingid/><confid/><callid/>
//     <options_ind>combine, dialog, presence as above</options_ind></response></x-kestrava-remotecc-response>

#include "sipstack/src-common/ccxml_rcc_message.h"

#include <string>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/src-common/ccxml.h"
#include "sipstack/src-common/ccxml_mappers.h"
#include "sipstack/src-common/ccxml_text.h"

using namespace ccxml;

namespace {

// Each framer builds a libxml2 tree under one of these two roots and hands it to a dump function,
// whose text it returns. The readers go the other way: they walk the elements by name, store into
// a record the caller provides, and do not check the root name. Where a name occurs in several
// places, they look at its parent, so moving an element in a framer can make the matching reader
// miss it.
constexpr const char* kRequestRoot = "x-kestrava-remotecc-request";
constexpr const char* kResponseRoot = "x-kestrava-remotecc-response";

// The wide parameter holds the int16_t, int32_t and uint32_t fields alike without changing their
// value: a transaction id of 4294967295 is written as such, not as -1.
std::string decimal(long long value) { return std::to_string(value); }

// The null content makes an element without text, ready to take children. With a null namespace
// libxml2 lets the child inherit that of its parent.
xmlNode* add_element(xmlNode* parent, const char* name) { return xmlNewChild(parent, nullptr, BAD_CAST name, nullptr); }

// All three children are written even when the identifiers are empty, so a dialog that is not in
// use still appears as a complete block.
void add_dialog_ids(xmlNode* parent, const char* name, const sip_dialog_ids_t& ids) {
  xmlNode* element = add_element(parent, name);
  add_text_child(element, "callid", field_text(ids.callid));
  add_text_child(element, "localtag", field_text(ids.localtag));
  add_text_child(element, "remotetag", field_text(ids.remotetag));
}

// "combine" with its "max", "remotecc"/"status" and "service-control".
void add_combine(xmlNode* parent, int16_t max, const std::string& status, const std::string& service_control) {
  xmlNode* combine = add_element(parent, "combine");
  add_attribute(combine, "max", decimal(max));
  // The status sits one level deeper than "service-control". read_response_element accepts it only
  // below "remotecc".
  xmlNode* remotecc = add_element(combine, "remotecc");
  add_text_child(remotecc, "status", status);
  add_text_child(combine, "service-control", service_control);
}

// The usage attribute is what tells blocks of the same element name apart. "unot" must come first
// and "sub" last, because parse_rcc_req_optionsind picks them from a preceding dialog by position,
// not by name.
void add_usage(xmlNode* parent, const char* name, const std::string& usage, const std::string& unot,
               const std::string& sub) {
  xmlNode* element = add_element(parent, name);
  add_attribute(element, "usage", usage);
  add_text_child(element, "unot", unot);
  add_text_child(element, "sub", sub);
}

// A request document under the remote-cc request root; `body` receives the request element.
xmlDoc* new_request(const char* element, xmlNode** body) {
  xmlNode* root = nullptr;
  xmlDoc* doc = new_document(kRequestRoot, &root);
  // On failure the caller's body pointer is left as it was, so callers must test the document
  // before they add anything to the body.
  if (!doc) return nullptr;
  *body = add_element(root, element);
  return doc;
}

// The size comes from the array type, so only a true array member can be passed, and the copy is
// bounded by that member's own length.
template <size_t N>
void text_into(char (&field)[N], const xmlNode* element) {
  // An element without text leaves the field as it is; it does not clear it.
  if (const auto text = element_text(element)) copy_text(field, *text);
}

// The response fields that count only as children of "response".
void read_response_field(const xmlNode* node, rcc_response_t* response) {
  // The body nests further blocks below "response", so a name such as "callid" counts only at the
  // top level, and one found deeper cannot overwrite the answer's own.
  if (!parent_is(node, "response")) return;
  const auto text = element_text(node);
  // An empty element acts like an absent one: the field keeps the value the caller put there.
  if (!text) return;
  if (name_is(node, "code")) {
    // The number is cut to 16 bits, so 200 stays 200 but 70000 would be stored as 4464.
    response->code = static_cast<int16_t>(xml_atoi(*text));
  } else if (name_is(node, "reason")) {
    copy_text(response->reason, *text);
  } else if (name_is(node, "applicationid")) {
    response->applicationid = xml_atoi(*text);
  } else if (name_is(node, "transactionid")) {
    // The text is read as a signed number and then reinterpreted, so "-1" is stored as 4294967295.
    response->transactionid = static_cast<uint32_t>(xml_atoi(*text));
  } else if (name_is(node, "stationsequence")) {
    // Stored as a number, with "first", "more" and "last" as 0, 1 and 2; frame_rcc_response turns
    // it back into the word.
    response->stationsequence = stationSequence(text->c_str());
  } else if (name_is(node, "displaypriority")) {
    response->displaypriority = static_cast<int16_t>(xml_atoi(*text));
  } else if (name_is(node, "appinstance")) {
    response->appinstance = static_cast<int16_t>(xml_atoi(*text));
  } else if (name_is(node, "linenumber")) {
    response->linenumber = static_cast<int16_t>(xml_atoi(*text));
  } else if (name_is(node, "routingid")) {
    response->routingid = static_cast<uint32_t>(xml_atoi(*text));
  } else if (name_is(node, "confid")) {
    response->confid = static_cast<uint32_t>(xml_atoi(*text));
  } else if (name_is(node, "callid")) {
    copy_text(response->callid, *text);
  }
}

// Every element of a response body; "unot" is left to the caller, which may mark it.
void read_response_element(const xmlNode* node, rcc_response_t* response) {
  // Runs for every element. The names it handles do not occur in the branches below, so no element
  // is stored twice.
  read_response_field(node, response);
  if (name_is(node, "combine")) {
    if (const auto max = attribute(node, "max")) response->max = static_cast<int16_t>(xml_atoi(*max));
  } else if (name_is(node, "status")) {
    if (parent_is(node, "remotecc")) text_into(response->status, node);
  } else if (name_is(node, "service-control")) {
    text_into(response->service_control, node);
  } else if (name_is(node, "dialog")) {
    // The record has room for one dialog usage, so a second "dialog" replaces the first. During a
    // walk the field thus names the block being read, which parse_rcc_resp_optionsind relies on.
    if (const auto usage = attribute(node, "usage")) copy_text(response->dialog_usage, *usage);
  } else if (name_is(node, "presence")) {
    if (const auto usage = attribute(node, "usage")) copy_text(response->presence_usage, *usage);
  } else if (name_is(node, "sub")) {
    // Both blocks have a "sub", so the parent decides which field it fills; under any other parent
    // it is ignored.
    if (parent_is(node, "dialog")) text_into(response->dialog_sub, node);
    if (parent_is(node, "presence")) text_into(response->presence_sub, node);
  }
}

// Like the usage, the text of a second dialog's "unot" replaces that of the first.
void read_response_unot(const xmlNode* node, rcc_response_t* response) {
  if (parent_is(node, "dialog")) text_into(response->dialog_unot, node);
  if (parent_is(node, "presence")) text_into(response->presence_unot, node);
}

}  // namespace

char* frame_rcc_options_ind(const rcc_optionsind_t* options) {
  xmlNode* body = nullptr;
  xmlDoc* doc = new_request("optionsind", &body);
  // The null document still goes through dump_request_document, as it does in the other request
  // framers, so a failure has one way out.
  if (!doc) return dump_request_document(nullptr, "frame_rcc_options_ind", "frame_rcc_options_ind_msg");
  add_combine(body, options->max, field_text(options->status), field_text(options->service_control));
  // The order of the two dialogs matters: parse_rcc_req_optionsind tells them apart by position,
  // not by their usage.
  add_usage(body, "dialog", field_text(options->dialog1.usage), field_text(options->dialog1.unot),
            field_text(options->dialog1.sub));
  add_usage(body, "dialog", field_text(options->dialog2.usage), field_text(options->dialog2.unot),
            field_text(options->dialog2.sub));
  add_usage(body, "presence", field_text(options->presence.usage), field_text(options->presence.unot),
            field_text(options->presence.sub));
  add_text_child(body, "joinreq", field_text(options->joinreq));
  add_text_child(body, "cfwdall-anyline", field_text(options->cfwdall_anyline));
  add_text_child(body, "coaching", field_text(options->coaching));
  // This element is left out when its text is empty, while its neighbours are written even then.
  if (options->join_dxfer_policy[0]) add_text_child(body, "join-dxfer-policy", field_text(options->join_dxfer_policy));
  add_text_child(body, "oosalarm", field_text(options->oosalarm));
  add_text_child(body, "bfcp", field_text(options->bfcp));
  if (g_DEFDebug) {
    notice_msg("TOVAK-%s: %s: frame_rcc_options_ind_msg: check mobility refresh %d \n", "SIP_REG",
               "frame_rcc_options_ind", options->mobility_refresh);
  }
  // The element has no text; its presence is the whole message, and only the exact value 1 adds
  // it.
  if (options->mobility_refresh == 1) add_element(body, "mobile-connect-status-refresh");
  return dump_request_document(doc, "frame_rcc_options_ind", "frame_rcc_options_ind_msg");
}

// Writes the record that parse_rcc_linekeyeventmsg reads, turning the mapped numbers back into
// words.
char* frame_rcc_linekey_event_msg(const rcc_linekeyeventmsg_t* event) {
  xmlNode* body = nullptr;
  xmlDoc* doc = new_request("linekeyeventmsg", &body);
  if (doc) {
    add_text_child(body, "linekeyevent", linekey_event_word(event->linekeyevent));
    // Any value other than 0 is sent as "on".
    add_text_child(body, "status", event->status ? "on" : "off");
    add_dialog_ids(body, "dialogid", event->dialogid);
    add_text_child(body, "linekeynumber", decimal(event->linekeynumber));
  }
  return dump_request_document(doc, "frame_rcc_linekey_event_msg", "frame_rcc_linekey_event_msg");
}

// Neither featuredata nor its length is looked at, so the pointer may be null here.
char* frame_rcc_datapassthrough_req(const rcc_datapassthroughreq_t* request) {
  xmlNode* body = nullptr;
  xmlDoc* doc = new_request("datapassthroughreq", &body);
  if (doc) {
    // The application's data travels as a raw body behind this one.
    add_text_child(body, "applicationid", decimal(request->applicationid));
    add_text_child(body, "transactionid", decimal(request->transactionid));
    // The record holds the sequence as a number, but the wire format carries the word.
    add_text_child(body, "stationsequence", station_sequence_word(request->stationsequence));
    add_text_child(body, "displaypriority", decimal(request->displaypriority));
    add_text_child(body, "appinstance", decimal(request->appinstance));
    add_text_child(body, "routingid", decimal(request->routingid));
    add_text_child(body, "confid", decimal(request->confid));
  }
  return dump_request_document(doc, "frame_rcc_datapassthrough_req", "frame_rcc_datapassthrough_req");
}

char* frame_rcc_softkey_event_msg(const rcc_softkeyeventmsg_t* event) {
  xmlNode* body = nullptr;
  xmlDoc* doc = new_request("softkeyeventmsg", &body);
  if (doc) {
    add_text_child(body, "softkeyevent", field_text(event->softkeyevent));
    // The three dialog blocks have the same children and differ only in the enclosing name, by
    // which parse_rcc_softkeyeventmsg sorts them into their fields.
    add_dialog_ids(body, "dialogid", event->dialogid);
    add_text_child(body, "linenumber", decimal(event->linenumber));
    add_text_child(body, "participantnum", decimal(event->participantnum));
    add_dialog_ids(body, "consultdialogid", event->consultdialogid);
    add_text_child(body, "state", true_false_word(event->state));
    add_dialog_ids(body, "joindialogid", event->joindialogid);
    xmlNode* eventdata = add_element(body, "eventdata");
    // Only 0 is sent as "explicit"; every other value becomes "implicit".
    add_text_child(eventdata, "invocationtype", event->eventdata.invocationtype == 0 ? "explicit" : "implicit");
    add_text_child(eventdata, "userdata", field_text(event->eventdata.userdata));
    // These two are written inside "eventdata" although the record keeps them outside its
    // eventdata member.
    add_text_child(eventdata, "softkeyid", decimal(event->softkeyid));
    add_text_child(eventdata, "applicationid", decimal(event->applicationid));
  }
  return dump_request_document(doc, "frame_rcc_softkey_event_msg", "frame_rcc_softkey_event_msg");
}

char* frame_rcc_response(const rcc_response_t* response) {
  xmlNode* root = nullptr;
  xmlDoc* doc = new_document(kResponseRoot, &root);
  if (doc) {
    // The plain fields must be direct children of this element, since read_response_field ignores
    // them anywhere else.
    xmlNode* body = add_element(root, "response");
    add_text_child(body, "code", decimal(response->code));
    add_text_child(body, "reason", field_text(response->reason));
    add_text_child(body, "applicationid", decimal(response->applicationid));
    add_text_child(body, "transactionid", decimal(response->transactionid));
    add_text_child(body, "stationsequence", station_sequence_word(response->stationsequence));
    add_text_child(body, "displaypriority", decimal(response->displaypriority));
    add_text_child(body, "appinstance", decimal(response->appinstance));
    add_text_child(body, "linenumber", decimal(response->linenumber));
    add_text_child(body, "routingid", decimal(response->routingid));
    add_text_child(body, "confid", decimal(response->confid));
    add_text_child(body, "callid", field_text(response->callid));
    // The name has an underscore here, unlike the "optionsind" of the request.
    xmlNode* options = add_element(body, "options_ind");
    add_combine(options, response->max, field_text(response->status), field_text(response->service_control));
    // One dialog block is written, not two as in the request, because the response record holds a
    // single dialog usage.
    add_usage(options, "dialog", field_text(response->dialog_usage), field_text(response->dialog_unot),
              field_text(response->dialog_sub));
    add_usage(options, "presence", field_text(response->presence_usage), field_text(response->presence_unot),
              field_text(response->presence_sub));
  }
  return dump_event_document(doc, EVT_BODY_REMOTECC_RESPONSE);
}

// Expects two dialogs in a row and fills both records by sliding: each "dialog" is stored as the
// second one, and the element before it as the first. Fields whose elements are absent keep what
// the caller put there.
void parse_rcc_req_optionsind(xmlNode* start, xmlDoc*, rcc_optionsind_t* options) {
  walk_elements(start, [options](xmlNode* node) {
    if (name_is(node, "combine")) {
      if (const auto max = attribute(node, "max")) options->max = static_cast<int16_t>(xml_atoi(*max));
    } else if (name_is(node, "status")) {
      if (parent_is(node, "optionsind")) text_into(options->status, node);
    } else if (name_is(node, "service-control")) {
      text_into(options->service_control, node);
    } else if (name_is(node, "dialog")) {
      // The dialog before this one gives the first dialog's usage. Its element sibling is
      // taken, not its node sibling, so that formatted bodies read as compact ones do.
      if (const auto usage = attribute(previous_element(node), "usage")) copy_text(options->dialog1.usage, *usage);
      // With "hook status" followed by "shared line", the first visit stores "hook status" in
      // dialog2. The second visit copies it from the preceding element to dialog1 and puts "shared
      // line" in dialog2.
      if (const auto usage = attribute(node, "usage")) copy_text(options->dialog2.usage, *usage);
    } else if (name_is(node, "unot") || name_is(node, "sub")) {
      const bool unot = name_is(node, "unot");
      if (parent_is(node, "presence")) {
        text_into(unot ? options->presence.unot : options->presence.sub, node);
      } else if (parent_is(node, "dialog")) {
        // The texts slide in the same way. When the second dialog's "unot" is visited, this is the
        // first dialog, and its first child is the "unot" that belongs in dialog1; for "sub" it is
        // the last child.
        const xmlNode* before = previous_element(node->parent);
        const xmlNode* source = unot ? first_child_element(before) : last_child_element(before);
        if (source) copy_text(unot ? options->dialog1.unot : options->dialog1.sub, element_content(source));
        text_into(unot ? options->dialog2.unot : options->dialog2.sub, node);
      }
    } else if (name_is(node, "presence")) {
      if (const auto usage = attribute(node, "usage")) copy_text(options->presence.usage, *usage);
    } else if (name_is(node, "joinreq")) {
      text_into(options->joinreq, node);
    } else if (name_is(node, "cfwdall-anyline")) {
      text_into(options->cfwdall_anyline, node);
    } else if (name_is(node, "coaching")) {
      text_into(options->coaching, node);
    } else if (name_is(node, "join-dxfer-policy")) {
      text_into(options->join_dxfer_policy, node);
    } else if (name_is(node, "oosalarm")) {
      text_into(options->oosalarm, node);
    } else if (name_is(node, "rpid-orig-called")) {
      // This element and the next are read here, but frame_rcc_options_ind writes neither of them.
      text_into(options->rpid_orig_called, node);
    } else if (name_is(node, "x-kestrava-number")) {
      text_into(options->number, node);
    }
  });
}

// No marks are kept for this kind of answer, so "unot" goes straight to its reader. The walk
// covers descendants, so the document's root can be passed as it is.
void parse_rcc_response(xmlNode* root, xmlDoc*, rcc_response_t* response) {
  walk_elements(root, [response](xmlNode* node) {
    if (name_is(node, "unot")) {
      read_response_unot(node, response);
    } else {
      read_response_element(node, response);
    }
  });
}

void parse_rcc_resp_optionsind(xmlNode* root, xmlDoc*, rcc_optionsind_resp_t* answer) {
  rcc_response_t* response = &answer->response;
  // A pointer to whole 16-byte rows keeps the size of each marker in its type, which copy_text
  // needs to bound the copy.
  char(*markers)[16] = answer->markers;
  walk_elements(root, [response, markers, answer](xmlNode* node) {
    if (name_is(node, "unot")) {
      // Each usage block is read right before its "unot", so a marker tells whether the server
      // answered that usage with an unsolicited NOTIFY.
      copy_text(markers[RCC_OPTIONSIND_MARKER_LAST], "unot");
      if (parent_is(node, "presence")) {
        // Only the known usages have a marker of their own; an "unot" under any other usage or
        // parent changes just the last-seen one.
        if (field_text(response->presence_usage) == "blf speed dial") {
          copy_text(markers[RCC_OPTIONSIND_MARKER_BLF_SPEED_DIAL], markers[RCC_OPTIONSIND_MARKER_LAST]);
        }
      } else if (parent_is(node, "dialog")) {
        const std::string usage = field_text(response->dialog_usage);
        // The usage was stored when the enclosing "dialog" was visited. A "hook status" block with
        // an "unot" therefore sets that marker, while a "shared line" block with just a "sub"
        // leaves its own untouched.
        if (usage == "hook status") {
          copy_text(markers[RCC_OPTIONSIND_MARKER_HOOK_STATUS], markers[RCC_OPTIONSIND_MARKER_LAST]);
        } else if (usage == "shared line") {
          copy_text(markers[RCC_OPTIONSIND_MARKER_SHARED_LINE], markers[RCC_OPTIONSIND_MARKER_LAST]);
        }
      }
      // The text is stored as in parse_rcc_response, so both readers leave the same response
      // record for the same body.
      read_response_unot(node, response);
      return;
    }
    read_response_element(node, response);
    // Presence alone sets these two flags, whatever the text or parent. They are not cleared here,
    // so the caller must start them at 0.
    if (name_is(node, "b2bconf")) answer->b2bconf = 1;
    if (name_is(node, "bfcp")) answer->bfcp = 1;
  });
}
