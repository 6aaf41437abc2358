#pragma once
// The softphone service's platform layer for the SIP stack: the stack's plat functions
// (declared in sipstack/common/plat_api.h, sipstack/ccapp/ccapi_host.h and sipstack/gsm/vcm.h)
// that answer what a desk phone would know about itself, with the little state the host sets
// (model, MAC address, load helper) or the stack stores and reads back (unregistration reason,
// server protocol version). A softphone has no such hardware: most answers are fixed. The
// secure-socket functions are in ccapi_plat_secure.h, the load helper and the logger in
// ccapi_plat_shared.h.
//
// Every function may be called from any stack thread; the state is single values, each
// written in one place.

#include "softphonewrapper/ccapi_plat_shared.h"

/// The 6-byte MAC address the stack reads with platGetMacAddr (all zero until set).
void setPlatformMacAddress(const unsigned char mac[6]);

/// The stack's model text for a device type (0 to 5; any other value reads as 0).
const char* platformModelOf(int deviceType);
