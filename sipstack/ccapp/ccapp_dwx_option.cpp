// Whether the call-control server offers back-to-back conferencing. The SIP task records what
// the server's answer to the bulk REGISTER said and clears it when its machine starts; the
// application side asks from its own thread.

#include <atomic>

#include "sipstack/ccapp/ccapp_api.h"

namespace {
std::atomic<bool> dwx_b2bconf{false};
}  // namespace

void ccappInitDWXCapOpt() { dwx_b2bconf = false; }
void ccappSetDWXB2Bconf(boolean enabled) { dwx_b2bconf = enabled != FALSE; }
boolean ccappIsDWXB2Bconf() { return dwx_b2bconf ? TRUE : FALSE; }
