// The conference roster (conference-information XML, RFC 4575) and its API.
//
//   <conference-info>
//     <conference-description><maximum-user-count>N</maximum-user-count></conference-description>
//     <conference-state><user-count>N</user-count></conference-state>
//     <users>
//       <user entity="sip:1001@host;x-kestrava-number=1001;...">
//         <display-text>name</display-text>
//         <endpoint>
//           <status>connected</status>
//           <call-info><security>Encrypted</security><sip><call-id>leg</call-id></sip></call-info>
//           <self><user-capabilities><remove-participant>true</remove-participant></user-capabilities></self>
//           <host/>
//         </endpoint>
//       </user>
//     </users>
//   </conference-info>

#include "sipstack/ccapp/conf_roster.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "sipstack/ccapp/ccapi_call.h"
#include "sipstack/ccapp/ccapi_call_info.h"
#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/ccapp/ccapp_session.h"
#include "sipstack/ccapp/ccapp_snapshot.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/gsm/cc_msg.h"

namespace {

// Turns a conference document into a roster and answers questions about it. decodeInfoXML walks
// the tree through decode_root, decode_user and decode_endpoint, adding one participant per user
// element; the roster then owns those entries and their strings. Copies serve call snapshots, and
// a separate log roster collects those who were ever connected. The API functions first resolve a
// snapshot or log to its roster, then search it by participant id, which is the call-id of the
// endpoint. The strings they return belong to that roster, so the caller must keep the snapshot or
// log while using them.
constexpr const char kParseModule[] = "CCAPI-CONFPARSE";
constexpr const char kApiModule[] = "CCAPI-CONF";
// No network access; entities are never expanded and no external DTD is loaded.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// Empty input and a failed allocation both give the library's empty string, so roster texts can be
// compared and printed without a null check.
string_t make_text(const std::string& text) {
  if (text.empty()) return strlib_empty();
  string_t made = strlib_malloc(text.c_str(), static_cast<int>(text.size()), __FILE__, __LINE__);
  return made ? made : strlib_empty();
}

void replace_text(string_t* slot, const std::string& text) {
  if (*slot) strlib_free(*slot);
  *slot = make_text(text);
}

void replace_ref(string_t* slot, string_t value) {
  // The new reference is taken before the old one is released, so passing the slot's own string
  // does not lose it. A null value becomes the empty string.
  string_t copy = value ? strlib_copy(value) : strlib_empty();
  if (*slot) strlib_free(*slot);
  *slot = copy;
}

const char* name_of(xmlNodePtr node) { return reinterpret_cast<const char*>(node->name); }
// The type is tested because the white space between tags shows up as text nodes among the
// children. libxml2 keeps a namespace prefix apart from the name, so a prefixed tag matches by its
// local name.
bool is_element(xmlNodePtr node, const char* name) {
  return node->type == XML_ELEMENT_NODE && strcmp(name_of(node), name) == 0;
}

// The text content of an element, or false when it has none at all.
bool content_of(xmlNodePtr node, std::string* text) {
  // libxml2 returns a new string joining the text of all descendants, which has to go back through
  // xmlFree. Nothing is trimmed, so a status with spaces around the word matches none of the known
  // words.
  xmlChar* content = xmlNodeGetContent(node);
  if (!content) return false;
  text->assign(reinterpret_cast<const char*>(content));
  xmlFree(content);
  return true;
}

// The result is the position in the list plus one, and 0 for an unknown word: "connected" is at
// index 2 and gives 3. conf_roster_log_connected_participants tests for that 3 and has its own
// word table in the same order, so the two must change together.
int status_of(const std::string& word) {
  static const char* const words[] = {"dialing-out", "alerting", "connected", "on-hold", "disconnected"};
  for (int i = 0; i < 5; ++i) {
    if (word == words[i]) return i + 1;
  }
  return 0;
}

int security_of(const std::string& word) {
  if (word == "Unknown") return CC_SECURITY_UNKNOWN;
  if (word == "Authenticated") return CC_SECURITY_AUTHENTICATED;
  if (word == "NotAuthenticated") return CC_SECURITY_NOT_AUTHENTICATED;
  if (word == "Encrypted") return CC_SECURITY_ENCRYPTED;
  // A word not listed above ends up here; the literal word "Unknown" has a value of its own.
  return CC_SECURITY_NONE;
}

// The zeroed memory gives status 0 and no right to remove others. Every text starts as the empty
// string, so replace_text, replace_ref and free_participant can treat a half-filled participant
// like a complete one.
ccapp_conf_participant_t* new_participant() {
  auto* participant = static_cast<ccapp_conf_participant_t*>(zpr_calloc(1, sizeof(ccapp_conf_participant_t)));
  if (!participant) return nullptr;
  for (string_t* text : {&participant->participantId, &participant->participantName, &participant->participantUri,
                         &participant->participantNumber, &participant->endpointUri}) {
    *text = strlib_empty();
  }
  return participant;
}

// The participant must be out of its list, or never have been linked, since the node is part of
// the memory freed here.
void free_participant(ccapp_conf_participant_t* participant) {
  for (string_t text : {participant->participantId, participant->participantName, participant->participantUri,
                        participant->participantNumber, participant->endpointUri}) {
    if (text) strlib_free(text);
  }
  zpr_free(participant);
}

// Splits the entity into URI and number. From "sip:1001@host;x-kestrava-number=1001;a=b" the URI
// becomes "1001@host", the text up to the first semicolon, and the number "1001", the text between
// the equals sign and the next semicolon. A plain "sip:1001@host" gives the number "1001" and
// leaves the URI empty. An entity without "sip:" is taken whole as the number. The full entity is
// kept as endpointUri in each case.
void decode_entity(ccapp_conf_participant_t* participant, const std::string& entity) {
  replace_text(&participant->endpointUri, entity);
  size_t sip = entity.find("sip:");
  if (sip == std::string::npos) {
    replace_text(&participant->participantNumber, entity);
    return;
  }
  std::string rest = entity.substr(sip + 4);
  static const std::string kNumberParameter = "x-kestrava-number=";
  size_t parameter = rest.find(kNumberParameter);
  if (parameter != std::string::npos) {
    size_t semicolon = rest.find(';');
    if (semicolon != std::string::npos) replace_text(&participant->participantUri, rest.substr(0, semicolon));
    size_t start = parameter + kNumberParameter.size();
    size_t end = rest.find(';', start);
    if (end != std::string::npos) replace_text(&participant->participantNumber, rest.substr(start, end - start));
  } else {
    size_t at = rest.find('@');
    if (at != std::string::npos) replace_text(&participant->participantNumber, rest.substr(0, at));
  }
}

// Children are handled in document order, and that order matters: self and host copy the
// participant id as it stands at that moment, so call-info with its call-id has to come before
// them, as in the sketch at the top.
void decode_endpoint(xmlNodePtr endpoint, ccapp_conf_participant_t* participant, ccapp_conf_roster_t* roster) {
  std::string text;
  for (xmlNodePtr node = endpoint->children; node; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    if (is_element(node, "status")) {
      if (content_of(node, &text)) {
        participant->participantStatus = status_of(text);
      } else if (g_CCAppDebug) {
        buginf("TOVAK-%s: %s: Error while getting the data for node: status\n", kParseModule, "decodeInfoXML");
      }
    } else if (is_element(node, "call-info")) {
      for (xmlNodePtr info = node->children; info; info = info->next) {
        if (is_element(info, "security") && content_of(info, &text)) {
          participant->participantSecurity = security_of(text);
        } else if (is_element(info, "sip")) {
          for (xmlNodePtr sip = info->children; sip; sip = sip->next) {
            // This call-id becomes the key for conf_roster_find and for the references handed out
            // by the API.
            if (is_element(sip, "call-id") && content_of(sip, &text)) replace_text(&participant->participantId, text);
          }
        }
      }
    } else if (is_element(node, "self")) {
      for (xmlNodePtr capabilities = node->children; capabilities; capabilities = capabilities->next) {
        if (!is_element(capabilities, "user-capabilities")) continue;
        for (xmlNodePtr right = capabilities->children; right; right = right->next) {
          // The right is granted only when the server says so.
          if (is_element(right, "remove-participant") && content_of(right, &text) && text == "true") {
            participant->canRemoveOthers = TRUE;
          }
        }
      }
      // The presence of a self element marks this user as the local party, whether or not it
      // grants any right.
      replace_ref(&roster->selfParticipantId, participant->participantId);
    } else if (is_element(node, "host")) {
      replace_ref(&roster->hostParticipantId, participant->participantId);
    }
  }
}

void decode_user(xmlNodePtr user, ccapp_conf_roster_t* roster) {
  static const char fname[] = "decodeInfoXML";
  ccapp_conf_participant_t* participant = new_participant();
  if (!participant) {
    err_msg("TOVAK-%s: 0x%x, %s:  Malloc failure for participant\n", kParseModule, 0, fname);
    return;
  }
  // Linked before it is filled, so from here on the roster owns the participant, and one with
  // missing parts stays in the list with empty texts.
  if (sll_lite_link_tail(&roster->participants, &participant->link) != 0) {
    err_msg("TOVAK-%s: 0x%x, %s:  Error while trying to insert in the linked list\n", kParseModule, 0, fname);
    free_participant(participant);
    return;
  }
  // Gives an allocated copy, freed below, or null when the attribute is absent; the user is then
  // kept without a URI or number.
  xmlChar* entity = xmlGetProp(user, BAD_CAST "entity");
  if (entity) {
    decode_entity(participant, reinterpret_cast<const char*>(entity));
    xmlFree(entity);
  } else if (g_CCAppDebug) {
    buginf("TOVAK-%s: %s: Error while trying to find the endpoint URI\n", kParseModule, fname);
  }
  std::string text;
  for (xmlNodePtr node = user->children; node; node = node->next) {
    if (is_element(node, "display-text")) {
      if (content_of(node, &text)) {
        replace_text(&participant->participantName, text);
      } else if (g_CCAppDebug) {
        buginf("TOVAK-%s: %s: Error while trying to get the display text\n", kParseModule, fname);
      }
    } else if (is_element(node, "endpoint")) {
      // Several endpoints still make one participant; the status, security and call-id of a later
      // one replace those of an earlier one.
      decode_endpoint(node, participant, roster);
    }
  }
}

uint32_t count_of(xmlNodePtr node, const char* what) {
  std::string text;
  if (!content_of(node, &text)) {
    if (g_CCAppDebug) buginf("TOVAK-%s: %s: Error while trying to get the %s\n", kParseModule, "decodeInfoXML", what);
    return 0;
  }
  // "25" gives 25, and text that does not start with a number gives 0, the same as an element
  // without content.
  return static_cast<uint32_t>(atoi(text.c_str()));
}

// The counts are stored as the server sent them and are not compared with the users listed;
// list_participants relies on the list's own count instead.
void decode_root(xmlNodePtr root, ccapp_conf_roster_t* roster) {
  for (xmlNodePtr element = root; element; element = element->next) {
    if (element->type != XML_ELEMENT_NODE) continue;
    for (xmlNodePtr node = element->children; node; node = node->next) {
      if (is_element(node, "conference-description")) {
        for (xmlNodePtr child = node->children; child; child = child->next) {
          if (is_element(child, "maximum-user-count")) roster->maxParticipantCount = count_of(child, "max-user-count");
        }
      } else if (is_element(node, "conference-state")) {
        for (xmlNodePtr child = node->children; child; child = child->next) {
          if (is_element(child, "user-count")) roster->participantCount = count_of(child, "user-count");
        }
      } else if (is_element(node, "users")) {
        for (xmlNodePtr user = node->children; user; user = user->next) {
          if (is_element(user, "user")) decode_user(user, roster);
        }
      }
    }
  }
}

ccapp_conf_participant_t* first_of(const ccapp_conf_roster_t* roster) {
  // The cast needs the link to be the first member of the participant, here and in next_of. An
  // empty list gives null, which ends the callers' loops.
  return reinterpret_cast<ccapp_conf_participant_t*>(roster->participants.head_p);
}
ccapp_conf_participant_t* next_of(const ccapp_conf_participant_t* participant) {
  return reinterpret_cast<ccapp_conf_participant_t*>(participant->link.next_p);
}

// ---- the API's reading of a roster (a snapshot's or a call log's copy) ----

const char* empty() { return strlib_empty(); }

// The roster of a call snapshot that is a conference, copied pointers valid while the
// caller holds the snapshot; null after logging why not.
const ccapp_conf_roster_t* roster_of_info(cc_callinfo_ref_t info, const char* fname) {
  if (!info || !CCAPI_CallInfo_getIsConference(info)) {
    err_msg("TOVAK-%s: 0x%x, %s: Conference API Invoked, but Not In Conference Call\n", kApiModule, 0, fname);
    return nullptr;
  }
  return &info->conf_roster;
}

// Unlike a snapshot, a log is not asked whether it was a conference; its roster may simply have no
// participants.
const ccapp_conf_roster_t* roster_of_log(cc_calllog_ref_t log, const char* fname) {
  if (!log) {
    err_msg("TOVAK-%s: %s: Unable to get conference reference, info: 0x%x, log: 0x%x\n", kApiModule, fname, 0, 0);
    return nullptr;
  }
  return &log->conferenceRoster;
}

ccapp_conf_participant_t* lookup(const ccapp_conf_roster_t* roster, cc_participant_ref_t id, const char* fname) {
  // roster_of_info or roster_of_log has already logged the reason for a missing roster, so nothing
  // is added here.
  if (!roster) return nullptr;
  if (!id) {
    if (g_CCAppDebug) buginf("TOVAK-%s: %s: Received query for null participant, info: 0x%x, log: 0x%x\n", kApiModule, fname, 0, 0);
    return nullptr;
  }
  if (roster->participants.count == 0) {
    if (g_CCAppDebug) {
      buginf("TOVAK-%s: %s: Participant list node count is 0, returning NULL, info: 0x%x, log: 0x%x\n", kApiModule,
             fname, 0, 0);
    }
    return nullptr;
  }
  ccapp_conf_participant_t* found = conf_roster_find(roster, id);
  if (!found && g_CCAppDebug) {
    buginf("TOVAK-%s: %s:     Did Not Find participant, info: 0x%x, log: 0x%x\n", kApiModule, fname, 0, 0);
  }
  return found;
}

// The count is the array's capacity on entry and the number of ids stored on return. With room for
// 2 and 3 participants listed, two ids are stored, the count stays 2 and an error is logged. A
// missing roster or array gives 0.
void list_participants(const ccapp_conf_roster_t* roster, cc_participant_ref_t participants[], int* count,
                       const char* fname) {
  if (!count) return;
  if (!roster || !participants) {
    *count = 0;
    return;
  }
  int capacity = *count;
  int listed = roster->participants.count;
  if (g_CCAppDebug) {
    buginf("TOVAK-%s: %s: SLL NODE COUNT = [%d], info: 0x%x, log: 0x%x\n", kApiModule, fname, listed, 0, 0);
  }
  if (listed == 0) {
    *count = 0;
    return;
  }
  int stored = 0;
  for (ccapp_conf_participant_t* participant = first_of(roster); participant; participant = next_of(participant)) {
    // Tested before the write, so nothing lands past the array. An array of exactly the right size
    // leaves the loop normally and logs no error.
    if (stored >= capacity) {
      err_msg("TOVAK-%s: %s: participant array is full at %d of %d\n", kApiModule, fname, capacity, listed);
      *count = capacity;
      return;
    }
    // These are the roster's own strings with no reference added; they last only as long as the
    // snapshot or log is held.
    participants[stored++] = participant->participantId;
  }
  // The list's counter and its links disagree, so the result is withdrawn: the count goes to 0
  // although ids were already written to the array.
  if (stored != listed) {
    err_msg("TOVAK-%s: %s: Detected mismatch between counted participants [%d] and SLL returned nodecount [%d], "
            "info: 0x%x, log: 0x%x\n",
            kApiModule, fname, stored, listed, 0, 0);
    *count = 0;
    return;
  }
  *count = stored;
}

boolean same_id(string_t stored, cc_participant_ref_t id, const char* fname) {
  if (!id) {
    err_msg("TOVAK-%s: %s: Cannot compare participant reference: participantHandle is NULL\n", kApiModule, fname);
    return FALSE;
  }
  return stored && strcmp(stored, id) == 0;
}

}  // namespace

// Overwrites the fields without releasing anything, so it is meant for fresh memory or for a
// roster just emptied by conf_roster_free_call_conference.
void conf_roster_init_call_conference(ccapp_conf_roster_t* roster) {
  roster->maxParticipantCount = 0;
  roster->participantCount = 0;
  roster->selfParticipantId = strlib_empty();
  roster->hostParticipantId = strlib_empty();
  sll_lite_init(&roster->participants);
}

// The destination is initialised first, so anything it held must have been freed before. If memory
// runs out, the copy stops and keeps the participants made so far; it can still be read and freed,
// though participantCount may then exceed the list.
void conf_roster_copy_call_conference(ccapp_conf_roster_t* destination, const ccapp_conf_roster_t* source) {
  conf_roster_init_call_conference(destination);
  destination->maxParticipantCount = source->maxParticipantCount;
  destination->participantCount = source->participantCount;
  replace_ref(&destination->selfParticipantId, source->selfParticipantId);
  replace_ref(&destination->hostParticipantId, source->hostParticipantId);
  for (ccapp_conf_participant_t* from = first_of(source); from; from = next_of(from)) {
    ccapp_conf_participant_t* copy = new_participant();
    if (!copy) {
      err_msg("TOVAK-%s: 0x%x, %s:  Malloc failure for participant\n", kParseModule, 0,
              "conf_roster_copy_call_conference");
      return;
    }
    // Each text gets a reference of its own, so source and copy can be freed in either order.
    replace_ref(&copy->participantId, from->participantId);
    replace_ref(&copy->participantName, from->participantName);
    replace_ref(&copy->participantUri, from->participantUri);
    replace_ref(&copy->participantNumber, from->participantNumber);
    replace_ref(&copy->endpointUri, from->endpointUri);
    copy->participantStatus = from->participantStatus;
    copy->participantSecurity = from->participantSecurity;
    copy->canRemoveOthers = from->canRemoveOthers;
    if (sll_lite_link_tail(&destination->participants, &copy->link) != 0) {
      free_participant(copy);
      return;
    }
  }
}

void conf_roster_free_call_conference(ccapp_conf_roster_t* roster) {
  // Each node is unlinked before it is freed, so the list never points at released memory.
  while (sll_lite_node_t* node = sll_lite_unlink_head(&roster->participants)) {
    free_participant(reinterpret_cast<ccapp_conf_participant_t*>(node));
  }
  if (roster->selfParticipantId) strlib_free(roster->selfParticipantId);
  if (roster->hostParticipantId) strlib_free(roster->hostParticipantId);
  // Leaves an empty, usable roster rather than dangling pointers, so it can be filled again or
  // freed again.
  conf_roster_init_call_conference(roster);
}

// Returns TRUE when the root element is conference-info, even if it lists nobody. Users are
// appended to whatever the roster already holds, so pass an empty one, or a second document would
// list everybody twice.
boolean decodeInfoXML(const char* body, int length, ccapp_conf_roster_t* roster) {
  static const char fname[] = "decodeInfoXML";
  if (!body || length <= 0 || !roster) return FALSE;
  // The length is given, so the body needs no terminating zero. The name only labels the document
  // inside libxml2; no such file is opened.
  xmlDocPtr doc = xmlReadMemory(body, length, "noname.xml", nullptr, kParseOptions);
  if (!doc) {
    if (g_CCAppDebug) buginf("TOVAK-%s: 0x%x, %s:  Failed to parse document\n", kParseModule, 0, fname);
    return FALSE;
  }
  xmlNodePtr root = xmlDocGetRootElement(doc);
  if (!root) {
    if (g_CCAppDebug) {
      buginf("TOVAK-%s: 0x%x, %s: Failed to get the root element. Document is empty.\n", kParseModule, 0, fname);
    }
    xmlFreeDoc(doc);
    return FALSE;
  }
  // Kept in a variable because the root node belongs to the document and is gone after xmlFreeDoc.
  boolean is_roster = strcmp(name_of(root), "conference-info") == 0;
  if (is_roster) decode_root(root, roster);
  xmlFreeDoc(doc);
  return is_roster;
}

// Compares the text, not the pointer, so an id taken from another snapshot works too. The first
// match in list order is returned.
ccapp_conf_participant_t* conf_roster_find(const ccapp_conf_roster_t* roster, const char* participant_id) {
  if (!roster || !participant_id) return nullptr;
  for (ccapp_conf_participant_t* participant = first_of(roster); participant; participant = next_of(participant)) {
    if (participant->participantId && strcmp(participant->participantId, participant_id) == 0) return participant;
  }
  return nullptr;
}

// Adds to the session's call log each participant seen connected, once. Someone logged at status 3
// who later goes on hold keeps the logged entry unchanged, and is found and skipped on returning
// to 3. Nobody is removed when they leave the live roster.
void conf_roster_log_connected_participants(ccapp_session_record_t* session) {
  static const char fname[] = "conf_roster_log_connected_participants";
  ccapp_conf_roster_t* log = &session->call_log.conferenceRoster;
  const ccapp_conf_roster_t* live = &session->conf_roster;
  // The self and host ids are filled only while still empty, so the first ones known stay in the
  // log even if the host changes later.
  if (!log->selfParticipantId[0]) replace_ref(&log->selfParticipantId, live->selfParticipantId);
  if (!log->hostParticipantId[0]) replace_ref(&log->hostParticipantId, live->hostParticipantId);
  static const char* const words[] = {"unknown", "dialing-out", "alerting", "connected", "on-hold", "disconnected"};
  for (ccapp_conf_participant_t* participant = first_of(live); participant; participant = next_of(participant)) {
    int status = participant->participantStatus;
    if (g_CCAppDebug) {
      buginf("TOVAK-%s: %s: ParticipantStatus = %s, Call-Id = %s\n", kParseModule, fname,
             status >= 0 && status <= 5 ? words[status] : "unknown", participant->participantId);
    }
    // 3 is the value status_of gives for "connected".
    if (status != 3 || conf_roster_find(log, participant->participantId)) continue;
    ccapp_conf_participant_t* copy = new_participant();
    if (!copy) {
      err_msg("TOVAK-%s: 0x%x, %s:  Malloc failure for participant\n", kParseModule, 0, fname);
      return;
    }
    replace_ref(&copy->participantId, participant->participantId);
    replace_ref(&copy->participantName, participant->participantName);
    replace_ref(&copy->participantUri, participant->participantUri);
    replace_ref(&copy->participantNumber, participant->participantNumber);
    replace_ref(&copy->endpointUri, participant->endpointUri);
    copy->participantStatus = participant->participantStatus;
    copy->participantSecurity = participant->participantSecurity;
    copy->canRemoveOthers = participant->canRemoveOthers;
    // A participant that could not be linked has no owner yet and is freed here; those added
    // earlier stay in the log.
    if (sll_lite_link_tail(&log->participants, &copy->link) != 0) {
      free_participant(copy);
      return;
    }
    if (g_CCAppDebug) buginf("TOVAK-%s: %s: participant added\n", kParseModule, fname);
  }
}

void print_conference_list_participants(const ccapp_conf_roster_t* roster) {
  static const char fname[] = "print_conference_list_participants";
  // With debugging off the roster is not walked at all.
  if (!g_CCAppDebug || !roster) return;
  buginf("TOVAK-%s: 0x%x, %s: print_conference_list_participants\n", kParseModule, 0, fname);
  buginf("TOVAK-%s: 0x%x, %s: Maximum-Participant-Count = %d : Participant-Count = %d : Self participantId = %s : "
         "Host ParticipantId = %s\n",
         kParseModule, 0, fname, static_cast<int>(roster->maxParticipantCount),
         static_cast<int>(roster->participantCount), roster->selfParticipantId, roster->hostParticipantId);
  int number = 0;
  for (ccapp_conf_participant_t* p = first_of(roster); p; p = next_of(p)) {
    buginf("TOVAK-%s: 0x%x, %s: print_conference_list_participants: Info for Participant %d\n", kParseModule, 0, fname,
           ++number);
    buginf("TOVAK-%s: 0x%x, %s: Address for Participant %p : Endpoint URI = %s : ParticipantStatus = %d : Call-Id = %s "
           ": ParticipantSecurity = %d \n",
           kParseModule, 0, fname, static_cast<void*>(p), p->endpointUri, p->participantStatus, p->participantId,
           p->participantSecurity);
    buginf("TOVAK-%s: 0x%x, %s: ParticipantName = %s : ParticipantNumber = %s : Participant URI = %s : Can Remove "
           "Others? = %d\n",
           kParseModule, 0, fname, p->participantName, p->participantNumber, p->participantUri,
           p->canRemoveOthers ? 1 : 0);
  }
}

// ---- API ----

void CCAPI_CallInfo_getConfParticipants(cc_callinfo_ref_t info, cc_participant_ref_t participants[], int* count) {
  static const char fname[] = "CCAPI_CallInfo_getConfParticipants";
  list_participants(roster_of_info(info, fname), participants, count, fname);
}

void CCAPI_CallLog_getConfParticipants(cc_calllog_ref_t log, cc_participant_ref_t participants[], int* count) {
  static const char fname[] = "CCAPI_CallLog_getConfParticipants";
  list_participants(roster_of_log(log, fname), participants, count, fname);
}

// Makes one getter per text field. The function's own name goes into the log lines through
// #function, and a missing roster or participant gives the empty string instead of null.
#define ROSTER_TEXT_GETTER(function, roster_expr, field)                                        \
  const char* function(ref_type ref, cc_participant_ref_t participant) {                        \
    ccapp_conf_participant_t* found = lookup(roster_expr(ref, #function), participant, #function); \
    return found ? found->field : empty();                                                      \
  }

// The macro body uses ref_type, which is resolved where the macro is used; that is why it is
// defined before each group and redefined between snapshots and logs.
#define ref_type cc_callinfo_ref_t
ROSTER_TEXT_GETTER(CCAPI_CallInfo_getConfParticipantName, roster_of_info, participantName)
ROSTER_TEXT_GETTER(CCAPI_CallInfo_getConfParticipantNumber, roster_of_info, participantNumber)
ROSTER_TEXT_GETTER(CCAPI_CallInfo_getConfParticipantUri, roster_of_info, participantUri)
#undef ref_type
#define ref_type cc_calllog_ref_t
ROSTER_TEXT_GETTER(CCAPI_CallLog_getConfParticipantName, roster_of_log, participantName)
ROSTER_TEXT_GETTER(CCAPI_CallLog_getConfParticipantNumber, roster_of_log, participantNumber)
ROSTER_TEXT_GETTER(CCAPI_CallLog_getConfParticipantUri, roster_of_log, participantUri)
#undef ref_type
#undef ROSTER_TEXT_GETTER

int CCAPI_CallInfo_getConfParticipantStatus(cc_callinfo_ref_t info, cc_participant_ref_t participant) {
  static const char fname[] = "CCAPI_CallInfo_getConfParticipantStatus";
  ccapp_conf_participant_t* found = lookup(roster_of_info(info, fname), participant, fname);
  // 0 is also the value of an unrecognised status word, so a caller cannot tell that from a
  // participant who was not found.
  return found ? found->participantStatus : 0;
}

int CCAPI_CallInfo_getConfParticipantSecurity(cc_callinfo_ref_t info, cc_participant_ref_t participant) {
  static const char fname[] = "CCAPI_CallInfo_getConfParticipantSecurity";
  ccapp_conf_participant_t* found = lookup(roster_of_info(info, fname), participant, fname);
  return found ? found->participantSecurity : 0;
}

cc_participant_ref_t CCAPI_CallInfo_getConfHostParticipant(cc_callinfo_ref_t info) {
  const ccapp_conf_roster_t* roster = roster_of_info(info, "CCAPI_CallInfo_getConfHostParticipant");
  // Outside a conference the answer is the empty string, the same as when the server named no
  // host.
  return roster ? roster->hostParticipantId : empty();
}

cc_participant_ref_t CCAPI_CallInfo_getConfSelfParticipant(cc_callinfo_ref_t info) {
  const ccapp_conf_roster_t* roster = roster_of_info(info, "CCAPI_CallInfo_getConfSelfParticipant");
  return roster ? roster->selfParticipantId : empty();
}

cc_participant_ref_t CCAPI_CallLog_getConfHostParticipant(cc_calllog_ref_t log) {
  const ccapp_conf_roster_t* roster = roster_of_log(log, "CCAPI_CallLog_getConfHostParticipant");
  return roster ? roster->hostParticipantId : empty();
}

cc_participant_ref_t CCAPI_CallLog_getConfSelfParticipant(cc_calllog_ref_t log) {
  const ccapp_conf_roster_t* roster = roster_of_log(log, "CCAPI_CallLog_getConfSelfParticipant");
  return roster ? roster->selfParticipantId : empty();
}

boolean CCAPI_CallInfo_isConfHostParticipant(cc_callinfo_ref_t info, cc_participant_ref_t participant) {
  static const char fname[] = "CCAPI_CallInfo_isConfHostParticipant";
  const ccapp_conf_roster_t* roster = roster_of_info(info, fname);
  // A missing roster gives FALSE without comparing; same_id then handles a null participant, with
  // a log line.
  return roster ? same_id(roster->hostParticipantId, participant, fname) : FALSE;
}

boolean CCAPI_CallInfo_isConfSelfParticipant(cc_callinfo_ref_t info, cc_participant_ref_t participant) {
  static const char fname[] = "CCAPI_CallInfo_isConfSelfParticipant";
  const ccapp_conf_roster_t* roster = roster_of_info(info, fname);
  return roster ? same_id(roster->selfParticipantId, participant, fname) : FALSE;
}

boolean CCAPI_CallLog_isConfHostParticipant(cc_calllog_ref_t log, cc_participant_ref_t participant) {
  static const char fname[] = "CCAPI_CallLog_isConfHostParticipant";
  const ccapp_conf_roster_t* roster = roster_of_log(log, fname);
  return roster ? same_id(roster->hostParticipantId, participant, fname) : FALSE;
}

boolean CCAPI_CallLog_isConfSelfParticipant(cc_calllog_ref_t log, cc_participant_ref_t participant) {
  static const char fname[] = "CCAPI_CallLog_isConfSelfParticipant";
  const ccapp_conf_roster_t* roster = roster_of_log(log, fname);
  return roster ? same_id(roster->selfParticipantId, participant, fname) : FALSE;
}

uint16_t CCAPI_CallInfo_getConfParticipantMax(cc_callinfo_ref_t info) {
  const ccapp_conf_roster_t* roster = roster_of_info(info, "CCAPI_CallInfo_getConfParticipantMax");
  // Narrowed to 16 bits. 0 stands both for a call that is no conference and for a document without
  // a maximum.
  return roster ? static_cast<uint16_t>(roster->maxParticipantCount) : 0;
}

boolean CCAPI_CallInfo_selfHasRemoveConfParticipantCapability(cc_callinfo_ref_t info) {
  static const char fname[] = "CCAPI_CallInfo_selfHasRemoveConfParticipantCapability";
  const ccapp_conf_roster_t* roster = roster_of_info(info, fname);
  if (!roster) return FALSE;
  // The right is stored with the participant, not with the roster, so the local party must itself
  // be in the list. Without a self element in the document this normally ends in FALSE.
  ccapp_conf_participant_t* self = conf_roster_find(roster, roster->selfParticipantId);
  if (!self) {
    err_msg("TOVAK-%s: 0x%x, %s: Unable to find participant info for self participant\n", kApiModule, 0, fname);
    return FALSE;
  }
  return self->canRemoveOthers;
}

// Asks for a participant to be removed. TRUE means only that the request was queued; the removal
// itself happens later on the task. The snapshot taken here is released exactly once on each path
// that obtained it.
boolean CCAPI_Call_removeConfParticipant(cc_call_handle_t handle, cc_participant_ref_t participant) {
  static const char fname[] = "CCAPI_Call_removeConfParticipant";
  cc_callinfo_ref_t info = CCAPI_Call_getCallInfo(handle);
  if (!info) {
    err_msg("TOVAK-%s: 0x%x, %s: Unable to obtain call info\n", kApiModule, handle, fname);
    return FALSE;
  }
  if (!CCAPI_CallInfo_selfHasRemoveConfParticipantCapability(info)) {
    err_msg("TOVAK-%s: 0x%x, %s: Participant not allowed to remove other participants\n", kApiModule, handle, fname);
    CCAPI_Call_releaseCallInfo(info);
    return FALSE;
  }
  // The roster can be read directly because the capability check above has already refused calls
  // that are not conferences.
  ccapp_conf_participant_t* found = conf_roster_find(&info->conf_roster, participant);
  if (!found) {
    err_msg("TOVAK-%s: 0x%x, %s: Unable to find participant info for removing participant\n", kApiModule, handle,
            fname);
    CCAPI_Call_releaseCallInfo(info);
    return FALSE;
  }
  ccapp_invoke_feature_msg_t msg = {};
  msg.session_id = info->sessionID;
  msg.featureid = CC_FEATURE_RM_CONF_PARTICIPANT;
  // Both references are taken before the snapshot is released, since the participant found lies
  // inside it and must not be used afterwards.
  msg.data = strlib_copy(found->endpointUri);
  msg.data2 = strlib_copy(found->participantId);
  msg.video_pref = CC_SDP_DIRECTION_NO_PREFERENCE;
  CCAPI_Call_releaseCallInfo(info);
  if (ccappTaskPostMsg(CCAPP_INVOKE_FEATURE, &msg, sizeof(msg), CCAPP_CCPROVIDER) != 0) {
    err_msg("TOVAK-%s: 0x%x, %s: ccappTaskPostMsg failed\n", kApiModule, handle, fname);
    // The request never reached the task, so the two strings are still owned here. After a
    // successful post, ccapp_release_record_strings releases them, and doing it here as well would
    // free them twice.
    strlib_free(msg.data);
    strlib_free(msg.data2);
    return FALSE;
  }
  return TRUE;
}
