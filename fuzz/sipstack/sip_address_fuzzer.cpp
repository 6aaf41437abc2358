// URI, name-addr, From/To, Contact, Record-Route and Refer-To parsers and the URI text
// utilities on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/sipstack/sip_fuzz_quiet.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/sipstack/ccsip_pmh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  text.resize(strlen(text.c_str()));

  std::string copy = text;
  sippmh_genurl_free(sippmh_parse_url(&copy[0], FALSE));
  copy = text;
  sippmh_free_location(sippmh_parse_from_or_to(&copy[0], TRUE));
  copy = text;
  char* rest = nullptr;
  sip_location_hdr_rec_t* location = sippmh_parse_nameaddr_or_addrspec(&copy[0], nullptr, FALSE, TRUE, &rest);
  if (location && rest && (rest < &copy[0] || rest > &copy[0] + copy.size())) __builtin_trap();
  sippmh_free_location(location);
  sip_contact_hdr_rec_t* contact = sippmh_parse_contact(text.c_str());
  if (contact && (contact->num_locations == 0 || contact->num_locations > MAX_LOCATIONS)) __builtin_trap();
  sippmh_free_contact(contact);
  sippmh_free_record_route(sippmh_parse_record_route(text.c_str()));
  sip_refer_to_hdr_rec_t* refer_to = sippmh_parse_refer_to(text.c_str());
  if (refer_to) {
    // Nothing unescaped may carry a line end or NUL into a later header.
    for (const char* value : {refer_to->sip_replaces_hdr, refer_to->sip_acc_cont, refer_to->sip_proxy_auth}) {
      if (value && strpbrk(value, "\r\n")) __builtin_trap();
    }
  }
  sippmh_free_refer_to(refer_to);

  char out[512];
  int n = static_cast<int>(text.size());
  if (sippmh_convertURLCharToEscChar(text.c_str(), n, out, sizeof(out), TRUE) >= static_cast<int>(sizeof(out))) {
    __builtin_trap();
  }
  sippmh_converQuotedStrToEscStr(text.c_str(), n, out, sizeof(out), TRUE);
  std::string unescaped(text.size() + 1, '\0');
  // Escapes never decode to a line end (one written as it is passes through).
  if (sippmh_convertEscCharToChar(text.c_str(), n, &unescaped[0]) && !strpbrk(text.c_str(), "\r\n") &&
      strpbrk(unescaped.c_str(), "\r\n")) {
    __builtin_trap();
  }
  sippmh_cmpURLStrings(text.c_str(), "sip:alice@example.com", TRUE);
  zpr_free(sippmh_parse_user(text.c_str()));
  return 0;
}
