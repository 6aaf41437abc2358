// Per-SSRC SRTP contexts kept in a most-recently-used list.
#include "plugins/rtp/functional/protocols/srtp/srtpsession.h"

#include "plugins/rtp/functional/protocols/srtp/srtp_private.h"

#include <cstdlib>
#include <cstring>

namespace {

// Maps each SSRC to its own SRTP context in a list bounded by maxCtx, with the last used entry in
// front. The per-packet calls look the context up, create it if there is room, and pass the buffer
// on to the matching SRTP_ function. Authentication is the one path that may evict: a new context
// joins the list only after its packet passes, and the entry at the tail then makes way. The
// evicted entry's sequence state moves to a table sorted by SSRC, from which a later context of
// that SSRC resumes. Between calls an SSRC is in the list or in the table, not in both.
struct SessionEntry {
  uint32_t ssrc;
  SRTPContext ctx;
  SessionEntry* next;
  SessionEntry* prev;
};

// The list itself holds the iteration position, so this must not be called from inside another
// walk of the same list.
SessionEntry* findEntry(SRTPSession* s, uint32_t ssrc) {
  DList_startIterate(s->ctxList);
  while (auto* e = static_cast<SessionEntry*>(DList_getNext(s->ctxList))) {
    if (e->ssrc == ssrc) return e;
  }
  return nullptr;
}

// The entry is relinked at the same address, so pointers to its context stay valid.
void moveToFront(SRTPSession* s, SessionEntry* e) {
  DList_remove(s->ctxList, e);
  DList_insertFirst(s->ctxList, e);
}

// The entry takes the session's current parameters and print hook but is not linked yet: the
// caller must insert it or pass it to freeEntry.
SessionEntry* newEntry(SRTPSession* s, uint32_t ssrc) {
  auto* e = static_cast<SessionEntry*>(calloc(1, sizeof(SessionEntry)));
  if (!e) return nullptr;
  SRTP_initCtx(&e->ctx, &s->defaultParams);
  SRTP_setPrintFunc(&e->ctx, s->printData, s->printFunc);
  e->ssrc = ssrc;
  return e;
}

// The entry must already be out of the list, as nothing here unlinks it.
void freeEntry(SessionEntry* e) {
  SRTP_resetCtx(&e->ctx);
  free(e);
}

// The format must consume exactly one unsigned int, the SSRC.
void print(SRTPSession* s, int level, const char* format, uint32_t ssrc) {
  srtpPrintWith(s->printFunc, s->printData, level, format, ssrc);
}

}  // namespace

// What a receiving context must not forget when it is evicted: its highest index and its
// replay window. Kept sorted by SSRC; it changes only on eviction and re-creation.
struct SRTPStreamState {
  uint32_t ssrc;
  // Together with lastSeqno this is the highest packet index, ROC * 65536 + seqno: ROC 1 and seqno
  // 5 give 65541.
  uint32_t lastRoc;
  uint16_t lastSeqno;
  uint16_t replayPos;
  uint32_t deriveRoc;
  uint16_t deriveSeqno;
  uint8_t replayWindow[16];
};

// The first `count` states are in ascending SSRC order without duplicates, and count <= capacity
// <= SRTP_SESSION_MAX_REMEMBERED. The session owns the table, which does not exist until a first
// eviction needs it.
struct SRTPRememberedStreams {
  SRTPStreamState* states;
  uint32_t count;
  uint32_t capacity;
};

namespace {

// Position of the SSRC, or where it would be inserted; `found` tells which.
uint32_t rememberedPosition(const SRTPRememberedStreams* r, uint32_t ssrc, bool* found) {
  // Binary search over [lo, hi); a null table counts as empty. With SSRCs 10, 20, 30, looking for
  // 25 moves lo to 2, then hi to 2, and returns 2 with `found` false: the slot where 25 belongs.
  uint32_t lo = 0, hi = r ? r->count : 0;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    if (r->states[mid].ssrc < ssrc)
      lo = mid + 1;
    else
      hi = mid;
  }
  *found = r && lo < r->count && r->states[lo].ssrc == ssrc;
  return lo;
}

// At the limit remember() can still overwrite an SSRC it already holds but cannot add one, so
// authentication asks this before it admits a stream.
bool rememberedFull(const SRTPSession* s) {
  return s->remembered && s->remembered->count >= SRTP_SESSION_MAX_REMEMBERED;
}

// Keeps the sequence state of an evicted context; false when there is no room.
bool remember(SRTPSession* s, const SessionEntry* e) {
  if (!e->ctx.initialised) return true;  // nothing accepted yet, nothing to protect
  if (!s->remembered) {
    s->remembered = static_cast<SRTPRememberedStreams*>(calloc(1, sizeof(SRTPRememberedStreams)));
    if (!s->remembered) return false;
  }
  SRTPRememberedStreams* r = s->remembered;
  bool found = false;
  uint32_t at = rememberedPosition(r, e->ssrc, &found);
  // An SSRC already in the table skips this block and is overwritten in place, which keeps entries
  // unique.
  if (!found) {
    if (r->count >= SRTP_SESSION_MAX_REMEMBERED) return false;
    if (r->count == r->capacity) {
      // Capacity goes 16, 32, 64 and so on, cut off at the limit.
      uint32_t capacity = r->capacity ? r->capacity * 2 : 16;
      if (capacity > SRTP_SESSION_MAX_REMEMBERED) capacity = SRTP_SESSION_MAX_REMEMBERED;
      // The result goes to a separate pointer because a failed realloc leaves the old array
      // allocated, and the table must go on owning it.
      auto* grown = static_cast<SRTPStreamState*>(realloc(r->states, capacity * sizeof(SRTPStreamState)));
      if (!grown) return false;
      r->states = grown;
      r->capacity = capacity;
    }
    // Opens a gap at `at`. The ranges overlap, hence memmove; count still has its old value, so
    // with 3 states and at = 1 two of them move up.
    memmove(r->states + at + 1, r->states + at, (r->count - at) * sizeof(SRTPStreamState));
    r->count++;
  }
  // Taken only after the realloc, which may have moved the array.
  SRTPStreamState& st = r->states[at];
  st.ssrc = e->ssrc;
  st.lastRoc = e->ctx.lastRoc;
  st.lastSeqno = e->ctx.lastSeqno;
  st.replayPos = e->ctx.replayPos;
  st.deriveRoc = e->ctx.deriveRoc;
  st.deriveSeqno = e->ctx.deriveSeqno;
  memcpy(st.replayWindow, e->ctx.replayWindow, sizeof st.replayWindow);
  return true;
}

// Starts a new context of the SSRC from its remembered state; false when there is none.
bool recall(const SRTPSession* s, SessionEntry* e) {
  bool found = false;
  uint32_t at = rememberedPosition(s->remembered, e->ssrc, &found);
  if (!found) return false;
  const SRTPStreamState& st = s->remembered->states[at];
  // remember() stores only contexts that had this flag set, so the resumed one gets it back.
  e->ctx.initialised = 1;
  // The current and the highest index both start at the remembered one, not at ROC 0. The record
  // stays in the table until forget() is called, so a packet that then fails authentication costs
  // the stream nothing.
  e->ctx.roc = e->ctx.lastRoc = st.lastRoc;
  e->ctx.seqno = e->ctx.lastSeqno = st.lastSeqno;
  e->ctx.replayPos = st.replayPos;
  e->ctx.deriveRoc = st.deriveRoc;
  e->ctx.deriveSeqno = st.deriveSeqno;
  memcpy(e->ctx.replayWindow, st.replayWindow, sizeof st.replayWindow);
  return true;
}

// Closes the gap and keeps the order; the capacity stays for later evictions. An unknown SSRC is
// ignored.
void forget(SRTPSession* s, uint32_t ssrc) {
  bool found = false;
  uint32_t at = rememberedPosition(s->remembered, ssrc, &found);
  if (!found) return;
  SRTPRememberedStreams* r = s->remembered;
  memmove(r->states + at, r->states + at + 1, (r->count - at - 1) * sizeof(SRTPStreamState));
  r->count--;
}

// With the pointer null again the table reads as empty, and remember() can allocate a new one.
void freeRemembered(SRTPSession* s) {
  if (!s->remembered) return;
  free(s->remembered->states);
  free(s->remembered);
  s->remembered = nullptr;
}

// Evicts the context used longest ago, keeping its sequence state.
void evictOldest(SRTPSession* s) {
  // Used and new entries go to the front, so the tail is the oldest. The list must not be empty;
  // the caller has just inserted an entry.
  auto* old = static_cast<SessionEntry*>(DList_removeLast(s->ctxList));
  print(s, 0, "SRTPSession_authenticate : removing old ssrc %x", old->ssrc);
  if (!remember(s, old))
    print(s, 1, "SRTPSession_authenticate : no memory to keep the replay state of ssrc %x", old->ssrc);
  // Comes last because remember() and the messages read the entry.
  freeEntry(old);
}

// Finding an entry also marks it as most recently used; null means that the SSRC has no context.
SessionEntry* frontEntry(SRTPSession* s, uint32_t ssrc) {
  auto* first = static_cast<SessionEntry*>(DList_getFirst(s->ctxList));
  if (first && first->ssrc == ssrc) return first;  // the usual case: one stream per element
  SessionEntry* e = findEntry(s, ssrc);
  if (e) moveToFront(s, e);
  return e;
}

}  // namespace

// The reset reads the session's pointers, so the session must be zeroed or previously initialised.
// It also clears the print hook, so SRTPSession_setPrintFunc has to come afterwards.
void SRTPSession_initSession(SRTPSession* session, uint32_t maxCtx, const SRTPParams* params) {
  SRTPSession_resetSession(session);
  memcpy(&session->defaultParams, params, sizeof *params);
  session->maxCtx = maxCtx;
  session->ctxList = static_cast<DList*>(calloc(1, sizeof(DList)));
  // Without a list the session stays usable as an object, but lookups return null and
  // authentication returns 0.
  if (session->ctxList) {
    // The sample shows where the two links sit within an entry; it is never inserted and is gone
    // after this block.
    SessionEntry sample;
    DList_makeDList(session->ctxList, &sample, &sample.next, &sample.prev, nullptr);
  }
}

// Stored for contexts created later, then applied to those already in the list.
void SRTPSession_setPrintFunc(SRTPSession* session, void* data, SRTPPrintFunc func) {
  session->printData = data;
  session->printFunc = func;
  if (!session->ctxList) return;
  DList_startIterate(session->ctxList);
  while (auto* e = static_cast<SessionEntry*>(DList_getNext(session->ctxList)))
    SRTP_setPrintFunc(&e->ctx, data, func);
}

// The pointer is valid until its entry is evicted or removed, or the session is reset. Null means
// no list, no free context or no memory.
SRTPContext* SRTPSession_getCtxFromSession(SRTPSession* session, uint32_t ssrc) {
  if (!session->ctxList) return nullptr;
  if (SessionEntry* e = frontEntry(session, ssrc)) return &e->ctx;
  // Only a sender reaches this point (receivers create contexts in authenticate). Evicting
  // a sending context and restarting it later under the same keys would reuse keystream.
  if (uint32_t(DList_getCount(session->ctxList)) >= session->maxCtx) {
    srtpPrintWith(session->printFunc, session->printData, 1,
                  "SRTPSession : refusing ssrc %u, all %u contexts in use", ssrc, session->maxCtx);
    return nullptr;
  }
  SessionEntry* e = newEntry(session, ssrc);
  if (!e) return nullptr;
  // The new context is sure to enter the list, so its record can go at once.
  if (recall(session, e)) forget(session, ssrc);
  DList_insertFirst(session->ctxList, e);
  return &e->ctx;
}

// Returns what SRTP_authenticate returned, or 0 on failure; `ctx` is non-null only on success.
uint32_t SRTPSession_authenticateCtx(SRTPSession* session, uint32_t ssrc, uint8_t* packet, uint32_t size,
                                     SRTPContext** ctx) {
  *ctx = nullptr;
  if (!session->ctxList) return 0;
  if (SessionEntry* e = frontEntry(session, ssrc)) {
    uint32_t result = SRTP_authenticate(&e->ctx, packet, size);
    if (result) *ctx = &e->ctx;
    return result;
  }
  // Kept out of the list until the packet authenticates, so a bad packet neither displaces a
  // stream nor takes up a place.
  SessionEntry* e = newEntry(session, ssrc);
  if (!e) return 0;
  // Must come before authentication: the tag also covers the ROC, so a stream that had reached ROC
  // 1 would not verify in a context starting from 0.
  bool recalled = recall(session, e);
  uint32_t result = SRTP_authenticate(&e->ctx, packet, size);
  if (!result) {
    print(session, 1, "SRTPSession_authenticate : new ssrc %x, failed to authenticate", ssrc);
    freeEntry(e);
    return 0;
  }
  bool full = uint32_t(DList_getCount(session->ctxList)) >= session->maxCtx;
  // A recalled stream is exempt because forgetting its record frees the slot that the evicted one
  // needs.
  if (!recalled && full && rememberedFull(session)) {
    // Admitting it would evict a stream whose replay state there is no room to keep.
    print(session, 1, "SRTPSession_authenticate : refusing new ssrc %x, every context and remembered stream in use",
          ssrc);
    freeEntry(e);
    return 0;
  }
  if (recalled) {
    // Must precede evictOldest: in a full table this makes the room for the evicted state.
    forget(session, ssrc);
    print(session, 0, "SRTPSession_authenticate : ssrc %x resumes from its remembered sequence state", ssrc);
  } else {
    print(session, 0, "SRTPSession_authenticate : new ssrc %x", ssrc);
  }
  DList_insertFirst(session->ctxList, e);
  // The new entry is already counted: with maxCtx 4 and four streams, the fifth makes 5 > 4 and
  // the tail goes.
  if (uint32_t(DList_getCount(session->ctxList)) > session->maxCtx) evictOldest(session);
  *ctx = &e->ctx;
  return result;
}

uint32_t SRTPSession_authenticate(SRTPSession* session, uint32_t ssrc, uint8_t* packet, uint32_t size) {
  SRTPContext* ctx = nullptr;
  return SRTPSession_authenticateCtx(session, ssrc, packet, size, &ctx);
}

uint32_t SRTPSession_rememberedCount(const SRTPSession* session) {
  return session->remembered ? session->remembered->count : 0;
}

// Like the calls below, this goes through the lookup, so it can create a context and gives 0 when
// there is none.
uint32_t SRTPSession_requiredSize(SRTPSession* session, uint32_t ssrc, const uint8_t* packet, uint32_t size) {
  SRTPContext* ctx = SRTPSession_getCtxFromSession(session, ssrc);
  return ctx ? SRTP_requiredSize(ctx, packet, size) : 0;
}

// First of the send steps, before encryption and tagging; it works in place, within `capacity`
// bytes.
uint32_t SRTPSession_updateSeqnoSend(SRTPSession* session, uint32_t ssrc, uint8_t* buffer, uint32_t size,
                                     uint32_t capacity) {
  SRTPContext* ctx = SRTPSession_getCtxFromSession(session, ssrc);
  return ctx ? SRTP_updateSeqnoSend(ctx, buffer, size, buffer, capacity) : 0;
}

uint32_t SRTPSession_encryptBuffer(SRTPSession* session, uint32_t ssrc, uint8_t* buffer, uint32_t size) {
  SRTPContext* ctx = SRTPSession_getCtxFromSession(session, ssrc);
  return ctx ? SRTP_encryptBuffer(ctx, buffer, size, buffer, size) : 0;
}

// Comes after encryption, since the tag covers the encrypted bytes; `capacity` must leave room for
// it.
uint32_t SRTPSession_addAuth(SRTPSession* session, uint32_t ssrc, uint8_t* buffer, uint32_t size,
                             uint32_t capacity) {
  SRTPContext* ctx = SRTPSession_getCtxFromSession(session, ssrc);
  return ctx ? SRTP_addAuth(ctx, buffer, size, capacity) : 0;
}

int SRTPSession_checkReplay(SRTPSession* session, uint32_t ssrc, const uint8_t* packet, uint32_t size) {
  SRTPContext* ctx = SRTPSession_getCtxFromSession(session, ssrc);
  return ctx ? SRTP_checkReplay(ctx, packet, size) : 0;
}

// Without a context `encrypted` is not written, so the caller should set it beforehand.
uint32_t SRTPSession_updateSeqnoReceive(SRTPSession* session, uint32_t ssrc, const uint8_t* packet,
                                        uint32_t size, int* encrypted) {
  SRTPContext* ctx = SRTPSession_getCtxFromSession(session, ssrc);
  return ctx ? SRTP_updateSeqnoReceive(ctx, packet, size, encrypted) : 0;
}

uint32_t SRTPSession_decryptBuffer(SRTPSession* session, uint32_t ssrc, uint8_t* packet, uint32_t size) {
  SRTPContext* ctx = SRTPSession_getCtxFromSession(session, ssrc);
  return ctx ? SRTP_decryptBuffer(ctx, packet, size) : 0;
}

// Remembered streams hold no parameters, so one that returns is built from the new defaults.
void SRTPSession_updateSession(SRTPSession* session, const SRTPParams* params) {
  memcpy(&session->defaultParams, params, sizeof *params);
  if (!session->ctxList) return;
  DList_startIterate(session->ctxList);
  while (auto* e = static_cast<SessionEntry*>(DList_getNext(session->ctxList))) SRTP_updateCtx(&e->ctx, params);
}

// Unlike eviction this keeps no sequence state: a later context of the SSRC starts afresh.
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
  freeRemembered(session);
  // Clears the freed pointers, so a second reset does nothing, along with the default parameters
  // and the print hook.
  memset(session, 0, sizeof *session);
}
