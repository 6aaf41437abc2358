#pragma once
// The SIP text layer logs every refused input; a fuzzer refuses millions, so the stack's logger
// is switched off before the first input (otherwise the run measures the log file).
#include "platform/logging/NUVLog.h"
#include "sipstack/common/zpr_debug.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  nuvlog::setLevel(ZPR_STACK_LOGGER_NAME, 0);
  return 0;
}
