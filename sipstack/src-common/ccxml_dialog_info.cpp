// RFC 4235 dialog-information bodies with the server's call-information elements.
//
//   <dialog-info version="3" state="partial" entity="sip:1001@cluster.example">
//     <dialog id="1" call-id="..." local-tag="..." remote-tag="..." direction="initiator">
//       <state event="..." code="...">confirmed</state>
//       <call:gci>...</call:gci> <call:lock>..</call:lock> <call:orientation>..</call:orientation>
//       <call:park><call:event>parked</call:event><call:interval>60</call:interval></call:park>
//       <call:primary call-id=".." local-tag=".." remote-tag="..">internal</call:primary>
//       <replaces .../> <reffered-by display-name="..">uri</reffered-by> <route-set>..</route-set>
//       <local>/<remote>: <identity display="..">uri</identity> <target uri=".."><param
//         pname=".." pval=".."/></target> <session-description type=".."/> <cseq>..</cseq>
//     </dialog>
//   </dialog-info>

#include "sipstack/src-common/ccxml_dialog_info.h"

#include "sipstack/common/zpr_debug.h"
#include "sipstack/src-common/ccxml.h"
#include "sipstack/src-common/ccxml_mappers.h"
#include "sipstack/src-common/ccxml_text.h"

using namespace ccxml;

namespace {

// Fills dialog records from a parsed dialog-info tree and writes a record's first dialog back as
// body text. Reading goes down the tree: parse_dialog_info picks a slot for a dialog, parse_dialog
// dispatches on the names of its children, and the park and participant readers take the nested
// elements. Many absent items leave their field alone, so the readers count on a record zeroed
// beforehand, with dialog_count at 0. Writing builds no tree: frame_dialog_info formats the
// optional fragments first and then places them in one template.
constexpr const char* kCallInfoNamespace = "urn:x-kestrava:parmams:xml:ns:dialog-info:dialog:callinfo-dialog";
// Each route-set piece is a 16-byte field: 15 characters and the terminator.
constexpr size_t kRoutePieceChars = 15;

// Text of the element as a number; `otherwise` when it has no text.
int32_t number_or(const xmlNode* element, int32_t otherwise) {
  const auto text = element_text(element);
  return text ? xml_atoi(*text) : otherwise;
}

// The fallback covers only an element without text; for a word that is present, known or not, the
// mapper's result is stored.
int32_t mapped_or(const xmlNode* element, int32_t (*mapper)(const char*), int32_t otherwise) {
  const auto text = element_text(element);
  return text ? mapper(text->c_str()) : otherwise;
}

// Taking the array by reference lets the compiler deduce N, so the field's real size goes along to
// copy_text; a plain pointer would not compile here. An absent attribute leaves the field as it
// was, which is empty in a fresh record.
template <size_t N>
void attribute_into(char (&field)[N], const xmlNode* element, const char* name) {
  if (const auto value = attribute(element, name)) copy_text(field, *value);
}

// Unlike number_or, which hands back its fallback for an element without text, this keeps what the
// field already holds.
template <size_t N>
void text_into(char (&field)[N], const xmlNode* element) {
  if (const auto text = element_text(element)) copy_text(field, *text);
}

// The route set in consecutive pieces of 15 characters; each piece starts where the one
// before it ended, so that the pieces joined give the text (up to the pieces' room).
void split_route_set(const std::string& text, dialog_rec_t* dialog) {
  // A text of 40 characters gives pieces from 0, 15 and 30, holding 15, 15 and 10 characters.
  for (size_t k = 0; k < DIALOG_ROUTE_SET_PIECES; ++k) {
    const size_t from = k * kRoutePieceChars;
    // Pieces past the end are written as empty strings, so a second, shorter route set leaves no
    // tail of the first. The test also keeps substr from throwing when the start lies beyond the
    // text.
    copy_text(dialog->route_set[k], from < text.size() ? text.substr(from, kRoutePieceChars) : std::string());
  }
}

// Children may come in any order, and a repeated one writes to the same fields again. Names that
// match no branch are skipped, so unknown extensions do no harm to the rest of the dialog.
void parse_dialog(xmlNode* element, xmlDoc* doc, dialog_rec_t* dialog) {
  attribute_into(dialog->dialog_id, element, "id");
  attribute_into(dialog->call_id, element, "call-id");
  attribute_into(dialog->local_tag, element, "local-tag");
  attribute_into(dialog->remote_tag, element, "remote-tag");
  const auto direction = attribute(element, "direction");
  dialog->direction = direction ? directionValues(direction->c_str()) : 0;

  for (xmlNode* child = first_child_element(element); child; child = first_element(child->next)) {
    if (name_is(child, "park")) {
      parse_call_park_children(child, doc, dialog);
    } else if (name_is(child, "gci")) {
      text_into(dialog->gci, child);
    } else if (name_is(child, "duration")) {
      dialog->duration = number_or(child, 0);
    } else if (name_is(child, "instance")) {
      dialog->instance = static_cast<int16_t>(number_or(child, 0));
    } else if (name_is(child, "orientation")) {
      dialog->orientation = mapped_or(child, callOrientation, 0);
    } else if (name_is(child, "lock")) {
      dialog->lock = mapped_or(child, callLock, 0);
    } else if (name_is(child, "state")) {
      // A state element without text gives 4, while a dialog with no state element at all keeps
      // the record's initial 0; frame_dialog_info treats that 0 as "trying".
      dialog->state = mapped_or(child, stateType, 4);
      const auto event = attribute(child, "event");
      dialog->state_event = event ? eventValues(event->c_str()) : 0;
      const auto code = attribute(child, "code");
      dialog->state_code = code ? xml_atoi(*code) : 0;
    } else if (name_is(child, "replaces")) {
      attribute_into(dialog->replaces_call_id, child, "call-id");
      attribute_into(dialog->replaces_local_tag, child, "local-tag");
      attribute_into(dialog->replaces_remote_tag, child, "remote-tag");
    } else if (name_is(child, "reffered-by")) {
      attribute_into(dialog->referrer_display_name, child, "display-name");
      text_into(dialog->referrer_uri, child);
    } else if (name_is(child, "route-set")) {
      if (const auto text = element_text(child)) split_route_set(*text, dialog);
    } else if (name_is(child, "local")) {
      parse_dialog_participant(child, doc, &dialog->local);
    } else if (name_is(child, "remote")) {
      parse_dialog_participant(child, doc, &dialog->remote);
    } else if (name_is(child, "primary")) {
      attribute_into(dialog->primary_call_id, child, "call-id");
      attribute_into(dialog->primary_local_tag, child, "local-tag");
      attribute_into(dialog->primary_remote_tag, child, "remote-tag");
      // The reason is read from the text of the primary element itself, beside the three
      // attributes that identify the other dialog.
      dialog->hold_reason = mapped_or(child, holdReason, 0);
    } else if (name_is(child, "cfwdall-set")) {
      text_into(dialog->cfwdall_set, child);
    } else if (name_is(child, "cfwdall-clear")) {
      text_into(dialog->cfwdall_clear, child);
    }
  }
}

}  // namespace

void parse_call_park_children(xmlNode* park, xmlDoc*, dialog_rec_t* dialog) {
  for (xmlNode* child = first_child_element(park); child; child = first_element(child->next)) {
    if (name_is(child, "event")) {
      // An event without text keeps the earlier value, whereas an interval without text is set to
      // 0.
      if (const auto text = element_text(child)) dialog->park_event = parkEventValues(text->c_str());
    } else if (name_is(child, "interval")) {
      dialog->park_interval = number_or(child, 0);
    }
  }
}

void parse_dialog_participant(xmlNode* participant, xmlDoc*, dialog_participant_t* out) {
  for (xmlNode* child = first_child_element(participant); child; child = first_element(child->next)) {
    if (name_is(child, "identity")) {
      text_into(out->identity, child);
      attribute_into(out->display_name, child, "display");
    } else if (name_is(child, "target")) {
      attribute_into(out->target_uri, child, "uri");
      // There is room for one name and one value only, so with several param elements the
      // attributes of a later one overwrite those of an earlier one.
      for (xmlNode* param = first_child_element(child); param; param = first_element(param->next)) {
        if (!name_is(param, "param")) continue;
        attribute_into(out->target_param_name, param, "pname");
        attribute_into(out->target_param_value, param, "pval");
      }
    } else if (name_is(child, "session-description")) {
      attribute_into(out->session_description_type, child, "type");
    } else if (name_is(child, "cseq")) {
      out->cseq = static_cast<int16_t>(xml_atoi(element_content(child)));
    }
  }
}

void parse_dialog_info(xmlNode* root, xmlDoc* doc, sip_dialog_info_t* info) {
  // The decoder has already checked the root's name; the test here covers a direct call with
  // another element.
  if (!name_is(root, "dialog-info")) return;
  if (const auto version = attribute(root, "version")) info->version = xml_atoi(*version);
  if (const auto state = attribute(root, "state")) info->state = stateValues(state->c_str());
  attribute_into(info->entity, root, "entity");

  for (xmlNode* child = first_child_element(root); child; child = first_element(child->next)) {
    if (!name_is(child, "dialog")) continue;
    // The count before the increment selects the slot: 0 gives the first record, 1 the second, and
    // from 2 on there is none.
    dialog_rec_t* dialog = info->dialog_count == 0   ? &info->first_dialog
                           : info->dialog_count == 1 ? &info->second_dialog
                                                     : nullptr;
    if (!dialog) {
      if (SipDebugTask) {
        buginf("TOVAK-%s: %s: ignoring the dialog because we only support %d dialogs at this time", "SIP_DLG",
               "parse_dialog_info", DIALOG_INFO_MAX_DIALOGS);
      }
      // Skipping without counting keeps dialog_count equal to the number of filled slots: a body
      // with three dialogs ends at 2.
      continue;
    }
    // A dialog takes its slot even when it has no attributes or children, since the count rises
    // before its content is read.
    info->dialog_count++;
    parse_dialog(child, doc, dialog);
  }
}

// Writes first_dialog only; second_dialog and dialog_count are not consulted. State 0 becomes
// "trying" and any other value "terminated". The call-forward feature element appears only with
// state 0 and a non-empty cfwdall_set, whose text serves as a flag and is not written. Returns
// null when a block cannot be formatted; otherwise the caller owns the text.
char* frame_dialog_info(const sip_dialog_info_t* info) {
  const dialog_rec_t& dialog = info->first_dialog;
  // The fragments are formatted first, each into its own block, as the body needs them.
  char* gci = nullptr;
  // Stays null when the dialog has no primary call id, and the template then gets an empty string
  // in its place.
  char* primary = nullptr;
  if (dialog.gci[0]) {
    // The temporary strings behind c_str() live until the end of the full expression, so they must
    // be built inside the call. Values are escaped here, once; the finished fragment goes into the
    // body unescaped, because a second pass would turn its own tags into text.
    gci = format_template("<call:gci>%s</call:gci>", xml_escape(field_text(dialog.gci)).c_str());
    if (!gci) return nullptr;
  }
  if (dialog.primary_call_id[0]) {
    primary = format_template(
        "<call:primary call-id=\"%s\" local-tag=\"%s\" remote-tag=\"%s\"><hold-reason>%s</hold-reason></call:primary>",
        xml_escape(field_text(dialog.primary_call_id)).c_str(),
        xml_escape(field_text(dialog.primary_local_tag)).c_str(),
        xml_escape(field_text(dialog.primary_remote_tag)).c_str(), hold_reason_word(dialog.hold_reason));
    // A missing fragment fails the whole body instead of sending one without its primary call, and
    // the gci block made earlier must be released on this way out.
    if (!primary) {
      ccFreeXML(gci);
      return nullptr;
    }
  }
  // The call-control server reads this body as it is: the dialog-info element carries no
  // default namespace and the state is always "partial".
  char* body = format_template(
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
      "<dialog-info xmlns:call=\"%s\" version=\"%d\" state=\"partial\" entity=\"%s\">\n"
      "<dialog id=\"%s\" call-id=\"%s\" local-tag=\"%s\"><state>%s</state>%s%s%s</dialog>\n"
      "</dialog-info>",
      kCallInfoNamespace, info->version, xml_escape(field_text(info->entity)).c_str(),
      xml_escape(field_text(dialog.dialog_id)).c_str(), xml_escape(field_text(dialog.call_id)).c_str(),
      xml_escape(field_text(dialog.local_tag)).c_str(), dialog.state == 0 ? "trying" : "terminated",
      dialog.state == 0 && dialog.cfwdall_set[0] ? "<call:feature><cfwdall-set></cfwdall-set></call:feature>" : "",
      gci ? gci : "", primary ? primary : "");
  // The body holds its own copy of both fragments, so they are released whether or not the body
  // could be made; a failure reaches the caller as null.
  ccFreeXML(gci);
  ccFreeXML(primary);
  return body;
}
