// The feature control policy document.
//
//   <anyRoot>
//     <versionStamp>text</versionStamp>
//     <featureDef name="...">  <id>1-16</id>  <enable>true|false</enable>  </featureDef>
//     ...
//   </anyRoot>
//
// Elements are recognised by name at any depth. An element counts only when it holds a text
// node of its own (white space will do).

#include "sipstack/ccapp/fcp_parser.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "sipstack/ccapp/capability_set.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_string.h"

namespace {

// Loads a feature policy from XML and turns it into calls on the capability setters. A load first
// runs reset(), then apply_document() has libxml2 build a tree, walk() visits its elements, and
// parse_feature_def() fills cc_feat_control_policy. Once the tree is freed, fcp_set_capabilities()
// plays the table through fcp_set_index(), which maps each ID to a setter. The table, the map, the
// version stamp and the redial flag are shared by the public functions and guarded by fcp_lock.
constexpr const char kModule[] = "SIP_CC_PROV";
constexpr int kMaxFeatureId = 16;
constexpr size_t kVersionMax = 64;
// No network access; entities are never expanded and no external DTD is loaded.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// Recursive because the calls nest: fcp_init_template holds it while apply_document calls
// fcp_set_capabilities, which locks it again and calls fcp_set_index, which locks it a third time.
std::recursive_mutex fcp_lock;
fcp_feature_def_t cc_feat_control_policy[FCP_MAX_FEATURES];
// Index of the last entry in use, not a count: -1 is an empty table and 15 a full one.
int fcp_index = -1;
int cc_fcp_id_to_capability_map[kMaxFeatureId + 1];
char g_fp_version_stamp[kVersionMax + 1] = "";
// What the policy last asked for on redial, kept so that fcp_update_redial_capability can apply it
// again later.
boolean g_parsed_redial_capability = FALSE;

const char* name_of(xmlNodePtr node) { return reinterpret_cast<const char*>(node->name); }

// The text of an element's own text and CDATA children, or none when it has no such child.
// Entity references are not followed: a policy document names no entities of its own.
bool own_text(xmlNodePtr node, std::string* text) {
  bool found = false;
  text->clear();
  // The pieces are joined in order, so "tr" followed by a CDATA section "ue" yields "true". Text
  // inside nested elements is not collected.
  for (xmlNodePtr child = node->children; child; child = child->next) {
    if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) && child->content) {
      text->append(reinterpret_cast<const char*>(child->content));
      found = true;
    }
  }
  return found;
}

void parse_feature_def(xmlNodePtr node) {
  static const char fname[] = "fcp_parse_feature_def";
  // xmlGetProp returns an allocated copy, so each way out from here on must release it with
  // xmlFree.
  xmlChar* name = xmlGetProp(node, BAD_CAST "name");
  if (!name) {
    err_msg("CFG : %s : FCP Couldnt get feature name element!\n", fname);
    return;
  }
  if (ConfigDebug) buginf("CFG : %s : FCP Parsing FeatureName=[%s] \n", fname, reinterpret_cast<const char*>(name));
  // Tested before the increment below: with 16 entries fcp_index is 15, so a 17th featureDef is
  // dropped and the first 16 stay.
  if (fcp_index >= FCP_MAX_FEATURES - 1) {
    if (ConfigDebug) {
      buginf("CFG : %s : Received more than the maximum supported features [%d] in FCP \n", fname, FCP_MAX_FEATURES);
    }
    xmlFree(name);
    return;
  }
  fcp_feature_def_t& entry = cc_feat_control_policy[++fcp_index];
  // reset() only moves fcp_index back, so the slot may still hold values of an earlier load.
  // Without these defaults, an entry lacking an id or enable child would inherit them.
  entry.featureId = 0;
  entry.featureEnabled = FALSE;
  sstrncpy(entry.featureName, reinterpret_cast<const char*>(name), sizeof(entry.featureName));
  xmlFree(name);
  std::string text;
  for (xmlNodePtr child = node->children; child; child = child->next) {
    if (child->type != XML_ELEMENT_NODE || !own_text(child, &text)) continue;
    if (strcmp(name_of(child), "id") == 0) {
      // atoi gives 0 for text that is not a number. An ID such as 17 is also turned into 0; the
      // entry keeps its slot, but fcp_set_index later refuses it.
      int id = atoi(text.c_str());
      if (id > kMaxFeatureId || id < 0) {
        err_msg("CFG : %s : Feature Id [%d] in FCP file Out Of Range [%d] \n", fname, id, kMaxFeatureId);
        id = 0;
      }
      entry.featureId = id;
    } else if (strcmp(name_of(child), "enable") == 0) {
      // The match is exact: "TRUE", "1" or a "true" with spaces around it all give FALSE.
      entry.featureEnabled = text == "true";
    }
  }
}

void handle_element(xmlNodePtr node) {
  static const char fname[] = "fcp_handle_element";
  std::string text;
  if (!own_text(node, &text)) return;
  if (strcmp(name_of(node), "versionStamp") == 0) {
    if (text.size() < kVersionMax + 2) {
      sstrncpy(g_fp_version_stamp, text.c_str(), sizeof(g_fp_version_stamp));
    } else {
      err_msg("CFG : %s : FCP Version Length [%d] is crazy large!\n", fname, static_cast<int>(text.size()));
    }
  } else if (strcmp(name_of(node), "featureDef") == 0) {
    parse_feature_def(node);
  }
}

// Every element once, in document order. Depth is bounded by the parser's own limit.
void walk(xmlNodePtr list) {
  // Siblings are looped over and only children recurse, so long lists cost no stack. The id and
  // enable children are visited as well, but handle_element ignores their names.
  for (xmlNodePtr node = list; node; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    handle_element(node);
    walk(node->children);
  }
}

// Runs before each load, so a document that fails to parse leaves the defaults in force and not
// the previous policy. Callers hold fcp_lock.
void reset() {
  fcp_index = -1;
  // Indexed by the policy's feature ID. IDs 3 and 9 share the IDIVERT capability, and slot 0 is a
  // filler that fcp_set_index never reaches.
  static const int map[kMaxFeatureId + 1] = {0,  CCAPI_CALL_CAP_CALLFWD, CCAPI_CALL_CAP_PARK, CCAPI_CALL_CAP_IDIVERT,
                                              CCAPI_CALL_CAP_CNFLIST, CCAPI_CALL_CAP_ABBRDIAL, CCAPI_CALL_CAP_CALLBACK,
                                              CCAPI_CALL_CAP_REDIAL, CCAPI_CALL_CAP_BARGE, CCAPI_CALL_CAP_IDIVERT,
                                              CCAPI_CALL_CAP_PICKUP, CCAPI_CALL_CAP_OPICKUP, CCAPI_CALL_CAP_GPICKUP,
                                              CCAPI_CALL_CAP_MOBILITY, CCAPI_CALL_CAP_MEETME, CCAPI_CALL_CAP_WAMB,
                                              CCAPI_CALL_CAP_MCID};
  memcpy(cc_fcp_id_to_capability_map, map, sizeof(map));
  capset_init();
  g_fp_version_stamp[0] = '\0';
  g_parsed_redial_capability = FALSE;
}

// Takes over doc and frees it on each path where it is not null.
int apply_document(xmlDocPtr doc, const char* source) {
  static const char fname[] = "fcp_init_template";
  if (!doc) {
    err_msg("CFG : %s : FCP - Unable to xmlReadFile = [%s]", fname, source);
    return -1;
  }
  xmlNodePtr root = xmlDocGetRootElement(doc);
  if (!root) {
    err_msg("CFG : %s : FCP - Unable to get root element for FCP file = [%s]", fname, source);
    xmlFreeDoc(doc);
    return -1;
  }
  walk(root);
  // The table holds copies of names and values, so nothing points into the tree when the
  // capabilities are applied.
  xmlFreeDoc(doc);
  if (g_CCAppDebug) buginf("TOVAK-%s: %s: FCP Post FCP Parse Setting Capabilities\n", kModule, fname);
  fcp_set_capabilities();
  return 0;
}

}  // namespace

void fcp_init() {
  std::lock_guard<std::recursive_mutex> guard(fcp_lock);
  reset();
}

int fcp_init_template(const char* path) {
  std::lock_guard<std::recursive_mutex> guard(fcp_lock);
  reset();
  if (!path) return 0;
  return apply_document(xmlReadFile(path, nullptr, kParseOptions), path);
}

int fcp_init_template_from_memory(const char* text, int length) {
  std::lock_guard<std::recursive_mutex> guard(fcp_lock);
  reset();
  if (!text) return 0;
  if (length < 0) return -1;
  return apply_document(xmlReadMemory(text, length, "fcp.xml", nullptr, kParseOptions), "fcp.xml");
}

void fcp_set_capabilities() {
  static const char fname[] = "fcp_set_capabilities";
  std::lock_guard<std::recursive_mutex> guard(fcp_lock);
  if (fcp_index > FCP_MAX_FEATURES - 1) {
    err_msg("CFG : %s : Received more than the maximum supported features [%d] in FCP (ignoring those).\n", fname,
            FCP_MAX_FEATURES);
    fcp_index = FCP_MAX_FEATURES - 1;
  }
  // Table order is document order, which lets a later entry win: ID 7 true followed by ID 7 false
  // leaves redial off.
  for (int i = 0; i <= fcp_index; ++i) {
    fcp_set_index(cc_feat_control_policy[i].featureId, cc_feat_control_policy[i].featureEnabled);
  }
}

void fcp_set_index(int feature_id, boolean value) {
  static const char fname[] = "fcp_set_index";
  // Also keeps the lookup below inside the 17-element map, and filters out entries whose ID was
  // left at 0.
  if (feature_id < 1 || feature_id > kMaxFeatureId) {
    err_msg("CFG : %s : Unable to set capability of unknown feature [%d] in FCP \n", fname, feature_id);
    return;
  }
  std::lock_guard<std::recursive_mutex> guard(fcp_lock);
  switch (cc_fcp_id_to_capability_map[feature_id]) {
    case CCAPI_CALL_CAP_CALLFWD: capset_set_fcp_forwardall(value); break;
    case CCAPI_CALL_CAP_PARK: capset_set_fcp_park(value); break;
    // The ID goes along because 3 and 9 both arrive here and the capability alone cannot tell them
    // apart.
    case CCAPI_CALL_CAP_IDIVERT: capset_set_fcp_divert(feature_id, value); break;
    case CCAPI_CALL_CAP_CNFLIST: capset_set_fcp_conference_list(value); break;
    case CCAPI_CALL_CAP_ABBRDIAL: capset_set_fcp_abbrdial(value); break;
    case CCAPI_CALL_CAP_CALLBACK: capset_set_fcp_callback(value); break;
    case CCAPI_CALL_CAP_REDIAL:
      capset_set_fcp_redial(value);
      g_parsed_redial_capability = value;
      break;
    case CCAPI_CALL_CAP_BARGE: capset_set_fcp_barge(value); break;
    case CCAPI_CALL_CAP_PICKUP: capset_set_fcp_pickup(value); break;
    case CCAPI_CALL_CAP_OPICKUP: capset_set_fcp_opickup(value); break;
    case CCAPI_CALL_CAP_GPICKUP: capset_set_fcp_gpickup(value); break;
    case CCAPI_CALL_CAP_MOBILITY: capset_set_fcp_mobility(value); break;
    case CCAPI_CALL_CAP_MEETME: capset_set_fcp_meetme(value); break;
    case CCAPI_CALL_CAP_WAMB: capset_set_fcp_wamb(value); break;
    case CCAPI_CALL_CAP_MCID: capset_set_fcp_mcid(value); break;
    default:
      err_msg("CFG : %s : Unable to update settings for capability [%d]\n", fname,
              cc_fcp_id_to_capability_map[feature_id]);
      break;
  }
}

void fcp_update_redial_capability() {
  std::lock_guard<std::recursive_mutex> guard(fcp_lock);
  capset_set_fcp_redial(g_parsed_redial_capability);
}

const char* fcp_get_version_stamp() {
  // One copy per thread keeps the returned pointer usable after the lock is released. The same
  // thread's next call overwrites it.
  thread_local char copy[kVersionMax + 1];
  std::lock_guard<std::recursive_mutex> guard(fcp_lock);
  sstrncpy(copy, g_fp_version_stamp, sizeof(copy));
  return copy;
}

int fcp_get_features(fcp_feature_def_t* out, int capacity) {
  std::lock_guard<std::recursive_mutex> guard(fcp_lock);
  int count = 0;
  // With three entries and a capacity of 2, the first two are copied and 2 is returned. A capacity
  // of zero or less never touches out.
  for (int i = 0; i <= fcp_index && count < capacity; ++i) out[count++] = cc_feat_control_policy[i];
  return count;
}
