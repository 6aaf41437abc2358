/*
 * Turns the arrival of media packets into loss patterns and loss figures.
 * mediaBurstLossDetection_process stores each packet in a ring of recent sequence numbers, then
 * counts the N-bit received/lost patterns of slots far enough behind the newest. The interval
 * getters return what was added since their last read. fecReportStatistics works on four such
 * counts held in its own array and derives loss rate and burstiness from them. The detector and
 * the counter record must be created before use and destroyed afterwards, as both own a heap
 * array.
 */
#pragma once
// Loss statistics of the FEC library: a burst-loss detector counting, for each pair of
// consecutive media sequence numbers, the patterns lost-lost, lost-received,
// received-lost and received-received; and the report helpers built on such counts.
// Not thread-safe: the owner serialises calls.
#include <cstdint>

#include "plugins/rtp/functional/protocols/rtp_fec/fecEncoderState.h"

constexpr uint32_t MEDIA_SEQUENCE_ENTRIES = 100;

// A slot skipped as lost has seq 0, so seq means something only while received is true.
struct mediaSequenceEntry {
  uint16_t seq;
  bool received;
};

struct mediaSequenceStorage {
  bool started;
  mediaSequenceEntry entries[MEDIA_SEQUENCE_ENTRIES];
  // Slot of the newest packet in sequence order, not the latest to arrive; the distances of
  // incoming packets are measured from it.
  uint32_t current;
  uint32_t maxMisorder;
  uint16_t firstSeq;
  uint16_t highestSeq;
  // Grows by 65536 at each wrap of the sequence number, so it can be added directly to highestSeq.
  uint32_t cycles;
  // Counts store operations, duplicates included, so it can exceed the number of filled slots.
  uint32_t stored;
};

struct mediaBurstLossDetection {
  mediaSequenceStorage storage;
  uint32_t vectorLength;
  uint32_t counterCount;
  uint32_t* counters;  // indexed by the N-bit pattern, bit 0 = later packet, 1 = received
  // How many slots the analysis stays behind the newest packet; a reordered packet arriving within
  // that distance still counts as received.
  uint32_t delay;
  // Received bits of the analysed packets, the latest in bit 0; mask cuts out the last N.
  uint32_t history;
  bool analysisStarted;
  uint32_t lastAnalysed;
  uint32_t mask;
  // Counter values at the previous interval read, one for each of the four patterns of N = 2.
  uint32_t lastRead[4];
};

// The same pattern counting without a ring of its own: the caller passes the entries and the slot
// to count up to. It also holds the text buffers that its print functions return, so those strings
// live no longer than the record.
struct burstLossCounters {
  uint32_t vectorLength;
  uint32_t counterCount;
  uint32_t* counters;
  uint32_t delay;
  uint32_t history;
  bool started;
  uint32_t lastAnalysed;
  uint32_t mask;
  char printText[800];
  char bitString[16];
};

struct fecReportStatistics {
  uint32_t mediaSeqStart;
  uint32_t fecSeqStart;
  // Used as a flag: while it is zero, the FEC sequence fields are ignored and the expected number
  // of FEC packets is 0.
  uint32_t fecSeqKnown;
  uint32_t mediaSeqHighest;
  uint32_t fecSeqHighest;
  uint32_t mediaLost;
  uint32_t mediaRecovered;
  uint32_t vectorLength;
  uint16_t* burstCounters;  // owned: interval counts 00, 01, 10, 11
  // The three current fields describe one interval, while the sequence and media fields above
  // cover the accumulated figures.
  uint32_t currentExpected;
  uint32_t currentLost;
  uint32_t currentRecovered;
  uint32_t burstReceived;
  uint32_t burstLost;
  uint32_t burstLostLost;
  // Number of lost-lost pairs that independent losses would produce, rounded to the nearest whole
  // number.
  uint32_t expectedLostLost;
  float lossRate;
  float burstRatio;
  uint32_t intervalsFecNotReceived;
  uint32_t fecSentAtLastInterval;
};

void mediaSequenceStorage_init(mediaSequenceStorage* st);
void mediaSequenceStorage_storeInStream(mediaSequenceStorage* st, uint16_t payloadType, uint16_t seq,
                                        uint16_t fecPayloadType);
uint32_t rtpSeq_getExpectedReceived(uint16_t firstSeq, uint16_t highestSeq, uint32_t cycles);

void mediaBurstLossDetection_create(mediaBurstLossDetection* d, uint32_t vectorLength);
void mediaBurstLossDetection_destroy(mediaBurstLossDetection* d);
void mediaBurstLossDetection_process(mediaBurstLossDetection* d, uint16_t payloadType, uint16_t seq,
                                     uint16_t fecPayloadType);
void mediaBurstLossDetection_analyse(mediaBurstLossDetection* d);
uint32_t mediaBurstLossDetection_getIntervalBurstLossCounter00(mediaBurstLossDetection* d);
uint32_t mediaBurstLossDetection_getIntervalBurstLossCounter01(mediaBurstLossDetection* d);
uint32_t mediaBurstLossDetection_getIntervalBurstLossCounter10(mediaBurstLossDetection* d);
uint32_t mediaBurstLossDetection_getIntervalBurstLossCounter11(mediaBurstLossDetection* d);

void burstLossCounters_create(burstLossCounters* c, uint32_t vectorLength);
void burstLossCounters_reset(burstLossCounters* c);
void burstLossCounters_count(burstLossCounters* c, const mediaSequenceEntry* entries, uint32_t target);
const char* burstLossCounters_toByteString(burstLossCounters* c, uint32_t value);
const char* burstLossCounters_print(burstLossCounters* c);
void burstLossCounters_destroy(burstLossCounters* c);

void fecReportStatistics_init(fecReportStatistics* r);
void fecReportStatistics_destroyBurstCountersAndReset(fecReportStatistics* r);
float fecReportStatistics_getAccumulatedLossrateBeforeRecovery(const fecReportStatistics* r);
float fecReportStatistics_getAccumulatedLossrateAfterRecovery(const fecReportStatistics* r);
float fecReportStatistics_getAccumulatedRecoveryrate(const fecReportStatistics* r);
float fecReportStatistics_getCurrentLossrateBeforeRecovery(const fecReportStatistics* r);
float fecReportStatistics_getCurrentLossrateAfterRecovery(const fecReportStatistics* r);
float fecReportStatistics_getCurrentRecoveryrate(const fecReportStatistics* r);
uint32_t fecReportStatistics_getExpectedAccumulatedNumberOfFECpacketsReceived(const fecReportStatistics* r);
void fecReportStatistics_analyseBurstLoss(fecReportStatistics* r);
void fecReportStatistics_compareNumberOfFECpacketsSentAndReceived(fecReportStatistics* r, const fecEncoderStats* st);
bool fecReportStatistics_conditionToTurnOffFec(const fecReportStatistics* r);
const char* txFecStatisticsPrint(fecEncoderStats* st, const fecReportStatistics* r);
