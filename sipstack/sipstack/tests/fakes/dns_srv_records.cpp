#include "sipstack/sipstack/tests/fakes/dns_srv_records.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netdb.h>

#include <map>
#include <mutex>
#include <utility>

#include "sipstack/common/zpr_socket.h"

namespace {

std::mutex g_mutex;
std::map<std::string, std::pair<std::string, uint16_t>> g_records;

}  // namespace

namespace siptest {

void publish_srv(const std::string& name, const std::string& address, uint16_t port) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (address.empty()) {
    g_records.erase(name);
  } else {
    g_records[name] = {address, port};
  }
}

}  // namespace siptest

// The resolver's answer in network byte order, as the platform's look-ups give it.
int dnsGetHostBySRV(const char*, const char*, const char* target, zpr_ip_addr_t* out, uint16_t* port, int, int,
                    void**) {
  if (!target || !out) return 1;
  std::string address = target;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto record = g_records.find(target);
    if (record != g_records.end()) {
      address = record->second.first;
      if (port) *port = record->second.second;
    }
  }
  struct in_addr found = {};
  if (inet_pton(AF_INET, address.c_str(), &found) != 1) return 1;
  out->type = ZPR_IP_ADDR_IPV4;
  out->u.ip4 = found.s_addr;
  return 0;
}

// Names under ".invalid" never resolve (RFC 6761): answered here, so that a test naming a
// server that does not exist sends no query off the machine. Other names go to the C library.
extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                           struct addrinfo** results) {
  static const std::string kInvalid = ".invalid";
  if (node) {
    const std::string name = node;
    if (name.size() >= kInvalid.size() && name.compare(name.size() - kInvalid.size(), kInvalid.size(), kInvalid) == 0) {
      if (results) *results = nullptr;
      return EAI_NONAME;
    }
  }
  using lookup_t = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
  static const auto next = reinterpret_cast<lookup_t>(dlsym(RTLD_NEXT, "getaddrinfo"));
  return next ? next(node, service, hints, results) : EAI_FAIL;
}
