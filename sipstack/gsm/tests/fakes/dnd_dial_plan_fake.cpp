// The do-not-disturb and dial-plan fake (see dnd_dial_plan_fake.h); its definitions take the
// place of the stack's weak stand-ins.

#include "sipstack/gsm/tests/fakes/dnd_dial_plan_fake.h"

#include "sipstack/gsm/gsm_apps.h"

namespace gsmtest {
namespace {
// Answers the do-not-disturb and dial-plan calls from one shared record, which a test fills and
// reads through apps(). reset_apps() puts the defaults back, so settings must be made after it.
DndDialPlanFake fake;
}  // namespace

DndDialPlanFake& apps() { return fake; }
void reset_apps() { fake = DndDialPlanFake(); }

}  // namespace gsmtest

int dnd_get_current_state() { return gsmtest::apps().dnd_state; }
int dnd_get_current_option() { return gsmtest::apps().dnd_option; }
int dp_get_digit_code_mode(uint16_t) { return gsmtest::apps().digit_code_mode; }
void dp_int_update(uint16_t, uint16_t, const char* called_number, uint32_t dialed_type) {
  // A null number is stored as an empty string, so called_numbers and called_kinds grow together
  // and the same index in both describes one call.
  gsmtest::apps().called_numbers.push_back(called_number ? called_number : "");
  gsmtest::apps().called_kinds.push_back(dialed_type);
}
void dp_offhook(uint16_t, uint16_t) { ++gsmtest::apps().offhooks; }
void dp_onhook(uint16_t, uint16_t) { ++gsmtest::apps().onhooks; }
// The pointer is into the shared string, so it lasts only until the test changes dialed_digits or
// resets the record.
const char* dp_get_gdialed_digits() { return gsmtest::apps().dialed_digits.c_str(); }
int kpml_is_subscribed(uint16_t) { return gsmtest::apps().kpml_subscribed ? 1 : 0; }
