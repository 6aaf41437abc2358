#ifndef SPROCALL_CC_CALL_TYPES_H
#define SPROCALL_CC_CALL_TYPES_H
/*
 * Call-control enumerations shared from the call machines up to the call model: video and
 * media direction, hold reason, dialled key, call type, device service state, registration
 * type, call attribute and server mode. The call machines, the stack's API and the call-control layer
 * above it all use this one definition; callcontrol's enums/ccapi_names.h prints them.
 */

#ifdef __cplusplus
extern "C" {
#endif

typedef enum {
  CC_SDP_DIRECTION_INACTIVE = 0,
  CC_SDP_DIRECTION_SENDONLY = 1,
  CC_SDP_DIRECTION_RECVONLY = 2,
  CC_SDP_DIRECTION_SENDRECV = 3,
  CC_SDP_DIRECTION_NO_PREFERENCE = 4
} cc_sdp_direction_t;

typedef enum {
  CC_HOLD_REASON_NONE = 0,
  CC_HOLD_REASON_XFER = 1,
  CC_HOLD_REASON_CONF = 2,
  CC_HOLD_REASON_SWAP = 3,
  CC_HOLD_REASON_RCC = 4,
  CC_HOLD_REASON_TALKBACK = 5,
  CC_HOLD_REASON_INTERNAL = 6,
  CC_HOLD_REASON_ASSISTED_DPARK = 7,
  CC_HOLD_REASON_MONITOR_UPDATE = 8  /* the monitoring mode changed (not a hold) */
} cc_hold_reason_t;

/* A dialled key, valued by its character code. */
typedef enum {
  KEY_1 = 49,
  KEY_2 = 50,
  KEY_3 = 51,
  KEY_4 = 52,
  KEY_5 = 53,
  KEY_6 = 54,
  KEY_7 = 55,
  KEY_8 = 56,
  KEY_9 = 57,
  KEY_0 = 48,
  KEY_STAR = 42,
  KEY_POUND = 35,
  KEY_A = 65,
  KEY_B = 66,
  KEY_C = 67,
  KEY_D = 68
} cc_digit_t;

typedef enum {
  CC_CALL_TYPE_NONE = 0,
  CC_CALL_TYPE_INCOMING = 1,
  CC_CALL_TYPE_OUTGOING = 2,
  CC_CALL_TYPE_FORWARDED = 3
} cc_call_type_t;

typedef enum {
  CC_STATE_IDLE = 0,
  CC_STATE_INS = 1,
  CC_STATE_OOS = 2,
  CC_STATE_PRO_BASE = 3
} cc_service_state_t;

/* How the stack registers its lines: a graceful registration refuses to take over a device
   registered elsewhere; a duplicate one registers alongside it. */
typedef enum {
  CC_REG_TYPE_NORMAL = 0,
  CC_REG_TYPE_GRACEFUL = 1,
  CC_REG_TYPE_DUPLICATE = 2
} cc_register_types_t;

/* What a call is to the user interface. */
typedef enum {
  CC_ATTR_NOT_DEFINED = -1,
  CC_ATTR_NORMAL = 0,
  CC_ATTR_XFR_CONSULT = 1,
  CC_ATTR_CONF_CONSULT = 2,
  CC_ATTR_BARGING = 3,
  CC_ATTR_BARGE = CC_ATTR_BARGING, /* the call machines' name */
  CC_ATTR_ICOM = 4,
  CC_ATTR_RIUHELD_LOCKED = 5,
  CC_ATTR_RIU_LOCKED = CC_ATTR_RIUHELD_LOCKED, /* the call machines' name */
  CC_ATTR_LOCAL_CONF_CONSULT = 6,
  CC_ATTR_LOCAL_XFER_CONSULT = 7,
  CC_ATTR_MEETME_CONF = 8,
  CC_ATTR_GRP_CALL_PICKUP = 9,
  CC_ATTR_CFWD_ALL = 10,
  CC_ATTR_ABBRDIAL = 11,
  CC_ATTR_MAX = 12
} cc_call_attribute_t;

/* Which server the device works with (the registration manager's call-control mode). */
typedef enum {
  CC_MODE_INVALID = -1,
  CC_MODE_BRIXA = 0,    /* the call-control server */
  CC_MODE_BOCQ = 1,     /* the branch-survivable server */
  CC_MODE_NONBRIXA = 2  /* no server entry */
} cc_orvex_mode_t;

#ifdef __cplusplus
}
#endif

#endif /* SPROCALL_CC_CALL_TYPES_H */
