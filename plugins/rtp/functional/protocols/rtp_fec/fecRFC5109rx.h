#pragma once
// Receiving half of RFC 5109 FEC for one media SSRC: keeps the last 100 media packets,
// takes in the SSRC's FEC packets, rebuilds a media packet when exactly one covered packet
// is missing, and checks the FEC stream once against real packets (dry run) before
// trusting it. Every FEC packet's lengths are checked before anything is read from it.
// Not thread-safe: the owner serialises calls.
#include <cstdint>

constexpr int RXFEC_STORE_SLOTS = 100;

struct rxFecSlot {
  uint8_t* packet;  // owned copy of the whole media packet (12 + length bytes)
  uint16_t length;  // protected length: packet size - 12
};

struct rxFecContainer {
  uint16_t count;
  uint16_t nextSlot;
  int32_t lastSlot;
  rxFecSlot slots[RXFEC_STORE_SLOTS];
};

struct fecPacketState {
  uint8_t* fecPacket;
  uint32_t fecLength;  // whole FEC packet size
  int16_t present[16];
  uint8_t presentCount;
  uint16_t missingSequenceNumber;
  uint8_t coveredCount;
  uint16_t missingCount;
  uint8_t recoveredHeader[12];
  uint16_t recoveredLength;
};

struct rxFecSequenceTracker {
  uint16_t highest;
  bool started;
  uint16_t window;
  uint16_t first;
  uint32_t cycles;
};

struct rxFecStatistics {
  uint32_t fecReceived;
  uint32_t fecLost;
  uint32_t fecOutOfSequence;
  uint32_t fecReceivedDropped;
  uint32_t fecMissing[6];  // 0, 1, 2, 3, 4, more than 4 covered packets missing
  uint32_t mediaReceived;
  uint32_t mediaLost;
  uint32_t mediaOutOfSequence;
  uint32_t mediaRecovered;
  uint32_t mediaCoveredByLastFec;
  uint32_t mediaLostNotRecovered;
  uint32_t mediaUncoveredReceived;
  uint32_t fecUnusable;  // FEC packets too short for their own headers or recovered length
  rxFecSequenceTracker fecTracker;
  rxFecSequenceTracker mediaTracker;
  char printText[817];
};

struct fecDecoderState {
  bool decoderOn;
  bool ignoreFec;
  bool dryRunDone;
  uint16_t fecPayloadType;
  rxFecContainer store;
  uint16_t recoveredLength;
  rxFecStatistics decoderStats;
  fecPacketState packetState;
};

// Loss estimates of one statistics record (computeStatistics); ratios are 0 when nothing
// was expected.
struct rxFecEstimations {
  uint32_t totalExpected;
  float totalLoss;
  uint32_t mediaExpected;
  float mediaLoss;
  uint32_t fecExpected;
  float fecLoss;
  float recoveredPercent;
  float mediaLossAfterRecovery;
  char printText[400];
};

struct rxFecResult {
  bool isFec;            // a FEC packet, used up: drop it
  bool rejected;         // FEC refused (ignored or failed the dry run): drop, mark corrupt
  bool recovered;        // the packet bytes now hold a recovered media packet of 12 + recoveredLength
  bool dryRunPerformed;  // the dry-run check was made with this packet
};

void rxFecInitDecoder(fecDecoderState* s, uint16_t fecPayloadType);
void startFecDecoder(fecDecoderState* s, bool unused);
void stopFecDecoder(fecDecoderState* s);
void toggleDryRunDecoding(fecDecoderState* s, bool enable);
/// Processes one RTP packet of the SSRC. `length` is the packet size - 12. The buffer must
/// be writable: a recovered packet is written over the FEC packet's own bytes.
void fecReceiveRtp(fecDecoderState* s, uint8_t* packet, uint16_t length, rxFecResult* result);
uint32_t fecDecoderState_getMediaExtendedMaxSequenceNumber(const fecDecoderState* s);
uint32_t fecDecoderState_getFECextendedMaxSequenceNumber(const fecDecoderState* s);
uint32_t fecDecoderState_getNumMediaLost(const fecDecoderState* s);
uint32_t fecDecoderState_getNumMediaRecovered(const fecDecoderState* s);
void rxFecStatisticsInit(rxFecStatistics* st);
const char* rxFecStatisticsPrint(rxFecStatistics* st);
bool fecDecoderState_isDecoderOn(const fecDecoderState* s);
/// The decoder keeps no debug state: always false.
bool fecDecoderState_getDebugState(const fecDecoderState* s);

// The steps fecReceiveRtp is made of.
/// An empty store (nothing to free: for a store that holds no packets yet).
void rxFecInitContainer(rxFecContainer* c);
/// Stores a copy of a media packet (12 + `length` bytes) in the next slot; a packet still
/// in that slot is freed and counted in `pushedOut` (may be null). False when no copy could
/// be made.
bool rxFecStorePacket(rxFecContainer* c, const uint8_t* packet, uint16_t length, uint32_t* pushedOut);
/// Frees every stored packet.
void emptyContainer(rxFecContainer* c);
/// Frees the stored packets that the packet state found present.
void cleanContainer(rxFecContainer* c, const fecPacketState* ps);
void rxFecPacketStateInit(fecPacketState* ps);
uint8_t getNumberOfSetMaskBits(uint16_t mask);
/// The payload part of recovery: the packet state's recoveredLength bytes of the FEC
/// payload (at `h` + 14 of its FEC packet) XORed with the present packets, into `payload`
/// (which may be the FEC packet's own bytes at 12).
void recoverRTPPacket(const rxFecContainer* c, const fecPacketState* ps, uint32_t h, uint8_t* payload);
/// One sequence number into a tracker and its lost and out-of-sequence counters.
void rxFecCountMissingPackets(rxFecSequenceTracker* t, uint16_t seq, uint32_t* lost, uint32_t* outOfSequence);

// Reports.
/// `delta` holds the differences of the received, lost and recovered counters (FEC and
/// media) between `current` and `previous`; every other counter is 0.
void computeDeltaStatistics(rxFecStatistics* delta, const rxFecStatistics* current, const rxFecStatistics* previous);
void computeStatistics(const rxFecStatistics* st, rxFecEstimations* est);
/// "FEC decoder packet loss statistics:" and the estimates, into the record's text.
const char* rxFecEstimationsPrint(rxFecEstimations* est);
