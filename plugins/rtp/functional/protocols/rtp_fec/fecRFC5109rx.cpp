// FEC decoder state: media store, FEC packet analysis, header and payload recovery,
// dry-run check and statistics.
#include "plugins/rtp/functional/protocols/rtp_fec/fecRFC5109rx.h"

#include "plugins/rtp/functional/protocols/rtp_fec/fecRFC5109.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Rebuilds lost media packets by XORing a FEC packet with the stored packets it covers.
// fecReceiveRtp drives it all: media packets go into a ring of copies, while a FEC packet is first
// matched against that ring, which yields the slots present and the number missing. With one
// missing, the header and length are recovered first, then checked against the FEC packet's size,
// and only then is the payload rebuilt over the FEC packet's own bytes. Slot numbers in the packet
// state are valid only until the container is cleaned, so both are reset together at the end of
// each FEC packet.
uint16_t get16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }

void trackerInit(rxFecSequenceTracker* t, uint16_t window) {
  memset(t, 0, sizeof *t);
  t->window = window;
}

// Does not test the slot itself: callers check `packet` first, because `count` drops on each call
// and would go wrong for an empty slot.
void freeSlot(rxFecContainer* c, int slot) {
  free(c->slots[slot].packet);
  c->slots[slot].packet = nullptr;
  c->slots[slot].length = 0;
  c->count--;
}

void storeMedia(fecDecoderState* s, const uint8_t* packet, uint16_t length) {
  // A packet that could not be copied is left out of the statistics too, so the tracker sees only
  // sequence numbers that reached the store.
  if (!rxFecStorePacket(&s->store, packet, length, &s->decoderStats.mediaUncoveredReceived)) return;
  s->decoderStats.mediaReceived++;
  rxFecCountMissingPackets(&s->decoderStats.mediaTracker, getSequencNumber(packet), &s->decoderStats.mediaLost,
                           &s->decoderStats.mediaOutOfSequence);
}

void addFec(fecDecoderState* s, fecPacketState* ps, uint8_t* fec, uint32_t fecLength, uint32_t h) {
  rxFecPacketStateInit(ps);
  ps->fecPacket = fec;
  ps->fecLength = fecLength;
  uint16_t snBase = get16(fec + h + 2);
  uint16_t mask = get16(fec + h + 12);
  uint16_t work = mask;
  ps->coveredCount = getNumberOfSetMaskBits(mask);
  for (int slot = 0; slot < RXFEC_STORE_SLOTS && ps->presentCount < 16; ++slot) {
    const uint8_t* p = s->store.slots[slot].packet;
    if (!p) continue;
    // The 16-bit difference carries the match over a sequence wrap: with base 65530, packet 4
    // gives d = 10. A packet just before the base gives a huge value (65529 gives 65535) and is
    // skipped by the next test.
    uint16_t d = uint16_t(getSequencNumber(p) - snBase);
    if (d > 15) continue;
    uint16_t bit = uint16_t(0x8000 >> d);
    if (!(work & bit)) continue;
    // Clearing the bit stops a second stored copy of the same sequence number from matching, so
    // presentCount cannot exceed coveredCount. The bits left in `work` at the end are the missing
    // packets.
    work &= uint16_t(~bit);
    ps->present[ps->presentCount++] = int16_t(slot);
  }
  ps->missingCount = uint16_t(ps->coveredCount - ps->presentCount);
  if (ps->missingCount == 1) {
    // One bit is left in `work`, so the search ends. Example: mask 0xE000 on base 100 with 100 and
    // 102 stored leaves 0x4000, hence b = 1 and missing packet 101.
    int b = 0;
    while (!(work & (0x8000 >> b))) ++b;
    ps->missingSequenceNumber = uint16_t(snBase + b);
  }
}

// Recovers the 12-byte header and the length of the missing packet.
void recoverHeader(const fecDecoderState* s, fecPacketState* ps, uint32_t h) {
  // Stays zero when no covered packet is present; a FEC packet that covers a single media packet
  // then supplies the recovery fields directly.
  uint8_t r[FEC_HEADER_SIZE] = {0};
  for (int i = 0; i < ps->presentCount; ++i) {
    const rxFecSlot& slot = s->store.slots[ps->present[i]];
    if (i == 0)
      createFECHeader(r, slot.packet, slot.length);
    else
      updateFECHeader(r, slot.packet, slot.length);
  }
  const uint8_t* fh = ps->fecPacket + h;
  // Bytes 2 and 3 hold the SN base, not a recovery field, so their XOR result is meaningless and
  // the sequence number below comes from the mask instead.
  for (uint32_t i = 0; i < FEC_HEADER_SIZE; ++i) r[i] ^= fh[i];
  uint8_t* out = ps->recoveredHeader;
  // The top two bits carry the E and L flags in a FEC header, so they are replaced by RTP version
  // 2.
  out[0] = uint8_t((r[0] & 0x3F) | 0x80);
  out[1] = r[1];
  out[2] = uint8_t(ps->missingSequenceNumber >> 8);
  out[3] = uint8_t(ps->missingSequenceNumber);
  memcpy(out + 4, r + 4, 4);
  // The four bytes before the FEC header are the media SSRC in both layouts: the SSRC field when h
  // is 12, CSRC 0 when h is 16.
  memcpy(out + 8, ps->fecPacket + h - 4, 4);
  ps->recoveredLength = get16(r + 8);
}

// The recovered length is itself an XOR result and can be anything up to 65535, so this must hold
// before recoverRTPPacket copies that many bytes.
bool recoveryFits(const fecPacketState* ps, uint32_t h) {
  return h + 14u + ps->recoveredLength <= ps->fecLength;
}


// Takes a group with nothing missing, pretends that its last present packet was lost, recovers it
// and compares the result byte for byte with the stored original. At least two present packets are
// needed so that one remains to recover from. It works on a copy of the packet state, since the
// caller still needs the full list of slots to clean.
bool dryRunCheck(const fecDecoderState* s, const fecPacketState* original, uint32_t h) {
  if (original->coveredCount < 2 || original->coveredCount > 16 || original->presentCount < 2) return false;
  fecPacketState ps = *original;
  const rxFecSlot& pretended = s->store.slots[ps.present[ps.presentCount - 1]];
  ps.missingSequenceNumber = getSequencNumber(pretended.packet);
  ps.missingCount = 1;
  ps.presentCount--;
  recoverHeader(s, &ps, h);
  if (ps.recoveredLength != pretended.length || !recoveryFits(&ps, h)) return false;
  // malloc(0) may return null, which would look like a failed check for a packet with no protected
  // bytes.
  uint8_t* payload = static_cast<uint8_t*>(malloc(ps.recoveredLength ? ps.recoveredLength : 1));
  if (!payload) return false;
  recoverRTPPacket(&s->store, &ps, h, payload);
  bool same = memcmp(ps.recoveredHeader, pretended.packet, 12) == 0 &&
              memcmp(payload, pretended.packet + 12, ps.recoveredLength) == 0;
  free(payload);
  return same;
}

void countFec(fecDecoderState* s, const uint8_t* fec) {
  rxFecStatistics& st = s->decoderStats;
  const fecPacketState& ps = s->packetState;
  st.fecReceived++;
  rxFecCountMissingPackets(&st.fecTracker, getSequencNumber(fec), &st.fecLost, &st.fecOutOfSequence);
  // Index 5 collects everything above four: 3 missing counts in entry 3, 7 missing in entry 5.
  st.fecMissing[ps.missingCount > 4 ? 5 : ps.missingCount]++;
  if (ps.missingCount == 1) st.mediaRecovered++;
  st.mediaCoveredByLastFec = ps.coveredCount;
  if (ps.missingCount >= 2) st.mediaLostNotRecovered += ps.missingCount;
}

// Starting and stopping both drop the stored packets and the packet state; the statistics, the
// payload type and the dry-run flag carry over.
void restartDecoder(fecDecoderState* s, bool on) {
  s->decoderOn = on;
  s->ignoreFec = false;
  s->recoveredLength = 0;
  rxFecPacketStateInit(&s->packetState);
  emptyContainer(&s->store);
}

// Ratio for the loss report: 0 when nothing was expected.
float ratio(double part, double whole) { return whole > 0 ? float(part / whole) : 0.0f; }

}  // namespace

void rxFecInitContainer(rxFecContainer* c) {
  memset(c, 0, sizeof *c);
  c->lastSlot = -1;
}

bool rxFecStorePacket(rxFecContainer* c, const uint8_t* packet, uint16_t length, uint32_t* pushedOut) {
  // The copy is made before the old slot is freed, so a failed allocation leaves the store
  // unchanged.
  uint8_t* copy = static_cast<uint8_t*>(malloc(12u + length));
  if (!copy) return false;
  memcpy(copy, packet, 12u + length);
  if (c->slots[c->nextSlot].packet) {
    freeSlot(c, c->nextSlot);
    if (pushedOut) ++*pushedOut;
  }
  c->slots[c->nextSlot].packet = copy;
  c->slots[c->nextSlot].length = length;
  c->lastSlot = c->nextSlot;
  // Slots are filled in a ring, so a packet pushed out is the one that has been stored longest.
  c->nextSlot = uint16_t((c->nextSlot + 1) % RXFEC_STORE_SLOTS);
  c->count++;
  return true;
}

void cleanContainer(rxFecContainer* c, const fecPacketState* ps) {
  for (int i = 0; i < ps->presentCount; ++i)
    if (c->slots[ps->present[i]].packet) freeSlot(c, ps->present[i]);
}

void rxFecPacketStateInit(fecPacketState* ps) { memset(ps, 0, sizeof *ps); }

uint8_t getNumberOfSetMaskBits(uint16_t mask) {
  uint8_t n = 0;
  // Each round clears the lowest set bit, so the loop runs once per covered packet: 0xA000 takes
  // two rounds.
  for (; mask; mask &= uint16_t(mask - 1)) ++n;
  return n;
}

void recoverRTPPacket(const rxFecContainer* c, const fecPacketState* ps, uint32_t h, uint8_t* payload) {
  uint16_t r = ps->recoveredLength;
  memmove(payload, ps->fecPacket + h + 14, r);  // may move towards the start of the FEC packet itself
  for (int i = 0; i < ps->presentCount; ++i) {
    const rxFecSlot& slot = c->slots[ps->present[i]];
    // Packets in a group may differ in length. A shorter one counts as padded with zeros, which
    // XOR ignores, and a longer one is cut at the recovered length.
    uint16_t n = slot.length < r ? slot.length : r;
    for (uint16_t j = 0; j < n; ++j) payload[j] ^= slot.packet[12 + j];
  }
}

void rxFecCountMissingPackets(rxFecSequenceTracker* t, uint16_t seq, uint32_t* lost, uint32_t* outOfSequence) {
  if (!t->started) {
    // The first packet only sets the reference; nothing before it counts as lost.
    t->highest = t->first = seq;
    t->started = true;
    return;
  }
  // "Above" and "below" compare the plain 16-bit values; a wrap shows as a large step down.
  if (seq > t->highest) {
    // A step up within the window counts the gap: from 10 to 14 adds 3 lost. A larger step up is
    // taken as a late packet from before a wrap, so `highest` stays.
    uint16_t d = uint16_t(seq - t->highest);
    if (d <= t->window) {
      *lost += d - 1u;
      t->highest = seq;
    } else {
      *lost -= 1;
      *outOfSequence += 1;
    }
    return;
  }
  // A small step down is a late packet that was counted as lost when the gap appeared, so that
  // count is taken back. A step beyond the window is a wrap: from 65534 to 1, d is 65533 and 2
  // packets (65535 and 0) are added as lost.
  uint16_t d = uint16_t(t->highest - seq);
  if (d <= t->window) {
    *lost -= 1;
    *outOfSequence += 1;
  } else {
    *lost += 65535u - d;
    t->highest = seq;
    t->cycles += 65536;
  }
}

bool fecDecoderState_isDecoderOn(const fecDecoderState* s) { return s->decoderOn; }

bool fecDecoderState_getDebugState(const fecDecoderState*) { return false; }

void computeDeltaStatistics(rxFecStatistics* delta, const rxFecStatistics* current, const rxFecStatistics* previous) {
  rxFecStatisticsInit(delta);
  // Unsigned differences stay right even if a counter wrapped between the two records.
  delta->fecReceived = current->fecReceived - previous->fecReceived;
  delta->fecLost = current->fecLost - previous->fecLost;
  delta->mediaReceived = current->mediaReceived - previous->mediaReceived;
  delta->mediaLost = current->mediaLost - previous->mediaLost;
  delta->mediaRecovered = current->mediaRecovered - previous->mediaRecovered;
}

void computeStatistics(const rxFecStatistics* st, rxFecEstimations* est) {
  memset(est, 0, sizeof *est);
  est->mediaExpected = st->mediaLost + st->mediaReceived;
  est->mediaLoss = ratio(st->mediaLost, est->mediaExpected);
  est->fecExpected = st->fecLost + st->fecReceived + st->fecReceivedDropped;
  est->fecLoss = ratio(st->fecLost, est->fecExpected);
  est->totalExpected = est->mediaExpected + est->fecExpected;
  est->totalLoss = ratio(double(st->mediaLost) + st->fecLost, est->totalExpected);
  est->recoveredPercent = ratio(st->mediaRecovered, st->mediaLost) * 100.0f;
  // Computed in double, because an unsigned difference would wrap if more packets were recovered
  // than are counted lost. With 90 received, 10 lost and 4 recovered, loss is 0.1,
  // recoveredPercent 40 and loss after recovery 0.06.
  est->mediaLossAfterRecovery = ratio(double(st->mediaLost) - st->mediaRecovered, est->mediaExpected);
}

const char* rxFecEstimationsPrint(rxFecEstimations* est) {
  snprintf(est->printText, sizeof est->printText,
           "FEC decoder packet loss statistics:\n"
           "  total packet loss:                %9.1e\n"
           "  fec   packet loss:                %9.1e\n"
           "  media packet loss:                %9.1e\n"
           "  media packet loss after recovery: %9.1e\n"
           "  recovered:                        %6.2f %%\n",
           double(est->totalLoss), double(est->fecLoss), double(est->mediaLoss), double(est->mediaLossAfterRecovery),
           double(est->recoveredPercent));
  return est->printText;
}

void rxFecStatisticsInit(rxFecStatistics* st) {
  // Clears the trackers as well, so their windows must be set afterwards; the next packet of each
  // kind becomes a new reference.
  memset(st, 0, sizeof *st);
  trackerInit(&st->fecTracker, 40);
  trackerInit(&st->mediaTracker, 500);
}

void emptyContainer(rxFecContainer* c) {
  for (int i = 0; i < RXFEC_STORE_SLOTS; ++i)
    if (c->slots[i].packet) freeSlot(c, i);
}

void rxFecInitDecoder(fecDecoderState* s, uint16_t fecPayloadType) {
  // Overwrites the slot pointers without freeing them, so a decoder that holds packets must be
  // started or stopped first, which empties its store.
  memset(s, 0, sizeof *s);
  s->fecPayloadType = fecPayloadType;
  rxFecInitContainer(&s->store);
  rxFecPacketStateInit(&s->packetState);
  rxFecStatisticsInit(&s->decoderStats);
}

void startFecDecoder(fecDecoderState* s, bool) { restartDecoder(s, true); }
void stopFecDecoder(fecDecoderState* s) { restartDecoder(s, false); }
// Enabling clears the done flag, and the next FEC packet with no covered packet missing is then
// used for the check.
void toggleDryRunDecoding(fecDecoderState* s, bool enable) { s->dryRunDone = !enable; }

void fecReceiveRtp(fecDecoderState* s, uint8_t* packet, uint16_t length, rxFecResult* result) {
  memset(result, 0, sizeof *result);
  if ((packet[1] & 0x7F) != s->fecPayloadType) {
    storeMedia(s, packet, length);
    return;
  }
  result->isFec = true;
  if (s->ignoreFec) {
    result->isFec = false;
    result->rejected = true;
    return;
  }
  uint32_t h = (packet[0] & 0x0F) == 1 ? 16 : 12;
  uint32_t fecLength = 12u + length;
  // addFec reads the mask at h + 12, so the size must be known to reach h + 14 first.
  if (fecLength < h + 14) {
    s->decoderStats.fecUnusable++;
    return;  // used up: too short to hold its own headers
  }
  fecPacketState* ps = &s->packetState;
  addFec(s, ps, packet, fecLength, h);
  // Before the dry run is done, a FEC packet is counted only if it passes the check below.
  if (s->dryRunDone) countFec(s, packet);
  if (ps->missingCount == 0 && !s->dryRunDone) {
    if (!dryRunCheck(s, ps, h)) {
      result->isFec = false;
      result->rejected = true;
    } else {
      countFec(s, packet);
    }
    // Set whatever the outcome, so the check is made once until toggleDryRunDecoding asks for it
    // again.
    s->dryRunDone = true;
    result->dryRunPerformed = true;
  }
  bool recover = ps->missingCount == 1 && s->dryRunDone && !result->dryRunPerformed;
  if (recover) {
    recoverHeader(s, ps, h);
    if (!recoveryFits(ps, h)) {
      s->decoderStats.fecUnusable++;
      recover = false;
    }
  }
  if (!recover) {
    // While the dry run is pending, a FEC packet with one packet missing leaves its media packets
    // in the store.
    if (ps->missingCount != 1 || s->dryRunDone) cleanContainer(&s->store, ps);
    rxFecPacketStateInit(ps);
    return;
  }
  // Writing from byte 12 on destroys the FEC header, so recoverHeader must already have saved
  // header and length. The result always fits, since recoveryFits allowed for the larger h + 14
  // offset.
  recoverRTPPacket(&s->store, ps, h, packet + 12);
  memcpy(packet, ps->recoveredHeader, 12);
  s->recoveredLength = ps->recoveredLength;
  cleanContainer(&s->store, ps);
  rxFecPacketStateInit(ps);
  result->isFec = false;
  result->recovered = true;
}

uint32_t fecDecoderState_getMediaExtendedMaxSequenceNumber(const fecDecoderState* s) {
  // `cycles` grows by 65536 per wrap, so sequence number 5 after one wrap reads 65541.
  return s->decoderStats.mediaTracker.cycles + s->decoderStats.mediaTracker.highest;
}
uint32_t fecDecoderState_getFECextendedMaxSequenceNumber(const fecDecoderState* s) {
  return s->decoderStats.fecTracker.cycles + s->decoderStats.fecTracker.highest;
}
uint32_t fecDecoderState_getNumMediaLost(const fecDecoderState* s) { return s->decoderStats.mediaLost; }
uint32_t fecDecoderState_getNumMediaRecovered(const fecDecoderState* s) { return s->decoderStats.mediaRecovered; }

const char* rxFecStatisticsPrint(rxFecStatistics* st) {
  // Fixed columns sized so that the whole report fits the record's text area.
  size_t off = 0;
  auto line = [&](const char* label, const uint32_t* value) {
    // snprintf returns the length it wanted, so `off` can pass the end after a cut line; without
    // this test the remaining size would wrap to a huge value.
    if (off >= sizeof st->printText) return;
    int n = value ? snprintf(st->printText + off, sizeof st->printText - off, "  %-28s%10u\n", label, *value)
                  : snprintf(st->printText + off, sizeof st->printText - off, "%s\n", label);
    if (n > 0) off += size_t(n);
  };
  line("FEC decoder statistics:", nullptr);
  line("FEC packets:", nullptr);
  line("received:", &st->fecReceived);
  line("lost:", &st->fecLost);
  line("out of sequence:", &st->fecOutOfSequence);
  line("received, but dropped:", &st->fecReceivedDropped);
  static const char* const missing[] = {"with 0 media missing:", "with 1 media missing:", "with 2 media missing:",
                                        "with 3 media missing:", "with 4 media missing:", "with > 4 media missing:"};
  for (int i = 0; i < 6; ++i) line(missing[i], &st->fecMissing[i]);
  line("Media packets:", nullptr);
  line("received:", &st->mediaReceived);
  line("lost:", &st->mediaLost);
  line("out of sequence:", &st->mediaOutOfSequence);
  line("lost but recovered:", &st->mediaRecovered);
  line("covered by one FEC:", &st->mediaCoveredByLastFec);
  line("uncovered received:", &st->mediaUncoveredReceived);
  line("lost, not recovered, fec received:", &st->mediaLostNotRecovered);
  return st->printText;
}
