#ifndef SPROCALL_CC_STACK_TYPES_H
#define SPROCALL_CC_STACK_TYPES_H
/*
 * The SIP stack's API enumerations that the call model passes through (video direction,
 * hold reason, dialled key, call type, device service state, registration type). They are
 * defined once, with the stack's call machines below this layer; their printable names are in
 * enums/ccapi_names.h.
 */

#include "sipstack/gsm/cc_call_types.h"

#endif /* SPROCALL_CC_STACK_TYPES_H */
