#pragma once
// Snapshots: reference-counted copies of a call's session record, of the device record, of a
// line record and of a services-interface (Yoxa) event, each registered in one reference
// table so that every getter can tell a live handle from a stale one. The table (200 chained
// buckets) and every count are guarded by one lock: the application task creates and
// releases snapshots for its events while host threads create, retain, read and release
// theirs. A released address stays in a ring of the last 300 removals, so that a stale
// handle is reported as "Got deleted before".
//
// The live device, line, button and call-server tables are those of ccapp_tables.h.

#include <atomic>
#include <cstdint>

#include "sipstack/ccapp/ccapi_types.h"
#include "sipstack/ccapp/ccapp_session.h"
#include "sipstack/common/strlib.h"

struct ccapi_call_snapshot_t : ccapp_session_record_t {};

/// A call server of the device record: the name is fixed for the life of the entry, the
/// status changes with the server's connection.
struct ccapi_call_server_t {
  string_t name;
  std::atomic<int32_t> status;  // cc_brixa_status_t
  int32_t mode;                 // cc_orvex_mode_t
};

#define CCAPP_CALL_SERVERS 5

struct ccapi_device_snapshot_t {
  int32_t ref_count;
  char name[32];
  string_t not_prompt;
  int32_t not_prompt_id;
  char sig_ip_str[48];
  int32_t not_prompt_prio;
  uint8_t not_prompt_prog;
  int32_t not_prompt_timeout;
  uint8_t privacy;
  uint8_t hlog;
  uint8_t dnd_state;
  uint8_t mwi_lamp;
  int32_t dnd_type;
  int32_t ins_mode;  // cc_orvex_mode_t as last reported
  int32_t ins_state;  // cc_service_state_t
  int32_t ins_cause;  // cc_cause_t
  int64_t reg_time;
  // The device's call servers (0-2 call-control, 3 configuration, 4 branch): entries of the
  // live table, shared by every copy and kept for the life of the service.
  ccapi_call_server_t* servers[CCAPP_CALL_SERVERS];
  string_t idle_prompt;
};

struct ccapi_line_snapshot_t {
  int32_t ref_count;
  int32_t line_id;  // configuration Index; 37 when the button carries no line
  int32_t line_type;  // cc_line_feature_t
  int32_t button;
  uint8_t reg_state;
  uint8_t cfwd_active;
  uint8_t cfwd_local;
  int32_t mwi_status;
  int32_t mwi_type;
  int32_t mwi_new;
  int32_t mwi_old;
  int32_t mwi_prio_new;
  int32_t mwi_prio_old;
  string_t dn;
  string_t name;
  string_t cfwd_dest;
  uint8_t idle_capability[CCAPI_CALL_CAP_MAX];
  string_t speed_dial;  // the intercom code of an intercom line
  string_t external_number;
  int32_t mwi_lamp_policy;
  uint8_t mnc_reached;
  string_t voicemail_number;
};

/// A feature button. Strings are fixed for the life of the entry; the busy-lamp state changes.
struct ccapi_feature_snapshot_t {
  int32_t feature_id;  // cc_line_feature_t
  int32_t button;      // 37: not a feature button
  string_t speed_dial_number;
  int32_t speed_dial_index;
  string_t contact;
  string_t name;
  string_t retrieval_prefix;
  int32_t feature_option_mask;
  std::atomic<int32_t> blf_state;
};

struct ccapi_yoxa_snapshot_t {
  int32_t ref_count;
  uint32_t call_handle;
  int32_t app_id;
  int32_t trans_id;
  int32_t display_priority;
  int32_t app_instance;
  int32_t route_id;
  int32_t conf_id;
  string_t feature_data;
  int32_t feature_data_len;
  string_t xml_data;
  int32_t xml_data_len;
  string_t uri;
};

/// Labels of the snapshot kinds.
#define CCAPP_LABEL_CALL "CallInfo"
#define CCAPP_LABEL_DEVICE "DeviceInfo"
#define CCAPP_LABEL_LINE "LineInfo"
#define CCAPP_LABEL_YOXA "YoxaInfo"

// The reference table.
int snapshotRefAddhash(void* snapshot, const char* label);
/// The snapshot when registered, else null (with the "no hash index found" notice).
void* snapshotRefFindhash(void* snapshot);
int snapshotRefDelhash(void* snapshot);
uint32_t snapshotRefGetHashIndex(const void* address);
/// Nodes of the table in bucket order (a debugging aid; the caller holds no other lock).
typedef struct {
  int bucket;
  void* node;
} snapshotHashItr_t;
void snapshotHashItrInit(snapshotHashItr_t* iterator);
void* snapshotHashItrNext(snapshotHashItr_t* iterator);

/// The snapshot kinds, for the shared retain and release.
typedef enum { CCAPP_SNAP_CALL, CCAPP_SNAP_DEVICE, CCAPP_SNAP_LINE, CCAPP_SNAP_YOXA } ccapp_snapshot_kind_e;

/// Registers a new snapshot (count 1); false (and nothing registered) when no node can be had.
bool ccapp_snapshot_register(void* snapshot, const char* label);
/// Count + 1 when registered, else the "SNAPSHOT-failed" notice with the caller's name.
void ccapp_snapshot_retain(void* snapshot, const char* fname);
/// Count - 1 when registered; at 0 unregisters and frees it by its kind.
void ccapp_snapshot_release(void* snapshot, ccapp_snapshot_kind_e kind, const char* fname);

/// Runs `read` under the table lock when the snapshot is registered; false (and the
/// "SNAPSHOT-failed" notice with the getter's name) otherwise.
template <typename Read>
bool ccapp_snapshot_read(const void* snapshot, const char* fname, Read read);
bool ccapp_snapshot_lock_if_registered(const void* snapshot, const char* fname);
void ccapp_snapshot_unlock();

template <typename Read>
bool ccapp_snapshot_read(const void* snapshot, const char* fname, Read read) {
  if (!ccapp_snapshot_lock_if_registered(snapshot, fname)) return false;
  read();
  ccapp_snapshot_unlock();
  return true;
}

/// A new call snapshot (count 1, not yet registered) copied from the record, or a blank one
/// for null; null when memory is exhausted. The caller holds the session lock for a live record.
ccapi_call_snapshot_t* getDeepCopyOfSessionData(const ccapp_session_record_t* record);
