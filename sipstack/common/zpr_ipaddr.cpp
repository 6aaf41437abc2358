// IP address records and text conversion.

#include "sipstack/common/zpr_ipaddr.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Converts IP addresses between text, socket addresses and the stack's own record, and compares or
// checks such records. Byte order is the main thing to watch: the parsers and the socket readers
// give network order, while the dotted printer expects the order that util_ntohl produces. An
// address taken from a socket therefore goes through util_extract_ip, then util_ntohl, then
// ipaddr2dotted. No function here keeps state between calls.
const zpr_ip_addr_t ip_addr_invalid = {};

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Exactly four decimal parts of at most 255 joined by dots, nothing else. A part that starts
// with 0 followed by x, X or a digit 0 to 8 is refused (it would read as hex or octal).
bool parse_ipv4(const char* text, const char* end, uint8_t out[4]) {
  const char* cursor = text;
  for (int part = 0; part < 4; ++part) {
    if (cursor >= end || !is_digit(*cursor)) return false;
    if (cursor[0] == '0' && cursor + 1 < end &&
        (cursor[1] == 'x' || cursor[1] == 'X' || (cursor[1] >= '0' && cursor[1] <= '8'))) {
      return false;
    }
    unsigned value = 0;
    while (cursor < end && is_digit(*cursor)) {
      value = value * 10 + static_cast<unsigned>(*cursor - '0');
      // Checked after each digit, so a long run of digits is refused before the value can
      // overflow.
      if (value > 255) return false;
      ++cursor;
    }
    out[part] = static_cast<uint8_t>(value);
    if (part < 3) {
      if (cursor >= end || *cursor != '.') return false;
      ++cursor;
    }
  }
  return cursor == end;
}

// RFC 4291 text forms: up to eight groups of one to four hex digits, at most one "::"
// standing for one or more zero groups, optionally a dotted IPv4 address as the last two.
bool parse_ipv6(const char* text, uint8_t out[16]) {
  uint8_t bytes[16] = {};
  int groups = 0;
  int gap = -1;  // group index where "::" stands
  const char* cursor = text;
  if (*cursor == ':') {
    if (cursor[1] != ':') return false;
    gap = 0;
    cursor += 2;
    // A bare "::" is finished here because the loop below demands at least one digit after the
    // colons.
    if (*cursor == '\0') {
      memset(out, 0, 16);
      return true;
    }
  }
  for (;;) {
    const char* start = cursor;
    unsigned value = 0;
    int digits = 0;
    while (hex_value(*cursor) >= 0) {
      if (++digits > 4) return false;
      value = value * 16 + static_cast<unsigned>(hex_value(*cursor));
      ++cursor;
    }
    if (*cursor == '.') {
      // Dotted IPv4 in place of the last two groups.
      if (groups > 6) return false;
      const char* end = start + strlen(start);
      uint8_t v4[4];
      if (!parse_ipv4(start, end, v4)) return false;
      memcpy(bytes + 2 * groups, v4, 4);
      groups += 2;
      cursor = end;
      break;
    }
    if (digits == 0) return false;
    if (groups >= 8) return false;
    bytes[2 * groups] = static_cast<uint8_t>(value >> 8);
    bytes[2 * groups + 1] = static_cast<uint8_t>(value & 0xFF);
    ++groups;
    if (*cursor == '\0') break;
    if (*cursor != ':') return false;
    ++cursor;
    if (*cursor == ':') {
      if (gap >= 0) return false;
      gap = groups;
      ++cursor;
      if (*cursor == '\0') break;
    } else if (*cursor == '\0') {
      return false;  // a single trailing colon
    }
  }
  if (gap >= 0) {
    // With eight groups already written out, "::" would stand for no group at all, which is
    // refused.
    if (groups > 7) return false;
    int tail = groups - gap;
    uint8_t expanded[16] = {};
    // Groups before the gap stay in front and the rest move to the end. For "1::2", groups is 2,
    // gap is 1 and tail is 1, so bytes 0-1 hold the first group, bytes 14-15 the second, and the
    // middle stays zero.
    memcpy(expanded, bytes, 2 * gap);
    memcpy(expanded + 16 - 2 * tail, bytes + 2 * gap, 2 * tail);
    memcpy(out, expanded, 16);
    return true;
  }
  if (groups != 8) return false;
  memcpy(out, bytes, 16);
  return true;
}

}  // namespace

// Parses into a local buffer first, so the caller's buffer is left untouched when the text is
// malformed. A null text or buffer counts as malformed, but an unsupported family is reported
// before that test.
int zpr_inet_pton(int family, const char* text, void* out) {
  if (family != AF_INET && family != AF_INET6) return -1;
  if (!text || !out) return 0;
  if (family == AF_INET) {
    uint8_t v4[4];
    if (!parse_ipv4(text, text + strlen(text), v4)) return 0;
    memcpy(out, v4, 4);
    return 1;
  }
  uint8_t v6[16];
  if (!parse_ipv6(text, v6)) return 0;
  memcpy(out, v6, 16);
  return 1;
}

uint32_t dotted2ipaddr(const char* text) {
  if (!text) return static_cast<uint32_t>(-1);
  while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') ++text;
  if (*text == '\0') return static_cast<uint32_t>(-1);
  uint32_t address = 0;
  for (int part = 0; part < 4; ++part) {
    char digits[4] = {};
    int count = 0;
    while (*text && *text != '.' && count < 3) digits[count++] = *text++;
    if (*text == '.') ++text;
    // The mask keeps an oversized part out of its neighbours: 300 becomes 44.
    address = (address << 8) | (static_cast<uint32_t>(atoi(digits)) & 0xFF);
  }
  return address;
}

void ipaddr2dotted(char* buffer, const zpr_ip_addr_t* address) {
  if (!buffer || !address) return;
  if (address->type == ZPR_IP_ADDR_IPV4) {
    uint32_t v = address->u.ip4;
    snprintf(buffer, 16, "%u.%u.%u.%u", (v >> 24) & 0xFF, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  } else if (address->type == ZPR_IP_ADDR_IPV6) {
    const uint8_t* b = address->u.ip6;
    unsigned group[8];
    // The record holds the wire bytes reversed, so group 0 comes from bytes 15 (high) and 14
    // (low), and group 7 from bytes 1 and 0.
    for (int i = 0; i < 8; ++i) group[i] = (static_cast<unsigned>(b[15 - 2 * i]) << 8) | b[14 - 2 * i];
    snprintf(buffer, 48, "[%x:%x:%x:%x:%x:%x:%x:%x]", group[0], group[1], group[2], group[3], group[4],
             group[5], group[6], group[7]);
  }
}

boolean util_check_if_ip_valid(const zpr_ip_addr_t* address) {
  if (!address) return FALSE;
  if (address->type == ZPR_IP_ADDR_IPV4) return address->u.ip4 != 0;
  if (address->type == ZPR_IP_ADDR_IPV6) {
    for (uint8_t byte : address->u.ip6) {
      if (byte) return TRUE;
    }
  }
  return FALSE;
}

// Two records of type ZPR_IP_ADDR_INVALID do not compare equal, and an IPv4 address does not match
// its IPv6-mapped form because the types differ.
boolean util_compare_ip(const zpr_ip_addr_t* a, const zpr_ip_addr_t* b) {
  if (!a || !b || a->type != b->type) return FALSE;
  if (a->type == ZPR_IP_ADDR_IPV4) return a->u.ip4 == b->u.ip4;
  if (a->type == ZPR_IP_ADDR_IPV6) return memcmp(a->u.ip6, b->u.ip6, 16) == 0;
  return FALSE;
}

void util_ntohl(zpr_ip_addr_t* out, const zpr_ip_addr_t* in) {
  if (!out || !in) return;
  // The copy makes in-place use work; reversing directly would overwrite bytes that are still to
  // be read.
  zpr_ip_addr_t copy = *in;
  out->type = copy.type;
  if (copy.type == ZPR_IP_ADDR_IPV4) {
    out->u.ip4 = __builtin_bswap32(copy.u.ip4);
  } else {
    for (int i = 0; i < 16; ++i) out->u.ip6[i] = copy.u.ip6[15 - i];
  }
}

// Copies the address in network order, so it needs util_ntohl before printing. For another address
// family the output record is left as it was.
void util_extract_ip(zpr_ip_addr_t* out, const struct sockaddr_storage* socket_address) {
  if (!out || !socket_address) return;
  if (socket_address->ss_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const struct sockaddr_in*>(socket_address);
    out->type = ZPR_IP_ADDR_IPV4;
    out->u.ip4 = v4->sin_addr.s_addr;
  } else if (socket_address->ss_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const struct sockaddr_in6*>(socket_address);
    out->type = ZPR_IP_ADDR_IPV6;
    memcpy(out->u.ip6, &v6->sin6_addr, 16);
  }
}

// The port is returned in network byte order, as the socket address holds it; 0 stands for a null
// pointer or another family.
uint16_t util_get_port(const struct sockaddr_storage* socket_address) {
  if (!socket_address) return 0;
  if (socket_address->ss_family == AF_INET) {
    return reinterpret_cast<const struct sockaddr_in*>(socket_address)->sin_port;
  }
  if (socket_address->ss_family == AF_INET6) {
    return reinterpret_cast<const struct sockaddr_in6*>(socket_address)->sin6_port;
  }
  return 0;
}

// Mode 0 selects IPv4 and mode 1 IPv6; any other mode leaves the cleared record, whose type is
// ZPR_IP_ADDR_INVALID. Bytes are copied without changing their order. Mode 1 with a null ip6 gives
// an all-zero IPv6 address, which util_check_if_ip_valid rejects.
void util_get_ip_using_mode(zpr_ip_addr_t* out, int mode, uint32_t ip4, const uint8_t* ip6) {
  if (!out) return;
  memset(out, 0, sizeof(*out));
  if (mode == 0) {
    out->type = ZPR_IP_ADDR_IPV4;
    out->u.ip4 = ip4;
  } else if (mode == 1) {
    out->type = ZPR_IP_ADDR_IPV6;
    if (ip6) memcpy(out->u.ip6, ip6, 16);
  }
}
