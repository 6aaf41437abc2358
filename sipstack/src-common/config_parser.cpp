// The stack's reader of the device-configuration document.

#include "sipstack/src-common/config_parser.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_socket.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/src-common/config.h"

// Reads a device-configuration document with libxml2 and either applies it or compares it with the
// live settings. config_parser_main walks the tree and gives elements to element_step, which maps
// names to config ids or passes sections to their own readers. While apply_config is 0, values go
// into a fresh block that replaces the live one at the end; otherwise a difference that counts
// just sets apply_config_result to 1. Server ports, security mode and multi-level settings collect
// in file-level variables during the walk and are resolved after it, so that order must stay.
uint8_t apply_config = 0;
// The parser moves this to 1 when a compare run finds a difference and never sets it back, so a
// caller that wants a fresh answer has to reset it before parsing.
int32_t apply_config_result = 2;
int32_t security_mode = 1;
// Room for 80 characters and the terminator. Written in set mode alone, so during a compare run it
// still holds the stamp of the last applied document.
char g_cfg_version_stamp[81] = "";
char defaultDomain[256] = "";
char dialTemplateFile[256] = "";
char fcpTemplateFile[256] = "";

namespace {

constexpr const char* kDocumentName = "noname.xml";
constexpr int kWorkText = 512;
// One more than the three servers that have config ids: a fourth name is stored and counted, but
// the loops that write settings stop at index 2.
constexpr int kMaxServers = 4;
// No network access and no entity expansion while reading a downloaded document.
constexpr int kXmlOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

struct ml_config_t {
  int32_t id;
  std::string name;
  std::string vendor;
  std::string common;
  std::string enterprise;
};
// Slot 0 holds the video capability and slot 1 the speaker setting. The slot with id -1 matches
// neither id that the section reader passes, so its columns stay empty there.
ml_config_t mlConfigs[3] = {{0, "", "", "", ""}, {1, "", "", "", ""}, {-1, "", "", "", ""}};

// Filled by the server group reader and read again after the walk by
// update_security_mode_and_ports, because which port applies depends on a security mode that may
// come later in the document. Both port arrays share their index with names.
struct {
  char names[kMaxServers][kWorkText];
  int count;
  int sip_port[kMaxServers];
  int secure_sip_port[kMaxServers];
} servers;

int line = -1;  // 0-based line whose line-list elements are read; -1 none
bool lineConfig = false;
bool proxyConfig = false;
bool portConfig = false;
char autoRegistrationName[129] = "";
// True means video is to be turned off: config_parser_main passes the negated flag to the media
// layer. It is reset at the start of each parse, so a document without a video setting leaves
// video on.
bool media_update_flag = false;

enum section_e { SECTION_VENDOR, SECTION_COMMON, SECTION_ENTERPRISE };

// Decides between the two modes everywhere in this file. When it is true, setters write to the
// block they are given; when it is false, block is the live block and must not be written.
bool set_mode() { return apply_config == 0; }

std::string node_text(xmlDocPtr doc, xmlNodePtr node) {
  xmlChar* value = xmlNodeListGetString(doc, node->children, 1);
  if (!value) return std::string();
  std::string text(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

// Unlike node_text, this tells a null result from libxml2 apart from a string, so callers can skip
// an element without a value instead of storing an empty one. The output string is left untouched
// when it returns false.
bool has_text(xmlDocPtr doc, xmlNodePtr node, std::string* text) {
  xmlChar* value = xmlNodeListGetString(doc, node->children, 1);
  if (!value) return false;
  *text = reinterpret_cast<const char*>(value);
  xmlFree(value);
  return true;
}

// The type test comes first so that loops over raw child lists may pass text and comment nodes
// too. The comparison is case-sensitive.
bool named(xmlNodePtr node, const char* name) {
  return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

const char* node_name(xmlNodePtr node) { return reinterpret_cast<const char*>(node->name); }

// Visits the node, its descendants, then the nodes that follow it under the same parent with
// theirs; each node before its children.
template <typename Visitor>
void walk_following(xmlNodePtr start, Visitor&& visit) {
  for (xmlNodePtr node = start; node; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    // A return inside the visitor ends the visit of this one node only; its children and later
    // siblings still follow. State that the visitor sets on a parent, such as the current line
    // number, is therefore in place when the children arrive.
    visit(node);
    if (node->children) walk_following(node->children, visit);
  }
}

// Reads the live value of an id (32-bit forms).
int32_t live_int(int id) {
  // Starts at 0 so that a read which writes nothing yields 0 and not an undefined number.
  int32_t value = 0;
  config_get_value(id, &value, sizeof(value));
  return value;
}

// Takes the two numbers in the order the format prints them, since the int format shows the new
// value first and the boolean and byte formats show the old one first. For a secret id the notice
// leaves out the numbers altogether.
void report_changed_number(int id, const char* name, const char* format, int32_t first, int32_t second) {
  apply_config_result = 1;
  int32_t old_value = live_int(id);
  print_config_value(id, "changed Get Val", prot_cfg_table[id].name, &old_value, 4);
  if (g_DEFDebug) {
    if (config_is_secret(id)) {
      notice_msg("CFG : %s : config %s[%d] changed.\n", "compare_or_set_value", name, id);
    } else {
      notice_msg(format, "compare_or_set_value", name, id, first, second);
    }
  }
}

// Common path of the numeric setters. In set mode it writes without looking at the old value. In
// compare mode it ignores ids outside the restart list, then flags a difference from the live
// value; block is not used on that path.
void compare_or_set_32(int id, void* block, int32_t value, const char* name, const char* format, bool new_first) {
  if (set_mode()) {
    config_set_value(block, id, &value, sizeof(value));
    return;
  }
  if (!is_cfgid_in_restart_list(id)) return;
  int32_t old_value = live_int(id);
  if (old_value == value) return;
  report_changed_number(id, name, format, new_first ? value : old_value, new_first ? old_value : value);
}

int atoi_text(const std::string& text) { return atoi(text.c_str()); }

}  // namespace

// Tells which ids count as a change in compare mode. Ids from CFGID_DEVICE_KEY_COUNT up to
// MAX_CONFIG_ID all count, except the call-forward and retrieval-prefix ranges, which hold one id
// per line. Lower ids count only if listed below: 8 lies in 6 to 24 and counts, while 28 is not
// listed, so a changed callHoldRingback goes unreported. A new setting that must be noticed has to
// be added here.
boolean is_cfgid_in_restart_list(int id) {
  if (id >= CFGID_DEVICE_KEY_COUNT && id <= MAX_CONFIG_ID) {
    if (id >= CFGID_LINE_CfwdAll && id < CFGID_LINE_CfwdAll + MAX_CONFIG_LINES) return FALSE;
    if (id >= CFGID_LINE_retrievalPrefix && id < CFGID_LINE_retrievalPrefix + MAX_CONFIG_LINES) return FALSE;
    return TRUE;
  }
  if (id == 0 || (id >= 6 && id <= 24) || id == 26 || id == 34 || id == 35 || (id >= 37 && id <= 39) ||
      (id >= 43 && id <= 48) || id == 56 || id == 58 || id == 59 || id == 68 || (id >= 70 && id <= 73) ||
      (id >= 75 && id <= 77) || id == 87 || id == 107) {
    return TRUE;
  }
  return FALSE;
}

void compare_or_set_boolean_value(int id, void* block, int32_t value, const char* name) {
  compare_or_set_32(id, block, value, name, "CFG : %s : config %s[%d] changed. Old value=%d new value=%d\n", false);
}

// Keeps the low eight bits before storing or comparing, so 300 becomes 44 and -1 becomes 255.
// Masking first matters in compare mode, where the unmasked number would differ from the stored
// one on every run.
void compare_or_set_byte_value(int id, void* block, int32_t value, const char* name) {
  compare_or_set_32(id, block, value & 0xFF, name, "CFG : %s : config %s[%d] changed. Old value=%d new value=%d\n",
                    false);
}

void compare_or_set_int_value(int id, void* block, int32_t value, const char* name) {
  compare_or_set_32(id, block, value, name, "CFG : %s : config %s[%d] changed. new value=%d Old value=%d\n", true);
}

// A null text is treated as an empty string in both modes. In compare mode an equal text returns
// before anything is flagged or logged, and secret ids show the mask in the notice in place of
// both texts.
void compare_or_set_string_value(int id, void* block, const char* text, const char* name) {
  if (set_mode()) {
    config_set_string(block, id, text ? text : "");
    return;
  }
  if (!is_cfgid_in_restart_list(id)) return;
  char old_text[kWorkText] = "";
  const var_t* row = &prot_cfg_table[id];
  // A setting wider than the buffer is not read, so its old text stays empty and any non-empty new
  // text then counts as a change.
  if (row->size <= sizeof(old_text)) config_get_string(id, old_text, sizeof(old_text));
  if (strcmp(old_text, text ? text : "") == 0) return;
  apply_config_result = 1;
  print_config_value(id, "changed Get Val", row->name, old_text, static_cast<int>(row->size));
  if (g_DEFDebug) {
    bool secret = config_is_secret(id);
    notice_msg("CFG : %s : config %s[%d] changed. new value=%s Old value=%s\n", "compare_or_set_string_value", name, id,
               secret ? CFG_MASKED_TEXT : (text ? text : ""), secret ? CFG_MASKED_TEXT : old_text);
  }
}

namespace {

// Stores one section's value in the column for that section, so the same setting can arrive from
// all three sections without one overwriting another. The choice between them is made later, once
// the walk is done. The name is shared by the columns and keeps the last element written.
void update_multi_level(section_e section, int id, const char* name, const char* value) {
  for (auto& slot : mlConfigs) {
    if (slot.id != id) continue;
    slot.name = name ? name : "";
    std::string& column = section == SECTION_VENDOR ? slot.vendor : section == SECTION_COMMON ? slot.common : slot.enterprise;
    column = value ? value : "";
    return;
  }
  err_msg("CFG : %s :  !!! cfgId %d not found !!!\n", "updateMultiLevelConfig", id);
}

}  // namespace

void updateVendorConfig(int id, const char* name, const char* value) { update_multi_level(SECTION_VENDOR, id, name, value); }
void updateCommonConfig(int id, const char* name, const char* value) { update_multi_level(SECTION_COMMON, id, name, value); }
void updateEnterpriseConfig(int id, const char* name, const char* value) {
  update_multi_level(SECTION_ENTERPRISE, id, name, value);
}

namespace {

// C. The line list.
void config_set_sipline_properties(xmlDocPtr doc, xmlNodePtr start, void* block, bool listed[MAX_CONFIG_LINES]) {
  static const char fname[] = "config_set_sipline_properties";
  // F_LOWBIT keeps the lowest bit, so 3 gives 1 and 2 gives 0. F_TRUE accepts exactly "true" and
  // turns other text into 0. F_LABEL bypasses the config block, and F_NONE recognises and logs an
  // element without storing it.
  enum form_e { F_INT, F_TEXT, F_LOWBIT, F_TRUE, F_BYTE, F_LABEL, F_NONE };
  static const struct {
    const char* element;
    int base;
    form_e form;
  } rules[] = {
      {"featureID", CFGID_LINE_Feat, F_INT},
      {"featureLabel", 0, F_LABEL},
      {"name", CFGID_LINE_Name, F_TEXT},
      {"displayName", CFGID_LINE_DisplayName, F_TEXT},
      {"proxy", CFGID_LINE_ProxyAddr, F_TEXT},
      {"port", CFGID_LINE_ProxyPort, F_INT},
      {"authName", CFGID_LINE_AuthName, F_TEXT},
      {"authPassword", CFGID_LINE_Passwd, F_TEXT},
      {"contact", CFGID_LINE_Contact, F_TEXT},
      {"maxNumCalls", CFGID_LINE_MNC, F_INT},
      {"busyTrigger", CFGID_LINE_BT, F_INT},
      {"autoAnswerEnabled", CFGID_LINE_AAns, F_LOWBIT},
      {"autoAnswerMode", CFGID_LINE_AAnsMode, F_TEXT},
      {"callWaiting", CFGID_LINE_CWait, F_LOWBIT},
      {"sharedLine", CFGID_LINE_Shared, F_TRUE},
      {"messageWaitingLampPolicy", CFGID_LINE_MWILamp, F_BYTE},
      {"messageWaitingAMWI", CFGID_LINE_AMWI, F_BYTE},
      {"ringSettingIdle", CFGID_LINE_RingIdle, F_BYTE},
      {"ringSettingActive", CFGID_LINE_RingActive, F_BYTE},
      {"callFwdAll", CFGID_LINE_CfwdAll, F_TEXT},
      {"speedDialNumber", CFGID_LINE_speedDialNumber, F_TEXT},
      {"speedDialIndex", CFGID_LINE_speedDialIndex, F_INT},
      {"retrievalPrefix", CFGID_LINE_retrievalPrefix, F_TEXT},
      {"messagesNumber", CFGID_LINE_messagesNumber, F_TEXT},
      {"callerName", CFGID_LINE_callerName, F_TRUE},
      {"callerNumber", CFGID_LINE_callerNumber, F_TRUE},
      {"redirectedNumber", CFGID_LINE_redirectedNumber, F_TRUE},
      {"dialedNumber", CFGID_LINE_dialedNumber, F_TRUE},
      {"featureOptionMask", CFGID_LINE_featureOptionMask, F_INT},
      {"autoAnswer", 0, F_NONE},
  };
  walk_following(start, [&](xmlNodePtr node) {
    if (named(node, "line")) {
      // Cleared before the attribute is read, so that a line with a missing or out-of-range button
      // has its settings dropped and does not overwrite the previous line.
      line = -1;
      xmlChar* button = xmlGetProp(node, reinterpret_cast<const xmlChar*>("button"));
      if (button) {
        int value = atoi(reinterpret_cast<const char*>(button));
        xmlFree(button);
        if (ConfigDebug) buginf("CFG : %s : line  %d\n", fname, value);
        if (value >= 1 && value <= MAX_CONFIG_LINES) {
          line = value - 1;
          listed[line] = true;
        }
      }
      xmlChar* index = xmlGetProp(node, reinterpret_cast<const xmlChar*>("lineIndex"));
      if (index) {
        int value = atoi(reinterpret_cast<const char*>(index));
        xmlFree(index);
        if (ConfigDebug) buginf("CFG : %s : lineIndex  %d\n", fname, value);
        // Depends on the button attribute having been handled above; without a valid button there
        // is no slot for the index to go to.
        if (line >= 0) compare_or_set_int_value(CFGID_LINE_Index + line, block, value, "lineIndex");
      }
      return;
    }
    for (const auto& rule : rules) {
      if (!named(node, rule.element)) continue;
      std::string text = node_text(doc, node);
      if (ConfigDebug) {
        // The account name and password are masked in the trace, although the real text still goes
        // to the setter below.
        bool secret = rule.base == CFGID_LINE_Passwd || rule.base == CFGID_LINE_AuthName;
        buginf("CFG : %s : %s  %s\n", fname, rule.element, secret ? CFG_MASKED_TEXT : text.c_str());
      }
      if (line < 0) return;
      int id = rule.base + line;
      switch (rule.form) {
        case F_INT: compare_or_set_int_value(id, block, atoi_text(text), rule.element); break;
        case F_TEXT: compare_or_set_string_value(id, block, text.c_str(), rule.element); break;
        case F_LOWBIT: compare_or_set_byte_value(id, block, atoi_text(text) & 1, rule.element); break;
        case F_TRUE: compare_or_set_boolean_value(id, block, text == "true" ? 1 : 0, rule.element); break;
        case F_BYTE: compare_or_set_byte_value(id, block, atoi_text(text), rule.element); break;
        case F_LABEL:
          // The label is kept outside the config block and takes effect at once, so a compare run
          // must not touch it. The call takes the 1-based line number.
          if (set_mode()) ccsnap_set_line_label(line + 1, text.c_str());
          break;
        case F_NONE: break;
      }
      return;
    }
  });
}

// Handles lines that have a feature in the live config but no longer appear in the document. Set
// mode writes feature 0 for them and compare mode flags the removal as a change. A line whose live
// feature is already 0 is skipped, because there is nothing to remove.
void update_sipline_properties(void* block, const bool listed[MAX_CONFIG_LINES]) {
  for (int index = 0; index < MAX_CONFIG_LINES; ++index) {
    if (listed[index]) continue;
    int32_t old_feature = live_int(CFGID_LINE_Feat + index);
    if (old_feature == 0) continue;
    if (set_mode()) {
      int32_t zero = 0;
      config_set_value(block, CFGID_LINE_Feat + index, &zero, sizeof(zero));
    } else {
      apply_config_result = 1;
      if (g_DEFDebug) {
        notice_msg("CFG : %s : line-feauture removed for line %d.  Old value=%d new value=%d\n",
                   "update_sipline_properties", index + 1, old_feature, 0);
      }
    }
  }
}

// D. The branch server.
void config_set_bocq_properties(xmlDocPtr doc, xmlNodePtr node, void* block) {
  static const char fname[] = "config_set_bocq_properties";
  std::string address;
  std::string option;
  int port = 5060;
  bool secure = false;
  for (xmlNodePtr child = node->children; child; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    std::string text = node_text(doc, child);
    if (named(child, "sipIpAddr1")) {
      address = text.substr(0, kWorkText - 1);
    } else if (named(child, "sipPort1")) {
      port = atoi_text(text);
    } else if (named(child, "bocqOption")) {
      option = text.substr(0, kWorkText - 1);
    } else if (named(child, "isSecure")) {
      secure = text == "true";
    } else {
      continue;
    }
    if (ConfigDebug) buginf("CFG : %s : %s  %s\n", fname, node_name(child), text.c_str());
  }
  bool valid = true;
  // The gateway found on the platform replaces whatever address the document gave. If none is
  // found the entry is marked invalid, but the address read from the document is still stored.
  if (option == "Use Default Gateway") {
    char gateway[kWorkText] = "";
    platGetDefaultGW(gateway);
    if (gateway[0]) {
      if (g_DEFDebug) notice_msg("CFG : %s : Substituting default gateway for BOCQ case", fname);
      address = gateway;
    } else {
      if (g_DEFDebug) notice_msg("CFG : %s : No valid default gateway configured", fname);
      valid = false;
    }
  } else if (option == "Disable") {
    if (g_DEFDebug) notice_msg("CFG : %s : BOCQ is not configured.", fname);
    // Clearing the address and the secure flag as well as the valid flag makes a compare run see a
    // switch to "Disable" in each of those settings that is in the restart list.
    address.clear();
    secure = false;
    valid = false;
  }
  int32_t old_port = live_int(CFGID_brixaBocq_sipPort);
  compare_or_set_string_value(CFGID_brixaBocqIpAddr, block, address.c_str(), "sipIpAddr1");
  compare_or_set_int_value(CFGID_brixaBocq_sipPort, block, port, "sipPort1");
  compare_or_set_boolean_value(CFGID_brixaBocq_isValid, block, valid ? 1 : 0, "bocqValid");
  compare_or_set_boolean_value(CFGID_isBOCQSecure, block, secure ? 1 : 0, "isSecure");
  // Adds a port check that does not depend on the restart list. It fires for a secure server whose
  // live port was something other than 5060: going from 5061 to 5071 sets the result to 1, whereas
  // going from 5060 to 5061 is not flagged by this test.
  if (!set_mode() && secure && port != old_port && old_port != 5060) {
    apply_config_result = 1;
    print_config_value(CFGID_brixaBocq_sipPort, "changed Get Val", "brixaBocq_sipPort", &old_port, 4);
    if (g_DEFDebug) {
      notice_msg("CFG : %s : config %s[%d] changed. Old value=%d new value=%d\n", "compare_or_set_boolean_value",
                 "sipBocqPort", CFGID_brixaBocq_sipPort, old_port, port);
    }
  }
}

// E. The server group.
void config_process_brixa_properties(xmlDocPtr doc, xmlNodePtr node, void* block) {
  static const char fname[] = "config_process_brixa_properties";
  memset(&servers, 0, sizeof(servers));
  // Preset so that a server without port elements still gets 5060 and 5061 when the ports are
  // written after the walk.
  for (int i = 0; i < kMaxServers; ++i) {
    servers.sip_port[i] = 5060;
    servers.secure_sip_port[i] = 5061;
  }
  char tftp[kWorkText] = "";
  platGetTFTPAddr(tftp);
  if (tftp[0]) {
    compare_or_set_string_value(CFGID_brixaTftp_ipAddr, block, tftp, "tftpAddress");
  } else {
    err_msg("CFG : %s : No valid TFTP server configured", fname);
  }
  walk_following(node, [&](xmlNodePtr child) {
    std::string text;
    if (!has_text(doc, child, &text)) return;
    // The count moves on only when a name is stored, so the ports of a server must come before its
    // name. With sipPort 5070 followed by processNodeName "a", both land at index 0 and the count
    // becomes 1; a sipPort read after that belongs to index 1.
    int index = servers.count;
    if (named(child, "processNodeName")) {
      if (servers.count >= kMaxServers) return;
      sstrncpy(servers.names[index], text.c_str(), kWorkText);
      servers.count++;
      if (ConfigDebug) buginf("CFG : %s : %s  %s: brixa_name[%d]=%s\n", fname, node_name(child), text.c_str(), index, text.c_str());
    } else if (named(child, "sipPort")) {
      if (index >= kMaxServers) return;
      servers.sip_port[index] = atoi_text(text);
      if (ConfigDebug) buginf("CFG : %s : %s  %s port[%d]=%d\n", fname, node_name(child), text.c_str(), index, servers.sip_port[index]);
    } else if (named(child, "securedSipPort")) {
      if (index >= kMaxServers) return;
      servers.secure_sip_port[index] = atoi_text(text);
      if (ConfigDebug) {
        buginf("CFG : %s : %s  %s secure_port[%d]=%d\n", fname, node_name(child), text.c_str(), index,
               servers.secure_sip_port[index]);
      }
    }
  });
  if (g_DEFDebug) {
    notice_msg("brixa0=%s brixa1=%s  brixa2=%s sip_port_0=%d sip_port_1=%d sip_port_2=%d length=%d", servers.names[0],
               servers.names[1], servers.names[2], servers.sip_port[0], servers.sip_port[1], servers.sip_port[2],
               static_cast<int>(strlen(servers.names[2])));
    notice_msg("brixa0=%s brixa1=%s  brixa2=%s sec_sip_port_0=%d sec_sip_port_1=%d sec_sip_port_2=%d length=%d",
               servers.names[0], servers.names[1], servers.names[2], servers.secure_sip_port[0],
               servers.secure_sip_port[1], servers.secure_sip_port[2], static_cast<int>(strlen(servers.names[2])));
  }
  bool later_set = false;
  bool first_set = false;
  static const int address_ids[] = {CFGID_brixa1_address, CFGID_brixa2_address, CFGID_brixa3_address};
  static const int valid_ids[] = {CFGID_brixa1_isValid, CFGID_brixa2_isValid, CFGID_brixa3_isValid};
  for (int i = 2; i >= 0; --i) {
    zpr_ip_addr_t found = {};
    // A server that is unnamed or does not resolve is passed over. In set mode its valid flag then
    // keeps the 0 that config_parser_main wrote beforehand; in compare mode it is not compared at
    // all.
    if (servers.names[i][0] == '\0' || dnsGetHostByName(servers.names[i], &found, 100, 1) != 0) continue;
    compare_or_set_string_value(address_ids[i], block, servers.names[i], "processNodeName");
    compare_or_set_boolean_value(valid_ids[i], block, 1, "processNodeName");
    if (i == 0) first_set = true; else later_set = true;
  }
  // Reached with both flags false only when no server resolved. A single resolved server, in any
  // position, is enough to prevent the substitution.
  if (!first_set && !later_set) {
    if (tftp[0]) {
      if (ConfigDebug) buginf("CFG : %s : No valid BRIXAs configured. Substituting TFTP server for BRIXA", fname);
      compare_or_set_string_value(CFGID_brixa1_address, block, tftp, "tftpAddress");
      compare_or_set_boolean_value(CFGID_brixa1_isValid, block, 1, "tftpAddress");
    } else {
      err_msg("CFG : %s : No valid TFTP server configured", fname);
    }
  }
  // The guard is needed because these are direct writes: in compare mode block is the live
  // configuration.
  if (set_mode()) {
    uint8_t mac[6] = {};
    platGetMacAddr(reinterpret_cast<char*>(mac));
    if (ConfigDebug) {
      buginf("CFG : %s : : MAC Address IS:  %x:%x:%x:%x:%x:%x  \n", "config_get_mac_addr", mac[0], mac[1], mac[2],
             mac[3], mac[4], mac[5]);
    }
    config_set_value(block, CFGID_myMacAddr, mac, 6);
    config_set_value(block, CFGID_myActiveMacAddr, mac, 6);
  }
}

// F. Multi-level sections.
void config_process_multi_level_config(xmlDocPtr doc, xmlNodePtr node, section_e section) {
  static const char fname[] = "config_process_multi_level_config";
  bool speaker_recorded = false;
  bool speaker_disabled = false;
  for (xmlNodePtr child = node->children; child; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    std::string text;
    if (!has_text(doc, child, &text)) continue;
    if (ConfigDebug) buginf("CFG : %s : %s tag %s, XML node type %d, value %s", fname, "", node_name(child), child->type, text.c_str());
    int id = -1;
    if (named(child, "videoCapability")) {
      id = 0;
    } else if (named(child, "disableSpeaker") || named(child, "disableSpeakerAndHeadset")) {
      bool disabled = text == "true";
      if (speaker_recorded) {
        if (speaker_disabled) {
          if (!disabled && ConfigDebug) {
            buginf("CFG : %s : Ignoring value %s for %s.  Another config takes precidence.", fname, text.c_str(),
                   node_name(child));
          }
          continue;
        }
        // The recorded value is "false" here, so another "false" adds nothing and only a "true"
        // may replace it.
        if (!disabled) continue;
        if (ConfigDebug) buginf("CFG : %s : Ignoring previous value. Speaker being set to disabled.", fname);
      }
      speaker_recorded = true;
      speaker_disabled = disabled;
      id = 1;
    } else {
      continue;
    }
    if (ConfigDebug) buginf("CFG : %s : %s setting %s for %s config id %d", fname, "", text.c_str(), node_name(child), id);
    switch (section) {
      case SECTION_VENDOR: updateVendorConfig(id, node_name(child), text.c_str()); break;
      case SECTION_COMMON: updateCommonConfig(id, node_name(child), text.c_str()); break;
      case SECTION_ENTERPRISE: updateEnterpriseConfig(id, node_name(child), text.c_str()); break;
    }
  }
}

// Picks the first non-empty column in the order vendor, common, enterprise. Being present is what
// counts: a vendor "false" beats an enterprise "true" and leaves the speaker enabled. It has to
// run after the whole document is walked, since the sections may come in any order.
void compare_or_set_multi_level_config_value(void* block) {
  static const char fname[] = "compare_or_set_multi_level_config_value";
  for (const auto& slot : mlConfigs) {
    const std::string& value = !slot.vendor.empty() ? slot.vendor : !slot.common.empty() ? slot.common : slot.enterprise;
    if (value.empty()) continue;
    if (ConfigDebug) buginf("CFG : %s :  %s is being set to %s\n", fname, slot.name.c_str(), value.c_str());
    if (slot.id == 1) {
      // The document says whether to disable the speaker while the setting says whether it is
      // enabled, hence the inversion: "true" stores 0 and other text stores 1.
      compare_or_set_int_value(CFGID_speakerEnabled, block, value == "true" ? 0 : 1, slot.name.c_str());
    } else if (slot.id == 0) {
      // The document's video setting is taken into account only when the host has not enabled
      // video itself. Then "1" keeps video on and other text turns it off.
      if (!ccapp_host_enabled_video()) {
        media_update_flag = value != "1";
        if (ConfigDebug) {
          buginf("CFG : %s :  setting %d for %s or config id %d\n", fname, media_update_flag ? 1 : 0,
                 slot.name.c_str(), slot.id);
        }
      }
    } else {
      if (ConfigDebug) buginf("CFG : %s :  config id %d at index %d not found in table\n", fname, slot.id, 2);
    }
  }
}

// G. Call-history services.
void config_process_phone_services(xmlDocPtr doc, xmlNodePtr node) {
  static const char fname[] = "config_process_phone_services";
  bool placed = false, received = false, missed = false;
  for (xmlNodePtr child = node->children; child; child = child->next) {
    if (named(child, "provisioning")) {
      std::string text = node_text(doc, child);
      if (ConfigDebug) buginf("CFG : %s :  provisioning value=%s\n", fname, text.c_str());
      if (text == "1") {
        // Returning here skips the final call, so a provisioning value of "1" switches off all
        // three lists even when service entries came before it.
        ccsnap_set_phone_services_provisioning(FALSE, FALSE, FALSE);
        return;
      }
    } else if (named(child, "phoneService")) {
      for (xmlNodePtr item = child->children; item; item = item->next) {
        if (!named(item, "url")) continue;
        std::string url = node_text(doc, item);
        if (ConfigDebug) buginf("CFG : %s :  processing node %s value=%s\n", fname, node_name(item), url.c_str());
        if (url == "Application:Kestrava/PlacedCalls") placed = true;
        if (url == "Application:Kestrava/ReceivedCalls") received = true;
        if (url == "Application:Kestrava/MissedCalls") missed = true;
      }
    }
  }
  ccsnap_set_phone_services_provisioning(missed, placed, received);
}

// B. One element.
void element_step(xmlDocPtr doc, xmlNodePtr node, const std::string& text, void* block) {
  static const char fname[] = "config_parse_element";
  // F_BOOL needs exactly "true", while F_TRUEPREFIX compares the first four characters without
  // regard to case, so "TRUE" gives 1 there and 0 under F_BOOL. F_ONE_OR_THREE maps 1 and 3 to 1
  // and other numbers to 0.
  enum form_e { F_INT, F_LOWBIT, F_TRUEPREFIX, F_BYTE, F_BOOL, F_ONE_OR_THREE, F_TEXT };
  static const struct {
    const char* element;
    int id;
    form_e form;
  } rules[] = {
      {"startMediaPort", 0, F_INT}, {"stopMediaPort", 1, F_INT}, {"dndReminderTimer", 5, F_INT},
      {"dtmfAvtPayload", 8, F_INT}, {"dtmfDbLevel", 9, F_INT}, {"sipRetx", 10, F_INT},
      {"sipInviteRetx", 11, F_INT}, {"timerT1", 12, F_INT}, {"timerT2", 13, F_INT},
      {"timerInviteExpires", 14, F_INT}, {"timerRegisterExpires", 15, F_INT}, {"backupProxyPort", 18, F_INT},
      {"emergencyProxyPort", 20, F_INT}, {"outboundProxyPort", 22, F_INT}, {"callHoldRingback", 28, F_INT},
      {"timerRegisterDelta", 34, F_INT}, {"maxRedirects", 35, F_INT}, {"connectionMonitorDuration", 60, F_INT},
      {"timerKeepAliveExpires", 70, F_INT}, {"timerSubscribeExpires", 71, F_INT},
      {"timerSubscribeDelta", 72, F_INT}, {"transportLayerProtocol", 73, F_INT}, {"kpml", 74, F_INT},
      {"voipControlPort", 77, F_INT}, {"autoAnswerTimer", 82, F_INT}, {"offhookToFirstDigitTimer", 84, F_INT},
      {"silentPeriodBetweenCallWaitingBursts", 85, F_INT}, {"ringSettingBusyStationPolicy", 86, F_INT},
      {"dscpForCm2Dvce", 87, F_INT}, {"rollover", 90, F_INT}, {"blfAudibleAlertSettingOfIdleStation", 92, F_INT},
      {"blfAudibleAlertSettingOfBusyStation", 93, F_INT}, {"joinAcrossLines", 95, F_INT},
      {"dscpForAudio", 97, F_INT}, {"dscpVideo", 101, F_INT}, {"T302Timer", 103, F_INT},
      {"callLogBlfEnabled", 67, F_LOWBIT}, {"remoteCcEnable", 68, F_TRUEPREFIX}, {"dndCallAlert", 4, F_BYTE},
      {"registerWithProxy", 16, F_BOOL}, {"natRecievedProcessing", 23, F_BOOL}, {"cnfJoinEnabled", 25, F_BOOL},
      {"remotePartyID", 26, F_BOOL}, {"semiAttendedTransfer", 27, F_BOOL}, {"stutterMsgWaiting", 29, F_BOOL},
      {"callStats", 31, F_BOOL}, {"localCfwdEnable", 33, F_BOOL}, {"rfc2543Hold", 36, F_BOOL},
      {"retainForwardInformation", 69, F_BOOL}, {"natEnabled", 75, F_BOOL}, {"enableVad", 80, F_BOOL},
      {"autoAnswerAltBehavior", 81, F_BOOL}, {"autoAnswerOverride", 83, F_BOOL},
      {"transferOnhookEnabled", 89, F_BOOL}, {"autoCallPickupEnable", 94, F_BOOL},
      {"callerIdBlocking", 2, F_ONE_OR_THREE}, {"anonymousCallBlock", 3, F_ONE_OR_THREE},
      {"preferredCodec", 6, F_TEXT}, {"dtmfOutofBand", 7, F_TEXT}, {"backupProxy", 17, F_TEXT},
      {"emergencyProxy", 19, F_TEXT}, {"outboundProxy", 21, F_TEXT}, {"callPickupURI", 61, F_TEXT},
      {"callPickupListURI", 62, F_TEXT}, {"callPickupGroupURI", 63, F_TEXT}, {"meetMeServiceURI", 64, F_TEXT},
      {"callForwardURI", 65, F_TEXT}, {"abbreviatedDialURI", 66, F_TEXT}, {"natAddress", 76, F_TEXT},
      {"externalNumberMask", 109, F_TEXT}, {"resourcePriorityNamespaceNetworkDomain", 113, F_TEXT},
      {"mlppDomainId", 114, F_TEXT}, {"mlppIndicationStatus", 115, F_TEXT}, {"preemption", 116, F_TEXT},
      {"executiveOverridePreemptable", 117, F_TEXT}, {"dscpForPriorityAudio", 118, F_TEXT},
      {"dscpForImmediateAudio", 119, F_TEXT}, {"dscpForFlashAudio", 120, F_TEXT},
      {"dscpForFlashOverrideAudio", 121, F_TEXT}, {"dscpForExecutiveOverrideAudio", 122, F_TEXT},
      {"dscpForPriorityVideo", 123, F_TEXT}, {"dscpForImmediateVideo", 124, F_TEXT},
      {"dscpForFlashVideo", 125, F_TEXT}, {"dscpForFlashOverrideVideo", 126, F_TEXT},
      {"dscpForExecutiveOverrideVideo", 127, F_TEXT},
  };
  const char* name = node_name(node);
  for (const auto& rule : rules) {
    if (strcmp(rule.element, name) != 0) continue;
    int number = atoi_text(text);
    switch (rule.form) {
      case F_INT: compare_or_set_int_value(rule.id, block, number, name); break;
      case F_LOWBIT: compare_or_set_int_value(rule.id, block, number & 1, name); break;
      case F_TRUEPREFIX:
        compare_or_set_int_value(rule.id, block, zpr_strncasecmp(text.c_str(), "true", 4) == 0 ? 1 : 0, name);
        break;
      case F_BYTE: compare_or_set_byte_value(rule.id, block, number, name); break;
      case F_BOOL: compare_or_set_boolean_value(rule.id, block, text == "true" ? 1 : 0, name); break;
      case F_ONE_OR_THREE: compare_or_set_boolean_value(rule.id, block, number == 1 || number == 3, name); break;
      case F_TEXT: compare_or_set_string_value(rule.id, block, text.c_str(), name); break;
    }
    return;
  }
  if (strcmp(name, "userInfo") == 0) {
    char lower[64];
    // A text of 64 characters or more is ignored and not cut short, which leaves room for the
    // terminator that the loop below copies along with the text.
    if (text.size() >= sizeof(lower)) return;
    // The cast to unsigned char is required because tolower is undefined for negative values other
    // than EOF, which bytes above 127 can become.
    for (size_t i = 0; i <= text.size(); ++i) lower[i] = static_cast<char>(tolower(static_cast<unsigned char>(text.c_str()[i])));
    compare_or_set_string_value(CFGID_userInfo, block, lower, name);
  } else if (strcmp(name, "autoRegistrationName") == 0) {
    sstrncpy(autoRegistrationName, text.c_str(), sizeof(autoRegistrationName));
  } else if (strcmp(name, "autoRegistration") == 0) {
    // The writes below go straight to the block with no compare path, so a compare run has to
    // leave here.
    if (!set_mode()) return;
    auto set_int = [block](int id, int32_t value) { config_set_value(block, id, &value, sizeof(value)); };
    // Line ids without an offset address the first line. These values share the block with
    // ordinary elements, so a later element of the same document can replace them.
    set_int(CFGID_LINE_Index, 1);
    set_int(CFGID_LINE_Feat, 9);
    config_set_string(block, CFGID_LINE_ProxyAddr, "USECORVANE");
    set_int(CFGID_LINE_ProxyPort, 5060);
    // Uses the name gathered so far, so autoRegistrationName has to come before autoRegistration
    // in the document.
    config_set_string(block, CFGID_LINE_Name, autoRegistrationName);
    set_int(CFGID_registerWithProxy, 1);
    set_int(CFGID_transportLayerProtocol, 2);
    set_int(CFGID_timerRegisterExpires, 3600);
    set_int(CFGID_sipRetx, 10);
    set_int(CFGID_sipInviteRetx, 6);
    set_int(CFGID_timerRegisterDelta, 5);
    set_int(CFGID_MaxRedirects, 70);
    set_int(CFGID_timerInviteExpires, 180);
    set_int(CFGID_timerSubscribeDelta, 5);
    set_int(CFGID_timerSubscribeExpires, 120);
    set_int(CFGID_remoteCcEnabled, 1);
    set_int(CFGID_voipControlPort, 5060);
  } else if (strcmp(name, "MissedCallLoggingOption") == 0) {
    if (set_mode()) calllogger_setMissedCallLoggingConfig(text.c_str());
  } else if (strcmp(name, "dialTemplate") == 0) {
    // Only the file name is kept here. The plan is fetched at the end of a set run, after the new
    // settings have gone live.
    sstrncpy(dialTemplateFile, text.c_str(), sizeof(dialTemplateFile));
  } else if (strcmp(name, "featurePolicyFile") == 0) {
    sstrncpy(fcpTemplateFile, text.c_str(), sizeof(fcpTemplateFile));
  } else if (strcmp(name, "deviceSecurityMode") == 0) {
    security_mode = atoi_text(text);
  } else if (strcmp(name, "organizationTopLevelDomain") == 0) {
    if (set_mode()) sstrncpy(defaultDomain, text.c_str(), sizeof(defaultDomain));
  } else if (strcmp(name, "versionStamp") == 0) {
    if (g_DEFDebug) notice_msg("CFG : %s : %s new=%s old=%s \n", fname, name, text.c_str(), g_cfg_version_stamp);
    // Keeps the stored stamp unchanged during a compare run, because the new document has not been
    // applied yet.
    if (!set_mode()) {
      if (ConfigDebug) buginf("CFG : %s : got NULL value for %s\n", fname, name);
      return;
    }
    if (text.size() > sizeof(g_cfg_version_stamp) - 1 && g_DEFDebug) {
      notice_msg("CFG : %s : config version %d, bigger than allocated space %d\n", fname,
                 static_cast<int>(text.size()), static_cast<int>(sizeof(g_cfg_version_stamp) - 1));
    }
    sstrncpy(g_cfg_version_stamp, text.c_str(), sizeof(g_cfg_version_stamp));
  } else if (strcmp(name, "sipLines") == 0) {
    // Starts all false for each line list, so that any line not marked during the read is treated
    // as removed.
    bool listed[MAX_CONFIG_LINES] = {};
    config_set_sipline_properties(doc, node, block, listed);
    update_sipline_properties(block, listed);
  } else if (strcmp(name, "bocqInfo") == 0) {
    config_set_bocq_properties(doc, node, block);
  } else if (strcmp(name, "corvaneGroup") == 0) {
    config_process_brixa_properties(doc, node, block);
  } else if (strcmp(name, "vendorConfig") == 0) {
    config_process_multi_level_config(doc, node, SECTION_VENDOR);
  } else if (strcmp(name, "commonConfig") == 0) {
    config_process_multi_level_config(doc, node, SECTION_COMMON);
  } else if (strcmp(name, "enterpriseConfig") == 0) {
    config_process_multi_level_config(doc, node, SECTION_ENTERPRISE);
  } else if (strcmp(name, "phoneServices") == 0) {
    config_process_phone_services(doc, node);
  }
}

// Calls element_step for elements that have text and goes down into children either way. That
// includes children of sections which a reader has already handled, so a name added to the table
// in element_step also fires when it occurs inside such a section.
void walk_document(xmlDocPtr doc, xmlNodePtr start, void* block) {
  for (xmlNodePtr node = start; node; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    std::string text;
    if (has_text(doc, node, &text)) element_step(doc, node, text, block);
    if (node->children) walk_document(doc, node->children, block);
  }
}

xmlDocPtr read_document(const char* source, boolean in_memory) {
  // Here source is the document itself and must end in a null byte, since its length is taken with
  // strlen; otherwise it is a file path.
  if (in_memory) return xmlReadMemory(source, static_cast<int>(strlen(source)), kDocumentName, nullptr, kXmlOptions);
  return xmlReadFile(source, nullptr, kXmlOptions);
}

void config_get_tld(xmlDocPtr doc, xmlNodePtr node) {
  for (; node; node = node->next) {
    std::string text;
    if (named(node, "organizationTopLevelDomain") && has_text(doc, node, &text)) {
      dnsSetOrgTld(text.c_str());
      return;
    }
    if (node->children) config_get_tld(doc, node->children);
  }
}

// Mode 1 becomes level 0, 2 becomes 1 and 3 becomes 2; an unknown mode falls back to level 0. Any
// level above 0 selects the secure port, so mode 2 with default ports stores level 1 and port 5061
// for each of the three servers. It must follow the walk, which supplies both the mode and the
// ports.
void update_security_mode_and_ports(void* block) {
  int level;
  switch (security_mode) {
    case 1: level = 0; break;
    case 2: level = 1; break;
    case 3: level = 2; break;
    default:
      level = 0;
      if (ConfigDebug) buginf("CFG : %s : unable to translate securite mode [%d]\n", "update_security_mode_and_ports", security_mode);
  }
  static const int level_ids[] = {CFGID_brixa1_securityLevel, CFGID_brixa2_securityLevel, CFGID_brixa3_securityLevel};
  static const int port_ids[] = {CFGID_brixa1_sipPort, CFGID_brixa2_sipPort, CFGID_brixa3_sipPort};
  for (int i = 0; i < 3; ++i) {
    compare_or_set_int_value(level_ids[i], block, level, "deviceSecurityMode");
    compare_or_set_int_value(port_ids[i], block, level != 0 ? servers.secure_sip_port[i] : servers.sip_port[i],
                             level != 0 ? "securedSipPort" : "sipPort");
  }
}

// Chooses between the default policy, the one already loaded and a new fetch. A proposed version
// equal to the current one saves the fetch; a null or empty proposal never counts as a match.
void config_parser_handle_fcp_file() {
  static const char fname[] = "config_parser_handle_fcp_file";
  if (fcpTemplateFile[0] == '\0') {
    if (ConfigDebug) buginf("CFG : %s : No FCP configured.  Setting default FCP\n", fname);
    CC_Config_setFcp(nullptr);
    return;
  }
  const char* proposed = ccapp_proposed_fcp_version();
  if (proposed && proposed[0] && strcmp(proposed, ccapp_fcp_version()) == 0) {
    if (ConfigDebug) buginf("CFG : %s : No need to refetch FCP.  Proposed Version Matches With Current [%s]\n", fname, proposed);
    return;
  }
  // The current policy is dropped before the fetch, so it is not in force while the new one loads.
  // A failed fetch resets it again, so nothing that attempt may have left behind stays.
  CC_Config_setFcp(nullptr);
  if (fcpFetchReq(0, fcpTemplateFile)) {
    if (ConfigDebug) buginf("CFG : %s : Applied fetched FCP with version=[%s]\n", fname, ccapp_fcp_version());
  } else {
    CC_Config_setFcp(nullptr);
    err_msg("CFG : %s : Unable to fetch FCP file=[%s].  Setting to default.\n", fname, fcpTemplateFile);
  }
}

}  // namespace

// Follows the same three choices as the policy file, but leaves the current plan in place until
// the fetch reports its result; only a failure puts the default back. It relies on
// dialTemplateFile from the latest parse.
void config_parser_set_dialplan() {
  static const char fname[] = "config_parser_handle_dialplan_file";
  if (dialTemplateFile[0] == '\0') {
    if (ConfigDebug) buginf("CFG : %s : No DP configured.  Setting default DP\n", fname);
    CC_Config_setDialPlan(nullptr, 0);
    return;
  }
  const char* proposed = ccapp_proposed_dialplan_version();
  if (proposed && proposed[0] && strcmp(proposed, ccapp_dialplan_version()) == 0) {
    if (ConfigDebug) buginf("CFG : %s : No need to refetch DP.  Proposed Version Matches With Current [%s]\n", fname, proposed);
    return;
  }
  if (dialPlanFetchReq(0, dialTemplateFile)) {
    if (ConfigDebug) buginf("CFG : %s : Applied fetched DP with version=[%s]\n", fname, ccapp_dialplan_version());
  } else {
    CC_Config_setDialPlan(nullptr, 0);
    err_msg("CFG : %s : Unable to fetch DP file=[%s].  Setting to default.\n", fname, dialTemplateFile);
  }
}

// Returns -1 for an empty source, a failed allocation or a document that cannot be read, and 0
// otherwise. In compare mode 0 says only that the run finished; whether something changed is told
// by apply_config_result.
int config_parser_main(const char* source, boolean in_memory) {
  static const char fname[] = "config_parser_main";
  // The document text holds the line passwords: it is never logged.
  if (ConfigDebug) buginf("CFG : %s : Config [%s] ; complete_config [%d]\n", fname, in_memory ? kDocumentName : (source ? source : ""), in_memory ? 1 : 0);
  if (!source || source[0] == '\0') {
    err_msg("CFG : %s : Received null/empty configuration to parse.\n", fname);
    return -1;
  }
  void* block = prot_cfg_block;
  char device_name[32] = "";
  if (set_mode()) {
    // Zeroed memory means a setting absent from the document ends up as 0 or empty, not as its
    // previous live value. Settings that need another default are written below, before the walk
    // can overwrite them.
    block = zpr_calloc(1, prot_cfg_block_size());
    if (!block) {
      err_msg("CFG : %s : Unable to allocate memory for tmp_prot_cfg_block\n", fname);
      return -1;
    }
    // Saved from the live configuration because the new block starts empty; it is written back
    // after the walk so the name survives the swap.
    config_get_value(CFGID_deviceName, device_name, sizeof(device_name));
    auto set_int = [block](int id, int32_t value) { config_set_value(block, id, &value, sizeof(value)); };
    set_int(CFGID_brixaBocq_isValid, 0);
    for (int id : {CFGID_brixa1_address, CFGID_brixa2_address, CFGID_brixa3_address}) config_set_string(block, id, "");
    for (int id : {CFGID_brixa1_isValid, CFGID_brixa2_isValid, CFGID_brixa3_isValid}) set_int(id, 0);
    set_int(CFGID_voipControlPort, 5060);
    set_int(CFGID_dtmfAvtPayload, 101);
    set_int(CFGID_timerRegisterDelta, 5);
    config_set_string(block, CFGID_LINE_AAnsMode, "Auto Answer with Speakerphone");
    set_int(CFGID_offhookToFirstDigitTimer, 15000);
    set_int(CFGID_speakerEnabled, 1);
    defaultDomain[0] = '\0';
  }
  // Cleared on every run so that a document without these elements leads to the defaults and does
  // not reuse file names from an earlier one.
  media_update_flag = false;
  dialTemplateFile[0] = '\0';
  fcpTemplateFile[0] = '\0';
  xmlDocPtr doc = read_document(source, in_memory);
  if (!doc) {
    err_msg("CFG : %s : Could not open %s\n", fname, in_memory ? kDocumentName : source);
    // In compare mode block is the live configuration, which must not be freed; only the temporary
    // block belongs to this function.
    if (block != prot_cfg_block) zpr_free(block);
    return -1;
  }
  // Without this, a section missing from the new document would leave its old values in place, and
  // they could win over the ones just read.
  for (auto& slot : mlConfigs) {
    slot.name.clear();
    slot.vendor.clear();
    slot.common.clear();
    slot.enterprise.clear();
  }
  mlConfigs[0].id = 0;
  mlConfigs[1].id = 1;
  xmlNodePtr root = xmlDocGetRootElement(doc);
  // Done as a separate pass ahead of the walk because server names are resolved during the walk,
  // and the element with the domain may come after the server group.
  if (dnsRequiresFQDN()) config_get_tld(doc, root);
  line = -1;
  walk_document(doc, root, block);
  if (g_DEFDebug) notice_msg("CFG : %s :  apply_config %d\n", "compare_or_set_multi_level_config_value", apply_config);
  if (set_mode()) compare_or_set_multi_level_config_value(block);
  update_security_mode_and_ports(block);
  xmlFreeDoc(doc);
  // A compare run ends here: everything below installs the new block or acts on it.
  if (!set_mode()) return 0;

  config_set_value(block, CFGID_deviceName, device_name, sizeof(device_name));
  config_set_string(block, CFGID_myIpAddr, ccapp_signaling_ip());
  config_set_string(block, CFGID_mediaIpAddr, ccapp_media_ip());
  uint8_t live_mac[6] = {};
  config_get_value(CFGID_myMacAddr, live_mac, sizeof(live_mac));
  // Looks at the live address, as the new block is not installed yet. A first byte of 0 is taken
  // to mean that no address is stored, so the platform is asked for it.
  if (live_mac[0] == 0) {
    uint8_t mac[6] = {};
    platGetMacAddr(reinterpret_cast<char*>(mac));
    config_set_value(block, CFGID_myMacAddr, mac, 6);
    config_set_value(block, CFGID_myActiveMacAddr, mac, 6);
  }
  if (g_DEFDebug) {
    notice_msg("CFG : %s : Set CFG: dev_name:%s signaling_ip:%s media_ip:%s \n", "postConfigParse", device_name,
               ccapp_signaling_ip(), ccapp_media_ip());
  }
  // The block is freed right after this call, so nothing may hold on to a pointer into it. The
  // steps that follow come after the swap and so run with the new settings live.
  config_replace_live_block(block);
  zpr_free(block);

  char name[129] = "";
  char password[129] = "";
  platGetAuthCreds(name, password);
  // Both parts are needed; with either one empty the credentials already held by the device are
  // left alone.
  if (name[0] && password[0]) CCAPI_Device_setDigestNamePasswd(0, name, password, FALSE);
  cc_media_update_video_cap(!media_update_flag);
  config_parser_set_dialplan();
  config_parser_handle_fcp_file();
  return 0;
}

// Checks, without storing any setting, that the line list has a usable name, a usable proxy and a
// port. The three may come from different lines. Each failure path records registration failure
// reason 3 before returning FALSE.
boolean is_config_valid(const char* source, boolean in_memory) {
  static const char fname[] = "config_minimum_check";
  if (!source || source[0] == '\0') {
    err_msg("CFG : %s : Could not open %s\n", "is_config_valid", in_memory ? kDocumentName : "");
    ccsip_update_last_reg_fail_reason(3);
    return FALSE;
  }
  xmlDocPtr doc = read_document(source, in_memory);
  if (!doc) {
    err_msg("CFG : %s : Could not open %s\n", "is_config_valid", in_memory ? kDocumentName : source);
    ccsip_update_last_reg_fail_reason(3);
    return FALSE;
  }
  line = -1;
  lineConfig = proxyConfig = portConfig = false;
  // Usable means neither empty nor the placeholder for an unprovisioned value. This applies to
  // name and proxy; for the port, having text is enough.
  auto usable = [](const std::string& text) { return !text.empty() && text != CFG_UNPROVISIONED; };
  // Held in a std::function because the lambda calls itself to search for the line list at any
  // depth.
  std::function<void(xmlNodePtr)> scan = [&](xmlNodePtr start) {
    for (xmlNodePtr node = start; node; node = node->next) {
      std::string text;
      if (named(node, "sipLines") && has_text(doc, node, &text)) {
        walk_following(node, [&](xmlNodePtr item) {
          std::string value;
          if (!has_text(doc, item, &value)) return;
          // Once a usable name is found, later ones are not looked at, so an unprovisioned line
          // further down cannot undo the result.
          if (named(item, "name") && !lineConfig) {
            lineConfig = usable(value);
            if (ConfigDebug) buginf("CFG : %s : %s  %s\n", fname, "name", value.c_str());
          } else if (named(item, "proxy") && !proxyConfig) {
            proxyConfig = usable(value);
            if (ConfigDebug) buginf("CFG : %s : %s  %s\n", fname, "proxy", value.c_str());
          } else if (named(item, "port")) {
            portConfig = true;
            if (ConfigDebug) buginf("CFG : %s : %s  %s\n", fname, "port", value.c_str());
          }
        });
      }
      if (node->children) scan(node->children);
    }
  };
  scan(xmlDocGetRootElement(doc));
  xmlFreeDoc(doc);
  if (lineConfig && proxyConfig && portConfig) return TRUE;
  err_msg("CFG : %s : Minimum Config check Failed!\n", "is_config_valid");
  ccsip_update_last_reg_fail_reason(3);
  return FALSE;
}
