// Default host functions of the stack (weak): a program that embeds the stack with its
// softphone service replaces them with the service's own.

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/logging/NUVLog.h"
#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_string.h"

// A weak definition gives way to an ordinary one of the same name at link time without a duplicate
// symbol error. Every host function here needs the mark, or a program that brings its own version
// would not link.
#define ZPR_WEAK __attribute__((weak))

ZPR_WEAK int debugif_printf(const char* format, ...) {
  NUVLoggerHandle logger = NUVLogger_getLogger(ZPR_STACK_LOGGER_NAME);
  // Checked before formatting, so a disabled debug level costs no vsnprintf.
  if (!NUVLog_isDebugEnabled(logger)) return 1;
  char buffer[ZPR_LOG_LINE_SIZE];
  va_list args;
  va_start(args, format);
  int length = vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  // A length of zero or below means an empty text or a format error, and nothing is logged. The
  // finished text goes through "%s" so that a percent sign in it is not read as a format again.
  // Longer texts arrive cut to the buffer.
  if (length > 0) NUVLogf(logger, NUVLogLevel_Debug, "", 0, "", "%s", buffer);
  return 1;
}

ZPR_WEAK int platInit() {
  buginf("platInit() called.\n");
  return 0;
}

ZPR_WEAK int platExit() {
  buginf("platExit() called.\n");
  return 0;
}

ZPR_WEAK int platThreadInit() {
  buginf("platThreadInit() called.\n");
  return 0;
}

ZPR_WEAK void debugInit() { buginf("debugInit() called.\n"); }

ZPR_WEAK void debug_bind_keyword() {}

namespace {
// The lookup scans from the top and stops at the first match, so the order is free but an index
// must appear only once. The empty phrases 149 and 198 are known entries and differ from an
// unknown index, which gives question marks. Placeholders such as %s are copied as they are and
// left for the caller to fill.
const struct {
  int index;
  const char* text;
} phrase_table[] = {
    {45, "Forward All"},     {46, "Malicious Call"},  {47, "Group PickUp"},
    {49, "Other PickUp"},    {116, "Meet Me"},        {117, "Pickup"},
    {145, "Feature is unavailable"},                  {149, ""},
    {152, "Conference"},     {154, "Private"},        {156, "Unknown"},
    {158, "Voicemail"},      {194, "Park destination is unavailable"},
    {198, ""},               {964, "Conference"},
    // Registration outcomes, logged by number; 1069 and 1072 take a text, 1070 and 1071 the
    // status code. Only 1073 and 1076 reach the status line.
    {1058, "REGISTER not sent or rejected"},          {1059, "REGISTER after redirection not sent"},
    {1060, "REGISTER with credentials not sent"},     {1062, "Authentication scheme not supported"},
    {1063, "De-registration not sent"},               {1065, "REGISTER unanswered"},
    {1066, "Registration credentials refused"},       {1067, "De-registration unanswered"},
    {1068, "Registrar not reachable"},                {1069, "Registration response %s"},
    {1070, "Registrar server failure %d"},            {1071, "Registrar global failure %d"},
    {1072, "Registration failure %s"},                {1073, "Backup proxy registration ended"},
    {1076, "Registration period too short"},
};
}  // namespace

ZPR_WEAK int platGetPhraseText(int index, char* buffer, int size) {
  if (!buffer) return -1;
  const char* text = "?????";
  for (const auto& phrase : phrase_table) {
    if (phrase.index == index) {
      // The text must fit with its terminator, otherwise the question marks stay: "Pickup" has six
      // characters and needs a size of at least 7. The cast keeps the comparison signed, so a
      // negative size fits nothing.
      if (static_cast<int>(strlen(phrase.text)) < size) text = phrase.text;
      break;
    }
  }
  // With a size of zero or less the buffer is left untouched, yet the result is still 0.
  if (size > 0) sstrncpy(buffer, text, static_cast<size_t>(size));
  return 0;
}

ZPR_WEAK int platGetSpeakerHeadsetMode() {
  buginf("platGetSpeakerHeadsetMode() called.\n");
  return 1;
}

// The address buffer is not written, and neither is the one in platGetDefaultGW; a caller that
// reads it afterwards must have set it before.
ZPR_WEAK void platGetTFTPAddr(char*) { buginf("platGetTFTPAddr() called.\n"); }

ZPR_WEAK void platGetDefaultGW(char*) {
  buginf("In platGetDefaultGW(). CC_TOVAKService::_self is NULL.\n");
}

// Writes six binary zero bytes, not a text, so the buffer must hold at least six and gets no
// terminator beyond them.
ZPR_WEAK void platGetMacAddr(char* mac) {
  if (mac) memset(mac, 0, 6);
}

ZPR_WEAK int platSecSocSend(int, const void*, size_t) { return -1; }
ZPR_WEAK int platSecSocRecv(int, void*, size_t) { return -1; }
ZPR_WEAK int platSecSocClose(int) { return 1; }


namespace {
// Guards the three version numbers and the name together, so that a reader never gets the numbers
// of one call with the name of another.
std::mutex sis_lock;
uint32_t sis_version[3] = {0, 0, 0};
char sis_name[64] = "";
}  // namespace

// Each output may be null and is then skipped. The name is bounded by the size of the stored text
// and not by the caller's buffer, which therefore has to hold 64 bytes. Before the first set the
// version is 0.0.0 with an empty name.
ZPR_WEAK void platGetSISProtocolVer(uint32_t* major, uint32_t* minor, uint32_t* additional, char* name) {
  std::lock_guard<std::mutex> guard(sis_lock);
  if (major) *major = sis_version[0];
  if (minor) *minor = sis_version[1];
  if (additional) *additional = sis_version[2];
  if (name) snprintf(name, sizeof(sis_name), "%s", sis_name);
}

ZPR_WEAK void platSetSISProtocolVer(uint32_t major, uint32_t minor, uint32_t additional, const char* name) {
  std::lock_guard<std::mutex> guard(sis_lock);
  sis_version[0] = major;
  sis_version[1] = minor;
  sis_version[2] = additional;
  // A null name clears the stored one, and a longer name is cut to 63 characters.
  snprintf(sis_name, sizeof(sis_name), "%s", name ? name : "");
}

ZPR_WEAK void platGetAuthCreds(char* name, char* password) {
  if (name) name[0] = '\0';
  if (password) password[0] = '\0';
}

ZPR_WEAK void CCAPI_BLF_notification(int, int, int) {}

ZPR_WEAK bool dialPlanFetchReq(int, char* file) {
  // Passing null for %s is undefined, so a missing file name is logged as empty. The false result
  // tells the caller that no fetch was started.
  buginf("dialPlanFetchReq: %s CURRENTLY NOT SUPPORTED BY NUV DEVICE TYPE\n", file ? file : "");
  return false;
}

ZPR_WEAK bool fcpFetchReq(int, char* file) {
  buginf("fcpFetchReq: %s CURRENTLY NOT SUPPORTED BY NUV DEVICE TYPE\n", file ? file : "");
  return false;
}

// No security library in this build: no secure server, no TLS connection.
ZPR_WEAK int platSecIsServerSecure() { return 1; }
ZPR_WEAK int platSecSocConnect(const char*, int, void*, boolean, int, int, int, const char*, uint16_t* local_port) {
  // Cleared even though the connection fails, so the caller does not go on with an old port
  // number.
  if (local_port) *local_port = 0;
  return -1;
}
// Reports failure for every socket, which agrees with platSecSocConnect never handing one out.
ZPR_WEAK int platSecSockIsConnected(int) { return 2; }
ZPR_WEAK int platSecSocPending(int) { return 0; }

ZPR_WEAK const char* platGetModel() { return "Soft client model 1"; }
// The two names are filled independently and either may be null; the result is 1 in any case.
ZPR_WEAK int platGetActiveInactivePhoneLoadName(char* active, char* inactive, int size) {
  if (active && size > 0) sstrncpy(active, "image_a", static_cast<size_t>(size));
  if (inactive && size > 0) sstrncpy(inactive, "image_b", static_cast<size_t>(size));
  return 1;
}
ZPR_WEAK boolean platExtractReleaseNumFromPhoneLoadName(const char*, char* out, int size) {
  // The output becomes an empty text along with the FALSE result, so it can be read even when the
  // caller ignores the result.
  if (out && size > 0) out[0] = '\0';
  return FALSE;
}
ZPR_WEAK int platGetUnregReason() { return 0; }
ZPR_WEAK void platAddCallControlClassifiers(uint32_t, uint16_t, uint32_t, uint16_t, uint32_t, uint16_t, uint32_t,
                                            uint16_t, uint32_t, uint16_t, int protocol) {
  buginf("platAddCallControlClassifiers: protocol %d\n", protocol);
}
ZPR_WEAK void platRemoveCallControlClassifiers() { buginf("platRemoveCallControlClassifiers\n"); }
ZPR_WEAK void platThreadExit() {}

// Every device counts as active, whatever number is asked for.
ZPR_WEAK int platGetAudioDeviceStatus(int) { return 1; }
ZPR_WEAK void platSetSpeakerMode(boolean on) { buginf("platSetSpeakerMode(%d) called.\n", on ? 1 : 0); }
// Without a wireless network, call admission control stays off.
ZPR_WEAK boolean platWlanISActive() { return FALSE; }

ZPR_WEAK void debugif_add_keyword() {}
ZPR_WEAK void NotifyStateChange() {}
ZPR_WEAK int platGetMWIStatus() { return 1; }
ZPR_WEAK int platIsNetworkInterfaceChanged() { return 1; }
ZPR_WEAK int platGetIpAddressMode() { return 0; }
