// The configuration API: the device configuration document, the feature control policy and
// dial plan, and single values of the numbered store.

#include "sipstack/ccapp/ccapi_config.h"

#include <cstring>
#include <memory>
#include <mutex>

#include "sipstack/ccapp/cc_config.h"
#include "sipstack/ccapp/ccapi_host.h"
#include "sipstack/ccapp/ccapi_service.h"
#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/ccapp/ccapp_events.h"
#include "sipstack/ccapp/ccapp_neighbours.h"
#include "sipstack/ccapp/ccapp_registration.h"
#include "sipstack/ccapp/ccapp_service.h"
#include "sipstack/ccapp/ccapp_tables.h"
#include "sipstack/ccapp/fcp_parser.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/config_parser.h"

namespace {

constexpr const char kModule[] = "CC_API";
constexpr size_t kMaxPathLength = 256;
constexpr int kMaxDialPlan = 8192;

// The parser's apply mode is one global pair: comparisons run one at a time.
std::mutex apply_lock;

int compare(const char* configuration, int from_memory) {
  std::lock_guard<std::mutex> guard(apply_lock);
  if (g_CCAppDebug) notice_msg("CCAPI_Config_compareProperties - compare config files\n");
  apply_config = 1;
  apply_config_result = 0;
  int verdict;
  if (config_parser_main(configuration, from_memory != 0) != 0) {
    configParserError();
    verdict = 2;
  } else {
    verdict = apply_config_result;
  }
  if (g_CCAppDebug) {
    notice_msg("apply_config_flag=%d  apply_config_result(0-dynamic, 1-restart)=%d", apply_config, apply_config_result);
  }
  apply_config_result = 2;
  apply_config = 0;
  return verdict;
}

int parse(const char* configuration, int from_memory) {
  std::lock_guard<std::mutex> guard(apply_lock);
  return config_parser_main(configuration, from_memory != 0);
}

// The device and line tables are the application task's, and listeners hear events on it:
// a rebuild or an announcement asked for from another thread is posted there, ahead of the
// registration event that follows it.
void on_task(int function) {
  if (ccapp_on_task()) {
    if (function == SESSION_MGMT_REBUILD_TABLES) {
      ccsnap_device_init();
      ccsnap_line_init();
    }
    ccsnap_gen_deviceEvent(CCAPI_DEVICE_EV_CONFIG_CHANGED, CC_DEVICE_ID);
    return;
  }
  session_mgmt_t request = {};
  request.func_id = function;
  if (ccappTaskPostMsg(CCAPP_SESSION_MGMT, &request, sizeof(request), CCAPP_CCPROVIDER) != 0) {
    err_msg("TOVAK-%s: %s: failed to post session request %d\n", kModule, "CCAPI_Config_response", function);
  }
}

void rebuild_tables_and_announce() { on_task(SESSION_MGMT_REBUILD_TABLES); }
void announce_config_changed() { on_task(SESSION_MGMT_CONFIG_CHANGED); }

}  // namespace

void CCAPI_Config_response(int device_handle, const char* configuration, int from_memory) {
  static const char fname[] = "CCAPI_Config_response";
  if (!configuration || !configuration[0]) {
    err_msg("TOVAK-%s: %s:  invalid config file=%x\n", kModule, fname, 0);
    return;
  }
  size_t length = strlen(configuration);
  size_t capacity = ccapp_stored_config_capacity();
  if (g_CCAppDebug) {
    notice_msg("TOVAK-%s: %s: from_memory:%d, received new cfg file sz:%zu, previous cfg file sz:%zu, current g_cfg_p "
               "buf sz:%zu \n",
               kModule, fname, from_memory, length, ccapp_stored_config().text.size(), capacity);
  }
  if (!from_memory && length > kMaxPathLength) {
    err_msg("TOVAK-%s: %s: Failed to allocate buffer for new config file \n", kModule, fname);
    return;
  }
  if (from_memory && length + 1 > capacity && g_CCAppDebug) {
    notice_msg("TOVAK-%s: %s: from_memory:%d, received new config file size:%zu larger than buffer previous allocated "
               "size:%zu \n",
               kModule, fname, from_memory, length, capacity);
  }
  ccapp_store_config(device_handle, configuration, from_memory);

  if (is_phone_registered()) {
    int verdict = compare(configuration, from_memory);
    if (verdict == 0) {
      if (g_CCAppDebug) {
        notice_msg("TOVAK-%s: %s:  Phone is registered. Changes can be applied dynamically.\n", kModule, fname);
      }
      if (parse(configuration, from_memory) != 0) {
        configParserError();
        return;
      }
      announce_config_changed();
    } else {
      if (g_CCAppDebug) {
        notice_msg("TOVAK-%s: %s:  Phone is registered. config changes need re-register.\n", kModule, fname);
      }
      CCAPI_Service_reregister(device_handle, configuration, from_memory);
    }
    return;
  }
  if (g_CCAppDebug) notice_msg("TOVAK-%s: %s:  Phone not registered. do parse and register.\n", kModule, fname);
  if (parse(configuration, from_memory) != 0) {
    configParserError();
    return;
  }
  rebuild_tables_and_announce();
  if (ccappTaskPostRegMsg(EV_CC_CONFIG_RECEIVED) != 0) {
    err_msg("%s: ccappTaskPostRegMsg failed to send event EV_CC_CONFIG_RECEIVED", fname);
  }
}

int CCAPI_Config_compareProperties(int, const char* configuration, int from_memory) {
  return compare(configuration, from_memory);
}

boolean CCAPI_Config_checkValidity(int, const char* configuration, int from_memory) {
  if (g_CCAppDebug) buginf("CCAPI_Config_checkValidity - check config file validity \n");
  return is_config_valid(configuration, from_memory != 0);
}

int parse_config_properties(int, const char* configuration, int from_memory, int reinit) {
  if (parse(configuration, from_memory) != 0) {
    configParserError();
    return 0;
  }
  if (reinit == 1) {
    rebuild_tables_and_announce();
  } else {
    announce_config_changed();
  }
  return 1;
}

const char* CC_Config_setFcp(const char* path) {
  static const char fname[] = "CC_Config_setFcp";
  if (PELKDebug) buginf("TOVAK-%s: %s: FCP Parsing FCP doc\n", "JNI", fname);
  int result;
  if (path) {
    result = fcp_init_template(path);
    if (PELKDebug) buginf("TOVAK-%s: %s: Parsed FCP xml.  Version=[%s]\n", "JNI", fname, fcp_get_version_stamp());
  } else {
    if (PELKDebug) buginf("TOVAK-%s: %s: Null FCP xml document\n", "JNI", fname);
    result = fcp_init_template(nullptr);
  }
  notify_ccappTask_fcp_changed();
  if (!path || result != 0) return nullptr;
  return fcp_get_version_stamp();
}

void notify_ccappTask_fcp_changed() {
  ccapp_feature_update_t msg = {};
  msg.session_id = 1;
  msg.feature_id = DEVICE_FEATURE_FCP_CHANGED;
  if (ccappTaskPostMsg(CCAPP_FEATURE_UPDATE, &msg, sizeof(msg), CCAPP_CCPROVIDER) != 0 && PELKDebug) {
    buginf("TOVAK-%s: %s: failed to send DEVICE_FEATURE_FCP_CHANGED msg\n", "JNI", "notify_ccappTask_fcp_changed");
  }
}

const char* CC_Config_setDialPlan(const char* text, int length) {
  static const char fname[] = "CC_Config_setDialPlan";
  if (text && length > 0 && length < kMaxDialPlan) {
    int result = dp_init_template(text, length);
    if (PELKDebug) {
      buginf("TOVAK-%s: %s: Parsed dial_plan_string.  Version=[%s], Length=[%d]\n", "JNI", fname,
             dp_get_version_stamp(), length);
    }
    return result == 0 ? dp_get_version_stamp() : nullptr;
  }
  if (PELKDebug) {
    buginf("TOVAK-%s: %s: Setting NULL dialplan string (length [%d] is 0, or length is larger than maximum [%d])\n",
           "JNI", fname, length, kMaxDialPlan);
  }
  dp_init_template(nullptr, 0);
  return nullptr;
}

const char* ccapp_dialplan_version() { return dp_get_version_stamp(); }
const char* ccapp_fcp_version() { return fcp_get_version_stamp(); }

void CC_Config_setIntValue(int id, int value) {
  int32_t word = value;
  config_set_value(prot_cfg_block, id, &word, sizeof(word));
}

void CC_Config_setByteValue(int id, int value) {
  int32_t word = static_cast<uint8_t>(value);
  config_set_value(prot_cfg_block, id, &word, sizeof(word));
}

void CC_Config_setBooleanValue(int id, int value) { CC_Config_setByteValue(id, value); }

void CC_Config_setStringValue(int id, const char* text) { config_set_string(prot_cfg_block, id, text ? text : ""); }

void CC_Config_setArrayValue(int id, const uint8_t* bytes, int length) {
  if (!bytes || length <= 0) return;
  auto* copy = static_cast<uint8_t*>(zpr_malloc(static_cast<size_t>(length)));
  if (!copy) {
    if (PELKDebug) {
      buginf("TOVAK-%s: %s: setPropertyCacheByteArray():malloc failed.\n", "JNI", "nSetPropertyCacheByteArray");
    }
    return;
  }
  memcpy(copy, bytes, static_cast<size_t>(length));
  config_set_value(prot_cfg_block, id, copy, length);
  zpr_free(copy);
}

int CC_Config_SetAvailableLines(int lines) {
  uint16_t count = static_cast<uint16_t>(lines);
  ccappTaskPostMsg(CCAPP_UPDATELINES, &count, sizeof(count), CCAPP_CCPROVIDER);
  return 0;
}

void CCAPI_Config_setFARLServer(int, const char* address, int port) {
  config_set_string(prot_cfg_block, CFGID_visitingRoamdeskIpAddress, address ? address : "");
  int32_t value = static_cast<uint16_t>(port);
  config_set_value(prot_cfg_block, CFGID_visitingRoamdeskPort, &value, sizeof(value));
}

void CCAPI_Config_setFARLMode(int, int mode) {
  int32_t value = static_cast<uint8_t>(mode);
  config_set_value(prot_cfg_block, CFGID_farlMode, &value, sizeof(value));
}
