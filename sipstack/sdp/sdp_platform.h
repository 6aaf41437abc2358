// What the SDP library uses of the SIP stack platform: allocator, bounded string copy,
// case-insensitive compares and the stack's debug log.
#ifndef SIPSTACK_SDP_SDP_PLATFORM_H
#define SIPSTACK_SDP_SDP_PLATFORM_H

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"

#endif
