// The header parsers that are not addresses: Via (every Via of a combined value), CSeq,
// Replaces, Join, Remote-Party-ID, Diversion, Resource-Priority, Subscription-State, option
// tags, Allow, Accept, Reason, Max-Forwards, Content-Disposition, KPML Event parameters.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/sipstack/sip_fuzz_quiet.h"
#include "sipstack/sipstack/tests/sip_parser_sweep.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  text.resize(strlen(text.c_str()));
  sweep_header_value(text.c_str());
  int max_forwards = sippmh_parse_max_forwards(text.c_str());
  if (max_forwards > 255) __builtin_trap();
  sip_resource_priority_hdr_rec_t* priority = sippmh_parse_resource_priority(text.c_str());
  if (priority && (strlen(priority->network_domain) >= SIP_RP_NETWORK_DOMAIN_SIZE ||
                   strlen(priority->precedence_domain) >= SIP_RP_PRECEDENCE_DOMAIN_SIZE)) {
    __builtin_trap();
  }
  sippmh_free_resource_priority(priority);
  return 0;
}
