#pragma once
// Platform functions of the stack: device-level events (failover, fallback, resets,
// configuration versions, alarms, the server's clock) posted to the application task,
// device facts answered from the configuration or constants, and text checks. Each runs on
// its caller's task and only posts a copy of its record.

#include <cstdint>

#include "sipstack/common/zpr_ipaddr.h"
#include "sipstack/common/zpr_types.h"

int log_msg(int phrase_index, ...);
int platform_get_phrase_text(int index, char* buffer, int size);
int platform_get_yoxa_version(char* buffer, int size);

void phone_reset(int kind);
void log_clear(int id);
boolean plat_is_network_interface_changed();
int platform_get_ip_address_mode();
void platform_get_ipv6_address(zpr_ip_addr_t* out);
int platform_get_ipv4_address(zpr_ip_addr_t* out);
void platform_get_active_mac_address(uint8_t* out);
void platform_get_wired_mac_address(uint8_t* out);
const char* platform_get_conflist_event_type();
int8_t check_speaker_headset_mode();

boolean isDN(const char* text);
/// 1 for an IPv6 text (name flag false); the IPv4 address in network order for a dotted
/// text (name flag false); 0 with the name flag true for anything else.
uint32_t IPNameCk(const char* text, boolean* name_flag);
boolean extract_release_num_from_phone_load_name(const char* load_name, char* out, int size);

void platform_reg_failover_ind(int type);
void platform_reg_fallback_ind(int server);
void platform_reg_failover_cfm();
void platform_reg_fallback_cfm();
void platform_cc_mode_notify(int mode);
void shutdownCCAck();
void platform_logout_reset_req();
void platform_reset_req(int type);
void platform_sync_cfg_vers(const char* cfg_ver, const char* dp_ver, const char* softkey_ver);
void platform_apply_config(const char* cfg_ver, const char* dp_ver, const char* fcp_ver, const char* server_result,
                           const char* load_id, const char* inactive_load_id, const char* load_server,
                           const char* log_server, boolean ppid);
void platform_set_time(int32_t seconds);
void update_kpmlconfig(int value);
void update_unregister_alarm_info(int port, int role, const char* text);

/// Sets the device clock from the Date header of the call-control server's last response.
void SipNtpUpdateClockFromBRIXA();
/// The same from a given Date text (RFC 1123 form); false when the text is not usable.
boolean plat_set_clock_from_date(const char* date);

// Entry points kept for the stack's calls; no action in this program.
void resetRequest();
void resetReady();
void resetNotReady();
void vurlConnect(void* callbacks);
void vurlStart();
void vurlStop();
void vurlOpenRxChannel();
void vurlCloseRxChannel();
void vurlOpenTxChannel();
void vurlCloseTxChannel();
void vurlFlowControlCommand();
void vurlMiscVideoCommand(int call_ref, int a, int call_ref2, int b, int c);
void vurlAudioMuteMode();
void vurlSpeakerMode();
void vurlCallStateUpdate();
void vurlCallInfoUpdate();
void vurlGetVideoCapability(int* count, void* capability);
int show_vurl();
