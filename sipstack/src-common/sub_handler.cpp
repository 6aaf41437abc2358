// The busy-lamp-field subscription handler and the RTP payload mapping.

#include "sipstack/src-common/sub_handler.h"

#include <atomic>

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/src-common/config.h"

namespace {

constexpr int kFirstBlfLine = 2;
constexpr int kLastBlfLine = 8;

std::atomic<bool> isAvailable{false};
std::atomic<bool> isBLFHandlerRunning{false};
std::atomic<bool> displayBLFState{false};  // set while the busy-lamp display is hidden
uint16_t curr_trans_id = 0;
std::atomic<int32_t> blfStates[kLastBlfLine + 1] = {};

int32_t line_feature(int line) {
  int32_t feature = 0;
  config_get_line_value(CFGID_LINE_Feat, &feature, sizeof(feature), line);
  return feature;
}

bool is_blf_key(int32_t feature) { return feature == BLF_FEATURE_SPEED_DIAL || feature == BLF_FEATURE_CONTACT; }

int next_request_id() {
  curr_trans_id = static_cast<uint16_t>(curr_trans_id == 0xFFFF ? 1 : curr_trans_id + 1);
  return curr_trans_id;
}

}  // namespace

void sub_hndlr_start() {
  static const char fname[] = "sub_hndlr_start";
  if (g_blfDebug) buginf("TOVAK-%s: %s: entering\n", "BLF", fname);
  isAvailable.store(true);
  char subscriber[128];
  config_get_line_string(CFGID_LINE_Name, subscriber, 1, sizeof(subscriber));
  int32_t feature_value = 0;
  for (int line = kFirstBlfLine; line <= kLastBlfLine; ++line) {
    int32_t feature = line_feature(line);
    if (g_blfDebug) buginf("TOVAK-%s: %s: inst=%d, lineFeature=%d\n", "BLF", fname, line, feature);
    char target[128] = "";
    if (feature == BLF_FEATURE_CONTACT) {
      config_get_line_string(CFGID_LINE_Contact, target, line, sizeof(target));
    } else if (feature == BLF_FEATURE_SPEED_DIAL) {
      config_get_line_string(CFGID_LINE_speedDialNumber, target, line, sizeof(target));
      feature_value = feature;
    }
    if (target[0] != '\0') {
      CC_BLF_subscribe(next_request_id(), 0x7FFFFFFF, subscriber, target, line, feature_value);
    }
    if (!isBLFHandlerRunning.load()) {
      CC_BLF_init();
      isBLFHandlerRunning.store(true);
    }
  }
}

int sub_hndlr_stop() {
  if (g_blfDebug) buginf("TOVAK-%s: %s: entering\n", "BLF", "sub_hndlr_stop");
  isAvailable.store(false);
  isBLFHandlerRunning.store(false);
  for (int line = kFirstBlfLine; line <= kLastBlfLine; ++line) blfStates[line].store(0);
  return CC_BLF_unsubscribe_All();
}

boolean sub_hndlr_isAvailable() {
  bool available = isAvailable.load();
  if (g_blfDebug) buginf("TOVAK-%s: %s: isAvailable=%d\n", "BLF", "sub_hndlr_isAvailable", available ? 1 : 0);
  return available;
}

boolean sub_hndlr_isAlertingBLFState(int line) {
  bool alerting = line >= 1 && line <= kLastBlfLine && !displayBLFState.load() &&
                  blfStates[line].load() == BLF_STATE_ALERTING;
  if (g_blfDebug) {
    buginf(alerting ? "TOVAK-%s: %s: inst=%d, isAlerting=TRUE\n" : "TOVAK-%s: %s: inst=%d, isAlerting=FALSE\n", "BLF",
           "sub_hndlr_isAlertingBLFState", line);
  }
  return alerting;
}

boolean sub_hndlr_isInUseBLFState(int line) {
  bool in_use = line >= 1 && line <= kLastBlfLine && !displayBLFState.load() &&
                blfStates[line].load() == BLF_STATE_IN_USE;
  if (g_blfDebug) {
    buginf(in_use ? "TOVAK-%s: %s: inst=%d, isInUse=TRUE\n" : "TOVAK-%s: %s: inst=%d, isInUse=FALSE\n", "BLF",
           "sub_hndlr_isInUseBLFState", line);
  }
  return in_use;
}

int sub_hndlr_NotifyBLFStatus(int request_id, int status, int line) {
  if (g_blfDebug) {
    buginf("TOVAK-%s: %s: requestId=%d, status=%d, appId=%d\n", "BLF", "sub_hndlr_NotifyBLFStatus", request_id, status,
           line);
  }
  if (line == 0) {
    CCAPI_BLF_notification(request_id, status, line);
    return 0;
  }
  if (line < 1 || line > kLastBlfLine) return 0;
  blfStates[line].store(status);
  if (!displayBLFState.load() && is_blf_key(line_feature(line))) return ccsnap_gen_blfFeatureEvent(status, line);
  return 0;
}

void sub_hndlr_controlBLFButtons(boolean first, boolean second, boolean speed_dial_only) {
  static const char fname[] = "sub_hndlr_controlBLFButtons";
  if (first && second) {
    if (g_blfDebug) buginf("TOVAK-%s: %s: going to hide\n", "BLF", fname);
    displayBLFState.store(true);
    for (int line = kFirstBlfLine; line <= kLastBlfLine; ++line) {
      if (is_blf_key(line_feature(line))) ccsnap_gen_blfFeatureEvent(0, line);
    }
    return;
  }
  if (g_blfDebug) buginf("TOVAK-%s: %s: going to unhide\n", "BLF", fname);
  displayBLFState.store(false);
  for (int line = kFirstBlfLine; line <= kLastBlfLine; ++line) {
    int32_t feature = line_feature(line);
    if (feature == BLF_FEATURE_SPEED_DIAL || (feature == BLF_FEATURE_CONTACT && !speed_dial_only)) {
      ccsnap_gen_blfFeatureEvent(blfStates[line].load(), line);
    }
  }
}

int vcmRtpToMediaPayload(int payload_type, int dynamic_payload_type, int mode) {
  static const char fname[] = "vcm_rtp_to_media_payload";
  if (g_DEFDebug) notice_msg("TOVAK-%s: %s: %d: %d: %d\n", "MED_API", fname, payload_type, dynamic_payload_type, mode);
  // Shifted as unsigned: a peer's type of -1 or above 32767 must not overflow a signed shift.
  int dynamic = static_cast<int>(static_cast<uint32_t>(dynamic_payload_type) << 16);
  switch (payload_type) {
    case 0: return 4;
    case 8: return 2;
    case 9: return 6;
    case 18: return 11;
    case 97:
    case 100:
    case 112:
    case 126: return dynamic | 34;
    case 102: return dynamic | 21;
    case 103: return dynamic | 31;
    case 104: return dynamic | 104;
    case 105: return dynamic | 105;
    case 116: return dynamic | (mode == 20 ? 39 : 40);
    case 124: return dynamic | 41;
    default:
      err_msg("TOVAK-%s: %s: Can not map payload type=%d\n", "MED_API", fname, payload_type);
      return 1;
  }
}
