#pragma once
// The stack's IP address record and its operations, and text-to-address conversion.
//
// zpr_ip_addr_t: the type, then 16 address bytes. An IPv4 address is held as a 32-bit
// number in host byte order (first dotted part in the most significant byte); an IPv6
// address with its 16 bytes in reverse order of the wire form, as util_ntohl leaves it.
// Producers that take an address from the system (name look-up, the configured device
// address) store IPv4 in network byte order and readers convert it with util_ntohl.

#include <sys/socket.h>

#include <cstdint>

#include "sipstack/common/zpr_types.h"

typedef enum {
  ZPR_IP_ADDR_INVALID = 0,
  ZPR_IP_ADDR_IPV4 = 1,
  ZPR_IP_ADDR_IPV6 = 2,
} zpr_ip_addr_type_e;

typedef struct {
  uint32_t type;
  union {
    uint32_t ip4;
    uint8_t ip6[16];
  } u;
} zpr_ip_addr_t;

/// The all-zero "no address" record.
extern const zpr_ip_addr_t ip_addr_invalid;

/// IPv4 (AF_INET) or IPv6 (AF_INET6) text to network-order bytes: 1 valid, 0 malformed,
/// -1 another family.
int zpr_inet_pton(int family, const char* text, void* out);
/// Four dot-ended parts of up to three characters into one number (parts unchecked); -1 for
/// a missing or empty text.
uint32_t dotted2ipaddr(const char* text);
/// IPv4 as "%u.%u.%u.%u", IPv6 as "[%x:%x:...]" (wire order); another type writes nothing.
/// The buffer must hold 48 characters.
void ipaddr2dotted(char* buffer, const zpr_ip_addr_t* address);
boolean util_check_if_ip_valid(const zpr_ip_addr_t* address);
boolean util_compare_ip(const zpr_ip_addr_t* a, const zpr_ip_addr_t* b);
/// Converts between network and host order (in place when out == in).
void util_ntohl(zpr_ip_addr_t* out, const zpr_ip_addr_t* in);
void util_extract_ip(zpr_ip_addr_t* out, const struct sockaddr_storage* socket_address);
uint16_t util_get_port(const struct sockaddr_storage* socket_address);
void util_get_ip_using_mode(zpr_ip_addr_t* out, int mode, uint32_t ip4, const uint8_t* ip6);
