// Alarms to the call-control server and unregistration reason texts.

#include "sipstack/sipstack/ccsip_alarm.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/sipstack/ccsip_transport.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/src-common/ccxml.h"

namespace {

// Holds alarm texts in a fixed table and sends them to the call-control server as subscription
// requests. A slot goes from free to waiting when an alarm is stored, to sent when it gets a
// request id, and then either back to waiting through the result callback or to free through
// removal. sipSPISendAlarm runs the first two steps together, and sendStoredSIPAlarm picks up
// whatever still waits. One recursive lock covers the table, as these functions call each other
// while holding it. Apart from that, unregistration codes are turned into text.
struct alarm_entry_t {
  // The table's own copy, released with zpr_free; null marks a free slot.
  char* text;
  // -1 while the alarm waits, otherwise the id of the request that carried it.
  int32_t request_id;
};

// The stack application adds alarms from its task while the SIP task sends and removes them.
std::recursive_mutex alarm_lock;
// All ten entries are written out because any left out would start with id 0 instead of -1;
// raising MAX_ALARMS means adding entries here.
alarm_entry_t store_alarm[MAX_ALARMS] = {{nullptr, -1}, {nullptr, -1}, {nullptr, -1}, {nullptr, -1}, {nullptr, -1},
                                         {nullptr, -1}, {nullptr, -1}, {nullptr, -1}, {nullptr, -1}, {nullptr, -1}};
// Raised before each use, so the first request carries 2. Being eight bits wide, it goes from 255
// to 0.
uint8_t alarm_request_id = 1;
char show_unreg_buffer[2][2048];
// The buffer the next text goes into, which is therefore also the older of the two.
unsigned current_show_alarm_location = 0;

// Code 100 is absent because get_reason_string builds its text at run time.
const struct {
  int code;
  const char* text;
} kReasons[] = {
    {10, "tcp_timeout"},       {12, "cm-reset-tcp"},       {13, "cm-aborted-tcp"},
    {14, "cm-closed-tcp"},     {17, "reg-timeout"},        {18, "fallback"},
    {20, "phone-keypad"},      {22, "reset-reset"},        {23, "reset-restart"},
    {24, "phone-reg-rej"},     {25, "initialized"},        {26, "VLAN-Changed"},
    {27, "Power_Save_Plus"},   {101, "version-stamp-mismatch-config"},
    {102, "version-stamp-mismatch-softkey"},               {103, "version-stamp-mismatch-dialplan"},
    {104, "apply_config"},     {105, "config-retry-restart"}, {106, "tls-error"},
    {107, "Switch_To_Inactive_Partition"},                 {109, "IPAddress-Changed"},
    {110, "Application-Requested-Stop"},                   {111, "Application-Requested-Destroy"},
};

bool call_control_server_active() {
  sip_server_rec_t* active = BRIXA_Active_Standby_Table.active;
  return active && active->server_index >= PRIMARY_BRIXA && active->server_index <= TERTIARY_BRIXA;
}

void rule() { debugif_printf("\n-------------------------------------------------------------------------------\n"); }

}  // namespace

// Drops waiting alarms as well as sent ones. The request counter and the show buffers keep their
// contents.
void alarm_init() {
  std::lock_guard<std::recursive_mutex> guard(alarm_lock);
  for (auto& entry : store_alarm) {
    zpr_free(entry.text);
    entry.text = nullptr;
    entry.request_id = -1;
  }
}

// Stores a copy, so the caller keeps its own text. When all slots are taken the new alarm is
// logged and dropped; the older ones stay.
void storeAlarm(const char* text) {
  std::lock_guard<std::recursive_mutex> guard(alarm_lock);
  // The same document can come twice: the host hands back at start the alarm it kept of an
  // outage, while the stack (restarted in the same process) still holds it or rebuilds it from
  // its own record. The server hears it once.
  for (const auto& entry : store_alarm) {
    // An alarm that was sent and awaits its answer matches too, so it does not go out a second
    // time.
    if (entry.text && strcmp(entry.text, text) == 0) {
      if (SipDebugMessage) buginf("TOVAK-%s: %s:  alarm already stored.", "SIP_ALARM", "storeAlarm");
      return;
    }
  }
  for (int i = 0; i < MAX_ALARMS; ++i) {
    if (store_alarm[i].text) continue;
    store_alarm[i].text = zpr_strdup(text);
    store_alarm[i].request_id = -1;
    if (SipDebugMessage) buginf("TOVAK-%s: %s:  stored alarm at index [%d].", "SIP_ALARM", "storeAlarm", i);
    return;
  }
  err_msg("TOVAK-%s: %s: Reached max[%d] limit for storing alarms. Dropping alarm=%s.\n", "SIP_ALARM", "storeAlarm",
          MAX_ALARMS, text);
}

void sendAlarm(const char* text) {
  static const char fname[] = "sendAlarm";
  auto* record = static_cast<sip_event_body_rec_t*>(ccAllocXML(sizeof(sip_event_body_rec_t)));
  char* copy = record ? zpr_strdup(text) : nullptr;
  if (!record || !copy) {
    // Only the copy failed in this case, so the record has no text to release with it.
    if (record) ccFreeXML(record);
    err_msg("Exiting %s(): No memory for ccsip event data.\n", fname);
    return;
  }
  record->type = EVT_BODY_ALARM_RAW;
  record->u.raw.data = copy;
  record->u.raw.length = static_cast<uint32_t>(strlen(copy));
  sub_subscribe_req_t request = {};
  request.event_package = CC_SUBSCRIPTIONS_ALARM_EXT;
  request.sub_id = -1;
  // Changed before the request is filled in, so after the call alarm_request_id still holds the id
  // just used, which sendStoredSIPAlarm reads.
  ++alarm_request_id;
  request.request_id = static_cast<uint32_t>(alarm_request_id);
  request.duration = 10;
  request.subs_result_cb = alarm_subscription_result_callback;
  request.callback_task = -1;
  request.event_data = record;
  request.auto_resubscribe = 1;
  if (sub_int_subscribe(&request) != 0) {
    // On a refused request the record and its text are still ours to release.
    free_event_data(record);
    err_msg("Exiting %s(): REFER generation failed", fname);
  }
}

void sendStoredSIPAlarm() {
  std::lock_guard<std::recursive_mutex> guard(alarm_lock);
  // With no suitable server the alarms simply stay waiting for a later call.
  if (!call_control_server_active()) return;
  for (int i = 0; i < MAX_ALARMS; ++i) {
    if (!store_alarm[i].text || store_alarm[i].request_id != -1) continue;
    sendAlarm(store_alarm[i].text);
    // Has to follow sendAlarm directly, because another send in between would leave a different id
    // in the counter. The callback and remove_stored_alarm find the alarm by this number.
    store_alarm[i].request_id = alarm_request_id;
    if (SipDebugMessage) {
      buginf("TOVAK-%s: %s:  sent stored alarm[%d] request_id=%d alarm_ptr=%p", "SIP_ALARM", "sendStoredSIPAlarm", i,
             store_alarm[i].request_id, static_cast<void*>(store_alarm[i].text));
    }
  }
}

void sipSPISendAlarm(const char* text) {
  if (!text) return;
  std::lock_guard<std::recursive_mutex> guard(alarm_lock);
  // Storing comes first, so the alarm is kept even when no server is active. Both calls take the
  // lock again, which needs a recursive mutex.
  storeAlarm(text);
  sendStoredSIPAlarm();
}

void alarm_subscription_result_callback(subs_app_msg_t* result) {
  if (!result) return;
  std::lock_guard<std::recursive_mutex> guard(alarm_lock);
  for (int i = 0; i < MAX_ALARMS; ++i) {
    if (store_alarm[i].text && store_alarm[i].request_id == result->request_id) {
      if (SipDebugMessage) {
        buginf("TOVAK-%s: %s:  alarm[%d].request_id=%d did not go out\n", "SIP_ALARM",
               "alarm_subscription_result_callback", i, store_alarm[i].request_id);
      }
      // Only marks the alarm as waiting; the next sendStoredSIPAlarm sends it under a new id.
      store_alarm[i].request_id = -1;
    }
  }
}

void copy_unreg_alarm_to_show_buffer(const char* text) {
  if (!text) return;
  std::lock_guard<std::recursive_mutex> guard(alarm_lock);
  sstrncpy(show_unreg_buffer[current_show_alarm_location], text, sizeof(show_unreg_buffer[0]));
  // Flips between 0 and 1, so a third text replaces the first and the last two remain.
  current_show_alarm_location ^= 1u;
}

void remove_stored_alarm(int32_t request_id) {
  std::lock_guard<std::recursive_mutex> guard(alarm_lock);
  for (int i = 0; i < MAX_ALARMS; ++i) {
    if (!store_alarm[i].text || store_alarm[i].request_id != request_id) continue;
    // Only out-of-service reports are kept for the show command, and the copy has to be made
    // before the text is freed below.
    if (strstr(store_alarm[i].text, "LastOutOfServiceInformation")) copy_unreg_alarm_to_show_buffer(store_alarm[i].text);
    zpr_free(store_alarm[i].text);
    store_alarm[i].text = nullptr;
    store_alarm[i].request_id = -1;
    if (SipDebugMessage) {
      buginf("TOVAK-%s: %s: Alarm at index=%d of request_id=%d sent out successfully\n", "SIP_ALARM",
             "remove_stored_alarm", i, request_id);
    }
    return;
  }
}

void remove_all_stored_alarm() {
  std::lock_guard<std::recursive_mutex> guard(alarm_lock);
  for (auto& entry : store_alarm) {
    // Waiting alarms are kept, since no server has been sent them yet.
    if (entry.text && entry.request_id != -1) {
      zpr_free(entry.text);
      entry.text = nullptr;
      entry.request_id = -1;
    }
  }
  if (SipDebugMessage) buginf("TOVAK-%s: %s: clear store_alarm array. \n", "SIP_ALARM", "remove_all_stored_alarm");
}

int show_unreg_reason() {
  std::lock_guard<std::recursive_mutex> guard(alarm_lock);
  rule();
  debugif_printf("\n-----------------Alarms sent out to ZPX--------------------------------\n");
  rule();
  for (int k = 0; k < 2; ++k) {
    // Starts at the next buffer to be written, so the older text prints first. With the index at 1
    // the order is 1, then 0; a buffer never used prints as an empty line.
    debugif_printf("%s\n", show_unreg_buffer[(current_show_alarm_location + k) & 1u]);
    rule();
  }
  debugif_printf("\n\n");
  rule();
  debugif_printf("\n-----------------Alarms not yet sent out to ZPX--------------------------------\n");
  rule();
  for (const auto& entry : store_alarm) {
    if (entry.text && entry.request_id == -1) {
      debugif_printf("%s\n", entry.text);
      rule();
    }
  }
  return 0;
}

// The caller's buffer must hold at least 256 bytes, the limit used for both writes below.
void get_reason_string(int code, char* text) {
  if (!text) return;
  // An unknown code therefore yields an empty string along with the log line.
  text[0] = '\0';
  if (code == 100) {
    char reason[64];
    sip_get_unregister_reason(reason, sizeof(reason));
    snprintf(text, 256, "version-stamp-mismatch(%s)", reason);
    return;
  }
  for (const auto& entry : kReasons) {
    if (entry.code == code) {
      sstrncpy(text, entry.text, 256);
      return;
    }
  }
  err_msg("Unkown unreg reason code passed\n");
}

int alarm_stored_count() {
  std::lock_guard<std::recursive_mutex> guard(alarm_lock);
  int count = 0;
  for (const auto& entry : store_alarm) count += entry.text ? 1 : 0;
  return count;
}

int alarm_sent_count() {
  std::lock_guard<std::recursive_mutex> guard(alarm_lock);
  int count = 0;
  // The && binds before the ?:, so an entry counts only when it has a text and an id.
  for (const auto& entry : store_alarm) count += entry.text && entry.request_id != -1 ? 1 : 0;
  return count;
}

uint8_t alarm_current_request_id() { return alarm_request_id; }
