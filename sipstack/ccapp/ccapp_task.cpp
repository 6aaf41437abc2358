// The application task's loop: one thread, "CCAPP Task", that takes every message of
// "CCAPPQ" to the listener registered for its application id, then releases the message and
// the texts it carried.

#include <cstring>
#include <initializer_list>

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/ccapp/ccapp_provider.h"
#include "sipstack/ccapp/ccapp_service.h"
#include "sipstack/common/plat_api.h"
#include "sipstack/common/sll_lite.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_mutex.h"
#include "sipstack/common/zpr_thread.h"
#include "sipstack/src-common/ccinit.h"

namespace {

// Runs listeners one message at a time on a single thread, so they need no locking against each
// other. ccapp_sll_init opens the posting gate and prepares the listener list, addCcappListener
// fills that list, and CCApp_task then looks up a handler for each message ccappTaskSendMsg
// queued. After the handler returns, the task releases the texts inside the record, then the
// header and buffer. CCApp_shutdown only raises a flag; the task itself leaves its loop, drains
// the queue and calls destroy_ccapp_thread, which closes the gate before the queue is destroyed.
constexpr const char kModule[] = "CCAPP";

/// One registered application (a singly linked list, appended at the tail).
struct ccapp_listener_t {
  // Must stay the first member: getCcappListener casts a list node pointer straight to the entry
  // that holds it.
  sll_lite_node_t link;
  int32_t application_id;
  ccapp_listener_fn handler;
};

slist_lite_rec_t listener_list;
// Held while an entry is appended. Its existence also tells ccapp_sll_init that the list is
// already set up.
zprMutex_t ccapp_sll_lock = nullptr;
std::atomic<bool> end_flag{false};
// True only on the thread inside CCApp_task, from just before CCAppInit until the queue is
// drained. setUnregReason uses it, through ccapp_on_task, to choose between a direct call and a
// post.
thread_local bool on_ccapp_task = false;

void free_texts(std::initializer_list<string_t> texts) {
  for (string_t text : texts) {
    if (text) strlib_free(text);
  }
}

// The smallest payload each command is read with: a shorter message is malformed and is
// dropped without being read.
size_t minimum_payload(int command) {
  // A command without an entry here needs 0 bytes, so its length is never a reason to drop it. A
  // new command that carries a record needs its own case, or a short message would reach the
  // listener and be read past its end.
  switch (command) {
    case CCAPP_SERVICE_CMD: return sizeof(ccapp_service_cmd_msg_t);
    case CCAPP_CLOSE_SESSION: return sizeof(uint32_t);
    case CCAPP_INVOKE_FEATURE:
    case CCAPP_INVOKEPROVIDER_FEATURE: return sizeof(ccapp_invoke_feature_msg_t);
    case CCAPP_SESSION_UPDATE: return sizeof(ccapp_session_update_t);
    case CCAPP_FEATURE_UPDATE: return sizeof(ccapp_feature_update_t);
    case CCAPP_UPDATELINES: return sizeof(uint16_t);
    case CCAPP_FAILOVER_IND:
    case CCAPP_FALLBACK_IND:
    case CCAPP_MODE_NOTIFY:
    case CCAPP_SHUTDOWN_ACK:
    case CCAPP_REG_ALL_FAIL: return sizeof(ccapp_provider_event_t);
    case CCAPP_SEND_INFO: return sizeof(ccapp_send_info_msg_t);
    case CCAPP_RCVD_INFO: return sizeof(ccapp_rcvd_info_t);
    case CCAPP_SESSION_MGMT: return sizeof(session_mgmt_t);
    case CCAPP_REG_EVENT: return sizeof(int32_t);
    default: return 0;
  }
}

// Walks from the head, so the entry registered first for an id is the one found.
ccapp_listener_fn getCcappListener(int application_id) {
  for (sll_lite_node_t* node = listener_list.head_p; node; node = node->next_p) {
    auto* entry = reinterpret_cast<ccapp_listener_t*>(node);
    if (entry->application_id == application_id) return entry->handler;
  }
  return nullptr;
}

void release_message(zpr_msg_header_rec_t* header, void* buffer) {
  if (header) zprReleaseSysHeader(header);
  if (buffer) zprReleaseBuffer(buffer);
}

}  // namespace

// The gate for ccappTaskSendMsg: opened by ccapp_sll_init, closed by destroy_ccapp_thread before
// the queue goes.
std::atomic<bool> ccapp_queue_open{false};

// Releases the texts a record points to, not the record itself. The event, feature or function id
// selects the union member, so each case must name the member the sender filled; another one would
// release stray pointers. The caller checks the length first and calls this once per message,
// because the pointers are not cleared afterwards.
void ccapp_release_record_strings(int command, void* buffer) {
  if (!buffer) return;
  switch (command) {
    case CCAPP_SESSION_UPDATE: {
      auto* record = static_cast<ccapp_session_update_t*>(buffer);
      switch (record->event_id) {
        case CALL_INFORMATION: {
          const ccapp_call_info_data_t& info = record->data.info;
          free_texts({info.calling_name, info.calling_number, info.calling_uri, info.alt_calling_number,
                      info.called_name, info.called_number, info.called_uri, info.orig_called_name,
                      info.orig_called_number, info.orig_called_uri, info.last_redirecting_name,
                      info.last_redirecting_number, info.last_redirecting_uri, info.hunt_group_name,
                      info.hunt_group_number, info.mlpp[0], info.mlpp[1], info.mlpp[2]});
          break;
        }
        case CALL_PLACED_INFO:
          free_texts({record->data.placed.called_number, record->data.placed.called_name,
                      record->data.placed.called_uri});
          break;
        case CALL_STATUS:
        case CALL_AUTH_CHALLENGE: free_texts({record->data.status.text}); break;
        case CALL_SELECT_FEATURE_SET: free_texts({record->data.feature_set.set_name}); break;
        case CALL_PARKED:
        case CALL_RECV_INFO_LIST: free_texts({record->data.text}); break;
        default: break;
      }
      break;
    }
    case CCAPP_FEATURE_UPDATE: {
      auto* record = static_cast<ccapp_feature_update_t*>(buffer);
      switch (record->feature_id) {
        case DEVICE_SYNC_CONFIG_VERSION:
          free_texts({record->data.cfg_versions.cfg_ver, record->data.cfg_versions.dp_ver,
                      record->data.cfg_versions.softkey_ver});
          break;
        case DEVICE_FEATURE_CFWD: free_texts({record->data.cfwd.number}); break;
        case DEVICE_NOTIFICATION: free_texts({record->data.notification.text}); break;
        case DEVICE_LABEL_N_SPEED:
          free_texts({record->data.label_n_speed.speed_dial, record->data.label_n_speed.display_name});
          break;
        case DEVICE_BRIXA_CONN_STATUS: free_texts({record->data.brixa_status.server}); break;
        case DEVICE_FEATURE_IDLE_PROMPT: free_texts({record->data.idle_prompt.text}); break;
        default: break;
      }
      break;
    }
    // Function ids not named here release nothing. SESSION_MGMT_SET_UNREG_REASON, for one, carries
    // its text in an array inside the record.
    case CCAPP_SESSION_MGMT: {
      auto* record = static_cast<session_mgmt_t*>(buffer);
      if (record->func_id == SESSION_MGMT_APPLY_CONFIG) {
        const auto& data = record->data.apply_config;
        free_texts({data.cfg_ver, data.dp_ver, data.fcp_ver, data.server_result, data.load_id, data.inactive_load_id,
                    data.load_server, data.log_server});
      } else if (record->func_id == SESSION_MGMT_EXECUTE_URI) {
        free_texts({record->data.execute_uri.uri});
      } else if (record->func_id == SESSION_MGMT_YOXA_REQ) {
        free_texts({record->data.yoxa_req.feature_data, record->data.yoxa_req.xml});
      }
      break;
    }
    case CCAPP_RCVD_INFO: {
      auto* record = static_cast<ccapp_rcvd_info_t*>(buffer);
      // A keep-strings flag of 0 (the only value posted) hands the texts to the task.
      if (record->unused == 0) free_texts({record->package, record->content_type, record->body});
      break;
    }
    case CCAPP_SEND_INFO: {
      auto* record = static_cast<ccapp_send_info_msg_t*>(buffer);
      free_texts({record->package, record->content_type, record->body});
      break;
    }
    // Both commands share one record type. CCAPI_Call_removeConfParticipant, for example, passes
    // its two strings in data and data2 and leaves their release to this case once the post has
    // succeeded.
    case CCAPP_INVOKE_FEATURE:
    case CCAPP_INVOKEPROVIDER_FEATURE: {
      auto* record = static_cast<ccapp_invoke_feature_msg_t*>(buffer);
      free_texts({record->data, record->data2});
      break;
    }
    default: break;
  }
}

void ccapp_sll_init() {
  static const char fname[] = "ccapp_sll_init";
  // The stack start-up calls this once the queues exist: posting may begin.
  ccapp_queue_open.store(true);
  // A later start only opens the gate again. Initialising the list a second time would lose the
  // listeners already registered.
  if (ccapp_sll_lock) return;
  ccapp_sll_lock = zprCreateMutex("ccapp sll lock");
  if (!ccapp_sll_lock) {
    err_msg("TOVAK-%s: %s: unable to create ccapp sll lock\n", kModule, fname);
    return;
  }
  sll_lite_init(&listener_list);
}

void addCcappListener(ccapp_listener_fn listener, int application_id) {
  static const char fname[] = "addCcappListener";
  if (!listener) {
    err_msg("TOVAK-%s: %s: listener is NULL, returning\n", kModule, fname);
    return;
  }
  // Listeners are only added during start-up; a repeated start keeps one entry per id.
  if (getCcappListener(application_id) == listener) return;
  auto* entry = static_cast<ccapp_listener_t*>(zpr_calloc(1, sizeof(ccapp_listener_t)));
  if (!entry) {
    err_msg("TOVAK-%s: %s: Malloc failed\n", kModule, fname);
    return;
  }
  entry->application_id = application_id;
  entry->handler = listener;
  if (ccapp_sll_lock) zprGetMutex(ccapp_sll_lock);
  sll_lite_link_tail(&listener_list, &entry->link);
  if (ccapp_sll_lock) zprReleaseMutex(ccapp_sll_lock);
}

boolean ccapp_on_task() { return on_ccapp_task; }

// Takes effect when the loop next tests the flag, so a message being handled is finished first.
void CCApp_shutdown() { end_flag.store(true); }

void* CCApp_task(void* argument) {
  static const char fname[] = "CCApp_task";
  auto queue = static_cast<zprMsgQueue_t>(argument);
  if (!queue) {
    err_msg("TOVAK-%s: %s: invalid input, exiting\n", kModule, fname);
    return nullptr;
  }
  if (platThreadInit() != 0) return nullptr;
  zprAdjustRelativeThreadPriority(0);
  // Set before CCAppInit so that code called from there already counts as running on the task.
  on_ccapp_task = true;
  CCAppInit();
  // A former run leaves the flag raised; without this reset a restarted task would skip its loop.
  end_flag.store(false);
  while (!end_flag.load()) {
    zpr_msg_header_rec_t* header = nullptr;
    void* buffer = zprGetMessage(queue, 1, &header);
    if (!header) {
      if (buffer) zprReleaseBuffer(buffer);
      continue;
    }
    int command = header->command;
    // The id travels as a number inside the user pointer, packed that way by ccappTaskSendMsg; the
    // pointer is never followed.
    int application_id = static_cast<int>(reinterpret_cast<intptr_t>(header->usr_ptr));
    // A zero or negative length counts as 0, so the size checks below reject it for every command
    // that has a record.
    size_t length = header->data_len > 0 ? static_cast<size_t>(header->data_len) : 0;
    ccapp_listener_fn listener = getCcappListener(application_id);
    if (!listener) {
      err_msg("TOVAK-%s: %s: Event[%d] doesn't have a dedicated listener.\n", kModule, fname, application_id);
      // Nobody handles the message, but a complete record still owns its texts and has to give
      // them back.
      if (length >= minimum_payload(command)) ccapp_release_record_strings(command, buffer);
    } else if (!buffer || length < minimum_payload(command)) {
      // Never read a record past what was posted.
      err_msg("TOVAK-%s: %s: dropping malformed message %d of %zu bytes\n", kModule, fname, command, length);
    } else {
      // The texts are released as soon as the listener returns, so a listener that keeps one must
      // take its own reference.
      listener(buffer, command);
      ccapp_release_record_strings(command, buffer);
    }
    release_message(header, buffer);
  }
  // Messages still queued give back their texts before the queue goes.
  for (;;) {
    zpr_msg_header_rec_t* header = nullptr;
    void* buffer = zprGetMessage(queue, 0, &header);
    if (!buffer && !header) break;
    if (header && static_cast<size_t>(header->data_len) >= minimum_payload(header->command)) {
      ccapp_release_record_strings(header->command, buffer);
    }
    release_message(header, buffer);
  }
  on_ccapp_task = false;
  destroy_ccapp_thread();
  return nullptr;
}

void destroy_ccapp_thread() {
  ccapp_queue_open.store(false);
  ccapp_clear_stored_config();
  platThreadExit();
  // Sends to the destroyed queue are refused from now on.
  zprDestroyMessageQueue(ccapp_msgq);
  zprExitThread(ccapp_thread);
}

// Returns 0 once the message is queued and 1 when the gate is closed, the queue is missing or the
// send is refused. Nothing is released on failure, so the buffer and its texts remain the
// sender's.
int ccappTaskSendMsg(unsigned int command, void* buffer, uint16_t length, int application_id) {
  static const char fname[] = "ccappTaskSendMsg";
  if (!ccapp_queue_open.load() || !ccapp_msgq || zprSendCommand(ccapp_msgq, command, buffer, length,
                                    reinterpret_cast<void*>(static_cast<intptr_t>(application_id))) != 0) {
    if (g_CCAppDebug) buginf("TOVAK-%s: %s: send failed for command %u\n", kModule, fname, command);
    return 1;
  }
  return 0;
}

uint32_t createSessionId(uint16_t line, uint16_t call_id) {
  return CCAPP_SESSION_ID_BASE + (static_cast<uint32_t>(line) << 16) + call_id;
}
