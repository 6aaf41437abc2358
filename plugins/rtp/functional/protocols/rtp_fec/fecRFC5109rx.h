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
void emptyContainer(rxFecContainer* c);
