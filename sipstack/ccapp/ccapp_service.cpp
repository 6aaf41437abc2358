// The service's own state: the shared words, the stored configuration and the addresses.

#include "sipstack/ccapp/ccapp_service.h"

#include <mutex>

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/src-common/config_parser.h"
#include "sipstack/src-common/sip_config.h"

std::atomic<int32_t> isServiceStartRequestPending{0};
std::atomic<int32_t> sendResetUpdates{0};
std::atomic<int32_t> first_oos_alarm_set{0};
std::atomic<int32_t> signaling_interface_type{0};

namespace {

// The configuration starts in a static buffer of 257 bytes; a longer text takes a heap
// buffer of exactly its size (kept in the string's capacity here).
constexpr size_t kStaticCapacity = 257;

std::mutex service_lock;
std::string g_signaling_ip;
std::string g_mediaIpAddr;
ccapp_stored_config_t stored_config;
size_t stored_capacity = kStaticCapacity;

}  // namespace

std::string ccapp_pending_signaling_ip() {
  std::lock_guard<std::mutex> guard(service_lock);
  return g_signaling_ip;
}

std::string ccapp_pending_media_ip() {
  std::lock_guard<std::mutex> guard(service_lock);
  return g_mediaIpAddr;
}

void ccapp_set_pending_addresses(const char* signaling_ip, const char* media_ip) {
  std::lock_guard<std::mutex> guard(service_lock);
  if (signaling_ip) g_signaling_ip = signaling_ip;
  if (media_ip) g_mediaIpAddr = media_ip;
}

ccapp_stored_config_t ccapp_stored_config() {
  std::lock_guard<std::mutex> guard(service_lock);
  return stored_config;
}

void ccapp_store_config(int device_handle, const char* text, int from_memory) {
  std::lock_guard<std::mutex> guard(service_lock);
  stored_config.device_handle = device_handle;
  stored_config.text = text ? text : "";
  stored_config.from_memory = from_memory;
  size_t needed = stored_config.text.size() + 1;
  if (needed > stored_capacity) stored_capacity = needed;
}

void ccapp_clear_stored_config() {
  std::lock_guard<std::mutex> guard(service_lock);
  stored_config = ccapp_stored_config_t{};
  stored_capacity = kStaticCapacity;
}

size_t ccapp_stored_config_capacity() {
  std::lock_guard<std::mutex> guard(service_lock);
  return stored_capacity;
}

int ccapp_media_interface_type() { return __atomic_load_n(&media_interface_type, __ATOMIC_ACQUIRE); }
void ccapp_set_media_interface_type(int type) { __atomic_store_n(&media_interface_type, type, __ATOMIC_RELEASE); }

std::string ccapp_default_domain() { return defaultDomain; }

// What the configuration parser reads of the service.
const char* ccapp_signaling_ip() {
  thread_local std::string copy;
  copy = ccapp_pending_signaling_ip();
  return copy.c_str();
}

const char* ccapp_media_ip() {
  thread_local std::string copy;
  copy = ccapp_pending_media_ip();
  return copy.c_str();
}
