// Per-SSRC SRTP contexts kept in a most-recently-used list.
#include "plugins/rtp/functional/protocols/srtp/srtpsession.h"

#include "plugins/rtp/functional/protocols/srtp/srtp_private.h"

#include <cstdlib>
#include <cstring>

namespace {

struct SessionEntry {
  uint32_t ssrc;
  SRTPContext ctx;
  SessionEntry* next;
  SessionEntry* prev;
};

SessionEntry* findEntry(SRTPSession* s, uint32_t ssrc) {
  DList_startIterate(s->ctxList);
  while (auto* e = static_cast<SessionEntry*>(DList_getNext(s->ctxList))) {
    if (e->ssrc == ssrc) return e;
  }
  return nullptr;
}

void moveToFront(SRTPSession* s, SessionEntry* e) {
  DList_remove(s->ctxList, e);
  DList_insertFirst(s->ctxList, e);
}

SessionEntry* newEntry(SRTPSession* s, uint32_t ssrc) {
  auto* e = static_cast<SessionEntry*>(calloc(1, sizeof(SessionEntry)));
  if (!e) return nullptr;
  SRTP_initCtx(&e->ctx, &s->defaultParams);
  SRTP_setPrintFunc(&e->ctx, s->printData, s->printFunc);
  e->ssrc = ssrc;
  return e;
}

void freeEntry(SessionEntry* e) {
  SRTP_resetCtx(&e->ctx);
  free(e);
}

}  // namespace

void SRTPSession_initSession(SRTPSession* session, uint32_t maxCtx, const SRTPParams* params) {
  SRTPSession_resetSession(session);
  memcpy(&session->defaultParams, params, sizeof *params);
  session->maxCtx = maxCtx;
  session->ctxList = static_cast<DList*>(calloc(1, sizeof(DList)));
  if (session->ctxList) {
    SessionEntry sample;
    DList_makeDList(session->ctxList, &sample, &sample.next, &sample.prev, nullptr);
  }
}

void SRTPSession_setPrintFunc(SRTPSession* session, void* data, SRTPPrintFunc func) {
  session->printData = data;
  session->printFunc = func;
  if (!session->ctxList) return;
  DList_startIterate(session->ctxList);
  while (auto* e = static_cast<SessionEntry*>(DList_getNext(session->ctxList)))
    SRTP_setPrintFunc(&e->ctx, data, func);
}

SRTPContext* SRTPSession_getCtxFromSession(SRTPSession* session, uint32_t ssrc) {
  if (!session->ctxList) return nullptr;
  if (SessionEntry* e = findEntry(session, ssrc)) {
    moveToFront(session, e);
    return &e->ctx;
  }
  // Only a sender reaches this point (receivers create contexts in authenticate). Evicting
  // a sending context and restarting it later under the same keys would reuse keystream.
  if (uint32_t(DList_getCount(session->ctxList)) >= session->maxCtx) {
    srtpPrintWith(session->printFunc, session->printData, 1,
                  "SRTPSession : refusing ssrc %u, all %u contexts in use", ssrc, session->maxCtx);
    return nullptr;
  }
  SessionEntry* e = newEntry(session, ssrc);
  if (!e) return nullptr;
  DList_insertFirst(session->ctxList, e);
  return &e->ctx;
}

uint32_t SRTPSession_authenticate(SRTPSession* session, uint32_t ssrc, uint8_t* packet, uint32_t size) {
  if (!session->ctxList) return 0;
  if (SessionEntry* e = findEntry(session, ssrc)) {
    moveToFront(session, e);
    return SRTP_authenticate(&e->ctx, packet, size);
  }
  SessionEntry* e = newEntry(session, ssrc);
  if (!e) return 0;
  uint32_t result = SRTP_authenticate(&e->ctx, packet, size);
  if (!result) {
    srtpPrintWith(session->printFunc, session->printData, 1,
                  "SRTPSession_authenticate : new ssrc %x, failed to authenticate", ssrc);
    freeEntry(e);
    return 0;
  }
  srtpPrintWith(session->printFunc, session->printData, 0, "SRTPSession_authenticate : new ssrc %x", ssrc);
  DList_insertFirst(session->ctxList, e);
  if (uint32_t(DList_getCount(session->ctxList)) > session->maxCtx) {
    auto* old = static_cast<SessionEntry*>(DList_removeLast(session->ctxList));
    srtpPrintWith(session->printFunc, session->printData, 0,
                  "SRTPSession_authenticate : removing old ssrc %x", old->ssrc);
    freeEntry(old);
  }
  return result;
}

uint32_t SRTPSession_requiredSize(SRTPSession* session, uint32_t ssrc, const uint8_t* packet, uint32_t size) {
  SRTPContext* ctx = SRTPSession_getCtxFromSession(session, ssrc);
  return ctx ? SRTP_requiredSize(ctx, packet, size) : 0;
}

uint32_t SRTPSession_updateSeqnoSend(SRTPSession* session, uint32_t ssrc, uint8_t* buffer, uint32_t size,
                                     uint32_t capacity) {
  SRTPContext* ctx = SRTPSession_getCtxFromSession(session, ssrc);
  return ctx ? SRTP_updateSeqnoSend(ctx, buffer, size, buffer, capacity) : 0;
}

uint32_t SRTPSession_encryptBuffer(SRTPSession* session, uint32_t ssrc, uint8_t* buffer, uint32_t size) {
  SRTPContext* ctx = SRTPSession_getCtxFromSession(session, ssrc);
  return ctx ? SRTP_encryptBuffer(ctx, buffer, size, buffer, size) : 0;
}

uint32_t SRTPSession_addAuth(SRTPSession* session, uint32_t ssrc, uint8_t* buffer, uint32_t size,
                             uint32_t capacity) {
  SRTPContext* ctx = SRTPSession_getCtxFromSession(session, ssrc);
  return ctx ? SRTP_addAuth(ctx, buffer, size, capacity) : 0;
}

int SRTPSession_checkReplay(SRTPSession* session, uint32_t ssrc, const uint8_t* packet, uint32_t size) {
  SRTPContext* ctx = SRTPSession_getCtxFromSession(session, ssrc);
  return ctx ? SRTP_checkReplay(ctx, packet, size) : 0;
}

uint32_t SRTPSession_updateSeqnoReceive(SRTPSession* session, uint32_t ssrc, const uint8_t* packet,
                                        uint32_t size, int* encrypted) {
  SRTPContext* ctx = SRTPSession_getCtxFromSession(session, ssrc);
  return ctx ? SRTP_updateSeqnoReceive(ctx, packet, size, encrypted) : 0;
}

uint32_t SRTPSession_decryptBuffer(SRTPSession* session, uint32_t ssrc, uint8_t* packet, uint32_t size) {
  SRTPContext* ctx = SRTPSession_getCtxFromSession(session, ssrc);
  return ctx ? SRTP_decryptBuffer(ctx, packet, size) : 0;
}

void SRTPSession_updateSession(SRTPSession* session, const SRTPParams* params) {
  memcpy(&session->defaultParams, params, sizeof *params);
  if (!session->ctxList) return;
  DList_startIterate(session->ctxList);
  while (auto* e = static_cast<SessionEntry*>(DList_getNext(session->ctxList))) SRTP_updateCtx(&e->ctx, params);
}

void SRTPSession_removeCtxFromSession(SRTPSession* session, uint32_t ssrc) {
  if (!session->ctxList) return;
  if (SessionEntry* e = findEntry(session, ssrc)) {
    DList_remove(session->ctxList, e);
    freeEntry(e);
  }
}

void SRTPSession_resetSession(SRTPSession* session) {
  if (session->ctxList) {
    while (auto* e = static_cast<SessionEntry*>(DList_removeFirst(session->ctxList))) freeEntry(e);
    free(session->ctxList);
  }
  memset(session, 0, sizeof *session);
}
