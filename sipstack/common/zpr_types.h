#pragma once
// Basic types of the SIP stack's portability layer.
//
// The stack is procedural: portability calls return ZPR_SUCCESS (0) or ZPR_FAILURE (1) and
// set errno where their header says so.

#include <cstddef>
#include <cstdint>

typedef bool boolean;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

typedef enum {
  ZPR_SUCCESS = 0,
  ZPR_FAILURE = 1,
} zpr_status_e;

#define ZPR_ARRAY_SIZE(a) (sizeof(a) / sizeof((a)[0]))
