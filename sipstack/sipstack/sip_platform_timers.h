#pragma once
// Every timer of the SIP layer, in fixed tables created once when the SIP machines start.
// Each is a one-shot timer of the portability layer bound to the SIP queue: on expiry the
// queue gets SIP_TMR_EXPIRED with the timer's id and the data given at start, and the SIP
// task dispatches it by id. The retransmission store keeps, per CCB index, the last message
// sent under a retransmission timer with its destination.
//
// Results: 0 success, -1 failure, unless stated. SIP task only.

#include <cstdint>

#include "sipstack/common/zpr_ipaddr.h"
#include "sipstack/common/zpr_timer.h"
#include "sipstack/common/zpr_types.h"

#define MAX_SCBS 102
#define MAX_SUPERVISION_TIMERS 51
/// Largest message kept for retransmission of a CCB (a datagram's limit).
#define SIP_MSG_TIMER_MAX 3583
/// Largest message kept by the subscription layer.
#define SIP_SUBNOT_TIMER_MAX 3584
#define SIP_SUPERVISION_DISCONNECT_MS 32000
#define SIP_SUBNOT_PERIODIC_MS 120000
#define SIP_UNREGISTRATION_MS 2000
#define SIP_NOTIFY_TIMER_MS 5000

typedef struct {
  zprTimer_t timer;      // "sipMsg"
  zprTimer_t reg_timer;  // "sipRegTimeout"
  char* message_buffer;  // owned copy, length + 1 bytes
  int32_t message_buffer_len;
  int32_t message_type;  // sip_method_id_e, 114 for a response
  zpr_ip_addr_t ipaddr;
  uint16_t port;
  uint8_t outstanding;
} sip_msg_timer_rec_t;

typedef struct {
  zprTimer_t timer;
  zpr_ip_addr_t ipaddr;
  uint16_t port;
} sip_expires_timer_rec_t;

typedef struct {
  zprTimer_t timer;
} sip_supervision_timer_rec_t;

extern sip_msg_timer_rec_t sipPlatformUISMTimers[];
extern sip_msg_timer_rec_t sipPlatformUISMSubNotTimers[MAX_SCBS];
extern sip_expires_timer_rec_t sipPlatformUISMExpiresTimers[];
extern sip_expires_timer_rec_t sipPlatformUISMRegExpiresTimers[];
extern sip_expires_timer_rec_t sipPlatformUISMLocalExpiresTimers[];
extern sip_supervision_timer_rec_t sipPlatformSupervisionTimers[MAX_SUPERVISION_TIMERS];

typedef void (*sip_timer_callback_fn)(void* data);
extern sip_timer_callback_fn callbackFunctionSubNot;
extern sip_timer_callback_fn callbackFunctionPeriodic;

int sip_platform_timers_init();
void sip_platform_msg_timers_init();
void sip_platform_timers_shutdown();

int sip_platform_msg_timer_start(uint32_t ms, void* data, int index, const char* message, int length, int type,
                                 const zpr_ip_addr_t* ip, uint16_t port, boolean registration);
void sip_platform_msg_timer_stop(int index);
boolean sip_platform_msg_timer_outstanding_get(int index);
void sip_platform_msg_timer_outstanding_set(int index, boolean value);
int sip_platform_msg_timer_messageType_get(int index);
int sip_platform_msg_timer_update_destination(int index, const zpr_ip_addr_t* ip, uint16_t port);
int sip_platform_expires_timer_start(uint32_t ms, int index, const zpr_ip_addr_t* ip, uint16_t port);
int sip_platform_expires_timer_stop(int index);
int sip_platform_localexpires_timer_start(uint32_t ms, int index, const zpr_ip_addr_t* ip, uint16_t port);
int sip_platform_localexpires_timer_stop(int index);
int sip_platform_register_expires_timer_start(uint32_t ms, int index);
int sip_platform_register_expires_timer_stop(int index);
int sip_platform_supervision_disconnect_timer_start(uint32_t ms, int index);
int sip_platform_supervision_disconnect_timer_stop(int index);

int sip_platform_msg_timer_subnot_start(uint32_t ms, sip_msg_timer_rec_t* record, void* data, const char* message,
                                        int length, int type, const zpr_ip_addr_t* ip, uint16_t port);
int sip_platform_msg_timer_subnot_stop(sip_msg_timer_rec_t* record);

int sip_platform_pass_through_timer_start(uint32_t seconds);
int sip_platform_pass_through_timer_stop();
int sip_platform_notify_timer_start(uint32_t ms);
int sip_platform_notify_timer_stop();
int sip_platform_unregistration_timer_start(uint32_t ms, uint8_t data);
int sip_platform_unregistration_timer_stop();
int sip_platform_standby_keepalive_timer_start(uint32_t ms);
int sip_platform_standby_keepalive_timer_stop();
int sip_platform_reg_all_fail_timer_start(uint32_t ms);
int sip_platform_reg_all_fail_timer_stop();
int sip_platform_subnot_periodic_timer_start(uint32_t ms);
int sip_platform_subnot_periodic_timer_stop();

void sip_platform_unregistration_callback(void* data);
void sip_platform_subnot_periodic_timer_callback(void* data);
void sip_platform_subnot_msg_timer_callback(void* data);
void sip_platform_post_timer(uint32_t command, void* data);
