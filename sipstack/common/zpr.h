#pragma once
// The SIP stack's portability layer in one include.

#include "sipstack/common/plat_api.h"
#include "sipstack/common/sll.h"
#include "sipstack/common/sll_lite.h"
#include "sipstack/common/strlib.h"
#include "sipstack/common/zpr_chunk.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_fifo.h"
#include "sipstack/common/zpr_ipaddr.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_msgq.h"
#include "sipstack/common/zpr_mutex.h"
#include "sipstack/common/zpr_socket.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/common/zpr_thread.h"
#include "sipstack/common/zpr_timer.h"
#include "sipstack/common/zpr_types.h"
