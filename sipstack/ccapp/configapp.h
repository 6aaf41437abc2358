#pragma once
// The configuration application: the call-control server changes the running stack's KPML
// setting with an out-of-dialog REFER carrying an "application/x-kestrava-config+xml" body
// (event package 8). This application owns that package: it applies the value, accepts the
// REFER and ends the one-shot subscription at once.
//
// configapp_init and configapp_shutdown run on the SIP task (the subscription manager's start
// and shutdown); configapp_process_msg on the MiscApp task.

#include <cstdint>

struct sip_event_body_rec_t;

/// MiscApp commands of the configuration application.
enum { CONFIGAPP_SUBSCRIBE_IND = 151, CONFIGAPP_TERMINATE_IND = 152, CONFIGAPP_RESERVED = 154 };

/// Registers package 8 with the subscription manager (results to the MiscApp task).
void configapp_init();
void configapp_shutdown();
void configapp_process_msg(uint32_t command, void* message);
/// Releases a list of event records.
void configapp_free_event_data(struct sip_event_body_rec_t* list);
