// Burst-loss detection and FEC report figures.
#include "plugins/rtp/functional/protocols/rtp_fec/fecLossStatistics.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Moves the newest position forward by gap slots and marks the slots jumped over as lost. The
// caller keeps gap within 1 to 99, so the walk never comes round to the slot it started from. With
// current 98 and gap 3, slots 99 and 0 become lost and slot 1 takes the packet. A late packet may
// still turn a lost slot into a received one.
void advance(mediaSequenceStorage* st, uint32_t gap, uint16_t s) {
  uint32_t c = st->current;
  uint32_t n = c + gap;
  for (uint32_t i = c + 1; i < n; ++i) st->entries[i % MEDIA_SEQUENCE_ENTRIES] = {0, false};
  st->entries[n % MEDIA_SEQUENCE_ENTRIES] = {s, true};
  st->highestSeq = s;
  st->stored++;
  st->current = n % MEDIA_SEQUENCE_ENTRIES;
}

// Returns how much one pattern counter grew since its last read and moves the baseline, so a
// second read straight after gives 0. Only pair counting (N = 2) has the four patterns that
// lastRead can hold. The result is kept to 16 bits: a counter going from 65530 to 65540 yields 10.
uint32_t intervalCount(mediaBurstLossDetection* d, int index) {
  if (d->vectorLength != 2) return 0;
  uint32_t growth = (d->counters[index] - d->lastRead[index]) % 65536u;
  d->lastRead[index] = d->counters[index];
  return growth;
}

// Shifts each slot's received bit into the history and counts the pattern formed by the last N
// bits. With N = 2, a received packet followed by a lost one gives binary 10 and raises
// counters[2]. Both bounds are inclusive and there is no wrap, so callers split a range that
// crosses the end of the ring.
void walk(uint32_t* history, uint32_t* counters, uint32_t mask, const mediaSequenceEntry* entries, uint32_t from,
          uint32_t to) {
  for (uint32_t j = from; j <= to; ++j) {
    *history = (*history << 1) | (entries[j].received ? 1u : 0u);
    counters[*history & mask]++;
  }
}

// An empty interval or a stream without loss has a zero denominator and reports 0 rather than NaN
// or infinity.
float ratio(float a, float b) { return b == 0.0f ? 0.0f : a / b; }

}  // namespace

// Zeroing clears started, so the next media packet becomes the first one again, in slot 0.
void mediaSequenceStorage_init(mediaSequenceStorage* st) {
  memset(st, 0, sizeof *st);
  st->maxMisorder = 99;
}

// Counts the sequence numbers from first to highest, both included, where cycles holds 65536 for
// each wrap. First 65534, highest 1 and one wrap give 65537 + 1 - 65534 = 4. The comparison keeps
// the unsigned subtraction from going below zero.
uint32_t rtpSeq_getExpectedReceived(uint16_t firstSeq, uint16_t highestSeq, uint32_t cycles) {
  uint32_t top = uint32_t(highestSeq) + cycles;
  return firstSeq > top ? 0 : top + 1 - firstSeq;
}

// Places a media packet in the ring by its distance from the newest one. FEC packets are left out
// by payload type, so they do not count as media.
void mediaSequenceStorage_storeInStream(mediaSequenceStorage* st, uint16_t payloadType, uint16_t s,
                                        uint16_t fecPayloadType) {
  if (payloadType == fecPayloadType) return;
  if (!st->started) {
    // The first packet has to go into slot 0, because mediaBurstLossDetection_analyse builds its
    // initial history from the slots starting there.
    st->entries[0] = {s, true};
    st->firstSeq = st->highestSeq = s;
    st->stored = 1;
    st->current = 0;
    st->started = true;
    return;
  }
  uint32_t c = st->current;
  uint16_t cs = st->entries[c].seq;
  if (s > cs) {
    if (uint32_t(s - cs) <= 99) {
      advance(st, uint32_t(s - cs), s);
    } else {  // a late packet from before a wrap
      // The packet lies cs + 65536 - s positions back, and adding one ring length keeps the index
      // positive. With newest 2 in slot 10, packet 65535 is three back: 65535 + 10 - 65436 - 2 =
      // 107, which is slot 7.
      st->entries[(uint32_t(s) + c - 65436u - cs) % MEDIA_SEQUENCE_ENTRIES] = {s, true};
      st->stored++;
    }
    return;
  }
  // A late or repeated packet. With newest 200 in slot 1, packet 197 goes to 197 + 100 - 200 + 1 =
  // slot 98. The newest position stays put, and a duplicate rewrites its own slot but still raises
  // stored.
  if (uint32_t(cs - s) < 99) {
    st->entries[(uint32_t(s) + 100 - cs + c) % MEDIA_SEQUENCE_ENTRIES] = {s, true};
    st->stored++;
    return;
  }
  // A large step down means the 16-bit number wrapped. From 65534 to 1 the gap is 65536 - 65534 +
  // 1 = 3.
  st->cycles += 65536;
  uint32_t gap = 65536u - cs + s;
  if (gap > 99) {  // too far to tell: start again with the next packet
    mediaSequenceStorage_init(st);
    return;
  }
  advance(st, gap, s);
}

// Allocates one counter for each N-bit pattern: N = 2 gives 4 counters and mask 3. The power of
// two is what lets the mask pick the pattern out of the history. Any earlier counter array must be
// destroyed first, since the memset drops the pointer. If the allocation fails, the analysis does
// nothing.
void mediaBurstLossDetection_create(mediaBurstLossDetection* d, uint32_t n) {
  memset(d, 0, sizeof *d);
  mediaSequenceStorage_init(&d->storage);
  d->vectorLength = n;
  d->counterCount = 1u << n;
  d->counters = static_cast<uint32_t*>(calloc(d->counterCount, sizeof(uint32_t)));
  d->delay = 10;
  d->mask = d->counterCount - 1;
}

// Clearing the pointer makes a second destroy harmless and turns later analysis into a no-op.
void mediaBurstLossDetection_destroy(mediaBurstLossDetection* d) {
  free(d->counters);
  d->counters = nullptr;
}

// Counts patterns up to the slot delay positions behind the newest, which gives reordered packets
// time to fill their slots. A slot is counted once; a packet arriving after that no longer changes
// the counters.
void mediaBurstLossDetection_analyse(mediaBurstLossDetection* d) {
  if (!d->counters) return;
  const mediaSequenceStorage& st = d->storage;
  uint32_t expected = rtpSeq_getExpectedReceived(st.firstSeq, st.highestSeq, st.cycles);
  // With N = 2 and delay 10 this waits for 11 expected packets. At exactly 11 the history is only
  // primed from slot 0, and the twelfth allows the first pair, slots 0 and 1, to be counted.
  if (expected < d->delay + d->vectorLength - 1) return;
  uint32_t target = (st.current + MEDIA_SEQUENCE_ENTRIES - d->delay) % MEDIA_SEQUENCE_ENTRIES;
  if (!d->analysisStarted) {
    d->history = 0;
    for (uint32_t i = 0; i + 1 < d->vectorLength; ++i)
      d->history = (d->history << 1) | (st.entries[i].received ? 1u : 0u);
    d->lastAnalysed = d->vectorLength - 2;
    d->analysisStarted = true;
  }
  uint32_t from = (d->lastAnalysed + 1) % MEDIA_SEQUENCE_ENTRIES;
  // Nothing new to count, as after a late or duplicate packet. This test is also needed at the
  // ring's end: with both values at 99, from would be 0 and the last branch would count the entire
  // ring again.
  if (d->lastAnalysed == target) return;
  // The range crosses the end of the ring. From 97 to target 1 it walks slots 98 to 99, then 0 to
  // 1; the history carries over, so the pair formed by slots 99 and 0 is counted too.
  if (d->lastAnalysed > target) {
    if (d->lastAnalysed + 1 < MEDIA_SEQUENCE_ENTRIES)
      walk(&d->history, d->counters, d->mask, st.entries, d->lastAnalysed + 1, MEDIA_SEQUENCE_ENTRIES - 1);
    walk(&d->history, d->counters, d->mask, st.entries, 0, target);
  } else {
    walk(&d->history, d->counters, d->mask, st.entries, from, target);
  }
  d->lastAnalysed = target;
}

void mediaBurstLossDetection_process(mediaBurstLossDetection* d, uint16_t payloadType, uint16_t seq,
                                     uint16_t fecPayloadType) {
  // Storing comes first because the analysis derives its target from the updated newest position.
  mediaSequenceStorage_storeInStream(&d->storage, payloadType, seq, fecPayloadType);
  mediaBurstLossDetection_analyse(d);
}

// The two digits give the earlier and the later packet, with 1 for received, and read as a binary
// number they are the counter index. Each getter moves only its own baseline, so all four should
// be read together to describe the same interval.
uint32_t mediaBurstLossDetection_getIntervalBurstLossCounter00(mediaBurstLossDetection* d) { return intervalCount(d, 0); }
uint32_t mediaBurstLossDetection_getIntervalBurstLossCounter01(mediaBurstLossDetection* d) { return intervalCount(d, 1); }
uint32_t mediaBurstLossDetection_getIntervalBurstLossCounter10(mediaBurstLossDetection* d) { return intervalCount(d, 2); }
uint32_t mediaBurstLossDetection_getIntervalBurstLossCounter11(mediaBurstLossDetection* d) { return intervalCount(d, 3); }

void burstLossCounters_create(burstLossCounters* c, uint32_t n) {
  memset(c, 0, sizeof *c);
  c->vectorLength = n;
  c->counterCount = 1u << n;
  c->counters = static_cast<uint32_t*>(calloc(c->counterCount, sizeof(uint32_t)));
  c->delay = 10;
  c->mask = c->counterCount - 1;
}

// Setting every history bit makes the packets before the reset count as received, so the next
// patterns show no loss that was not seen. The position reached in the ring is kept.
void burstLossCounters_reset(burstLossCounters* c) {
  if (c->counters) memset(c->counters, 0, c->counterCount * sizeof(uint32_t));
  c->history = 0xFFFFFFFFu;
}

// Counts the slots after the last analysed one up to target. It does not wrap: a target at or
// below the last position changes nothing. The target must be a valid index into entries.
void burstLossCounters_count(burstLossCounters* c, const mediaSequenceEntry* entries, uint32_t target) {
  if (!c->counters) return;
  if (c->lastAnalysed + 1 > target || (c->lastAnalysed == 99 && target == 99)) return;
  walk(&c->history, c->counters, c->mask, entries, c->lastAnalysed + 1, target);
  c->lastAnalysed = target;
}

// Writes the pattern with the earliest packet on the left: value 5 with N = 3 gives "101". At most
// nine digits are produced, which fits both bitString and the nine-character column in
// burstLossCounters_print. The next call overwrites the text.
const char* burstLossCounters_toByteString(burstLossCounters* c, uint32_t value) {
  if (c->vectorLength >= 10) {
    snprintf(c->bitString, sizeof c->bitString, "N to big");
    return c->bitString;
  }
  uint32_t n = c->vectorLength;
  for (uint32_t i = 0; i < n; ++i) c->bitString[i] = (value >> (n - 1 - i)) & 1 ? '1' : '0';
  c->bitString[n] = 0;
  return c->bitString;
}

const char* burstLossCounters_print(burstLossCounters* c) {
  int off = snprintf(c->printText, sizeof c->printText, "Media burst counters :\nLossvector length (N):     %10u\nCounters:\n",
                     c->vectorLength);
  // snprintf returns the length it wanted to write, so after a cut-off row off reaches the buffer
  // size and the loop ends. The 16 rows of N = 4 fit; the 32 rows of N = 5 do not and the text is
  // cut.
  for (uint32_t i = 0; c->counters && i < c->counterCount && off > 0 && size_t(off) < sizeof c->printText; ++i)
    off += snprintf(c->printText + off, sizeof c->printText - size_t(off), "            %9s:     %10u\n",
                    burstLossCounters_toByteString(c, i), c->counters[i]);
  return c->printText;
}

void burstLossCounters_destroy(burstLossCounters* c) {
  free(c->counters);
  c->counters = nullptr;
}

// Meant for a fresh record. One that already holds burstCounters needs the destroying variant
// below, as this one drops the pointer without freeing it.
void fecReportStatistics_init(fecReportStatistics* r) { memset(r, 0, sizeof *r); }

// The array is released with free, so it must come from malloc or calloc. A null pointer is fine,
// so the call can be repeated.
void fecReportStatistics_destroyBurstCountersAndReset(fecReportStatistics* r) {
  free(r->burstCounters);
  memset(r, 0, sizeof *r);
}

// The span of media sequence numbers is the denominator. With 10 lost over a span of 200 the rate
// is 0.05; if 6 of them were recovered, the rate after recovery is 4 / 200 = 0.02 and the recovery
// rate 0.6.
float fecReportStatistics_getAccumulatedLossrateBeforeRecovery(const fecReportStatistics* r) {
  return ratio(float(r->mediaLost), float(r->mediaSeqHighest - r->mediaSeqStart));
}
// The subtraction is unsigned, so mediaRecovered must not exceed mediaLost.
float fecReportStatistics_getAccumulatedLossrateAfterRecovery(const fecReportStatistics* r) {
  return ratio(float(r->mediaLost - r->mediaRecovered), float(r->mediaSeqHighest - r->mediaSeqStart));
}
float fecReportStatistics_getAccumulatedRecoveryrate(const fecReportStatistics* r) {
  return ratio(float(r->mediaRecovered), float(r->mediaLost));
}
float fecReportStatistics_getCurrentLossrateBeforeRecovery(const fecReportStatistics* r) {
  return ratio(float(r->currentLost), float(r->currentExpected));
}
float fecReportStatistics_getCurrentLossrateAfterRecovery(const fecReportStatistics* r) {
  return ratio(float(r->currentLost - r->currentRecovered), float(r->currentExpected));
}
float fecReportStatistics_getCurrentRecoveryrate(const fecReportStatistics* r) {
  return ratio(float(r->currentRecovered), float(r->currentLost));
}
uint32_t fecReportStatistics_getExpectedAccumulatedNumberOfFECpacketsReceived(const fecReportStatistics* r) {
  return r->fecSeqKnown ? r->fecSeqHighest - r->fecSeqStart : 0;
}

// Each pair is classed by its later packet, so the four counts add up to the number of packets
// judged. Counts 4, 6, 6, 84 for patterns 00, 01, 10, 11 give 90 received, 10 lost and a loss rate
// of 0.1.
void fecReportStatistics_analyseBurstLoss(fecReportStatistics* r) {
  if (r->vectorLength != 2 || !r->burstCounters) return;
  const uint16_t* c = r->burstCounters;
  r->burstReceived = uint32_t(c[3]) + c[1];
  r->burstLost = uint32_t(c[2]) + c[0];
  r->burstLostLost = c[0];
  float total = float(r->burstLost + r->burstReceived);
  float p = r->burstReceived == 0 ? 0.0f : float(r->burstLost) / total;
  r->lossRate = p;
  // Independent losses would hit two packets in a row with probability p squared. In the example
  // that is 0.01 * 100 = 1 expected pair against 4 seen, a burst ratio of 4; values above 1 mean
  // losses cluster. Very small expectations are reported as 0 because dividing by them would
  // inflate the ratio.
  float e = p * p * total;
  r->expectedLostLost = uint32_t(e + 0.5f);
  r->burstRatio = e > 0.1f ? float(c[0]) / e : 0.0f;
}

// Counts an interval when FEC packets were sent but the record shows no advance in FEC sequence
// numbers. Call it once per interval, since it also stores the baseline for the next comparison.
void fecReportStatistics_compareNumberOfFECpacketsSentAndReceived(fecReportStatistics* r, const fecEncoderStats* st) {
  if (st->aggregateFecPackets > r->fecSentAtLastInterval && (!r->fecSeqKnown || r->fecSeqHighest == r->fecSeqStart))
    r->intervalsFecNotReceived++;
  r->fecSentAtLastInterval = st->aggregateFecPackets;
}

// Becomes true at the tenth such interval. They need not be consecutive, because the count goes
// back to zero only when the record is cleared.
bool fecReportStatistics_conditionToTurnOffFec(const fecReportStatistics* r) { return r->intervalsFecNotReceived > 9; }

const char* txFecStatisticsPrint(fecEncoderStats* st, const fecReportStatistics* r) {
  // Fixed columns sized so that the whole report fits the record's text area.
  size_t off = 0;
  // A null label prints format as a plain heading. Counters travel as double, which holds every
  // 32-bit value exactly. After a cut-off row off is at or past the buffer size, and later calls
  // return at once.
  auto put = [&](const char* format, const char* label, double value, bool isFloat) {
    if (off >= sizeof st->printText) return;
    int n = label == nullptr ? snprintf(st->printText + off, sizeof st->printText - off, "%s\n", format)
            : isFloat        ? snprintf(st->printText + off, sizeof st->printText - off, format, label, value)
                             : snprintf(st->printText + off, sizeof st->printText - off, format, label, unsigned(value));
    if (n > 0) off += size_t(n);
  };
  auto line = [&](const char* label, uint32_t value) { put("  %-30s%10u\n", label, value, false); };
  put("FEC encoder statistics since last reset:", nullptr, 0, false);
  line("too long payload:", st->tooLongPayload);
  line("media payload:", st->mediaPayload);
  line("fec payload:", st->fecPayload);
  // A fraction, not a percentage: 500 FEC bytes for 2000 media bytes print as 0.250000.
  put("  %-30s%10f\n", "overhead added:", double(ratio(float(st->fecPayload), float(st->mediaPayload))), true);
  put("Number of FEC packets covering:", nullptr, 0, false);
  static const char* const covering[] = {"1 media:", "2 media:", "3 media:", "4 media:", "5 media:",
                                         "6 media:", "7 media:", "8 media:", "more than 8 media:"};
  for (int i = 0; i < 9; ++i) line(covering[i], st->fecCovering[i]);
  line("Number of media packets not covered:", st->mediaNotCovered);
  put("Aggregate FEC encoder statistics for this session:", nullptr, 0, false);
  line("Aggregate media payload", st->aggregateMediaPayload);
  line("Aggregate fec payload", st->aggregateFecPayload);
  put("FEC interworking:", nullptr, 0, false);
  line("Aggregate FEC packets sent", st->aggregateFecPackets);
  // Without a report record the interworking rows show 0, so r may be null.
  line("Aggregate FEC packets sent at last interval", r ? r->fecSentAtLastInterval : 0);
  line("Expected Accumulated FEC packets received",
       r ? fecReportStatistics_getExpectedAccumulatedNumberOfFECpacketsReceived(r) : 0);
  line("Number of intervals FEC packets sent, but not received", r ? r->intervalsFecNotReceived : 0);
  return st->printText;
}
