// The recording stack applications and host calls (see stack_apps_fake.h).

#include "sipstack/gsm/tests/fakes/stack_apps_fake.h"

#include <cstring>

#include "sipstack/common/plat_api.h"
#include "sipstack/gsm/gsm_apps.h"
#include "sipstack/gsm/gsm_sip_services.h"

namespace gsmtest {
namespace {
// Records what the call machines send to the dial plan, KPML and remote call control, and answers
// their do-not-disturb, host and registration questions from values the test sets. Everything sits
// in one shared record reached through apps(), and reset_stack_apps() clears both the settings and
// the records.
StackAppsFake fake;
}  // namespace

StackAppsFake& apps() { return fake; }
void reset_stack_apps() { fake = StackAppsFake{}; }

}  // namespace gsmtest

void dp_int_abbrdial(uint16_t, uint16_t call_id) { gsmtest::apps().abbrdial_calls.push_back(call_id); }
void dp_kpml_dialstring(uint16_t, uint16_t, const char* dialstring) {
  gsmtest::apps().kpml_dialstrings.push_back(dialstring ? dialstring : "");
}
// With plar_line at its default 0, every line from 1 up answers 0.
int dp_check_for_plar_line(int line) { return gsmtest::apps().plar_line == line ? 1 : 0; }
void rcc_OOD_feature_event(cc_msg_t* msg) {
  if (msg) gsmtest::apps().ood_features.push_back(msg->feature.feature_id);
}
int dnd_get_current_state() { return gsmtest::apps().dnd_state; }
int dnd_get_current_option() { return gsmtest::apps().dnd_option; }

boolean platWlanISActive() { return gsmtest::apps().wlan_active ? TRUE : FALSE; }
int platGetAudioDeviceStatus(int) { return gsmtest::apps().headset_status; }
void platGetSISProtocolVer(uint32_t* major, uint32_t* minor, uint32_t* additional, char* name) {
  // Each output may be null and is then skipped. Only the major version can be set by the test;
  // the name comes back as an empty string.
  if (major) *major = static_cast<uint32_t>(gsmtest::apps().sis_major);
  if (minor) *minor = 0;
  if (additional) *additional = 0;
  if (name) name[0] = '\0';
}

int sip_regmgr_get_cc_mode() { return gsmtest::apps().cc_mode; }
