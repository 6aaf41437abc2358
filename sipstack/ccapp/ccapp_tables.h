#pragma once
// The device record, the line table (one entry per button 1-36), the feature-button table and
// the call servers, built from the stack's configuration and changed by the device feature
// updates (CCAPP_FEATURE_UPDATE); each change raises its listener event.
//
// Threading: written on "CCAPP Task" only (the configuration API posts its rebuilds there),
// under the tables lock; host threads copy the device and line records under the same lock.
// Feature buttons and call servers are handed to the host as references: each build makes
// new entries and keeps the previous ones until the service is destroyed, so a reference
// the host holds is never freed under it (their strings are fixed; the busy-lamp state and
// the server status are atomic words).

#include <cstdint>
#include <mutex>

#include "sipstack/ccapp/ccapi_types.h"
#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/ccapp/ccapp_snapshot.h"

/// The tables' lock (see the header comment).
std::mutex& ccapp_tables_lock();

/// The live records (index = button - 1).
extern ccapi_device_snapshot_t g_deviceInfo;
extern ccapi_line_snapshot_t lineInfo[CCAPI_MAX_BUTTONS];
extern ccapi_feature_snapshot_t* featureInfo[CCAPI_MAX_BUTTONS];

void ccsnap_device_pre_init();
void ccsnap_device_init();
void ccsnap_line_pre_init();
void ccsnap_line_init();
/// Frees the live records and every kept generation of buttons and servers (service destroy).
void ccsnap_free_tables();

/// The line entry with that line id (compared as 16 bits), or null.
ccapi_line_snapshot_t* ccsnap_getLineInfo(int line_id);
/// The line entry of a button with a line id below 37, or null.
ccapi_line_snapshot_t* ccsnap_getLineInfoFromBtn(int button);
/// The feature entry of a button configured as a feature button and allowed in the current
/// server mode, or null.
ccapi_feature_snapshot_t* ccsnap_getFeatureInfo(int button);
boolean ccsnap_isFeatureConfigured(int feature_id);
/// The speed-dial number of the first SPEEDDIAL button with that index (a new reference the
/// caller releases), or null.
string_t ccsnap_getSpeedDialString(int index);

/// Button labels 1-36 (others: the empty string / ignored).
const char* ccsnap_get_line_label(int button);
void ccsnap_set_line_label(int button, const char* label);
void ccsnap_set_phone_services_provisioning(boolean missed, boolean placed, boolean received);
boolean ccsnap_isMissedCallLoggingEnabled();
boolean ccsnap_isPlacedCallLoggingEnabled();
boolean ccsnap_isReceivedCallLoggingEnabled();

void ccsnap_resetIntercomLineInfo();
/// What a line at its maximum number of calls no longer offers: new call, redial,
/// abbreviated dial, forward all and pickup.
void ccapp_clear_mnc_capabilities(uint8_t capabilities[CCAPI_CALL_CAP_MAX]);
void ccsnap_handle_mnc_reached(ccapi_line_snapshot_t* line, boolean reached, int mode);
void ccsnap_update_brixa_status(const char* name, int status);

/// Applies a device feature update (task); the message's strings stay its own.
void ccappFeatureUpdated(ccapp_feature_update_t* msg);

/// The device record's service state, cause and mode (read by the registration machine).
void ccsnap_get_device_state(int* state, int* cause, int* mode);
void ccsnap_set_device_state(int state, int cause, int mode);
void ccsnap_set_device_mode(int mode);
void ccsnap_set_reg_time(int64_t seconds);
int64_t ccsnap_get_reg_time();
int ccsnap_get_device_privacy();

/// The camera and video settings the program made itself (a configuration no longer
/// overrides them until the device record is built again).
extern std::atomic<int32_t> g_accessoryCfgInfo[2];
/// The configuration's call-history switches (missed, placed, received calls logged).
extern std::atomic<bool> g_missedCallLogging;
extern std::atomic<bool> g_placedCallLogging;
extern std::atomic<bool> g_receivedCallLogging;
