#pragma once
// Host functions the SIP stack's platform layer calls (the embedding softphone service
// provides them). The platform layer carries weak default definitions so that the stack
// links and runs on its own; the service's own definitions take their place.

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

void vcmInit();
void vcmUnload();
int vcmGetVideoCodecList(int kind);
int vcmGetAudioCodecList(int request);
int vcmIsNativeSecureVideoSupported();
int vcmDtmfBurst(int digit, int direction, int duration);

int vcmGetVideoMaxSupportedProfile(int interface_type);
int vcmGetVideoMaxSupportedPacketizationMode(int interface_type);
void platGetSISProtocolVer(uint32_t* major, uint32_t* minor, uint32_t* additional, char* name);
/// Empties both texts in this program (credentials come through the configuration).
void platGetAuthCreds(char* name, char* password);
/// The host's busy-lamp callback.
void CCAPI_BLF_notification(int request_id, int status, int application_id);

bool dialPlanFetchReq(int device, char* file);
bool fcpFetchReq(int device, char* file);
