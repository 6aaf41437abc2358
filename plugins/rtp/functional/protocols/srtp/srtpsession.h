#pragma once
// Per-SSRC SRTP contexts of one SRTP element: a bounded list, most recently used first,
// created on first use from one set of default parameters, re-keyed and released together.
//
// Sending contexts are never evicted: a sender restarted under the same keys would reuse
// keystream, so an SSRC beyond `maxCtx` is refused instead. Receiving contexts are made
// only for packets that authenticate and are evicted least recently used first.
//
// Not thread-safe: the owning element calls it under its own lock. SSRCs in host order.
#include "plugins/rtp/functional/protocols/srtp/dlist.h"
#include "plugins/rtp/functional/protocols/srtp/srtp.h"

struct SRTPSession {
  uint32_t maxCtx;
  DList* ctxList;  // owned; null before init and after reset
  SRTPParams defaultParams;
  SRTPPrintFunc printFunc;
  void* printData;
};

void SRTPSession_initSession(SRTPSession* session, uint32_t maxCtx, const SRTPParams* params);
void SRTPSession_setPrintFunc(SRTPSession* session, void* data, SRTPPrintFunc func);
/// Context of the SSRC, created on first use; null without list or when refused.
SRTPContext* SRTPSession_getCtxFromSession(SRTPSession* session, uint32_t ssrc);
uint32_t SRTPSession_authenticate(SRTPSession* session, uint32_t ssrc, uint8_t* packet, uint32_t size);
uint32_t SRTPSession_requiredSize(SRTPSession* session, uint32_t ssrc, const uint8_t* packet, uint32_t size);
uint32_t SRTPSession_updateSeqnoSend(SRTPSession* session, uint32_t ssrc, uint8_t* buffer, uint32_t size,
                                     uint32_t capacity);
uint32_t SRTPSession_encryptBuffer(SRTPSession* session, uint32_t ssrc, uint8_t* buffer, uint32_t size);
uint32_t SRTPSession_addAuth(SRTPSession* session, uint32_t ssrc, uint8_t* buffer, uint32_t size,
                             uint32_t capacity);
int SRTPSession_checkReplay(SRTPSession* session, uint32_t ssrc, const uint8_t* packet, uint32_t size);
uint32_t SRTPSession_updateSeqnoReceive(SRTPSession* session, uint32_t ssrc, const uint8_t* packet,
                                        uint32_t size, int* encrypted);
uint32_t SRTPSession_decryptBuffer(SRTPSession* session, uint32_t ssrc, uint8_t* packet, uint32_t size);
/// New default parameters; every existing context is re-keyed keeping its sequence state.
void SRTPSession_updateSession(SRTPSession* session, const SRTPParams* params);
void SRTPSession_removeCtxFromSession(SRTPSession* session, uint32_t ssrc);
/// Releases every context and the list and zeroes the record; harmless when repeated.
void SRTPSession_resetSession(SRTPSession* session);
