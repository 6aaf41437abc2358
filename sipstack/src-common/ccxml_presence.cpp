// PIDF presence bodies (RFC 3863) with the RFC 4479 person element and RPID activities.
//
//   <presence entity="sip:2001@cluster.example">
//     <tuple id=".."><status><basic>open</basic><activities><busy/></activities></status>
//       <contact>..</contact><note>..</note></tuple>
//     <dm:person id=".."><status><basic>..</basic></status><activities><on-the-phone/></activities></dm:person>
//     <note>..</note>
//   </presence>
// Element names are matched by local name; where an element sits is told by its parent,
// grandparent or great-grandparent.

#include "sipstack/src-common/ccxml_presence.h"

#include <string>

#include "sipstack/src-common/ccxml.h"
#include "sipstack/src-common/ccxml_text.h"

using namespace ccxml;

namespace {

// Each presence-note piece is a 1,024-byte field: 1,023 characters and the terminator.
constexpr size_t kNotePieceChars = 1023;

struct activity_t {
  const char* name;
  char (pres_activities_t::*text)[12];
  uint8_t pres_rec_t::*flag;
};

const activity_t kActivities[] = {
    {"alerting", &pres_activities_t::alerting, &pres_rec_t::alerting},
    {"dnd", &pres_activities_t::dnd, &pres_rec_t::dnd},
    {"on-the-phone", &pres_activities_t::on_the_phone, &pres_rec_t::on_the_phone},
    {"busy", &pres_activities_t::busy, &pres_rec_t::busy},
    {"away", &pres_activities_t::away, &pres_rec_t::away},
    {"meeting", &pres_activities_t::meeting, &pres_rec_t::meeting},
};

// The note under "presence" in consecutive pieces; each piece starts where the one before
// it ended, so that the pieces joined give the whole note (up to the pieces' room).
void split_note(const std::string& text, pres_rec_t* presence) {
  for (size_t k = 0; k < PRESENCE_NOTE_PIECES; ++k) {
    const size_t from = k * kNotePieceChars;
    copy_text(presence->presence_notes[k], from < text.size() ? text.substr(from, kNotePieceChars) : std::string());
  }
}

bool read_activity(const xmlNode* node, pres_rec_t* presence) {
  for (const activity_t& activity : kActivities) {
    if (!name_is(node, activity.name)) continue;
    presence->*activity.flag = 1;
    char(&person_slot)[12] = presence->person_activities.*activity.text;
    char(&tuple_slot)[12] = presence->tuple_activities.*activity.text;
    const auto text = element_text(node);
    if (text && name_is(ancestor(node, 2), "person")) copy_text(person_slot, *text);
    if (text && name_is(ancestor(node, 3), "tuple")) copy_text(tuple_slot, *text);
    return true;
  }
  return false;
}

}  // namespace

void parse_presence_body(xmlNode* root, xmlDoc*, pres_rec_t* presence) {
  walk_elements(root, [presence](xmlNode* node) {
    if (read_activity(node, presence)) return;
    if (name_is(node, "presence")) {
      if (const auto entity = attribute(node, "entity")) copy_text(presence->entity, *entity);
    } else if (name_is(node, "person")) {
      if (const auto id = attribute(node, "id")) copy_text(presence->person_id, *id);
    } else if (name_is(node, "tuple")) {
      if (const auto id = attribute(node, "id")) copy_text(presence->tuple_id, *id);
    } else if (name_is(node, "basic")) {
      const auto text = element_text(node);
      if (text && name_is(ancestor(node, 2), "person")) copy_text(presence->person_basic, *text);
      if (text && name_is(ancestor(node, 2), "tuple")) copy_text(presence->tuple_basic, *text);
    } else if (name_is(node, "contact")) {
      if (const auto text = element_text(node)) copy_text(presence->contact, *text);
    } else if (name_is(node, "note")) {
      const auto text = element_text(node);
      if (text && parent_is(node, "tuple")) copy_text(presence->tuple_note, *text);
      if (text && parent_is(node, "presence")) split_note(*text, presence);
    }
  });
}

char* frame_presence(const pres_rec_t* presence) {
  // The call-control server reads this document as it is: the tuple id "1" and the person
  // without an id stay, although a schema would want an xs:ID for both.
  return format_template(
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
      "<presence xmlns=\"urn:ietf:params:xml:ns:pidf\" xmlns:dm=\"urn:ietf:params:xml:ns:pidf:data-model\" "
      "xmlns:e=\"urn:ietf:params:xml:ns:pidf:status:rpid\" xmlns:ce=\"urn:kestrava:params:xml:ns:pidf:rpid\" "
      "xmlns:sc=\"urn:ietf:params:xml:ns:pidf:servcaps\" entity=\"sip:%s\">\n"
      "<tuple id=\"1\"> <status> <basic>open</basic> </status> </tuple>\n"
      "<dm:person><e:activities><ce:%s/></e:activities> </dm:person>\n"
      "</presence>",
      xml_escape(field_text(presence->entity)).c_str(), presence->dnd == 1 ? "dnd" : "available");
}
