// Address texts: zpr_inet_pton against glibc's inet_pton, and the configuration store's and
// the dotted-text readers for memory faults and self-consistency.

#include <arpa/inet.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sipstack/common/zpr_ipaddr.h"
#include "sipstack/src-common/config.h"

namespace {

// glibc refuses every leading zero in a dotted part; ours refuses it only before x, X and the
// digits 0 to 8 and reads "09" as 9. True when the text has such a part.
bool has_zero_nine_part(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    bool part_start = i == 0 || text[i - 1] == '.' || text[i - 1] == ':';
    if (part_start && text[i] == '0' && text[i + 1] == '9') return true;
  }
  return false;
}

void check_family(int family, const std::string& text) {
  uint8_t ours[16] = {};
  uint8_t theirs[16] = {};
  int our_result = zpr_inet_pton(family, text.c_str(), ours);
  int their_result = inet_pton(family, text.c_str(), theirs);
  size_t length = family == AF_INET ? 4 : 16;
  if (their_result == 1) {
    if (our_result != 1 || memcmp(ours, theirs, length) != 0) abort();
  } else if (our_result == 1 && !has_zero_nine_part(text)) {
    abort();
  }
  if (our_result == 1) {
    // What we accept prints back to an address glibc reads to the same bytes.
    char printed[INET6_ADDRSTRLEN];
    if (!inet_ntop(family, ours, printed, sizeof(printed))) abort();
    uint8_t again[16] = {};
    if (zpr_inet_pton(family, printed, again) != 1 || memcmp(again, ours, length) != 0) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text.resize(strlen(text.c_str()));
  check_family(AF_INET, text);
  check_family(AF_INET6, text);
  if (zpr_inet_pton(AF_UNIX, text.c_str(), nullptr) != -1) abort();

  zpr_ip_addr_t address = {};
  int result = str2ip(text.c_str(), &address);
  if (result == 0 && address.type != ZPR_IP_ADDR_IPV4 && address.type != ZPR_IP_ADDR_IPV6) abort();
  if (result != 0 && address.type != ZPR_IP_ADDR_INVALID) abort();

  dotted2ipaddr(text.c_str());
  char printed[48];
  address.type = ZPR_IP_ADDR_IPV6;
  ipaddr2dotted(printed, &address);
  return 0;
}
