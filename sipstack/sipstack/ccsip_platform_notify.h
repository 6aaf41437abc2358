#pragma once
// What the SIP layer tells the platform side of the stack: the call-control mode, the active
// and standby servers, failover and fallback, a log-out-and-reset request, and the actions
// of a service-control NOTIFY. Each is a thin mapping onto the platform's notifications,
// which post to the application task and return. SIP task only.

#include "sipstack/common/zpr_types.h"
#include "sipstack/sipstack/ccsip_pmh.h"

void sip_platform_handle_service_control_notify(const sip_service_control_body_rec_t* body);
int sip_platform_ui_restart();
void sip_platform_cc_mode_notify();
void sip_platform_set_brixa_status();
void sip_platform_logout_reset_req();
void sip_platform_failover_ind(int server_index);
void sip_platform_fallback_ind(int server_index);
int sip_platform_is_phone_idle();
int ccsipSocketSetInterface();
