#pragma once
// What the MiscApp applications use of the SIP layer (sipstack/sipstack, which sits above this
// folder and defines them), declared here with the SIP layer's own signatures so that the
// applications need none of its headers.
//
// Threading: each reads a value the SIP task or the configuration keeps; safe from any task.

#include "sipstack/common/zpr_types.h"

/// Whether the call-control server sends presence NOTIFYs without a subscription.
boolean sip_unsolicited_pres_notify_enabled();
/// The line (1-8) whose directory number is `text`; 9 when none is.
int get_dn_line_from_dn(const char* text);
