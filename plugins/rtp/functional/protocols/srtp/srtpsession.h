#pragma once
// Per-SSRC SRTP contexts of one SRTP element: a bounded list, most recently used first,
// created on first use from one set of default parameters, re-keyed and released together.
//
// Sending contexts are never evicted: a sender restarted under the same keys would reuse
// keystream, so an SSRC beyond `maxCtx` is refused instead. Receiving contexts are made
// only for packets that authenticate and are evicted least recently used first; an evicted
// stream's highest index and replay window are remembered for the session's life, and a
// context made again for that SSRC starts from them, so neither a replay of its packets nor
// a wrapped ROC is forgotten. That memory holds SRTP_SESSION_MAX_REMEMBERED streams; once it
// is full a new SSRC is refused (as senders are) rather than any stream's state dropped.
//
// Not thread-safe: the owning element calls it under its own lock. SSRCs in host order.
#include "plugins/rtp/functional/protocols/srtp/dlist.h"
#include "plugins/rtp/functional/protocols/srtp/srtp.h"

constexpr uint32_t SRTP_SESSION_MAX_REMEMBERED = 1024;

struct SRTPRememberedStreams;  // sequence state of evicted receiving contexts

struct SRTPSession {
  uint32_t maxCtx;
  DList* ctxList;  // owned; null before init and after reset
  SRTPParams defaultParams;
  SRTPPrintFunc printFunc;
  void* printData;
  SRTPRememberedStreams* remembered;  // owned; null until the first eviction
};

void SRTPSession_initSession(SRTPSession* session, uint32_t maxCtx, const SRTPParams* params);
void SRTPSession_setPrintFunc(SRTPSession* session, void* data, SRTPPrintFunc func);
/// Context of the SSRC, created on first use; null without list or when refused.
SRTPContext* SRTPSession_getCtxFromSession(SRTPSession* session, uint32_t ssrc);
uint32_t SRTPSession_authenticate(SRTPSession* session, uint32_t ssrc, uint8_t* packet, uint32_t size);
/// SRTPSession_authenticate that also hands out the SSRC's context (null on failure), so that
/// the later receive steps run on it without looking the SSRC up again.
uint32_t SRTPSession_authenticateCtx(SRTPSession* session, uint32_t ssrc, uint8_t* packet, uint32_t size,
                                     SRTPContext** ctx);
/// Number of evicted streams whose sequence state the session remembers.
uint32_t SRTPSession_rememberedCount(const SRTPSession* session);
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
/// Releases the SSRC's context and forgets its sequence state: the caller ends that stream.
void SRTPSession_removeCtxFromSession(SRTPSession* session, uint32_t ssrc);
/// Releases every context and the list and zeroes the record; harmless when repeated.
void SRTPSession_resetSession(SRTPSession* session);
