#pragma once
// Derived settings the SIP side reads from the configuration store: lines and buttons,
// display names, codecs, DTMF level, keep-alive interval and the addresses to advertise.
// No lock of its own: every value is copied out of the store.

#include <cstdint>

#include "sipstack/common/zpr_ipaddr.h"
#include "sipstack/common/zpr_types.h"

/// Lines offered: 2 on a two-line model, else 8.
int sip_config_local_line_get();
boolean sip_config_check_line(int line);
boolean config_check_for_icom_line(int line);
int sip_config_get_line_from_button(int button);
int sip_config_get_button_from_line(int line);
int sip_config_get_line_by_called_number(int first_line, const char* number);
boolean prot_config_check_line_name(const char* name);
void sip_config_get_display_name(int line, char* text, int capacity);
/// 0 when line 1 has a name, a proxy address and a proxy port; else -1.
int sip_minimum_config_check();

int sip_config_preferred_codec();
int sip_config_local_supported_codecs_get(int* list, int capacity);
int sip_config_video_supported_codecs_get(int* list, int ignored, boolean offer);
int sip_config_get_video_supported_codecs_for_vurl(int* list);
int sip_config_local_dtmf_dblevels_get();
int sip_config_get_keepalive_expires();
/// SIP's T1 and T2 in ms: the configured values, or RFC 3261's 500 ms and 4 s where the
/// configuration gives none (0) or a negative one.
int sip_config_timer_t1();
int sip_config_timer_t2();

void sip_config_set_nat_ipaddr(const zpr_ip_addr_t* address);
void sip_config_get_nat_ipaddr(zpr_ip_addr_t* out);
void sip_config_get_net_device_ipaddr(zpr_ip_addr_t* out);
void sip_config_get_net_ipv6_device_ipaddr(zpr_ip_addr_t* out);

void prot_shutdown();
int prot_config_change_notify(int kind);
int prot_sanity_check_config_settings();

/// Media interface kind passed to the media layer's video profile queries.
extern int media_interface_type;
