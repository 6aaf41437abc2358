#pragma once
// The MiscApp task ("MiscApp Task", queue "MISCAPPQ"): a plain loop that hands each message to
// the application owning its command: presence and busy-lamp fields (0, 138-145), the
// configuration application (151, 152, 154) and do-not-disturb (155-159); THREAD_UNLOAD (167)
// ends it. The receiver owns each message taken from the queue; the loop releases its header
// and payload after the handler returns (handlers copy what they keep).
//
// MiscAppTaskSendMsg and MiscAppTask are declared with the other tasks' entries in
// ccapp_api.h. The loop runs on its own thread; posts come from every task.

#include <cstdint>

#include "sipstack/common/zpr_types.h"

/// Hands one message to its application; TRUE when it was THREAD_UNLOAD (the loop ends). The
/// caller releases the payload afterwards.
boolean misc_app_task_handle(uint32_t command, void* payload);
/// The task's closing steps as a function of their own (the task's end runs them inline).
void destroy_misc_app_thread();
