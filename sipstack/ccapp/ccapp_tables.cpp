// The device record, the line and button tables, and the device feature updates.

#include "sipstack/ccapp/ccapp_tables.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sipstack/ccapp/capability_set.h"
#include "sipstack/ccapp/ccapi_call.h"
#include "sipstack/ccapp/ccapi_host.h"
#include "sipstack/ccapp/ccapi_line.h"
#include "sipstack/ccapp/ccapp_alarm.h"
#include "sipstack/ccapp/ccapp_events.h"
#include "sipstack/ccapp/ccapp_failover.h"
#include "sipstack/ccapp/ccapp_localize.h"
#include "sipstack/ccapp/ccapp_provider.h"
#include "sipstack/ccapp/ccapp_service.h"
#include "sipstack/ccapp/ccapp_session.h"
#include "sipstack/ccapp/fcp_parser.h"
#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_socket.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/sub_handler.h"

ccapi_device_snapshot_t g_deviceInfo;
ccapi_line_snapshot_t lineInfo[CCAPI_MAX_BUTTONS];
ccapi_feature_snapshot_t* featureInfo[CCAPI_MAX_BUTTONS];
std::atomic<int32_t> g_accessoryCfgInfo[2];
std::atomic<bool> g_missedCallLogging{true};
std::atomic<bool> g_placedCallLogging{true};
std::atomic<bool> g_receivedCallLogging{true};

namespace {

constexpr const char kModule[] = "SIP_CC_PROV";

// The call servers and feature buttons of every build, kept until the service is destroyed
// (the host may hold references to any of them).
std::vector<std::unique_ptr<ccapi_call_server_t>> server_generations;
std::vector<std::unique_ptr<ccapi_feature_snapshot_t>> feature_generations;

std::mutex labels_lock;
std::string lineLabels[CCAPI_MAX_BUTTONS];

std::string cfg_string(int id) {
  char text[1024];
  config_get_string(id, text, sizeof(text));
  return text;
}

std::string cfg_line_string(int base, int line) {
  char text[1024];
  config_get_line_string(base, text, line, sizeof(text));
  return text;
}

int32_t cfg_line_int(int base, int line) {
  int32_t value = 0;
  config_get_line_value(base, &value, sizeof(value), line);
  return value;
}

string_t new_text(const std::string& text) {
  if (text.empty()) return strlib_empty();
  string_t made = strlib_malloc(text.c_str(), -1, __FILE__, __LINE__);
  return made ? made : strlib_empty();
}

void free_text(string_t* slot) {
  if (*slot) strlib_free(*slot);
  *slot = strlib_empty();
}

ccapi_call_server_t* new_server(const std::string& name, int mode) {
  auto server = std::make_unique<ccapi_call_server_t>();
  server->name = new_text(name);
  server->status = 0;
  server->mode = mode;
  ccapi_call_server_t* raw = server.get();
  server_generations.push_back(std::move(server));
  return raw;
}

ccapi_feature_snapshot_t* new_feature(int feature_id, int button) {
  auto feature = std::make_unique<ccapi_feature_snapshot_t>();
  feature->feature_id = feature_id;
  feature->button = button;
  feature->speed_dial_number = strlib_empty();
  feature->speed_dial_index = 0;
  feature->contact = strlib_empty();
  feature->name = strlib_empty();
  feature->retrieval_prefix = strlib_empty();
  feature->feature_option_mask = 0;
  feature->blf_state = 0;
  ccapi_feature_snapshot_t* raw = feature.get();
  feature_generations.push_back(std::move(feature));
  return raw;
}

bool same_address(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  zpr_ip_addr_t first = {};
  zpr_ip_addr_t second = {};
  if (dnsGetHostByName(a.c_str(), &first, 100, 1) != 0) return false;
  if (dnsGetHostByName(b.c_str(), &second, 100, 1) != 0) return false;
  return util_compare_ip(&first, &second);
}

bool is_feature_button(int feature) {
  switch (feature) {
    case 1:
    case 5:
    case 19:
    case 27:
    case 123:
    case 143:
    case 159:
    case 192: return true;
    default: return (feature >= 126 && feature <= 135) || (feature >= 137 && feature <= 141);
  }
}

void release_line_strings(ccapi_line_snapshot_t* line) {
  for (string_t* text : {&line->dn, &line->name, &line->cfwd_dest, &line->speed_dial, &line->external_number,
                         &line->voicemail_number}) {
    free_text(text);
  }
}

ccapi_line_snapshot_t* line_of_button(int button) {
  for (auto& line : lineInfo) {
    if (line.button == button && line.line_id < CCAPI_NO_LINE_ID) return &line;
  }
  return nullptr;
}

void update_cfwd(const ccapp_feature_update_t& msg) {
  int button = msg.data.cfwd.line;
  bool raise = false;
  {
    std::lock_guard<std::mutex> guard(ccapp_tables_lock());
    if (ccapi_line_snapshot_t* line = line_of_button(button)) {
      line->cfwd_active = msg.data.cfwd.active;
      line->cfwd_local = msg.data.cfwd.local;
      free_text(&line->cfwd_dest);
      line->cfwd_dest = msg.data.cfwd.number ? strlib_copy(msg.data.cfwd.number) : strlib_empty();
      raise = true;
    }
  }
  // The forward destination belongs to a line 1-36; any other number would write into the
  // keys after the per-line block (button 37 is the first speed-dial number).
  if (button >= 1 && button <= MAX_CONFIG_LINES) {
    config_set_string(prot_cfg_block, CFGID_LINE_CfwdAll + button - 1,
                      msg.data.cfwd.number ? msg.data.cfwd.number : "");
  } else {
    err_msg("TOVAK-%s: %s: refusing the forward destination of line %d\n", kModule, "ccappFeatureUpdated", button);
  }
  if (raise) ccsnap_gen_lineEvent(CCAPI_LINE_EV_CFWDALL, static_cast<cc_lineid_t>(button));
}

void update_mwi(const ccapp_feature_update_t& msg) {
  int button = msg.data.mwi.line;
  {
    std::lock_guard<std::mutex> guard(ccapp_tables_lock());
    ccapi_line_snapshot_t* line = line_of_button(button);
    if (!line) return;
    line->mwi_status = msg.data.mwi.status;
    line->mwi_type = msg.data.mwi.type;
    line->mwi_new = msg.data.mwi.new_count;
    line->mwi_old = msg.data.mwi.old_count;
    line->mwi_prio_new = msg.data.mwi.urgent_new_count;
    line->mwi_prio_old = msg.data.mwi.urgent_old_count;
  }
  if (g_CCAppDebug) {
    buginf("AUTO.%s:CCAPP -> GSM: [line=%d][state=%s]", "MWIChanged", button, msg.data.mwi.status ? "ON" : "OFF");
  }
  ccsnap_gen_lineEvent(CCAPI_LINE_EV_MWI, static_cast<cc_lineid_t>(button));
}

void update_reg_state(const ccapp_feature_update_t& msg) {
  static const char fname[] = "ccappFeatureUpdated";
  int button = msg.data.reg_state.line;
  if (msg.data.reg_state.registered == 1 && gCCApp.state.load() != CCAPP_STATE_INSERVICE) ccapp_back_in_service();
  std::vector<int> buttons;
  {
    std::lock_guard<std::mutex> guard(ccapp_tables_lock());
    // 255 stands for every line.
    for (auto& line : lineInfo) {
      if (line.line_id >= CCAPI_NO_LINE_ID || (button != 255 && line.button != button)) continue;
      uint8_t state = static_cast<uint8_t>(msg.data.reg_state.registered);
      if (line.reg_state == state) {
        if (g_CCAppDebug) buginf("TOVAK-%s: %s: ignoring duplicate REG_STATE event\n", kModule, fname);
        continue;
      }
      line.reg_state = state;
      buttons.push_back(line.button);
    }
  }
  for (int changed : buttons) ccsnap_gen_lineEvent(CCAPI_LINE_EV_REG_STATE, static_cast<cc_lineid_t>(changed));
}

void update_fcp_changed() {
  static const char fname[] = "ccappFeatureUpdated";
  std::vector<int> buttons;
  {
    std::lock_guard<std::mutex> guard(ccapp_tables_lock());
    for (auto& line : lineInfo) {
      if (line.line_id >= CCAPI_NO_LINE_ID || line.button < 1) continue;
      capset_get_idleset(gCCApp.mode.load(), line.idle_capability);
      if (line.mnc_reached) ccapp_clear_mnc_capabilities(line.idle_capability);
      buttons.push_back(line.button);
    }
  }
  for (int button : buttons) {
    if (g_CCAppDebug) {
      buginf("TOVAK-%s: %s: CCAPP -> GSM:  Updating capability set (and generating line event) for line index=[%d].\n",
             kModule, fname, button);
    }
    ccsnap_gen_lineEvent(CCAPI_LINE_EV_CAPSET_CHANGED, static_cast<cc_lineid_t>(button));
  }
  std::vector<uint32_t> sessions;
  {
    std::lock_guard<std::mutex> guard(ccapp_session_lock());
    hashItr_t iterator;
    hashItrInit(&iterator);
    while (ccapp_session_record_t* record = hashItrNext(&iterator)) {
      capset_get_allowed_features(gCCApp.mode.load(), record->state, record->allowed_features);
      sessions.push_back(record->sessionID);
    }
  }
  for (uint32_t session : sessions) ccsnap_gen_callEvent(CCAPI_CALL_EV_CAPABILITY, CCAPP_HANDLE_OF(session));
}

void update_redial(const ccapp_feature_update_t& msg) {
  int button = msg.data.redial_line;
  fcp_update_redial_capability();
  bool changed = false;
  {
    std::lock_guard<std::mutex> guard(ccapp_tables_lock());
    ccapi_line_snapshot_t* line = line_of_button(button);
    if (!line) return;
    uint8_t before = line->idle_capability[CCAPI_CALL_CAP_REDIAL];
    capset_get_idleset(gCCApp.mode.load(), line->idle_capability);
    if (line->mnc_reached) ccapp_clear_mnc_capabilities(line->idle_capability);
    changed = before != line->idle_capability[CCAPI_CALL_CAP_REDIAL];
  }
  if (changed) ccsnap_gen_lineEvent(CCAPI_LINE_EV_CAPSET_CHANGED, static_cast<cc_lineid_t>(button));
}

void update_idle_prompt(const ccapp_feature_update_t& msg) {
  if (msg.data.idle_prompt.prompt != 1) return;
  const char* text = msg.data.idle_prompt.text ? msg.data.idle_prompt.text : "";
  string_t prompt;
  if (strncmp(text, "DEFA", 4) == 0) {
    char phrase[256] = "";
    platGetPhraseText(1369, phrase, sizeof(phrase));
    prompt = new_text(phrase);
  } else {
    prompt = new_text(text);
  }
  {
    std::lock_guard<std::mutex> guard(ccapp_tables_lock());
    free_text(&g_deviceInfo.idle_prompt);
    g_deviceInfo.idle_prompt = prompt;
  }
  ccsnap_gen_deviceEvent(CCAPI_DEVICE_EV_BOCQ_IDLE_PROMPT, CC_DEVICE_ID);
}

void update_notification(const ccapp_feature_update_t& msg) {
  int string_id = 0;
  string_t text = ccsnap_EscapeStrToLocaleStr(strlib_empty(), msg.data.notification.text, &string_id);
  {
    std::lock_guard<std::mutex> guard(ccapp_tables_lock());
    free_text(&g_deviceInfo.not_prompt);
    g_deviceInfo.not_prompt = text;
    g_deviceInfo.not_prompt_id = string_id;
    g_deviceInfo.not_prompt_prio = static_cast<int8_t>(msg.data.notification.priority);
    g_deviceInfo.not_prompt_prog = msg.data.notification.notify_progress;
    g_deviceInfo.not_prompt_timeout = msg.data.notification.timeout;
  }
  ccsnap_gen_deviceEvent(CCAPI_DEVICE_EV_NOTIFYPROMPT, CC_DEVICE_ID);
}

}  // namespace

std::mutex& ccapp_tables_lock() {
  static std::mutex lock;
  return lock;
}

void ccapp_clear_mnc_capabilities(uint8_t capabilities[CCAPI_CALL_CAP_MAX]) {
  for (int cap : {CCAPI_CALL_CAP_NEWCALL, CCAPI_CALL_CAP_REDIAL, CCAPI_CALL_CAP_ABBRDIAL, CCAPI_CALL_CAP_CALLFWD,
                  CCAPI_CALL_CAP_PICKUP}) {
    capabilities[cap] = 0;
  }
}

void ccsnap_device_pre_init() {
  free_text(&g_deviceInfo.not_prompt);
  free_text(&g_deviceInfo.idle_prompt);
  int64_t reg_time = g_deviceInfo.reg_time;
  memset(&g_deviceInfo, 0, sizeof(g_deviceInfo));
  g_deviceInfo.reg_time = reg_time;
}

void ccsnap_device_init() {
  static const char fname[] = "ccsnap_device_init";
  std::string name = cfg_string(CFGID_deviceName);
  std::string servers[3] = {cfg_string(CFGID_brixa1_address), cfg_string(CFGID_brixa2_address),
                            cfg_string(CFGID_brixa3_address)};
  std::string tftp = cfg_string(CFGID_brixaTftp_ipAddr);
  std::string bocq = cfg_string(CFGID_brixaBocqIpAddr);
  for (const std::string& server : servers) {
    if (same_address(tftp, server)) {
      if (g_CCAppDebug) buginf("TOVAK-%s: %s: TFTP Server info skipped. Same as previous BRIXA.\n", kModule, fname);
      tftp.clear();
      break;
    }
  }
  std::lock_guard<std::mutex> guard(ccapp_tables_lock());
  // The service state, cause and mode the registration machine reported stay.
  int32_t state = g_deviceInfo.ins_state;
  int32_t cause = g_deviceInfo.ins_cause;
  int32_t mode = g_deviceInfo.ins_mode;
  ccsnap_device_pre_init();
  g_deviceInfo.ins_state = state;
  g_deviceInfo.ins_cause = cause;
  g_deviceInfo.ins_mode = mode;
  sstrncpy(g_deviceInfo.name, name.c_str(), sizeof(g_deviceInfo.name));
  g_deviceInfo.not_prompt = strlib_empty();
  g_deviceInfo.idle_prompt = strlib_empty();
  g_deviceInfo.hlog = 1;
  g_deviceInfo.dnd_type = 1;
  for (int i = 0; i < 3; ++i) g_deviceInfo.servers[i] = new_server(servers[i], CC_MODE_BRIXA);
  g_deviceInfo.servers[3] = new_server(tftp, CC_MODE_NONBRIXA);
  g_deviceInfo.servers[4] = new_server(bocq, CC_MODE_BOCQ);
  g_accessoryCfgInfo[0] = 0;
  g_accessoryCfgInfo[1] = 0;
}

void ccsnap_line_pre_init() {
  for (auto& line : lineInfo) {
    release_line_strings(&line);
    memset(&line, 0, sizeof(line));
  }
  for (auto& feature : featureInfo) feature = nullptr;
}

void ccsnap_line_init() {
  static const char fname[] = "ccsnap_line_init";
  // Everything the build reads, read before the tables are locked.
  std::string mask = cfg_string(CFGID_externalNumberMask);
  struct ButtonConfig {
    int32_t feature, index, mwi_lamp, speed_dial_index, option_mask;
    std::string name, display_name, cfwd, speed_dial, contact, prefix, messages;
  } config[CCAPI_MAX_BUTTONS];
  for (int n = 1; n <= CCAPI_MAX_BUTTONS; ++n) {
    ButtonConfig& c = config[n - 1];
    c.feature = cfg_line_int(CFGID_LINE_Feat, n);
    c.index = cfg_line_int(CFGID_LINE_Index, n);
    c.mwi_lamp = cfg_line_int(CFGID_LINE_MWILamp, n);
    c.speed_dial_index = cfg_line_int(CFGID_LINE_speedDialIndex, n);
    c.option_mask = cfg_line_int(CFGID_LINE_featureOptionMask, n);
    c.name = cfg_line_string(CFGID_LINE_Name, n);
    c.display_name = cfg_line_string(CFGID_LINE_DisplayName, n);
    c.cfwd = cfg_line_string(CFGID_LINE_CfwdAll, n);
    c.speed_dial = cfg_line_string(CFGID_LINE_speedDialNumber, n);
    c.contact = cfg_line_string(CFGID_LINE_Contact, n);
    c.prefix = cfg_line_string(CFGID_LINE_retrievalPrefix, n);
    c.messages = cfg_line_string(CFGID_LINE_messagesNumber, n);
  }
  uint8_t idle[CCAPI_CALL_CAP_MAX];
  capset_get_idleset(CC_MODE_BRIXA, idle);

  std::lock_guard<std::mutex> guard(ccapp_tables_lock());
  ccsnap_line_pre_init();
  for (int n = 1; n <= CCAPI_MAX_BUTTONS; ++n) {
    const ButtonConfig& c = config[n - 1];
    ccapi_line_snapshot_t& line = lineInfo[n - 1];
    line.button = n;
    if (c.feature == CC_LINE_FEATURE_DN || c.feature == CC_LINE_FEATURE_ICOMM) {
      line.line_type = c.feature;
      line.line_id = c.index;
      line.dn = new_text(c.name);
      line.name = new_text(c.display_name);
      line.cfwd_dest = new_text(c.cfwd);
      line.speed_dial = new_text(c.speed_dial);
      string_t external = mask.empty() ? nullptr : CCAPI_ApplyTranslationMask(c.name.c_str(), mask.c_str());
      line.external_number = external ? external : new_text(c.name);
      if (g_CCAppDebug) buginf("Setting lineInfo[i].externalNumber to %s\n", line.external_number);
      line.mwi_lamp_policy = c.mwi_lamp;
      line.voicemail_number = new_text(c.messages);
    } else {
      line.line_id = CCAPI_NO_LINE_ID;
      for (string_t* text : {&line.dn, &line.name, &line.cfwd_dest, &line.speed_dial, &line.external_number,
                             &line.voicemail_number}) {
        *text = strlib_empty();
      }
    }
    memcpy(line.idle_capability, idle, sizeof(idle));

    ccapi_feature_snapshot_t* feature;
    if (c.feature == CC_LINE_FEATURE_SPEEDDIAL || c.feature == CC_LINE_FEATURE_SPEEDDIALBLF) {
      feature = new_feature(c.feature, n);
      feature->speed_dial_number = new_text(c.speed_dial);
      feature->speed_dial_index = c.speed_dial_index;
      feature->name = new_text(c.name);
      feature->feature_option_mask = c.option_mask;
    } else if (c.feature == CC_LINE_FEATURE_DIRECTEDCALLPARKBLF) {
      feature = new_feature(c.feature, n);
      feature->speed_dial_number = new_text(c.speed_dial);
      feature->speed_dial_index = c.speed_dial_index;
      feature->name = new_text(c.name);
      feature->contact = new_text(c.contact);
      feature->retrieval_prefix = new_text(c.prefix);
    } else if (is_feature_button(c.feature)) {
      feature = new_feature(c.feature, n);
    } else {
      feature = new_feature(0, CCAPI_NO_LINE_ID);
    }
    featureInfo[n - 1] = feature;
  }
  (void)fname;
}

void ccsnap_free_tables() {
  std::lock_guard<std::mutex> guard(ccapp_tables_lock());
  ccsnap_line_pre_init();
  free_text(&g_deviceInfo.not_prompt);
  free_text(&g_deviceInfo.idle_prompt);
  for (auto& server : g_deviceInfo.servers) server = nullptr;
  for (auto& server : server_generations) strlib_free(server->name);
  for (auto& feature : feature_generations) {
    for (string_t text : {feature->speed_dial_number, feature->contact, feature->name, feature->retrieval_prefix}) {
      strlib_free(text);
    }
  }
  server_generations.clear();
  feature_generations.clear();
}

ccapi_line_snapshot_t* ccsnap_getLineInfo(int line_id) {
  for (auto& line : lineInfo) {
    if (static_cast<uint16_t>(line.line_id) == static_cast<uint16_t>(line_id)) return &line;
  }
  return nullptr;
}

ccapi_line_snapshot_t* ccsnap_getLineInfoFromBtn(int button) { return line_of_button(button); }

ccapi_feature_snapshot_t* ccsnap_getFeatureInfo(int button) {
  if (button < 1 || button > CCAPI_MAX_BUTTONS) return nullptr;
  ccapi_feature_snapshot_t* feature = featureInfo[button - 1];
  if (!feature || feature->button != button || !allowedFeature(feature->feature_id)) return nullptr;
  return feature;
}

boolean ccsnap_isFeatureConfigured(int feature_id) {
  std::lock_guard<std::mutex> guard(ccapp_tables_lock());
  for (ccapi_feature_snapshot_t* feature : featureInfo) {
    if (feature && feature->button <= CCAPI_MAX_BUTTONS && feature->feature_id == feature_id) return TRUE;
  }
  return FALSE;
}

string_t ccsnap_getSpeedDialString(int index) {
  std::lock_guard<std::mutex> guard(ccapp_tables_lock());
  for (ccapi_feature_snapshot_t* feature : featureInfo) {
    if (feature && feature->feature_id == CC_LINE_FEATURE_SPEEDDIAL && feature->speed_dial_index == index) {
      return strlib_copy(feature->speed_dial_number);
    }
  }
  return nullptr;
}

const char* ccsnap_get_line_label(int button) {
  if (button < 1 || button > CCAPI_MAX_BUTTONS) return "";
  // A stable copy per thread: the label may be replaced by the next configuration.
  thread_local std::string copy;
  std::lock_guard<std::mutex> guard(labels_lock);
  copy = lineLabels[button - 1];
  return copy.c_str();
}

void ccsnap_set_line_label(int button, const char* label) {
  if (button < 1 || button > CCAPI_MAX_BUTTONS) return;
  std::lock_guard<std::mutex> guard(labels_lock);
  lineLabels[button - 1] = label ? label : "";
}

boolean ccsnap_isMissedCallLoggingEnabled() { return g_missedCallLogging.load(); }
boolean ccsnap_isPlacedCallLoggingEnabled() { return g_placedCallLogging.load(); }
boolean ccsnap_isReceivedCallLoggingEnabled() { return g_receivedCallLogging.load(); }

void ccsnap_resetIntercomLineInfo() {
  std::lock_guard<std::mutex> guard(ccapp_tables_lock());
  for (auto& line : lineInfo) {
    if (line.line_type != CC_LINE_FEATURE_ICOMM) continue;
    release_line_strings(&line);
    line.line_id = CCAPI_NO_LINE_ID;
    line.line_type = 0;
  }
}

void ccsnap_handle_mnc_reached(ccapi_line_snapshot_t* line, boolean reached, int mode) {
  int button;
  {
    std::lock_guard<std::mutex> guard(ccapp_tables_lock());
    line->mnc_reached = reached ? 1 : 0;
    capset_get_idleset(mode, line->idle_capability);
    if (reached) ccapp_clear_mnc_capabilities(line->idle_capability);
    button = line->button;
  }
  // The calls of the line: connected ones lose (or regain) transfer and conference, calls of
  // another user on a shared line lose (or regain) barge.
  struct Change {
    int state;
    int capabilities[2];
  };
  for (const Change& change : {Change{CONNECTED, {CCAPI_CALL_CAP_TRANSFER, CCAPI_CALL_CAP_CONFERENCE}},
                               Change{REMINUSE, {CCAPI_CALL_CAP_BARGE, -1}}}) {
    cc_call_handle_t handles[51];
    int count = 51;
    CCAPI_LineInfo_getCallsByState(static_cast<cc_lineid_t>(button), static_cast<cc_call_state_t>(change.state),
                                   handles, &count);
    for (int i = 0; i < count; ++i) {
      cc_callinfo_ref_t info = CCAPI_Call_getCallInfo(handles[i]);
      if (!info) continue;
      int attr = info->attr;
      if (change.state == CONNECTED &&
          (attr == CC_ATTR_XFR_CONSULT || attr == CC_ATTR_CONF_CONSULT || attr == CC_ATTR_LOCAL_CONF_CONSULT)) {
        CCAPI_Call_releaseCallInfo(info);
        continue;
      }
      for (int cap : change.capabilities) {
        if (cap >= 0) info->allowed_features[cap] = reached ? 0 : 1;
      }
      CCAPI_CallListener_onCallEvent(CCAPI_CALL_EV_CAPABILITY, handles[i], info);
      CCAPI_Call_releaseCallInfo(info);
    }
  }
}

void ccsnap_update_brixa_status(const char* name, int status) {
  std::lock_guard<std::mutex> guard(ccapp_tables_lock());
  for (ccapi_call_server_t* server : g_deviceInfo.servers) {
    if (!server) continue;
    if (server->status.load() == status) server->status = 0;
    if (name && strcmp(server->name, name) == 0) server->status = status;
  }
}

void ccsnap_get_device_state(int* state, int* cause, int* mode) {
  std::lock_guard<std::mutex> guard(ccapp_tables_lock());
  if (state) *state = g_deviceInfo.ins_state;
  if (cause) *cause = g_deviceInfo.ins_cause;
  if (mode) *mode = g_deviceInfo.ins_mode;
}

void ccsnap_set_device_state(int state, int cause, int mode) {
  std::lock_guard<std::mutex> guard(ccapp_tables_lock());
  g_deviceInfo.ins_state = state;
  g_deviceInfo.ins_cause = cause;
  g_deviceInfo.ins_mode = mode;
}

void ccsnap_set_device_mode(int mode) {
  std::lock_guard<std::mutex> guard(ccapp_tables_lock());
  g_deviceInfo.ins_mode = mode;
}

void ccsnap_set_reg_time(int64_t seconds) {
  std::lock_guard<std::mutex> guard(ccapp_tables_lock());
  g_deviceInfo.reg_time = seconds;
}

int64_t ccsnap_get_reg_time() {
  std::lock_guard<std::mutex> guard(ccapp_tables_lock());
  return g_deviceInfo.reg_time;
}

int ccsnap_get_device_privacy() {
  std::lock_guard<std::mutex> guard(ccapp_tables_lock());
  return g_deviceInfo.privacy;
}

void ccappFeatureUpdated(ccapp_feature_update_t* msg) {
  static const char fname[] = "ccappFeatureUpdated";
  switch (msg->feature_id) {
    case DEVICE_FEATURE_CFWD: update_cfwd(*msg); break;
    case DEVICE_FEATURE_MWI: update_mwi(*msg); break;
    case DEVICE_FEATURE_MWILAMP: {
      {
        std::lock_guard<std::mutex> guard(ccapp_tables_lock());
        g_deviceInfo.mwi_lamp = static_cast<uint8_t>(msg->data.lamp_state);
      }
      ccsnap_gen_deviceEvent(CCAPI_DEVICE_EV_MWI_LAMP, CC_DEVICE_ID);
      break;
    }
    case DEVICE_FEATURE_DND: {
      {
        std::lock_guard<std::mutex> guard(ccapp_tables_lock());
        g_deviceInfo.dnd_state = msg->data.dnd.state;
        g_deviceInfo.dnd_type = msg->data.dnd.reject;
      }
      ccsnap_gen_deviceEvent(CCAPI_DEVICE_EV_DND, CC_DEVICE_ID);
      ccsnap_gen_featureEvent(CCAPI_DEVICE_EV_DND);
      sub_hndlr_controlBLFButtons(msg->data.dnd.state != 0, msg->data.dnd.reject != 0,
                                  gCCApp.mode.load() == CC_MODE_BOCQ);
      break;
    }
    case DEVICE_FEATURE_PRIVACY: {
      {
        std::lock_guard<std::mutex> guard(ccapp_tables_lock());
        g_deviceInfo.privacy = msg->data.privacy.state;
      }
      ccsnap_gen_deviceEvent(CCAPI_DEVICE_EV_PRIVACY, CC_DEVICE_ID);
      ccsnap_gen_featureEvent(CCAPI_DEVICE_EV_PRIVACY);
      break;
    }
    case DEVICE_FEATURE_HLOG: {
      {
        std::lock_guard<std::mutex> guard(ccapp_tables_lock());
        g_deviceInfo.hlog = msg->data.hlog_status;
      }
      ccsnap_gen_deviceEvent(CCAPI_DEVICE_EV_HLOG, CC_DEVICE_ID);
      ccsnap_gen_featureEvent(CCAPI_DEVICE_EV_HLOG);
      break;
    }
    case DEVICE_FEATURE_MNC_REACHED: {
      int button = msg->data.mnc.line;
      ccapi_line_snapshot_t* line;
      {
        std::lock_guard<std::mutex> guard(ccapp_tables_lock());
        line = line_of_button(button);
      }
      if (!line) break;
      ccsnap_handle_mnc_reached(line, msg->data.mnc.reached != 0, gCCApp.mode.load());
      ccsnap_gen_lineEvent(CCAPI_LINE_EV_CAPSET_CHANGED, static_cast<cc_lineid_t>(button));
      break;
    }
    case DEVICE_FEATURE_RESET:
      reset_type = msg->data.reset_type;
      ccapp_reset_config_mismatch_count();
      ccpro_handleserviceControlNotify();
      break;
    case DEVICE_NOTIFICATION: update_notification(*msg); break;
    case DEVICE_LABEL_N_SPEED: break;
    case DEVICE_REG_STATE: update_reg_state(*msg); break;
    case DEVICE_BRIXA_CONN_STATUS:
      ccsnap_update_brixa_status(msg->data.brixa_status.server, msg->data.brixa_status.status);
      ccsnap_gen_deviceEvent(CCAPI_DEVICE_EV_SERVER_STATUS, CC_DEVICE_ID);
      break;
    case DEVICE_SYNC_CONFIG_VERSION: checkCfgVerSendAlarm(msg->data.cfg_versions.cfg_ver); break;
    case DEVICE_FEATURE_RECORD: {
      int button = msg->data.cfwd.line;
      bool found;
      {
        std::lock_guard<std::mutex> guard(ccapp_tables_lock());
        found = false;
        for (auto& line : lineInfo) found = found || line.button == button;
      }
      if (found) ccsnap_gen_lineEvent(CCAPI_LINE_EV_RECORD, static_cast<cc_lineid_t>(button));
      break;
    }
    case DEVICE_FEATURE_BLF:
      sub_hndlr_NotifyBLFStatus(msg->data.blf.request_id, msg->data.blf.state, msg->data.blf.application_id);
      break;
    case DEVICE_FEATURE_FCP_CHANGED: update_fcp_changed(); break;
    case DEVICE_FEATURE_IDLE_PROMPT: update_idle_prompt(*msg); break;
    case DEVICE_FEATURE_REDIAL_DIGITS_NOW_AVAILABLE: update_redial(*msg); break;
    default:
      notice_msg("TOVAK-%s: %s: CCAPP -> GSM: Unknown event: id= %d\n", kModule, fname, msg->feature_id);
      break;
  }
}
