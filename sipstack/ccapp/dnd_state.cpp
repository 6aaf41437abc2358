// The readers of the do-not-disturb state (see dnd_state.h).

#include "sipstack/ccapp/dnd_state.h"

#include "sipstack/ccapp/dnd_app.h"

int dnd_get_current_state() { return s_dnd_state.load(); }
int dnd_get_current_option() { return s_dnd_option.load(); }
