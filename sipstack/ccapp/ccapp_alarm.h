#pragma once
// Alarms and unregistration reasons: why the device lost its registration, with a picture
// of its network situation, reported to the server as an XML alarm once it can; and the
// configuration-version check. The records are kept on "CCAPP Task": setUnregReason from
// any other task posts its reason there.

#include <cstdint>
#include <string>

#include "sipstack/common/zpr_types.h"

typedef struct {
  char alarmName[32];
  char deviceName[32];
  char deviceIPv4Address[46];
  uint32_t ipv4MaskBits;
  char ipv4DefaultGateway[46];
  char deviceIPv6Address[46];
  char ipv6DefaultGateway[46];
  char modelNumber[32];
  char neighborIPv4Address[46];
  char neighborIPv6Address[46];
  char neighborDeviceId[32];
  char neighborPortId[20];
  int32_t dhcpv4Status;
  int32_t dhcpv6Status;
  int32_t tftpCfgStatus;
  int32_t dnsStatus[3];
  uint32_t voiceVlan;
  char callServerAddress[46];
  uint32_t localPort;
  char timeStamp[32];
  int32_t reasonForOutOfService;
  char lastProtocolEvent[200];
} oos_alarm_rec_t;

/// The reason kept on the task (the serialised form of setUnregReason).
void ccapp_set_unreg_reason(int reason, const char* last_sip_text);
int checkCfgVerSendAlarm(const char* offered_version);
void set_oos_alarm(oos_alarm_rec_t* record, int reason, const char* text);
void update_oos_alarm(oos_alarm_rec_t* record, int reason, const char* text);
/// The out-of-service document (empty when the record has no name or no usable address).
std::string get_oos_alarm(const oos_alarm_rec_t& record);
/// The configuration-failure document.
std::string get_device_config_fail_alarm_xml(const char* new_version, int reason);
const char* get_orvex_ip();
std::string get_device_name();
std::string get_alarm_timestamp();
int getConfigFileFailureReason();
int convertDnsStatus_To_XmlValue(const char* host);
boolean was_LastSipMsgSent(const char* text);
boolean was_LastSipMsgReceived(const char* text);
uint32_t countBits(uint32_t value);
boolean isThisFailureFromNewCause(int new_reason, int current_reason);
const char* unreg_reason_name(int reason);
/// Escapes &, <, >, " and ' for an XML text or attribute.
std::string ccapp_xml_escape(const char* text);
/// At start: the alarm the host kept of the last outage goes to the server (false when it kept
/// none). The next "initialized" sends the stack's own record of the outage only when it differs.
bool ccapp_send_kept_alarm();
/// The module's records back to their start (service destroy, tests).
void ccapp_alarm_reset();
/// Read-only views for the tests and the debug log.
const oos_alarm_rec_t& ccapp_first_oos_alarm();
const oos_alarm_rec_t& ccapp_final_oos_alarm();
int ccapp_config_mismatch_count();
void ccapp_reset_config_mismatch_count();
