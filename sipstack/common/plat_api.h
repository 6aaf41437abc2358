#pragma once
// Host functions the SIP stack's platform layer calls (the embedding softphone service
// provides them). The platform layer carries weak default definitions so that the stack
// links and runs on its own; the service's own definitions take their place. The host's media
// functions (prefix vcm) are declared with the media negotiation, in sipstack/gsm/vcm.h.

#include <cstdint>

#include "sipstack/common/zpr_types.h"

/// Writes a debug-console text to the service's logger at debug level; returns 1.
int debugif_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

int platInit();
int platExit();
int platThreadInit();
void debugInit();
void debug_bind_keyword();

/// Copies the phrase of the index into the buffer ("?????" when unknown or too long);
/// 0, or -1 without buffer.
int platGetPhraseText(int index, char* buffer, int size);
int platGetSpeakerHeadsetMode();
void platGetTFTPAddr(char* address);
void platGetDefaultGW(char* gateway);
void platGetMacAddr(char* mac);

int platSecSocSend(int socket, const void* data, size_t length);
int platSecSocRecv(int socket, void* buffer, size_t size);
int platSecSocClose(int socket);

void platGetSISProtocolVer(uint32_t* major, uint32_t* minor, uint32_t* additional, char* name);

// ---- What the call state machines ask of the host (the softphone service). ----
/// Status of an audio device (1 = headset): 1 active, 0 not active, -1 unknown.
int platGetAudioDeviceStatus(int device);
void platSetSpeakerMode(boolean on);
/// Whether a wireless network is in use (which switches on call admission control).
boolean platWlanISActive();
/// Stores the call-control server's protocol version (name: the option tag it came with, or null).
void platSetSISProtocolVer(uint32_t major, uint32_t minor, uint32_t additional, const char* name);
/// Empties both texts in this program (credentials come through the configuration).
void platGetAuthCreds(char* name, char* password);
/// The host's busy-lamp callback.
void CCAPI_BLF_notification(int request_id, int status, int application_id);

bool dialPlanFetchReq(int device, char* file);
bool fcpFetchReq(int device, char* file);

// ---- Secure signalling connections and device facts of the host (softphone service). ----

/// 0 when the security library knows a secure call-control server, 1 otherwise.
int platSecIsServerSecure();
/// A new TLS connection's socket (the handshake may still run), or -1; fills the local port.
int platSecSocConnect(const char* server, int port, void* reserved, boolean blocking, int ip_tos,
                      int secure_mode, int connection_mode, const char* local_address, uint16_t* local_port);
/// 0 connected, 1 handshake in progress, 2 failed or unknown socket.
int platSecSockIsConnected(int socket);
/// Bytes of a decrypted record still buffered for the socket (read them before waiting again).
int platSecSocPending(int socket);

/// The device model text.
const char* platGetModel();
/// The softphone's fixed answers about desk-phone hardware and networking the stack never asks
/// about; kept for a complete platform.
void debugif_add_keyword();
void NotifyStateChange();
int platGetMWIStatus();
int platIsNetworkInterfaceChanged();
int platGetIpAddressMode();
/// 1 when the first name is the active load; fills both names (size - 1 characters each).
int platGetActiveInactivePhoneLoadName(char* active, char* inactive, int size);
/// The release number of a load name; false when it cannot be taken out.
boolean platExtractReleaseNumFromPhoneLoadName(const char* name, char* out, int size);
/// The stored unregistration reason code (0 when none).
int platGetUnregReason();
void platAddCallControlClassifiers(uint32_t device_ip, uint16_t sip_port, uint32_t ip1, uint16_t port1,
                                   uint32_t ip2, uint16_t port2, uint32_t ip3, uint16_t port3, uint32_t ip4,
                                   uint16_t port4, int protocol);
void platRemoveCallControlClassifiers();
void platThreadExit();
