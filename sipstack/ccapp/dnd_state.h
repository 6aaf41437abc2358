#pragma once
// The do-not-disturb state and option: written by the DND application on the MiscApp task
// (dnd_app.cpp), read without a lock by the call machines and the line manager on the GSM task
// through dnd_get_current_state and dnd_get_current_option (dnd_state.cpp). The readers sit in
// an object of their own, apart from the application, so that a test of the call machines can
// give its own readers without taking the application out of its link.

#include <atomic>
#include <cstdint>

extern std::atomic<uint8_t> s_dnd_state;   // 1 on
extern std::atomic<int32_t> s_dnd_option;  // CC_DND_RINGER_OFF or CC_DND_CALL_REJECTED
