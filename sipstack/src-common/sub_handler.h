#pragma once
// The busy-lamp-field subscription handler: subscribes the lines configured as busy-lamp
// keys (lines 2 to 8 with feature 21 or 22) and tracks their lamp states for the
// application task. Runs on the CCApp task; its flags are atomic because the line manager
// reads them on the GSM task.

#include "sipstack/common/zpr_types.h"

#define BLF_STATE_IN_USE 2
#define BLF_STATE_ALERTING 6
#define BLF_FEATURE_SPEED_DIAL 21
#define BLF_FEATURE_CONTACT 22

void sub_hndlr_start();
int sub_hndlr_stop();
boolean sub_hndlr_isAvailable();
boolean sub_hndlr_isAlertingBLFState(int line);
boolean sub_hndlr_isInUseBLFState(int line);
int sub_hndlr_NotifyBLFStatus(int request_id, int status, int line);
void sub_hndlr_controlBLFButtons(boolean first, boolean second, boolean speed_dial_only);

/// Media payload value of an RTP payload type (dynamic type in the upper 16 bits); 1 when it
/// cannot be mapped.
int vcmRtpToMediaPayload(int payload_type, int dynamic_payload_type, int mode);
