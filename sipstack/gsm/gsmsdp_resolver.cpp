// Host names in a peer's c= lines, resolved without stalling call control: the look-up runs on
// a worker thread and the GSM task waits for it at most until the deadline. A look-up that
// outlives its deadline finishes on its own and is dropped; at most a few run at once, so a
// flood of SDP with names that never resolve costs no more than that.

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "sipstack/gsm/gsmsdp_private.h"

namespace {

constexpr int kMaxOutstanding = 4;
constexpr int kNotResolved = 4;

int system_lookup(const char* name, zpr_ip_addr_t* out) {
  struct addrinfo hints = {};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  struct addrinfo* results = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &results) != 0 || !results) return kNotResolved;
  const auto* v4 = reinterpret_cast<const struct sockaddr_in*>(results->ai_addr);
  out->type = ZPR_IP_ADDR_IPV4;
  out->u.ip4 = v4->sin_addr.s_addr;
  freeaddrinfo(results);
  return 0;
}

std::atomic<gsmsdp_lookup_fn> lookup_fn{system_lookup};
std::atomic<int> outstanding{0};

// Shared by the waiting task and the worker; whichever finishes last frees it.
struct Lookup {
  std::mutex lock;
  std::condition_variable done_signal;
  bool done = false;
  int status = kNotResolved;
  zpr_ip_addr_t address = {};
};

}  // namespace

void gsmsdp_set_lookup(gsmsdp_lookup_fn lookup) { lookup_fn.store(lookup ? lookup : system_lookup); }

int gsmsdp_pending_lookups() { return outstanding.load(); }

int gsmsdp_resolve_host(const char* name, zpr_ip_addr_t* out, int deadline_ms) {
  static const char fname[] = "gsmsdp_resolve_host";
  if (!name || !out || name[0] == '\0') return kNotResolved;
  if (outstanding.fetch_add(1) >= kMaxOutstanding) {
    outstanding.fetch_sub(1);
    err_msg("GSM : %s : too many look-ups pending, %s not resolved\n", fname, name);
    return kNotResolved;
  }
  auto lookup = std::make_shared<Lookup>();
  try {
    std::thread([lookup, host = std::string(name), fn = lookup_fn.load()]() {
      zpr_ip_addr_t address = {};
      const int status = fn(host.c_str(), &address);
      {
        std::lock_guard<std::mutex> guard(lookup->lock);
        lookup->status = status;
        lookup->address = address;
        lookup->done = true;
      }
      lookup->done_signal.notify_all();
      outstanding.fetch_sub(1);
    }).detach();
  } catch (const std::system_error&) {
    outstanding.fetch_sub(1);
    err_msg("GSM : %s : no thread for the look-up of %s\n", fname, name);
    return kNotResolved;
  }
  std::unique_lock<std::mutex> guard(lookup->lock);
  if (!lookup->done_signal.wait_for(guard, std::chrono::milliseconds(deadline_ms), [&] { return lookup->done; })) {
    err_msg("GSM : %s : %s not resolved within %d ms\n", fname, name, deadline_ms);
    return kNotResolved;
  }
  if (lookup->status == 0) *out = lookup->address;
  return lookup->status;
}
