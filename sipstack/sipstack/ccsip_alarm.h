#pragma once
// Alarms to the call-control server and the texts of unregistration reasons. Alarms wait in
// a store of ten until the server answers them, are sent only while a call-control server
// (not the branch-survivable one) is active, and are sent again when they did not go out.
// The store is locked: the stack application adds alarms from its own task.

#include <cstdint>

#include "sipstack/common/zpr_types.h"
#include "sipstack/sipstack/ccsip_neighbours.h"

#define MAX_ALARMS 10

void alarm_init();
void sipSPISendAlarm(const char* text);
void sendStoredSIPAlarm();
void storeAlarm(const char* text);
void sendAlarm(const char* text);
void alarm_subscription_result_callback(subs_app_msg_t* result);
void remove_stored_alarm(int32_t request_id);
void remove_all_stored_alarm();
void copy_unreg_alarm_to_show_buffer(const char* text);
int show_unreg_reason();
void get_reason_string(int code, char* text);
/// Stored alarms: with a text, and of those how many were sent and await an answer.
int alarm_stored_count();
int alarm_sent_count();
uint8_t alarm_current_request_id();
