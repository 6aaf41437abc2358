// The softphone's answers to the stack's platform questions.

#include "softphonewrapper/ccapi_plat_api_impl.h"

#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "callcontrol/src/callcontrol/CC_TOVAKService.h"
#include "sipstack/ccapp/ccapi_host.h"
#include "sipstack/ccapp/ccapi_types.h"
#include "sipstack/common/plat_api.h"
#include "sipstack/gsm/vcm.h"

namespace {

// Covers both the write and the read of the six bytes below, so that platGetMacAddr never copies
// an address that is half old and half new.
std::mutex macMutex;
unsigned char g_mac_address[6] = {0, 0, 0, 0, 0, 0};

// Holds the last code given to platSetUnregReason, including codes that kUnregisterReasons does
// not list.
std::atomic<int> unregisterReason{0};

// Guards the three numbers and the name together: a reader gets the four values of one
// platSetSISProtocolVer call and never a mix of two.
std::mutex sisMutex;
uint32_t sisVersion[3] = {1, 0, 0};
// The size is also a contract with callers: platGetSISProtocolVer writes this many bytes into the
// buffer it is given.
char sisName[64] = "";

// One model text per device type: this soft client, two virtual-desktop clients, the tablet and
// two phone clients. The stack puts it in its user agent and alarms, and knows soft clients by
// these names (sip_task.cpp).
const char* const kModels[] = {"Soft client model 1", "Soft client model 2", "Soft client model 2",
                               "Soft client model 2", "Soft client model 2", "Soft client model 2"};

struct Phrase {
  int index;
  const char* text;
};

// Searched from the top, and the first entry with the wanted index wins, so a second entry for one
// index would never be reached. The texts are copied without formatting: a %s or %d in them
// reaches the caller unfilled, and counts as two characters when the size is checked.
const Phrase kPhrases[] = {
    {45, "Forward All"},
    {46, "Malicious Call"},
    {47, "Group PickUp"},
    {49, "Other PickUp"},
    {116, "Meet Me"},
    {117, "Pickup"},
    {145, "Feature is unavailable"},
    {149, "Unable to create a call; the maximum number of calls for this line has been reached"},
    {152, "Conference"},
    {154, "Private"},
    {156, "Unknown"},
    {158, "Voicemail"},
    {194, "Park destination is unavailable"},
    {198, "Your phone does not have a line available to complete the PickUp"},
    {964, "Conference"},
    // The registration's outcomes, which the stack writes to its log by number.
    {1058, "REGISTER not sent or rejected"},
    {1059, "REGISTER after redirection not sent"},
    {1060, "REGISTER with credentials not sent"},
    {1062, "Authentication scheme not supported"},
    {1063, "De-registration not sent"},
    {1065, "REGISTER unanswered"},
    {1066, "Registration credentials refused"},
    {1067, "De-registration unanswered"},
    {1068, "Registrar not reachable"},
    {1069, "Registration response %s"},
    {1070, "Registrar server failure %d"},
    {1071, "Registrar global failure %d"},
    {1072, "Registration failure %s"},
    {1073, "Backup proxy registration ended"},
    {1076, "Registration period too short"},
};

struct ReasonName {
  int code;
  const char* name;
};

// Serves the log line of platSetUnregReason alone; a code left out here is still stored and handed
// back, but is logged as an error.
const ReasonName kUnregisterReasons[] = {
    {0, "CC_UNREG_REASON_UNSPECIFIED"},
    {10, "CC_UNREG_REASON_TCP_TIMEOUT"},
    {12, "CC_UNREG_REASON_CM_RESET_TCP"},
    {13, "CC_UNREG_REASON_CM_ABORTED_TCP"},
    {14, "C_UNREG_REASON_CM_CLOSED_TCP"},
    {17, "CC_UNREG_REASON_REG_TIMEOUT"},
    {18, "CC_UNREG_REASON_FALLBACK"},
    {20, "CC_UNREG_REASON_PHONE_KEYPAD"},
    {22, "CC_UNREG_REASON_RESET_RESET"},
    {23, "CC_UNREG_REASON_RESET_RESTART"},
    {24, "CC_UNREG_REASON_PHONE_REG_REJ"},
    {25, "CC_UNREG_REASON_PHONE_INITIALIZED"},
    {26, "CC_UNREG_REASON_VOICE_VLAN_CHANGED"},
    {27, "CC_UNREG_REASON_POWER_SAVE_PLUS"},
    {100, "CC_UNREG_REASON_VERSION_STAMP_MISMATCH"},
    {101, "CC_UNREG_REASON_VERSION_STAMP_MISMATCH_CONFIG"},
    {102, "CC_UNREG_REASON_VERSION_STAMP_MISMATCH_SOFTKEY"},
    {103, "CC_UNREG_REASON_VERSION_STAMP_MISMATCH_DIALPLAN"},
    {104, "CC_UNREG_REASON_APPLY_CONFIG_RESTART"},
    {105, "CC_UNREG_REASON_CONFIG_RETRY_RESTART"},
    {106, "CC_UNREG_REASON_TLS_ERROR"},
    {107, "CC_UNREG_REASON_RESET_TO_INACTIVE_PARTITION"},
    {108, "CC_UNREG_REASON_VPN_CONNECTIVITY_LOST"},
    {109, "CC_UNREG_REASON_IP_ADDRESS_CHANGED"},
    {110, "CC_UNREG_REASON_APPLICATION_REQUESTED_STOP"},
    {111, "CC_UNREG_REASON_APPLICATION_REQUESTED_DESTROY"},
};

// Copies at most size - 1 characters and always terminates at the last position given.
void copyTerminated(char* buffer, int size, const char* text) {
  // A size of 0 would make the last statement write in front of the buffer, and a negative one
  // would turn into a huge count in the cast.
  if (!buffer || size < 1) return;
  // strncpy fills the rest of the buffer with zeros, so all size bytes are written however short
  // the text is. The size passed in must therefore never exceed the real buffer.
  std::strncpy(buffer, text, static_cast<size_t>(size));
  // Needed because strncpy adds no terminator when the text has size or more characters: with size
  // 4, "image_a" becomes "ima".
  buffer[size - 1] = '\0';
}

void called(const char* function) { TOVAK_LOG(NUVLogLevel_Debug, "%s() called.", function); }

}  // namespace

void setPlatformMacAddress(const unsigned char mac[6]) {
  std::lock_guard<std::mutex> lock(macMutex);
  // The size comes from the array, which is 6; sizeof(mac) would give the size of a pointer, since
  // an array parameter is one.
  std::memcpy(g_mac_address, mac, sizeof(g_mac_address));
}

const char* platformModelOf(int deviceType) {
  // Types 3 and 5 pick entries 3 and 5, while 0, 6 and -1 all fall back to entry 0. The upper
  // bound is written out, so a model added to the table also needs a new bound here.
  return deviceType >= 1 && deviceType <= 5 ? kModels[deviceType] : kModels[0];
}

// ---- functions with logic ----

const char* platGetModel() { return platformModelOf(nuv::ecc::CC_TOVAKService::getModel()); }

void platSetUnregReason(int reason) {
  // Stored before the name is looked up, so platGetUnregReason returns even a code that ends in
  // the error line below.
  unregisterReason.store(reason);
  for (const ReasonName& entry : kUnregisterReasons) {
    if (entry.code == reason) {
      TOVAK_LOG(NUVLogLevel_Debug, "platSetUnregReason(%s)", entry.name);
      return;
    }
  }
  TOVAK_LOG(NUVLogLevel_Error, "Unknown reason code (%d) passed to platSetUnregReason()", reason);
}

int platGetUnregReason() { return unregisterReason.load(); }

// Hands out six raw bytes, neither text nor terminated, so the caller's buffer must hold at least
// six.
void platGetMacAddr(char* mac) {
  TOVAK_LOG(NUVLogLevel_Debug, "platGetMacAddr() called.");
  if (!mac) return;
  std::lock_guard<std::mutex> lock(macMutex);
  std::memcpy(mac, g_mac_address, sizeof(g_mac_address));
}

// The only failure reported is a missing buffer (-1). An unknown index and a text that is too long
// both give 0 with the placeholder in the buffer, so the result does not tell whether a phrase was
// found.
int platGetPhraseText(int index, char* buffer, int size) {
  TOVAK_LOG(NUVLogLevel_Debug, "platGetPhraseText() called - index: %d", index);
  if (!buffer) return -1;
  const char* text = "?????";
  for (const Phrase& phrase : kPhrases) {
    if (phrase.index != index) continue;
    // A phrase that does not fit is never shown cut.
    if (static_cast<int>(std::strlen(phrase.text)) < size) text = phrase.text;
    // Ends the search even when the phrase was too long, which leaves the placeholder in place.
    // The strict comparison above keeps room for the terminator: "Private" has 7 characters and
    // needs a size of 8.
    break;
  }
  copyTerminated(buffer, size, text);
  return 0;
}

// Each number is filled only if its pointer is given, and a null name is skipped by
// copyTerminated. A name buffer must hold the full 64 bytes of sisName, because the copy pads with
// zeros up to that size.
void platGetSISProtocolVer(uint32_t* major, uint32_t* minor, uint32_t* additional, char* name) {
  std::lock_guard<std::mutex> lock(sisMutex);
  if (major) *major = sisVersion[0];
  if (minor) *minor = sisVersion[1];
  if (additional) *additional = sisVersion[2];
  copyTerminated(name, sizeof(sisName), sisName);
}

void platSetSISProtocolVer(uint32_t major, uint32_t minor, uint32_t additional, const char* name) {
  std::lock_guard<std::mutex> lock(sisMutex);
  sisVersion[0] = major;
  sisVersion[1] = minor;
  sisVersion[2] = additional;
  // A null name is stored as an empty one, since strncpy must not be given null; a longer name is
  // cut to 63 characters.
  copyTerminated(sisName, sizeof(sisName), name ? name : "");
}

void platGetYOXAVersion(char* buffer, int size) { copyTerminated(buffer, size, "8.5.1"); }

// One size serves both buffers, so it must be the size of the smaller one. Either pointer may be
// null and is then skipped.
int platGetActiveInactivePhoneLoadName(char* active, char* inactive, int size) {
  TOVAK_LOG(NUVLogLevel_Debug, "platGetActiveInactivePhoneLoadName() called.");
  copyTerminated(active, size, "image_a");
  copyTerminated(inactive, size, "image_b");
  return 1;
}

// The length goes in as the number of bytes wanted and comes out as the number written. Returns 1
// on success and 0 on failure; after a failure the length is unchanged, though part of the buffer
// may already hold random bytes.
int platGenerateCryptoRand(uint8_t* buffer, int* length) {
  if (!buffer || !length || *length <= 0) return 0;
  size_t filled = 0;
  const size_t wanted = static_cast<size_t>(*length);
  // getrandom may deliver fewer bytes than asked when a signal interrupts a large request. If 400
  // are wanted and 256 arrive, the next round asks for 144 at offset 256.
  while (filled < wanted) {
    const ssize_t got = getrandom(buffer + filled, wanted - filled, 0);
    if (got < 0) {
      // A signal came before any byte was delivered; filled has not moved, so the same request is
      // simply repeated.
      if (errno == EINTR) continue;
      TOVAK_LOG(NUVLogLevel_Error, "getrandom() failed: %s", std::strerror(errno));
      return 0;
    }
    filled += static_cast<size_t>(got);
  }
  *length = static_cast<int>(filled);
  return 1;
}

// Matches platSetAuthCreds, which keeps nothing: there are no credentials to hand back, so both
// buffers become empty strings. Each needs room for at least one byte.
void platGetAuthCreds(char* name, char* password) {
  if (name) name[0] = '\0';
  if (password) password[0] = '\0';
}

int platSetAuthCreds(const char*, const char*) {
  TOVAK_LOG(NUVLogLevel_Debug,
            "Not setting auth creds via platSetAuthCreds() as we don't want to store raw username / password.");
  return 0;
}

int debugif_printf(const char* format, ...) {
  NUVLoggerHandle logger = tovakPlatLog();
  // Leaves before va_start, so no va_end is owed on this path, and spares the formatting when
  // debug output is off. The result is 1 either way, not a character count as with printf.
  if (!NUVLog_isDebugEnabled(logger)) return 1;
  va_list args;
  va_start(args, format);
  NUVLogv(logger, NUVLogLevel_Debug, "", 0, "debugif_printf", format, args);
  va_end(args);
  return 1;
}

void platLogStatusMessage(const char* text) {
  TOVAK_LOG(NUVLogLevel_Debug, "platLogStatusMessage() called.");
  // The text is passed as an argument and not as the format, so a percent sign in it is printed
  // and not interpreted.
  if (text) TOVAK_LOG(NUVLogLevel_Debug, "Message: %s", text);
}

// ---- functions with a fixed answer ----

int platInit() {
  called("platInit");
  return 0;
}
int platExit() {
  called("platExit");
  return 0;
}
int platThreadInit() {
  called("platThreadInit");
  return 0;
}
void platThreadExit() {}
void debugInit() { called("debugInit"); }
void debug_bind_keyword() {}
void debugif_add_keyword() {}
void NotifyStateChange() { called("NotifyStateChange"); }
const char* platGetAlarmXML() { return nullptr; }
void platSetAlarmXML(const char*) {}
void platPostAlarmXML(const char*) {}
void platSetKPMLConfig(int) {}
int platGetMWIStatus() { return 1; }
// Ignores the load name: the output becomes an empty string, if there is a buffer, and FALSE tells
// the caller that no release number was extracted.
boolean platExtractReleaseNumFromPhoneLoadName(const char*, char* out, int size) {
  copyTerminated(out, size, "");
  return FALSE;
}
// This and the two functions after it return a string literal, which lives as long as the program;
// callers must neither change nor free it.
const char* platGetNeiIpv4Addr() {
  called("platGetNeiIpv4Addr");
  return "";
}
const char* platGetNeiDeviceId() {
  called("platGetNeiDeviceId");
  return "";
}
const char* platGetNeiPortName() {
  called("platGetNeiPortName");
  return "";
}
int platIsNetworkInterfaceChanged() {
  called("platIsNetworkInterfaceChanged");
  return 1;
}
boolean platWlanISActive() {
  called("platWlanISActive");
  return FALSE;
}
int platGetIpAddressMode() {
  called("platGetIpAddressMode");
  return 0;
}
void platRemoveCallControlClassifiers() { called("platRemoveCallControlClassifiers"); }
// All arguments are dropped, so no classifier is set up; platRemoveCallControlClassifiers
// accordingly has nothing to undo.
void platAddCallControlClassifiers(uint32_t, uint16_t, uint32_t, uint16_t, uint32_t, uint16_t, uint32_t, uint16_t,
                                   uint32_t, uint16_t, int) {
  called("platAddCallControlClassifiers");
}
int platGetSpeakerHeadsetMode() {
  called("platGetSpeakerHeadsetMode");
  return 1;
}
int platGetAudioDeviceStatus(int) {
  called("platGetAudioDeviceStatus");
  return 1;
}
void platSetSpeakerMode(boolean) { called("platSetSpeakerMode"); }
void platSetOrvexRegTime(int64_t) { called("platSetOrvexRegTime"); }
int platGetTftpConfigFileStatus() {
  called("platGetTftpConfigFileStatus");
  return 1;
}
uint32_t platGetVvlan() {
  called("platGetVvlan");
  return 0;
}
int platGetDHCPv4status() {
  called("platGetDHCPv4status");
  return 1;
}
uint32_t platGetDefaultgw() {
  called("platGetDefaultgw");
  return 0;
}
uint32_t platGetSubnetMask() {
  called("platGetSubnetMask");
  return 0;
}
int platGetFeatureAllowed(int) {
  called("platGetFeatureAllowed");
  return 1;
}
void platGetTFTPAddr(char*) { called("platGetTFTPAddr"); }
