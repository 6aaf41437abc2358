// Host checks of URIs and Via headers.

#include "sipstack/sipstack/ccsip_host.h"

#include <arpa/inet.h>

#include <cstring>

#include "sipstack/common/zpr_ipaddr.h"
#include "sipstack/src-common/plat_functions.h"

namespace {

bool is_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool is_ipv6_literal(const char* text) {
  unsigned char address[16];
  return zpr_inet_pton(AF_INET6, text, address) == 1;
}

bool check_label(const char* label, size_t length) {
  // The length test comes first, so label[length - 1] is not read for an empty label.
  if (length == 0 || !is_alnum(label[0]) || !is_alnum(label[length - 1])) return false;
  for (size_t i = 0; i < length; ++i) {
    if (!is_alnum(label[i]) && label[i] != '-') return false;
  }
  return true;
}

}  // namespace

boolean sipSPICheckDomainToken(const char* label) { return label && check_label(label, strlen(label)); }

boolean sipSPI_validate_hostname(const char* text) {
  if (!text || !*text) return FALSE;
  if (is_ipv6_literal(text)) return TRUE;
  size_t length = strlen(text);
  // The last character must be a letter or digit, so "host." with its closing dot fails here.
  // Labels made only of digits pass, so dotted IPv4 text is accepted as a name too.
  if (!is_alnum(text[0]) || !is_alnum(text[length - 1])) return FALSE;
  const char* label = text;
  for (;;) {
    const char* dot = strchr(label, '.');
    // For "a.b-c" the loop checks a label of length 1, then one of length 3.
    size_t label_length = dot ? static_cast<size_t>(dot - label) : strlen(label);
    // Empty labels (two dots in a row) are skipped.
    if (label_length > 0 && !check_label(label, label_length)) return FALSE;
    if (!dot) break;
    label = dot + 1;
  }
  return TRUE;
}

boolean sipSPI_validate_ip_addr_name(const char* text) {
  if (!text) return FALSE;
  // Starts as TRUE so that a text IPNameCk leaves undecided still goes through the host name
  // check.
  boolean is_name = TRUE;
  IPNameCk(text, &is_name);
  if (!is_name) return TRUE;
  return sipSPI_validate_hostname(text);
}
