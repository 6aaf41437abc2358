#pragma once
// The service's own state: the words the service API, the registration machine and the
// address update share, the stored configuration, and the program's local addresses.
// Written from the program's threads (one at a time) and the application task; every word
// is atomic and the texts are guarded by the service lock.

#include <atomic>
#include <cstdint>
#include <string>

#include "sipstack/ccapp/ccapi_types.h"

extern std::atomic<int32_t> isServiceStartRequestPending;
extern std::atomic<int32_t> sendResetUpdates;
extern std::atomic<int32_t> first_oos_alarm_set;
extern std::atomic<int32_t> signaling_interface_type;

/// The media interface type the media negotiation reads (sip_config's global), read and
/// written atomically.
int ccapp_media_interface_type();
void ccapp_set_media_interface_type(int type);

/// The pending signalling and media addresses (dotted text, empty when none reported).
std::string ccapp_pending_signaling_ip();
std::string ccapp_pending_media_ip();
void ccapp_set_pending_addresses(const char* signaling_ip, const char* media_ip);

/// The stored configuration (the last text delivered, its device handle and from-memory
/// flag), kept for re-registrations and the registration machine.
struct ccapp_stored_config_t {
  std::string text;
  int device_handle = 0;
  int from_memory = 1;
};
ccapp_stored_config_t ccapp_stored_config();
void ccapp_store_config(int device_handle, const char* text, int from_memory);
/// Empties the stored configuration (task end, create).
void ccapp_clear_stored_config();
/// The buffer capacity the stored configuration occupies (257 for the static buffer).
size_t ccapp_stored_config_capacity();

/// The default domain the dial strings are completed with (the configuration's
/// organizationTopLevelDomain, at most 255 characters).
std::string ccapp_default_domain();
