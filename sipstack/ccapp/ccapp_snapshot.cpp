// Snapshots and their reference table.

#include "sipstack/ccapp/ccapp_snapshot.h"

#include <cstring>
#include <mutex>

#include "sipstack/ccapp/call_logger.h"
#include "sipstack/ccapp/ccapp_tables.h"
#include "sipstack/ccapp/conf_roster.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"

namespace {

constexpr uint32_t kBuckets = 200;
constexpr int kDeletedRing = 300;

struct snapshot_node_t {
  snapshot_node_t* next;
  snapshot_node_t* prev;
  void* snapshot;
  const char* label;
};

// Lock order: the session lock, then the tables lock, then this one (a leaf).
std::mutex table_lock;
snapshot_node_t* snapshotRefTable[kBuckets] = {};
const void* deleted_pointer[kDeletedRing] = {};
int deleted_counter = 0;

snapshot_node_t* find_node(const void* snapshot) {
  for (snapshot_node_t* node = snapshotRefTable[snapshotRefGetHashIndex(snapshot)]; node; node = node->next) {
    if (node->snapshot == snapshot) return node;
  }
  return nullptr;
}

bool recently_deleted(const void* snapshot) {
  for (const void* address : deleted_pointer) {
    if (address == snapshot) return true;
  }
  return false;
}

void notice_unknown(const void* snapshot, const char* fname) {
  notice_msg("SNAPSHOT-failed: %s:  reference pointer=%p", fname, snapshot);
}

// The reference count is the first word of every counted snapshot kind.
int32_t* count_of(void* snapshot) { return static_cast<int32_t*>(snapshot); }

int add_locked(void* snapshot, const char* label) {
  auto* node = static_cast<snapshot_node_t*>(zpr_calloc(1, sizeof(snapshot_node_t)));
  if (!node) return -1;
  node->snapshot = snapshot;
  node->label = label;
  snapshot_node_t** link = &snapshotRefTable[snapshotRefGetHashIndex(snapshot)];
  snapshot_node_t* prev = nullptr;
  while (*link) {
    prev = *link;
    link = &(*link)->next;
  }
  node->prev = prev;
  *link = node;
  return 0;
}

int del_locked(void* snapshot) {
  static const char fname[] = "snapshotRefDelhash";
  uint32_t bucket = snapshotRefGetHashIndex(snapshot);
  if (!snapshotRefTable[bucket]) {
    notice_msg("SNAPSHOT-failed: %s:  null could not delete snapshotRefDelhash: hashval=%u  refe=%p", fname, bucket,
               snapshot);
    return -1;
  }
  snapshot_node_t* node = find_node(snapshot);
  if (!node) {
    notice_msg("SNAPSHOT-failed: %s: : could not delete snapshotRefDelhash: hashval=%u  refe=%p", fname, bucket,
               snapshot);
    return -1;
  }
  if (node->prev) {
    node->prev->next = node->next;
  } else {
    snapshotRefTable[bucket] = node->next;
  }
  if (node->next) node->next->prev = node->prev;
  zpr_free(node);
  deleted_pointer[deleted_counter] = snapshot;
  deleted_counter = (deleted_counter + 1) % kDeletedRing;
  return 0;
}

void free_line(ccapi_line_snapshot_t* line) {
  for (string_t text : {line->dn, line->name, line->cfwd_dest, line->speed_dial, line->external_number,
                        line->voicemail_number}) {
    if (text) strlib_free(text);
  }
  zpr_free(line);
}

void free_device(ccapi_device_snapshot_t* device) {
  if (device->not_prompt) strlib_free(device->not_prompt);
  if (device->idle_prompt) strlib_free(device->idle_prompt);
  zpr_free(device);
}

void free_yoxa(ccapi_yoxa_snapshot_t* yoxa) {
  for (string_t text : {yoxa->feature_data, yoxa->xml_data, yoxa->uri}) {
    if (text) strlib_free(text);
  }
  zpr_free(yoxa);
}

void free_snapshot(void* snapshot, ccapp_snapshot_kind_e kind) {
  switch (kind) {
    case CCAPP_SNAP_CALL: {
      auto* call = static_cast<ccapi_call_snapshot_t*>(snapshot);
      cleanSessionData(call);
      zpr_free(call);
      break;
    }
    case CCAPP_SNAP_DEVICE: free_device(static_cast<ccapi_device_snapshot_t*>(snapshot)); break;
    case CCAPP_SNAP_LINE: free_line(static_cast<ccapi_line_snapshot_t*>(snapshot)); break;
    case CCAPP_SNAP_YOXA: free_yoxa(static_cast<ccapi_yoxa_snapshot_t*>(snapshot)); break;
  }
}

const char* release_name(ccapp_snapshot_kind_e kind) {
  switch (kind) {
    case CCAPP_SNAP_CALL: return "CCAPI_Call_releaseCallInfo";
    case CCAPP_SNAP_DEVICE: return "CCAPI_Device_releaseDeviceInfo";
    case CCAPP_SNAP_LINE: return "CCAPI_Line_releaseLineInfo";
    case CCAPP_SNAP_YOXA: return "CCAPI_Device_releaseYoxaInfo";
  }
  return "";
}

}  // namespace

uint32_t snapshotRefGetHashIndex(const void* address) {
  uint32_t value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address) >> 2);
  return static_cast<uint32_t>(value * 0x9E3779B1u) % kBuckets;
}

int snapshotRefAddhash(void* snapshot, const char* label) {
  std::lock_guard<std::mutex> guard(table_lock);
  return add_locked(snapshot, label);
}

void* snapshotRefFindhash(void* snapshot) {
  static const char fname[] = "snapshotRefFindhash";
  std::lock_guard<std::mutex> guard(table_lock);
  if (snapshot && find_node(snapshot)) return snapshot;
  notice_msg("SNAPSHOT-failed: %s:  : no hash index found for data=%p.%s", fname, snapshot,
             recently_deleted(snapshot) ? " Got deleted before" : "!");
  return nullptr;
}

int snapshotRefDelhash(void* snapshot) {
  std::lock_guard<std::mutex> guard(table_lock);
  return del_locked(snapshot);
}

void snapshotHashItrInit(snapshotHashItr_t* iterator) {
  iterator->bucket = 0;
  iterator->node = nullptr;
}

void* snapshotHashItrNext(snapshotHashItr_t* iterator) {
  std::lock_guard<std::mutex> guard(table_lock);
  auto* node = static_cast<snapshot_node_t*>(iterator->node);
  if (node) node = node->next;
  while (!node && iterator->bucket < static_cast<int>(kBuckets)) node = snapshotRefTable[iterator->bucket++];
  iterator->node = node;
  return node ? node->snapshot : nullptr;
}

bool ccapp_snapshot_register(void* snapshot, const char* label) {
  std::lock_guard<std::mutex> guard(table_lock);
  return add_locked(snapshot, label) == 0;
}

void ccapp_snapshot_retain(void* snapshot, const char* fname) {
  std::lock_guard<std::mutex> guard(table_lock);
  if (!snapshot || !find_node(snapshot)) {
    notice_unknown(snapshot, fname);
    return;
  }
  int32_t count = ++*count_of(snapshot);
  if (g_CCSnapshotDebug) buginf("SNAPSHOT-RETAIN: %s:  reference pointer=%p ref_count=%d", fname, snapshot, count);
}

void ccapp_snapshot_release(void* snapshot, ccapp_snapshot_kind_e kind, const char* fname) {
  {
    std::lock_guard<std::mutex> guard(table_lock);
    snapshot_node_t* node = snapshot ? find_node(snapshot) : nullptr;
    if (!node) {
      notice_msg("SNAPSHOT-failed: %s:  reference pointer=%p%s", fname ? fname : release_name(kind), snapshot,
                 recently_deleted(snapshot) ? " Got deleted before" : "");
      return;
    }
    if (--*count_of(snapshot) > 0) return;
    // Unregistered before it is freed: no other thread can reach it from here on.
    del_locked(snapshot);
  }
  if (g_CCSnapshotDebug) buginf("SNAPSHOT-RELEASE: %s:  reference pointer=%p", fname, snapshot);
  free_snapshot(snapshot, kind);
}

bool ccapp_snapshot_lock_if_registered(const void* snapshot, const char* fname) {
  table_lock.lock();
  if (snapshot && find_node(snapshot)) return true;
  table_lock.unlock();
  notice_unknown(snapshot, fname);
  return false;
}

void ccapp_snapshot_unlock() { table_lock.unlock(); }

ccapi_call_snapshot_t* getDeepCopyOfSessionData(const ccapp_session_record_t* record) {
  static const char fname[] = "getDeepCopyOfSessionData";
  auto* copy = static_cast<ccapi_call_snapshot_t*>(zpr_calloc(1, sizeof(ccapi_call_snapshot_t)));
  if (!copy) return nullptr;
  if (!record) {
    ccapp_init_session_record(copy);
    copy->ref_count = 1;
    copy->state = ONHOOK;
    copy->privacy = 0;
    copy->security = 0;
    copy->policy = 0;
    copy->video_mute = 0;
    return copy;
  }
  memcpy(static_cast<ccapp_session_record_t*>(copy), record, sizeof(ccapp_session_record_t));
  copy->ref_count = 1;
  string_t* texts[] = {&copy->clg_name, &copy->clg_number, &copy->clg_uri, &copy->alt_number,
                       &copy->cld_name, &copy->cld_number, &copy->cld_uri, &copy->orig_called_name,
                       &copy->orig_called_number, &copy->orig_called_uri, &copy->last_redir_name,
                       &copy->last_redir_number, &copy->last_redir_uri, &copy->plcd_name,
                       &copy->plcd_number, &copy->plcd_uri, &copy->hunt_pilot_number, &copy->hunt_pilot_name,
                       &copy->status, &copy->park_slot, &copy->mlpp[0], &copy->mlpp[1], &copy->mlpp[2],
                       &copy->info_pack, &copy->info_type, &copy->info_body};
  for (string_t* text : texts) *text = *text ? strlib_copy(*text) : strlib_empty();
  calllogger_copy_call_log(&copy->call_log, &record->call_log);
  conf_roster_copy_call_conference(&copy->conf_roster, &record->conf_roster);

  // A line at its maximum number of calls offers no new transfer, conference or barge.
  uint8_t mnc_reached = 0;
  bool found = false;
  {
    std::lock_guard<std::mutex> guard(ccapp_tables_lock());
    if (ccapi_line_snapshot_t* line = ccsnap_getLineInfoFromBtn(copy->line)) {
      found = true;
      mnc_reached = line->mnc_reached;
    }
  }
  if (!found) {
    if (g_CCAppDebug) buginf("%s: Error: line_info pointer is NULL \n", "CCApp_lineInfo_updateCallCapabilitySet");
  } else if (mnc_reached) {
    if (copy->state == REMINUSE) {
      copy->allowed_features[CCAPI_CALL_CAP_BARGE] = 0;
    } else if (copy->state == CONNECTED) {
      copy->allowed_features[CCAPI_CALL_CAP_TRANSFER] = 0;
      copy->allowed_features[CCAPI_CALL_CAP_CONFERENCE] = 0;
    } else if (g_CCAppDebug) {
      buginf("TOVAK-%s: %s: Not supported for state:%d \n", "SIP_CC_PROV", fname, copy->state);
    }
  }
  return copy;
}
