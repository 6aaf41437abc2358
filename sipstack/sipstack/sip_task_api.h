#pragma once
// The SIP task's entry points and the SIP-side calls the platform uses. The loop here is the
// minimal one the platform needs to start and stop; the SIP task replaces it.

#include <atomic>
#include <cstdint>

#include "sipstack/common/zpr_types.h"

/// SIP task commands the platform sends.
#define TCP_DONE 69
#define SIP_SHUTDOWN 148

void* sip_platform_task_loop(void* queue);
int SIPTaskSendMsg(uint32_t command, void* buffer, uint16_t length, void* usr_ptr);
int SIPTaskPostShutdown(int action, int reason, const char* reason_text);
boolean ccsip_get_brixa_date(char* buffer);
boolean ccsip_mlpp_enabled();
void sip_shutdown();
int SIPTaskProcessConfigChangeNotify(int kind);
int sip_regmgr_get_cc_mode();
void ccsip_update_last_reg_fail_reason(int reason);
/// Set for device models with two lines.
extern std::atomic<bool> twoLineModel;
