// The device's media capability table and its switches.

#include "sipstack/gsm/cc_media.h"

#include <cstring>
#include <atomic>
#include <mutex>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/gsm/cc_msg.h"
#include "sipstack/gsm/gsm_sip_services.h"
#include "sipstack/gsm/gsmsdp.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/src-common/plat_functions.h"

// The application task's provider state and its device events belong to the stack's
// application layer; until it reports them, the stack counts as in service (so capability
// changes renegotiate the calls) and device events have no listener.
__attribute__((weak)) int ccapp_get_state() { return 5; }
__attribute__((weak)) void ccsnap_gen_deviceEvent(int, int) {}

namespace {

constexpr int kProviderInService = 5;
constexpr int kDeviceEventCameraChanged = 13;
constexpr int kDeviceEventVideoCapChanged = 14;

// Everything below is read and written under `lock`: host threads change the table while the
// GSM task copies it into new calls and the SIP task asks what to advertise.
std::mutex lock;
std::atomic<int (*)()> provider_state_source{nullptr};

struct State {
  cc_media_cap_table_t table;
  uint8_t native_txcap_enabled = 1;
  uint8_t vid_cap_enabled = 1;
  uint8_t native_vid_supported = 0;
  uint8_t native_security_vid_supported = 0;
  int32_t vid_auto_tx_pref = 0;
  uint8_t presentation_supported = 0;
  int32_t presentation_preference = 0;
  cc_vurl_caps_t vurl = {};
};

State initial_state() {
  State state;
  state.table.id = 1;
  const cc_media_cap_t caps[CC_MAX_MEDIA_CAP] = {
      {CC_AUDIO_1, 0, 1, 1, CC_SDP_DIRECTION_SENDRECV, 0, 0, 0},
      {CC_VIDEO_1, 1, 0, 0, CC_SDP_DIRECTION_SENDRECV, 0, 0, 0},
      {CC_VIDEO_PRESENTATION, 1, 0, 0, CC_SDP_DIRECTION_SENDRECV, 0, 0, 0},
      {CC_APPLICATION_BFCP, 2, 0, 0, CC_SDP_DIRECTION_SENDRECV, 0, 0, 0},
  };
  memcpy(state.table.cap, caps, sizeof(caps));
  return state;
}

State state = initial_state();

cc_media_cap_t& main_video() { return state.table.cap[CC_VIDEO_1]; }
cc_media_cap_t& presentation() { return state.table.cap[CC_VIDEO_PRESENTATION]; }
cc_media_cap_t& bfcp() { return state.table.cap[CC_APPLICATION_BFCP]; }

// What a change asks of the calls: decided under the lock, sent after it.
struct Announcement {
  bool post = false;
};

// Counts the change and decides whether the calls are asked to renegotiate. Lock held.
void announce(Announcement& out) {
  ++state.table.id;
  int (*source)() = provider_state_source.load();
  const int provider_state = source ? source() : ccapp_get_state();
  if (provider_state == kProviderInService && !sip_regmgr_isFailedOverStarted()) {
    out.post = true;
  } else if (GSMDebug) {
    buginf("MED : %s : Ignoring video cap update\n", "escalateDeescalate");
  }
}

void send(const Announcement& what) {
  if (!what.post) return;
  cc_feature_data_t data = {};
  data.media_cap.update_reason = CC_MEDIA_CAP_UPDATE_REQUESTED;
  cc_int_feature(CC_SRC_UI, CC_SRC_GSM, 0, 0, CC_FEATURE_UPD_MEDIA_CAP, &data);
}

// Video security follows the platform's support, except for media the association link
// carries (the desk phone encrypts nothing for us). Lock held.
void update_security(const char* fname, bool platform_text) {
  const uint8_t before = main_video().support_security;
  main_video().support_security = main_video().vurl ? 0 : state.native_security_vid_supported;
  presentation().support_security = presentation().vurl ? 0 : state.native_security_vid_supported;
  if (GSMDebug) {
    buginf(platform_text ? "MED : %s : video security capability changes from %d to %d, "
                           "platform_video_security_support=%d, isVurl=%d \n"
                         : "MED : %s : video security capability changes from %d to %d, "
                           "platform_security_support=%d, isVurl=%d \n",
           fname, before, main_video().support_security, state.native_security_vid_supported,
           main_video().vurl ? 1 : 0);
  }
}

// Presentation and BFCP follow the video switch, the presentation preference and the server
// mode (a branch server offers no presentation). Lock held.
void update_presentation(Announcement& out) {
  static const char fname[] = "updatePresentationCapTbl";
  if (state.vid_cap_enabled && state.presentation_supported && !main_video().vurl &&
      sip_regmgr_get_cc_mode() != CC_MODE_BOCQ) {
    if (GSMDebug) buginf("MED : %s : Enabling device [presentation] capability.", fname);
    int32_t preference = state.presentation_preference;
    if (preference > CC_SDP_DIRECTION_NO_PREFERENCE) {
      if (GSMDebug) buginf("MED : %s : Unrecognized presentation preference = [%d]\n", fname, preference);
      preference = CC_SDP_DIRECTION_INACTIVE;
    }
    const bool on = preference >= CC_SDP_DIRECTION_SENDONLY && preference <= CC_SDP_DIRECTION_SENDRECV;
    presentation().enabled = on ? 1 : 0;
    presentation().support_direction = preference;
    bfcp().enabled = on ? 1 : 0;
    bfcp().support_direction = on ? CC_SDP_DIRECTION_SENDRECV : CC_SDP_DIRECTION_INACTIVE;
  } else {
    presentation().enabled = 0;
    presentation().support_direction = state.presentation_preference;
    bfcp().enabled = 0;
    bfcp().support_direction = CC_SDP_DIRECTION_INACTIVE;
    if (state.presentation_supported && sip_regmgr_get_cc_mode() == CC_MODE_BOCQ && GSMDebug) {
      buginf("MED : %s : Disabling device [presentation] capability due to currently being in Bocq mode.", fname);
    }
  }
  announce(out);
}

// The main video entry after a change of the video switch or of native video. Lock held;
// the association link is started or stopped after the lock (`link`: +1 start, -1 stop).
void update_main_video(Announcement& out, int& link) {
  static const char fname[] = "updateVidCapTbl";
  if (state.vid_cap_enabled) {
    if (GSMDebug) buginf("MED : %s : video capability enabled \n", fname);
    if (main_video().enabled) return;
    if (!state.native_vid_supported) {
      main_video().support_security = 0;
      presentation().support_security = 0;
      if (GSMDebug) buginf("MED : %s : video security capability disabled due to no native video", fname);
      link = 1;
      return;
    }
    main_video().enabled = 1;
    main_video().support_direction =
        state.native_txcap_enabled ? CC_SDP_DIRECTION_SENDRECV : CC_SDP_DIRECTION_RECVONLY;
    update_security(fname, false);
    if (!state.native_txcap_enabled) link = 1;
    announce(out);
    return;
  }
  if (GSMDebug) buginf("MED : %s : video capability disabled \n", fname);
  main_video().vurl = 0;
  update_security(fname, false);
  link = -1;
  if (main_video().enabled) {
    main_video().enabled = 0;
    announce(out);
  }
}

// The main video direction the association link's capabilities allow: the first record's,
// or none at all when the link reported nothing. Lock held.
int32_t link_direction() {
  return state.vurl.count > 0 ? state.vurl.caps[0].direction : CC_SDP_DIRECTION_INACTIVE;
}

// Whether the link decides the main video direction: while it carries the main video, or when
// the device has no video of its own. With native video the link's capabilities (cleared when
// the application task starts, which can come after native video was switched on) must not
// touch the camera's direction. Lock held.
bool link_owns_main_video() { return main_video().vurl || !state.native_vid_supported; }

void run_link(int link) {
  if (link > 0) vurlStart();
  if (link < 0) vurlStop();
}

}  // namespace

void cc_media_get_table(cc_media_cap_table_t* out) {
  if (!out) return;
  std::lock_guard<std::mutex> guard(lock);
  *out = state.table;
}

uint32_t cc_media_get_table_id() {
  std::lock_guard<std::mutex> guard(lock);
  return state.table.id;
}

void cc_media_reset() {
  std::lock_guard<std::mutex> guard(lock);
  state = initial_state();
}

void cc_media_set_provider_state_source(int (*source)()) { provider_state_source.store(source); }

void cc_media_get_vurl_caps(cc_vurl_caps_t* out) {
  if (!out) return;
  std::lock_guard<std::mutex> guard(lock);
  *out = state.vurl;
}

void cc_media_set_vurl_bitrate(uint32_t bitrate) {
  std::lock_guard<std::mutex> guard(lock);
  state.vurl.bitrate = bitrate;
}

void cc_media_set_vurl_answer(uint32_t profile_level, uint32_t bitrate) {
  std::lock_guard<std::mutex> guard(lock);
  state.vurl.answer_profile_level = profile_level;
  state.vurl.bitrate = bitrate;
}

boolean cc_media_isTxCapEnabled() {
  std::lock_guard<std::mutex> guard(lock);
  return state.native_txcap_enabled ? TRUE : FALSE;
}

boolean cc_media_isVideoCapEnabled() {
  std::lock_guard<std::mutex> guard(lock);
  return state.native_vid_supported && state.vid_cap_enabled ? TRUE : FALSE;
}

boolean cc_media_isNativeVideoSupported() {
  std::lock_guard<std::mutex> guard(lock);
  return state.native_vid_supported ? TRUE : FALSE;
}

int cc_media_getVideoAutoTxPref() {
  std::lock_guard<std::mutex> guard(lock);
  return state.vid_auto_tx_pref;
}

void cc_media_setVideoAutoTxPref(int pref) {
  std::lock_guard<std::mutex> guard(lock);
  state.vid_auto_tx_pref = pref;
}

boolean cc_media_isCapableOfReceivingVideo() {
  std::lock_guard<std::mutex> guard(lock);
  return (state.native_vid_supported && state.vid_cap_enabled) || main_video().vurl ? TRUE : FALSE;
}

boolean cc_media_isPresentationSupported() {
  std::lock_guard<std::mutex> guard(lock);
  return state.vid_cap_enabled && state.presentation_supported && !main_video().vurl ? TRUE : FALSE;
}

void cc_media_update_video_cap(boolean enabled) {
  Announcement presentation_change;
  Announcement video_change;
  int link = 0;
  bool native = false;
  {
    std::lock_guard<std::mutex> guard(lock);
    const uint8_t value = enabled ? 1 : 0;
    if (state.vid_cap_enabled == value) return;
    if (GSMDebug) {
      buginf("MED : %s : updating device video capability from [%d] to [%d]\n", "cc_media_update_video_cap",
             state.vid_cap_enabled, value);
    }
    state.vid_cap_enabled = value;
    update_presentation(presentation_change);
    update_main_video(video_change, link);
    native = state.native_vid_supported != 0;
  }
  send(presentation_change);
  run_link(link);
  send(video_change);
  ccsip_readvertise_device_capability();
  if (native) ccsnap_gen_deviceEvent(kDeviceEventVideoCapChanged, 0);
}

void cc_media_update_native_video_support(boolean supported) {
  Announcement change;
  int link = 0;
  {
    std::lock_guard<std::mutex> guard(lock);
    if (GSMDebug) buginf("MED : %s : Setting native video support val=%d\n", __func__, supported ? 1 : 0);
    state.native_vid_supported = supported ? 1 : 0;
    update_main_video(change, link);
  }
  run_link(link);
  send(change);
}

void cc_media_update_native_security_video_support(boolean supported) {
  Announcement change;
  {
    std::lock_guard<std::mutex> guard(lock);
    if (GSMDebug) buginf("MED : %s : Setting native security video support val=%d\n", __func__, supported ? 1 : 0);
    state.native_security_vid_supported = supported ? 1 : 0;
    update_security(__func__, false);
    announce(change);
  }
  send(change);
}

void cc_media_update_native_video_txcap(boolean enabled) {
  Announcement change;
  int link = 0;
  {
    std::lock_guard<std::mutex> guard(lock);
    const uint8_t value = enabled ? 1 : 0;
    if (GSMDebug) buginf("MED : %s : Setting txcap val=%d\n", __func__, value);
    if (state.native_txcap_enabled == value) return;
    state.native_txcap_enabled = value;
    if (state.native_vid_supported && state.vid_cap_enabled) {
      if (value) {
        link = -1;
        main_video().vurl = 0;
      } else if (main_video().enabled) {
        link = 1;
      }
      main_video().support_direction = value ? CC_SDP_DIRECTION_SENDRECV : CC_SDP_DIRECTION_RECVONLY;
      update_security(__func__, true);
      announce(change);
    }
  }
  ccsnap_gen_deviceEvent(kDeviceEventCameraChanged, 0);
  run_link(link);
  send(change);
}

void cc_media_set_presentation_preference(boolean supported, int direction) {
  Announcement change;
  {
    std::lock_guard<std::mutex> guard(lock);
    const uint8_t value = supported ? 1 : 0;
    if (state.presentation_supported == value && state.presentation_preference == direction) return;
    if (GSMDebug) {
      buginf("MED : %s : setting device presentation capability from [%d] to [%d], and direction from [%d] to "
             "[%d]\n",
             __func__, state.presentation_supported, value, state.presentation_preference, direction);
    }
    state.presentation_supported = value;
    state.presentation_preference = direction;
    update_presentation(change);
  }
  send(change);
  ccsip_readvertise_device_capability();
}

void cc_media_updatePresentationCapTbl() {
  Announcement change;
  {
    std::lock_guard<std::mutex> guard(lock);
    update_presentation(change);
  }
  send(change);
}

void cc_media_enable_vurl(boolean on, const zpr_ip_addr_t* address, uint16_t port) {
  Announcement presentation_change;
  Announcement change;
  bool readvertise = false;
  {
    std::lock_guard<std::mutex> guard(lock);
    if (GSMDebug) {
      buginf("MED : %s : called native_camera = %d vurlIP=%x vurlPort=%x\n", __func__, state.native_vid_supported,
             address ? address->u.ip4 : 0, port);
    }
    if (state.native_vid_supported && state.native_txcap_enabled) return;
    if (!state.native_vid_supported) {
      main_video().enabled = on ? 1 : 0;
      if (!on && GSMDebug) buginf("MED : %s : video capability disabled \n", __func__);
    }
    const uint32_t value = on ? 1 : 0;
    if (main_video().vurl != value) {
      main_video().vurl = value;
      readvertise = true;
    }
    if (on) {
      state.vurl.enabled = 1;
      if (address) state.vurl.address = *address;
      state.vurl.port = port;
      // The link takes the main video over from the device's own video (its camera is off):
      // the link's direction holds from now on. Without native video the link's capabilities
      // have set the direction as they came.
      if (state.native_vid_supported) main_video().support_direction = link_direction();
    } else {
      main_video().support_direction =
          state.native_txcap_enabled ? CC_SDP_DIRECTION_SENDRECV : CC_SDP_DIRECTION_RECVONLY;
    }
    update_security(__func__, true);
    update_presentation(presentation_change);
    announce(change);
  }
  if (readvertise) ccsip_readvertise_device_capability();
  send(presentation_change);
  send(change);
}

void cc_media_set_vurl_h264_cap(int count, const cc_vurl_h264_cap_t* caps) {
  std::lock_guard<std::mutex> guard(lock);
  if (GSMDebug) buginf("MED : %s : entry...count=%d isVurl=%d\n", __func__, count, main_video().vurl ? 1 : 0);
  if (count > 0 && caps) {
    const int kept = count < 2 ? count : 2;
    for (int i = 0; i < kept; ++i) state.vurl.caps[i] = caps[i];
    state.vurl.offer_bitrate = caps[0].bitrate;
    state.vurl.count = count;
  } else {
    state.vurl.count = 0;
  }
  if (!link_owns_main_video()) return;
  main_video().support_direction = link_direction();
  if (main_video().support_direction == CC_SDP_DIRECTION_INACTIVE && GSMDebug) {
    buginf("MED : %s : video capability disabled or SDP_DIRECTION_INACTIVE \n", __func__);
  }
}

void escalateDeescalate() {
  Announcement change;
  {
    std::lock_guard<std::mutex> guard(lock);
    announce(change);
  }
  send(change);
}
