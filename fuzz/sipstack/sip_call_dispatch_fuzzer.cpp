// Received datagrams through the dispatch into the call machine, with the scriptable call
// control answering on the GSM queue. Before every input one call is established with the
// Call-ID "fuzz-call@127.0.0.1" and the tags "far-fuzz" (the caller's) and "dev-fuzz" (the
// device's), so that in-dialog requests reach their handlers; afterwards every call CCB is
// cleaned up again, so that no input leaks into the next.
#include <cstddef>
#include <cstdint>

#include "fuzz/sipstack/sip_dispatch_world.h"
#include "fuzz/sipstack/sip_fuzz_quiet.h"

namespace sipfake {
void clear() {}
}  // namespace sipfake

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sipfuzz::World& w = sipfuzz::world();
  sipfuzz::establish_call(w);
  sipfuzz::deliver(w, data, size);
  sipfuzz::reset_calls(w);
  return 0;
}
