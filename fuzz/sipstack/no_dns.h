#pragma once
// Name look-up for the fuzz targets: every name that is not an address literal fails at once,
// so that fuzzed server names never leave the machine as DNS queries and runs stay fast.

#include <netdb.h>

extern "C" int getaddrinfo(const char*, const char*, const struct addrinfo*, struct addrinfo** results) {
  if (results) *results = nullptr;
  return EAI_NONAME;
}
