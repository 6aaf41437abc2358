// Busy-lamp subscriptions of the feature buttons and their lamp events.

#include "sipstack/ccapp/ccapi_device.h"
#include "sipstack/ccapp/ccapi_host.h"
#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/ccapp/ccapp_events.h"
#include "sipstack/ccapp/ccapp_neighbours.h"
#include "sipstack/ccapp/ccapp_tables.h"

int CC_BLF_subscribe(int request_id, int duration, const char* watcher, const char* presentity, int application_id,
                     int feature_mask) {
  return pres_get_state(request_id, duration, watcher, presentity, application_id, feature_mask);
}

int CCAPI_BLF_subscribe(int request_id, int duration, const char* watcher, const char* presentity,
                        int application_id, int feature_mask) {
  return CC_BLF_subscribe(request_id, duration, watcher, presentity, application_id, feature_mask);
}

int ccsnap_gen_blfFeatureEvent(int state, int button) {
  ccapi_feature_snapshot_t* feature;
  {
    std::lock_guard<std::mutex> guard(ccapp_tables_lock());
    feature = ccsnap_getFeatureInfo(button);
    if (!feature) return 0;
    feature->blf_state = state;
  }
  CCAPI_DeviceListener_onFeatureEvent(CCAPI_DEVICE_EV_BLF, CC_DEVICE_ID, feature);
  return 0;
}
